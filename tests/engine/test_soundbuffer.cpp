// Sound buffers on OpenAL Soft's null driver: voice choice, looped play
// counts, 2D restarts, streaming refills and refused files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/timer.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"
#include "engine/sound/soundbuffer.h"
#include "engine/sound/soundcontext.h"
#include "engine/sound/soundsource.h"
#include "engine_env.h"
#include "lib/soundwriter.h"

namespace {

using Windows::enSoundBuffer;

// Builds short tones from text descriptions, loads them into sound buffers and checks which voice
// a play takes, how loud it is and what bytes it holds. The fixture creates a device and publishes
// it in the global sound context, where buffers find both the device and the volumes. make() loads
// a file and keeps the buffer until TearDown, which must drop the buffers before the device. Voice
// choice also depends on the timer's static frame time, so it is reset around each fixture test.
// SoundCache takes the path through the resource manager instead.
std::string tone(const char* description) {
  Tools::SoundSamples s;
  EXPECT_TRUE(Tools::ParseSoundDescription(description, &s, nullptr));
  return Tools::WavBytes(s);
}

// Vorbis is lossy, so the decoded bytes differ from the samples made here; the streaming test
// compares with a second decoding of the same file.
std::string oggTone(const char* description) {
  Tools::SoundSamples s;
  EXPECT_TRUE(Tools::ParseSoundDescription(description, &s, nullptr));
  std::string bytes, error;
  EXPECT_TRUE(Tools::OggBytes(s, &bytes, &error)) << error;
  return bytes;
}

class SoundBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the device is created, because OpenAL Soft chooses its driver from this
    // variable when it starts.
    setenv("ALSOFT_DRIVERS", "null", 1);
    Windows::enTimer::resetStatics();
    ASSERT_EQ(Windows::DirectSoundCreate8(nullptr, &sound, nullptr), 0);
    Windows::soundContext() = Windows::enSoundContext{};
    Windows::soundContext().directSound = sound;
  }
  void TearDown() override {
    // Buffers go first, while the device that their voices were made on still exists.
    buffers.clear();
    Windows::soundContext() = Windows::enSoundContext{};
    // Still null if creating the device failed in SetUp, since TearDown runs even then.
    if (sound) {
      sound->Release();
      sound->Release();
    }
    Windows::enTimer::resetStatics();
  }
  // Loads the file as the given type and checks the result code. The fixture owns the buffer, and
  // the pointer stays valid as more are made, because the vector moves only its unique_ptrs.
  enSoundBuffer* make(const std::string& file, Windows::EN_SOUND_TYPE type,
                      Windows::HRESULT expected = 0) {
    buffers.push_back(std::make_unique<enSoundBuffer>());
    std::vector<unsigned char> bytes(file.begin(), file.end());
    bytes.push_back(0);
    unsigned char* p = bytes.data();
    EXPECT_EQ(buffers.back()->CreateFromMemory(&p, file.size(), type), expected);
    return buffers.back().get();
  }
  Windows::IDirectSound8* sound = nullptr;
  std::vector<std::unique_ptr<enSoundBuffer>> buffers;
};

// Three voices serve four plays. With frame times 1, 2, 3 and 4 the fourth play takes voice 0, the
// oldest. Within a single frame the times are equal and the fourth play takes voice 2, the one
// used last.
TEST_F(SoundBufferTest, ThreeDVoicesAreReusedOldestFirst) {
  enSoundBuffer* b = make(tone("tone 440 0.2"), Windows::EN_SOUND_3D);
  ASSERT_EQ(b->NumBuffers, 3u);
  struct Case {
    const char* what;
    bool newFrameEachPlay;
    std::vector<unsigned long> handles;
  } cases[] = {
      {.what = "four frames", .newFrameEachPlay = true, .handles = {0, 1, 2, 0}},
      {.what = "one frame", .newFrameEachPlay = false, .handles = {0, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    enSoundBuffer* s = make(tone("tone 440 0.2"), Windows::EN_SOUND_3D);
    std::vector<unsigned long> got;
    for (int i = 0; i < 4; ++i) {
      // The time is moved before each play, so every voice gets a start time of its own.
      if (c.newFrameEachPlay) Windows::enTimer::m_lastFrameTime += 1.0f;
      unsigned long h = 99;
      EXPECT_EQ(s->Play(&h, 0, 0), 0) << c.what;
      got.push_back(h);
    }
    EXPECT_EQ(got, c.handles) << c.what;
    Windows::IDirectSound3DBuffer* three = nullptr;
    EXPECT_EQ(s->Get3DBufferInterface(0, &three), 0);
    ASSERT_NE(three, nullptr);
    // Get3DBufferInterface hands out a counted reference, which the caller gives back.
    three->Release();
    // Valid voices are 0 to 2, so index 3 is the first one refused.
    EXPECT_EQ(s->Get3DBufferInterface(3, &three), Windows::E_INVALIDARG);
  }
}

// Looping plays are counted per voice: two plays bring the counter to 2, the first Stop leaves the
// sound running and the second silences it.
TEST_F(SoundBufferTest, LoopedPlaysNeedAsManyStops) {
  enSoundBuffer* b = make(tone("tone 440 0.2"), Windows::EN_SOUND_2D);
  unsigned long h = 9;
  ASSERT_EQ(b->Play(&h, 0, Windows::DSBPLAY_LOOPING), 0);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(b->IsSoundPlaying(h), 1);
  EXPECT_EQ(b->Stop(h), 0);
  EXPECT_EQ(b->IsSoundPlaying(h), 0);
  EXPECT_EQ(b->GetBuffer(h), nullptr);

  ASSERT_EQ(b->Play(&h, 0, Windows::DSBPLAY_LOOPING), 0);
  ASSERT_EQ(b->Play(&h, 0, Windows::DSBPLAY_LOOPING), 0);
  EXPECT_EQ(b->playCounters[0], 2);
  b->Stop(h);
  EXPECT_EQ(b->IsSoundPlaying(h), 1);
  b->Stop(h);
  EXPECT_EQ(b->IsSoundPlaying(h), 0);
}

TEST_F(SoundBufferTest, TwoDSoundRestartsOnItsOneVoice) {
  enSoundBuffer* b = make(tone("tone 440 0.5"), Windows::EN_SOUND_2D);
  unsigned long h1 = 9, h2 = 9;
  ASSERT_EQ(b->Play(&h1, 0, 0), 0);
  // Puts the second play into a later frame, 0.1 s into a tone of 0.5 s, so the voice is taken
  // again while still sounding.
  Windows::enTimer::m_lastFrameTime = 0.1f;
  ASSERT_EQ(b->Play(&h2, 0, 0), 0);
  EXPECT_EQ(h1, 0u);
  EXPECT_EQ(h2, 0u);
  EXPECT_EQ(b->IsSoundPlaying(), 1);
  // One FullStop is enough, although Play was called twice.
  EXPECT_EQ(b->FullStop(), 0);
  EXPECT_EQ(b->IsSoundPlaying(), 0);
}

TEST_F(SoundBufferTest, RefusedFilesAndNoDevice) {
  make("MThd not a sound", Windows::EN_SOUND_3D, Windows::E_FAIL);
  make("RIFF\x10\0\0\0WAVEjunk", Windows::EN_SOUND_3D, Windows::E_FAIL);
  make("OggS but not really a stream at all", Windows::EN_SOUND_2D, Windows::E_FAIL);
  // Without a device, creation still returns 0 but makes no voices; Play and Stop then report
  // CO_E_NOTINITIALIZED, and IsSoundPlaying answers 0.
  Windows::soundContext().directSound = nullptr;
  enSoundBuffer* silent = make(tone("tone 440 0.1"), Windows::EN_SOUND_3D);
  EXPECT_EQ(silent->NumBuffers, 0u);
  unsigned long h = 0;
  EXPECT_EQ(silent->Play(&h, 0, 0), Windows::CO_E_NOTINITIALIZED);
  EXPECT_EQ(silent->Stop(0), Windows::CO_E_NOTINITIALIZED);
  EXPECT_EQ(silent->IsSoundPlaying(), 0);
}

// 3D sounds take the effects volume and 2D sounds the interface volume, both from the sound
// context.
TEST_F(SoundBufferTest, VolumesFollowTheType) {
  Windows::soundContext().effectsVolume = -865;
  Windows::soundContext().interfaceVolume = -455;
  enSoundBuffer* threeD = make(tone("tone 440 0.1"), Windows::EN_SOUND_3D);
  enSoundBuffer* twoD = make(tone("tone 440 0.1"), Windows::EN_SOUND_2D);
  unsigned long h = 0;
  threeD->Play(&h, 0, 0);
  twoD->Play(&h, 0, 0);
  Windows::LONG v = 0;
  threeD->GetBuffer(0)->GetVolume(&v);
  EXPECT_EQ(v, -865);
  twoD->GetBuffer(0)->GetVolume(&v);
  EXPECT_EQ(v, -455);
  twoD->reApplyVolume();
  twoD->GetBuffer(0)->GetVolume(&v);
  EXPECT_EQ(v, -456);  // the lowest bit flipped
  struct Case {
    float linear;
    Windows::LONG units;
  } cases[] = {{1.0f, 0},      {0.7f, -455},  {0.5f, -865},
               {0.25f, -1627}, {0.1f, -2404}, {0.0f, -10000}};
  for (const Case& c : cases)
    EXPECT_EQ(Windows::floatVolumeToD3Dvolume(c.linear), c.units) << c.linear;
}

// The voice's bytes, read back through a lock.
std::vector<unsigned char> voiceBytes(Windows::IDirectSoundBuffer* voice, Windows::DWORD offset,
                                      Windows::DWORD n) {
  void* p = nullptr;
  Windows::DWORD got = 0;
  // No second region is asked for, so the range must not wrap past the buffer's end; callers read
  // the whole buffer or one half of it.
  EXPECT_EQ(voice->Lock(offset, n, &p, &got, nullptr, nullptr, 0), 0);
  std::vector<unsigned char> out(static_cast<unsigned char*>(p),
                                 static_cast<unsigned char*>(p) + got);
  voice->Unlock(p, got, nullptr, 0);
  return out;
}

TEST_F(SoundBufferTest, StreamedOggRefillsAlternateHalvesPastItsEnd) {
  // 0.7 s at 8000 Hz is shorter than the two seconds the buffer holds, so even the first fill has
  // to wrap round to the file's start.
  const std::string file = oggTone("rate 8000\ntone 300 0.7 0.8\n");
  enSoundBuffer* b = make(file, Windows::EN_SOUND_STREAMED);
  unsigned long h = 9;
  ASSERT_EQ(b->Play(&h, 0, Windows::DSBPLAY_LOOPING), 0);
  const Windows::DWORD size = b->mBufferSize;
  // Two halves of one second each: 8000 samples of 2 bytes make 16000.
  ASSERT_EQ(size, 2u * 16000);
  EXPECT_FLOAT_EQ(b->mAmplification, 0.0f);  // fades in while the flag is 1

  // What the file gives when read round and round.
  std::vector<unsigned char> bytes(file.begin(), file.end());
  Windows::enOggFile model;
  ASSERT_EQ(model.OpenFromMemory(bytes.data(), bytes.size(), 1), 0);
  // Four halves, 64000 bytes or four seconds: two for the first fill and one for each of the two
  // refills.
  std::vector<unsigned char> expected(4 * size / 2);
  model.Read(expected.data(), expected.size(), 0, 1, 8000);

  Windows::IDirectSoundBuffer* voice = b->GetBuffer(h);
  EXPECT_EQ(voiceBytes(voice, 0, size),
            std::vector<unsigned char>(expected.begin(), expected.begin() + size));
  // Refills go on from where the last read of the file ended, so the first half now holds the
  // third second while the second half stays as it was.
  ASSERT_EQ(b->handleStreamingNotification(h), 0);  // first half: seconds 2 to 3
  EXPECT_EQ(voiceBytes(voice, 0, size / 2),
            std::vector<unsigned char>(expected.begin() + size, expected.begin() + 3 * size / 2));
  ASSERT_EQ(b->handleStreamingNotification(h), 0);  // second half: seconds 3 to 4
  EXPECT_EQ(voiceBytes(voice, size / 2, size / 2),
            std::vector<unsigned char>(expected.begin() + 3 * size / 2, expected.end()));
}

class SoundCache : public enginetest::DataFolderTest {};

TEST_F(SoundCache, BadSoundIsNotCached) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  Windows::IDirectSound8* sound = nullptr;
  ASSERT_EQ(Windows::DirectSoundCreate8(nullptr, &sound, nullptr), 0);
  Windows::soundContext().directSound = sound;
  writeData("bad.wav", "RIFF but nothing else");
  writeData("good.wav", tone("tone 440 0.1"));
  {
    // The inner block destroys the cache and its sounds before the device is released below.
    Windows::enFileSystemManager files("data\\*.dat");
    Windows::enResourceManager cache(&files);
    Windows::enResource* r = nullptr;
    EXPECT_EQ(cache.GetResource("bad.wav", &r, 0, true), Windows::E_FAIL);
    EXPECT_EQ(r, nullptr);
    // A failed load leaves no entry behind, so a later request cannot be handed the broken sound.
    EXPECT_EQ(cache.sharedList().count("bad.wav"), 0u);
    EXPECT_EQ(cache.GetResource("good.wav", &r, 1, true), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mKind, Windows::EN_RESOURCE_SOUNDBUFFER);
    EXPECT_EQ(static_cast<enSoundBuffer*>(r)->NumBuffers, 1u);
    cache.applySoundVolumes();
    // Gives back the reference that GetResource handed out.
    r->Release();
  }
  // Clears the global pointer before the device behind it is released.
  Windows::soundContext() = Windows::enSoundContext{};
  sound->Release();
  sound->Release();
}

}  // namespace
