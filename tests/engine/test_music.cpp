// The streamed music player: fades on a fake clock, the music volume, file
// names from data, and a real track restarted past its end on the null
// driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/music.h"
#include "engine/sound/musicsegment.h"
#include "engine/sound/soundcontext.h"
#include "engine_env.h"
#include "lib/soundwriter.h"

namespace {

using Windows::macMusic;

// A player without a file whose fade clock the test sets.
struct ClockedMusic : macMusic {
  // While the base constructor runs, mClock is not set and the override of now() is not yet in
  // effect, so the fake time counts only once the player is built. The clock is held by pointer
  // and must outlive the player.
  explicit ClockedMusic(float* clock) : macMusic("none.ogg", 1), mClock(clock) {}
  float now() override { return *mClock; }
  float* mClock;
};

class SoundMusic : public enginetest::DataFolderTest {
 protected:
  // The sound context is one object shared by the tests. It is put back to defaults on both sides
  // of a test, since a musicVolume left behind would scale the volumes the next test expects.
  void SetUp() override {
    enginetest::DataFolderTest::SetUp();
    Windows::soundContext() = Windows::enSoundContext{};
  }
  void TearDown() override {
    Windows::soundContext() = Windows::enSoundContext{};
    enginetest::DataFolderTest::TearDown();
  }
};

TEST_F(SoundMusic, FadeOutReachesZeroAtItsEndAndStops) {
  // A start other than zero shows that the fade counts from the moment it was set, not from time
  // 0.
  float clock = 10.0f;
  auto* music = new ClockedMusic(&clock);
  music->setAmplification(1.0f);
  EXPECT_FLOAT_EQ(music->getVolume(), 1.0f);
  music->setFadeEffect(0.0f, 4.0f);
  EXPECT_FLOAT_EQ(music->getVolume(), 1.0f);  // moved on only by idle
  // A fade from 1 to 0 over 4 seconds loses 0.25 a second: 0.75 at 11, 0 at 14. The fifth step, at
  // 15, lies past the end and must stay at 0 rather than go below it.
  const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
  for (float want : expected) {
    clock += 1.0f;
    music->idle();
    EXPECT_NEAR(music->getVolume(), want, 1e-5f) << "at " << clock;
  }
  EXPECT_EQ(music->mFadeActive, 0);
  // Were the fade still active, the next idle would write its own value over this 0.3.
  music->setVolume(0.3f);
  clock += 1.0f;
  music->idle();
  EXPECT_FLOAT_EQ(music->getVolume(), 0.3f);  // a finished fade changes nothing
  music->Release();
}

TEST_F(SoundMusic, FadeInEndsAtTheMusicVolume) {
  // The volume is in hundredths of a decibel, so the gain is 10^(volume / 2000): -2000 gives 10^-1
  // = 0.1 and -10000 gives 10^-5.
  struct Case {
    Windows::LONG musicVolume;
    float gain;
  } cases[] = {{.musicVolume = 0, .gain = 1.0f},
               {.musicVolume = -2000, .gain = 0.1f},
               {.musicVolume = -10000, .gain = 0.00001f}};
  for (const Case& c : cases) {
    Windows::soundContext().musicVolume = c.musicVolume;
    float clock = 0.0f;
    auto* music = new ClockedMusic(&clock);
    EXPECT_FLOAT_EQ(music->getVolume(), 0.0f);  // starts silent
    music->setFadeEffect(1.0f, 1.0f);
    clock = 0.5f;
    music->idle();
    // Half of the one-second fade gives half the gain. The tolerance scales with the gain, because
    // a fixed one such as 1e-4 would let the 0.00001 case pass with any tiny value.
    EXPECT_NEAR(music->getVolume(), c.gain / 2, c.gain * 1e-4f) << c.musicVolume;
    // A second past the fade's end: the volume must stop at the gain, not run on to twice that.
    clock = 2.0f;
    music->idle();
    EXPECT_NEAR(music->getVolume(), c.gain, c.gain * 1e-4f) << c.musicVolume;
    // Amplification multiplies the music volume instead of replacing it: at -2000 the result is
    // 0.5 * 0.1 = 0.05.
    music->setAmplification(0.5f);
    EXPECT_NEAR(music->getVolume(), c.gain / 2, c.gain * 1e-4f) << c.musicVolume;
    music->setFadeEffect(0.0f, 0.0f);  // no duration: at once
    EXPECT_FLOAT_EQ(music->getVolume(), 0.0f) << c.musicVolume;
    music->Release();
  }
}

// Builds a track in memory from a text description, so that no sound file has to be kept with the
// tests. The checks are EXPECT, not ASSERT, because a fatal assertion cannot be used in a function
// that returns a value.
std::string oggFile(const char* description) {
  Tools::SoundSamples s;
  EXPECT_TRUE(Tools::ParseSoundDescription(description, &s, nullptr));
  std::string bytes, error;
  EXPECT_TRUE(Tools::OggBytes(s, &bytes, &error)) << error;
  return bytes;
}

class SoundMusicDevice : public SoundMusic {
 protected:
  void SetUp() override {
    SoundMusic::SetUp();
    // OpenAL Soft reads this variable when it starts up, so it must be set before the device is
    // created. The null driver needs no sound hardware.
    setenv("ALSOFT_DRIVERS", "null", 1);
    ASSERT_EQ(Windows::DirectSoundCreate8(nullptr, &mSound, nullptr), 0);
  }
  void TearDown() override {
    // TearDown runs even after a fatal failure in SetUp, so the pointer can still be null here.
    if (mSound) {
      mSound->Release();
      mSound->Release();
    }
    SoundMusic::TearDown();
  }
  Windows::IDirectSound8* mSound = nullptr;
};

TEST_F(SoundMusicDevice, OnlyPlainDataNamesAreOpened) {
  // The good file and the one outside the data folder hold the same bytes, so a refusal of the
  // second can come only from its name.
  const std::string track = oggFile("rate 8000\ntone 330 3\n");
  writeData("good.ogg", track);
  writeData("bad.ogg", "OggS and then nothing a decoder wants");
  testenv::writeFile(mWork / "secret.ogg", track);
  struct Case {
    const char* name;
    bool opened;
    const char* logged;
  } cases[] = {
      {.name = "good.ogg", .opened = true, .logged = nullptr},
      {.name = "../secret.ogg", .opened = false, .logged = "Music file name refused"},
      {.name = "/etc/passwd", .opened = false, .logged = "Music file name refused"},
      {.name = "missing.ogg", .opened = false, .logged = "Music file not found"},
      {.name = "bad.ogg", .opened = false, .logged = "Could not open Ogg stream"},
  };
  for (const Case& c : cases) {
    // Drops what was logged earlier, so that a message from one case cannot satisfy the next.
    testenv::takeLines();
    auto* music = new macMusic(c.name, 1);
    EXPECT_EQ(music->hasSource(), c.opened) << c.name;
    EXPECT_EQ(music->isPlaying(), c.opened) << c.name;
    const std::vector<std::string> lines = testenv::takeLines();
    if (c.logged) {
      bool found = false;
      for (const std::string& l : lines) found |= l.find(c.logged) != std::string::npos;
      EXPECT_TRUE(found) << c.name;
    }
    music->Release();
  }
}

// The stream time counts all that has been decoded, across restarts: 3 seconds at first, then 3 +
// 3 = 6 after idle finds the track stopped and starts it again. It therefore passes the track's
// length of 3.
TEST_F(SoundMusicDevice, TrackRestartsAndItsTimeRunsOn) {
  writeData("loop.ogg", oggFile("rate 8000\ntone 330 3\n"));
  auto* music = new macMusic("loop.ogg", 1);
  ASSERT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->getTimeLength(), 3.0f, 0.01f);
  // Both blocks (two seconds and one) are decoded at the start.
  const float first = music->getStreamTime();
  EXPECT_NEAR(first, 3.0f, 0.01f);
  music->stopPlaying();  // as at the track's end
  ASSERT_FALSE(music->isPlaying());
  music->idle();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->getStreamTime(), first + 3.0f, 0.02f);
  EXPECT_GT(music->getStreamTime(), music->getTimeLength());
  music->Release();
}

TEST(SoundMusicSegment, PlaysOnlyOnAnAudioPath) {
  Windows::enMusicManager manager;
  ASSERT_EQ(manager.Initialize(nullptr, 64, Windows::DMUS_APATH_SHARED_STEREOPLUSREVERB), 0);
  ASSERT_NE(manager.mLoader, nullptr);
  ASSERT_NE(manager.mPerformance, nullptr);
  EXPECT_EQ(manager.mAudioPath, nullptr);  // the platform's objects make none
  Windows::enMusicSegment* segment = nullptr;
  // This test writes no file of that name; creating the segment succeeds all the same.
  ASSERT_EQ(manager.CreateSegmentFromFile(&segment, "theme.mid", 1), 0);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->mRefCount, 1u);

  EXPECT_EQ(segment->Play(0, manager.mAudioPath), Windows::E_FAIL);  // no path: refused
  // The manager made no path, so the test supplies one. It is released after the segment that
  // played on it.
  auto* path = new Quarn::IDirectMusicAudioPathImp;
  EXPECT_EQ(segment->Play(0, path), 0);
  // Play sets the downloaded mark and Unload clears it again.
  EXPECT_EQ(segment->mDownloaded, 1);
  EXPECT_EQ(segment->IsPlaying(), 1);
  EXPECT_EQ(segment->Stop(0), 0);
  EXPECT_EQ(segment->Unload(), 0);
  EXPECT_EQ(segment->mDownloaded, 0);
  segment->Release();
  path->Release();
}

TEST(SoundMusicSegment, WideNamesEndInsideTheirCount) {
  struct Case {
    int count;
    // "intro" has five letters. With -1 the text is copied whole and its 0 lands at index 5; a
    // count of 3 includes the 0, leaving 'i', 'n' and the 0 at index 2; a count of 0 leaves the
    // buffer untouched.
    int terminator;  // index of the 0 written, -1 for none
  } cases[] = {{.count = -1, .terminator = 5},
               {.count = 3, .terminator = 2},
               {.count = 0, .terminator = -1}};
  for (const Case& c : cases) {
    wchar_t out[8];
    // The filler is not zero, so any 0 found later was written by the conversion.
    std::fill(std::begin(out), std::end(out), L'#');
    Windows::DXUtil_ConvertAnsiStringToWide(out, "intro", c.count);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i] == 0, i == c.terminator) << c.count << " at " << i;
  }
  Windows::DXUtil_ConvertGenericStringToWide(nullptr, "intro", -1);  // nothing to write to
}

}  // namespace
