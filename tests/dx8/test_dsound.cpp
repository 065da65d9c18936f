// DirectSound on OpenAL (null driver): buffers, volumes, locking, 3D
// positions, the listener, the DirectMusic stubs and the start and end of
// OpenAL.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dx8/sound/dmusic.h"
#include "dx8/sound/dmusic_performance.h"
#include "dx8/sound/ds3dbuffer.h"
#include "dx8/sound/ds3dlistener.h"
#include "dx8/sound/dsound.h"
#include "dx8/sound/dsoundbuffer.h"
#include "platform/base/logging.h"
#include "platform/base/openal_users.h"

namespace {

using Quarn::IDirectSoundBufferImp;
using Windows::DWORD;

std::vector<std::string> gLogLines;
// Stores a copy, so a test can still search the text once the caller's character buffer is gone.
void captureLog(const char* line) {
  gLogLines.push_back(line);
}

// Looks for the text inside one stored line at a time, so a phrase spread over two log calls is
// not found. SetUp empties the list, which keeps lines of an earlier test from counting here.
bool logged(const std::string& text) {
  for (const auto& line : gLogLines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// A frame is 2 bytes per channel: mono gives a block of 2 and 22050 * 2 = 44100 bytes a second,
// three channels give 6 and 132300. The rate in bytes is worked out last because it reads the
// block size.
Windows::WAVEFORMATEX monoFormat(Windows::WORD channels = 1) {
  Windows::WAVEFORMATEX f;
  f.wFormatTag = Windows::WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = 22050;
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<Windows::WORD>(2 * channels);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return f;
}

// Gives each test a sound object with a current OpenAL context. Tests create buffers with
// makeBuffer, upload samples with fill so that Play has something to play, and then compare what
// they set through DirectSound with what OpenAL reports for the source. The buffers list owns one
// reference to each buffer in it, which TearDown gives back.
class DSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLogLines.clear();
    Quarn::setLogSink(captureLog);
    // A failed assertion here makes gtest skip the test body but still run TearDown, which is why
    // TearDown checks sound for null.
    ASSERT_EQ(Windows::DirectSoundCreate8(nullptr, &sound, nullptr), 0);
    ASSERT_NE(alcGetCurrentContext(), nullptr);
  }
  void TearDown() override {
    // Buffers go first, because releasing the sound object takes down the OpenAL context they use.
    for (auto* b : buffers) b->Release();
    if (sound) {
      // A new sound object starts with a count of two. The first call turns OpenAL off and the
      // second drops the last reference. A test that makes both calls itself must set sound to
      // null, or they would be repeated here on a dead object.
      sound->Release();
      sound->Release();
    }
    Quarn::setLogSink(nullptr);
  }

  // The new buffer's reference belongs to the list, so callers must not call Release on the
  // result; release() is the way to end a buffer early. A failed creation records a test failure
  // but does not stop the caller, which then gets null.
  IDirectSoundBufferImp* makeBuffer(DWORD bytes, DWORD flags = Windows::DSBCAPS_CTRL3D,
                                    Windows::WAVEFORMATEX format = monoFormat()) {
    Windows::DSBUFFERDESC desc;
    desc.dwSize = sizeof(desc);
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    // Points at this call's own copy of the format, which lives until makeBuffer returns.
    desc.lpwfxFormat = &format;
    desc.guid3DAlgorithm = Windows::DS3DALG_NO_VIRTUALIZATION;
    Windows::IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), 0);
    if (buffer) buffers.push_back(buffer);
    return static_cast<IDirectSoundBufferImp*>(buffer);
  }
  // Fills the buffer with a quiet ramp and uploads it.
  void fill(IDirectSoundBufferImp* buffer) {
    void* p1 = nullptr;
    DWORD n1 = 0;
    // Offset 0 with length 0 locks the whole buffer in one part, so n1 comes back as the full size
    // and no second part is asked for.
    ASSERT_EQ(buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, 0), 0);
    auto* samples = static_cast<int16_t*>(p1);
    // n1 counts bytes, so 4000 bytes are 2000 samples. The values climb from 0 to 63 * 16 = 1008
    // and start again, a small part of the 16-bit range.
    for (DWORD i = 0; i < n1 / 2; ++i) samples[i] = static_cast<int16_t>((i % 64) * 16);
    ASSERT_EQ(buffer->Unlock(p1, n1, nullptr, 0), 0);
  }
  // The buffer's 3D interface (one more reference), or null.
  Windows::IDirectSound3DBuffer* threeD(IDirectSoundBufferImp* buffer) {
    // Starts as null so that a query that leaves it alone gives the callers a null they can assert
    // on.
    void* out = nullptr;
    EXPECT_EQ(buffer->QueryInterface(Windows::IID_IDirectSound3DBuffer, &out), 0);
    return static_cast<Windows::IDirectSound3DBuffer*>(out);
  }
  // The pointer leaves the list before the reference is given back; otherwise TearDown would
  // release the same buffer again.
  void release(IDirectSoundBufferImp* buffer) {
    std::erase(buffers, static_cast<Windows::IDirectSoundBuffer*>(buffer));
    buffer->Release();
  }

  Windows::IDirectSound8* sound = nullptr;
  std::vector<Windows::IDirectSoundBuffer*> buffers;
};

// The cases follow 10^(volume / 2000), as volumes are in hundredths of a decibel: -1000 gives
// 10^-0.5 = 0.316 and -10000 gives 10^-5. A positive volume is held at full gain, so 500 gives 1.
// The tolerance scales with the expected gain, because a fixed one wide enough for 1.0 would hide
// a wrong value in the smallest case.
TEST(DSoundGain, VolumeToGain) {
  static constexpr struct {
    Windows::LONG volume;
    float gain;
  } kCases[] = {
      {.volume = 0, .gain = 1.0f},          {.volume = -2000, .gain = 0.1f},
      {.volume = 500, .gain = 1.0f},        {.volume = -1000, .gain = 0.316227766f},
      {.volume = -10000, .gain = 0.00001f},
  };
  for (const auto& c : kCases) {
    EXPECT_NEAR(Quarn::ConvertD3DVolumeToOpenALGain(c.volume), c.gain, c.gain * 1e-5f)
        << "volume " << c.volume;
  }
}

// The three locks follow each other without an Unlock between them, and each is expected to
// succeed.
TEST_F(DSoundTest, LockWrapsAroundTheEnd) {
  constexpr DWORD B = 1000;
  IDirectSoundBufferImp* buffer = makeBuffer(B);
  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  ASSERT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, 0), 0);
  auto* start = static_cast<Windows::BYTE*>(p1);
  EXPECT_EQ(n1, B);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(n2, 0u);

  // 300 bytes from offset 900 of 1000 pass the end: the first part is the 100 bytes up to it, the
  // second the remaining 200 from the start of the buffer.
  ASSERT_EQ(buffer->Lock(B - 100, 300, &p1, &n1, &p2, &n2, 0), 0);
  EXPECT_EQ(p1, start + B - 100);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(p2, start);
  EXPECT_EQ(n2, 200u);

  // Without part-2 arguments only the part up to the end is handed out.
  ASSERT_EQ(buffer->Lock(B - 100, 300, &p1, &n1, nullptr, nullptr, 0), 0);
  EXPECT_EQ(n1, 100u);
}

TEST_F(DSoundTest, LockBeyondTheBufferIsRefused) {
  constexpr DWORD B = 1000;
  IDirectSoundBufferImp* buffer = makeBuffer(B);
  // An offset right at the end, a length one byte too long, and a pair whose 32-bit sum wraps:
  // 0xFFFFFF00 + 0x200 is 0x100, which would pass if only the sum were compared with the size.
  static constexpr struct {
    DWORD offset, bytes;
  } kCases[] = {{.offset = B, .bytes = 10},
                {.offset = 0, .bytes = B + 1},
                {.offset = 0xFFFFFF00u, .bytes = 0x200}};
  for (const auto& c : kCases) {
    // The outputs start non-null and non-zero to show that a refused Lock clears them.
    void* p1 = &p1;
    void* p2 = &p2;
    DWORD n1 = 7, n2 = 7;
    EXPECT_EQ(buffer->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, 0), -2020) << c.offset;
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n1, 0u);
    EXPECT_EQ(n2, 0u);
  }
}

// A secondary buffer can play only after Lock and Unlock have given it samples; until then Play
// fails and makes no source. The primary buffer is described without size or format and accepts
// Play, also without getting a source.
TEST_F(DSoundTest, PlayNeedsAnUnlockedBufferButPrimaryIsAlwaysFine) {
  IDirectSoundBufferImp* buffer = makeBuffer(4000);
  EXPECT_EQ(buffer->Play(0, 0, 0), -2020);
  EXPECT_EQ(buffer->alSource(), 0u);

  Windows::DSBUFFERDESC desc;
  desc.dwSize = sizeof(desc);
  desc.dwFlags = Windows::DSBCAPS_PRIMARYBUFFER;
  Windows::IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(sound->CreateSoundBuffer(&desc, &primary, nullptr), 0);
  // This buffer did not come from makeBuffer, so it is listed by hand for TearDown to release.
  buffers.push_back(primary);
  EXPECT_EQ(primary->Play(0, 0, Windows::DSBPLAY_LOOPING), 0);
  EXPECT_EQ(static_cast<IDirectSoundBufferImp*>(primary)->alSource(), 0u);
}

// Without a source, SetVolume can only keep the value, which GetVolume returns and Play turns into
// the source's gain. Once the source exists, a new volume reaches it at once, with no second Play.
TEST_F(DSoundTest, VolumeBeforePlayIsAppliedByPlay) {
  IDirectSoundBufferImp* buffer = makeBuffer(4000);
  fill(buffer);
  EXPECT_EQ(buffer->SetVolume(-1000), 0);
  EXPECT_EQ(buffer->alSource(), 0u);
  Windows::LONG volume = 0;
  EXPECT_EQ(buffer->GetVolume(&volume), 0);
  EXPECT_EQ(volume, -1000);

  ASSERT_EQ(buffer->Play(0, 0, 0), 0);
  ASSERT_NE(buffer->alSource(), 0u);
  float gain = 0;
  alGetSourcef(buffer->alSource(), AL_GAIN, &gain);
  EXPECT_NEAR(gain, std::pow(10.0f, -0.5f), 1e-5f);
  EXPECT_EQ(buffer->SetVolume(-2000), 0);
  alGetSourcef(buffer->alSource(), AL_GAIN, &gain);
  EXPECT_NEAR(gain, 0.1f, 1e-5f);
}

TEST_F(DSoundTest, StatusFollowsTheSource) {
  IDirectSoundBufferImp* buffer = makeBuffer(4000);
  // 7 must be overwritten with 0 even though the buffer has neither samples nor a source yet.
  DWORD status = 7;
  EXPECT_EQ(buffer->GetStatus(&status), 0);
  EXPECT_EQ(status, 0u);
  fill(buffer);
  // At 44100 bytes a second, 4000 bytes last about 0.09 s; looping keeps the source from finishing
  // before its status is read.
  ASSERT_EQ(buffer->Play(0, 0, Windows::DSBPLAY_LOOPING), 0);
  EXPECT_EQ(buffer->GetStatus(&status), 0);
  EXPECT_EQ(status, Windows::DSBSTATUS_PLAYING);
  ALint looping = 0;
  alGetSourcei(buffer->alSource(), AL_LOOPING, &looping);
  EXPECT_EQ(looping, AL_TRUE);
  EXPECT_EQ(buffer->Stop(), 0);
  EXPECT_EQ(buffer->GetStatus(&status), 0);
  EXPECT_EQ(status, 0u);
}

// Looping makes sure that the source is still playing at the second Play and at the refill, so
// both must cope with a buffer in use.
TEST_F(DSoundTest, PlayedBufferCanBeRefilledAndReplayed) {
  IDirectSoundBufferImp* buffer = makeBuffer(4000);
  fill(buffer);
  ASSERT_EQ(buffer->Play(0, 0, Windows::DSBPLAY_LOOPING), 0);
  EXPECT_EQ(buffer->Play(0, 0, Windows::DSBPLAY_LOOPING), 0);  // again while playing
  fill(buffer);
  EXPECT_EQ(buffer->Play(0, 0, 0), 0);
}

// Creation and Lock accept three channels. The error appears at Unlock, where the samples need an
// OpenAL format, and core OpenAL has only mono and stereo ones. Play then fails as it does for a
// buffer that was never filled.
TEST_F(DSoundTest, UnsupportedChannelCountFailsUnlockAndPlay) {
  IDirectSoundBufferImp* buffer = makeBuffer(6000, 0, monoFormat(3));
  void* p1 = nullptr;
  DWORD n1 = 0;
  ASSERT_EQ(buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, 0), 0);
  EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 0), -2020);
  EXPECT_EQ(buffer->Play(0, 0, 0), -2020);
}

// Positions are divided by 10000 and z changes sign, since DirectSound's axes are left-handed and
// OpenAL's right-handed: (10000, 0, 20000) arrives as (1, 0, -2). Velocities are not scaled and
// only have z negated.
TEST_F(DSoundTest, ThreeDPositionReachesThePlayingSource) {
  IDirectSoundBufferImp* buffer = makeBuffer(4000);
  fill(buffer);
  Windows::IDirectSound3DBuffer* buffer3d = threeD(buffer);
  ASSERT_NE(buffer3d, nullptr);
  ASSERT_EQ(buffer->Play(0, 0, Windows::DSBPLAY_LOOPING), 0);

  EXPECT_EQ(buffer3d->SetPosition(10000, 0, 20000, Windows::DS3D_IMMEDIATE), 0);
  // 9 is none of the expected results, so a query that writes nothing cannot pass.
  float x = 9, y = 9, z = 9;
  alGetSource3f(buffer->alSource(), AL_POSITION, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  EXPECT_FLOAT_EQ(z, -2.0f);

  // Deferred settings take effect at once here; nothing has to be committed before the source is
  // read.
  EXPECT_EQ(buffer3d->SetVelocity(3, 4, 5, Windows::DS3D_DEFERRED), 0);
  alGetSource3f(buffer->alSource(), AL_VELOCITY, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, 3.0f);
  EXPECT_FLOAT_EQ(y, 4.0f);
  EXPECT_FLOAT_EQ(z, -5.0f);
  // Gives back the reference that threeD added; the sound buffer itself is left to TearDown.
  buffer3d->Release();
}

TEST_F(DSoundTest, PositionSetBeforePlayIsAppliedByPlay) {
  IDirectSoundBufferImp* buffer = makeBuffer(4000);
  fill(buffer);
  Windows::IDirectSound3DBuffer* buffer3d = threeD(buffer);
  ASSERT_NE(buffer3d, nullptr);
  // There is no source yet, so the position has to be kept until Play creates one: -30000 becomes
  // -3 and 10000 becomes 1.
  EXPECT_EQ(buffer3d->SetPosition(-30000, 10000, 0, Windows::DS3D_DEFERRED), 0);
  ASSERT_EQ(buffer->Play(0, 0, 0), 0);
  float x = 9, y = 9, z = 9;
  alGetSource3f(buffer->alSource(), AL_POSITION, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, -3.0f);
  EXPECT_FLOAT_EQ(y, 1.0f);
  EXPECT_FLOAT_EQ(z, 0.0f);
  buffer3d->Release();
}

// Repeated queries return the same object, yet each successful one adds a reference, so each
// result needs its own Release. The listener is shared even between different buffers.
TEST_F(DSoundTest, OneThreeDBufferPerSoundAndOneListenerForAll) {
  IDirectSoundBufferImp* a = makeBuffer(4000);
  IDirectSoundBufferImp* b = makeBuffer(4000);
  void *first = nullptr, *second = nullptr;
  ASSERT_EQ(a->QueryInterface(Windows::IID_IDirectSound3DBuffer, &first), 0);
  ASSERT_EQ(a->QueryInterface(Windows::IID_IDirectSound3DBuffer, &second), 0);
  EXPECT_EQ(first, second);
  static_cast<Windows::IDirectSound3DBuffer*>(first)->Release();
  static_cast<Windows::IDirectSound3DBuffer*>(second)->Release();

  ASSERT_EQ(a->QueryInterface(Windows::IID_IDirectSound3DListener, &first), 0);
  ASSERT_EQ(b->QueryInterface(Windows::IID_IDirectSound3DListener, &second), 0);
  EXPECT_EQ(first, second);
  // QueryInterface returns the interface pointer as void*. The implementation pointer is cast to
  // that interface first, because the address of a base class can differ from that of the whole
  // object.
  EXPECT_EQ(first, static_cast<Windows::IDirectSound3DListener*>(
                       Quarn::IDirectSound3DListenerImp::g3DListenerImp));
  static_cast<Windows::IDirectSound3DListener*>(first)->Release();
  static_cast<Windows::IDirectSound3DListener*>(second)->Release();

  // A refused interface leaves the output pointer as it was, unlike a refused Lock, which sets its
  // pointers to null.
  void* other = &other;
  EXPECT_EQ(a->QueryInterface(Windows::IID_IDirectMusicSegment8, &other), -2020);
  EXPECT_EQ(other, &other);
}

// The distance setters report success although the values read back as 0, so a caller cannot rely
// on the return code. The mode, in contrast, is kept.
TEST_F(DSoundTest, DistancesAreNotStored) {
  IDirectSoundBufferImp* buffer = makeBuffer(4000);
  Windows::IDirectSound3DBuffer* buffer3d = threeD(buffer);
  ASSERT_NE(buffer3d, nullptr);
  EXPECT_EQ(buffer3d->SetMinDistance(500, Windows::DS3D_IMMEDIATE), 0);
  EXPECT_EQ(buffer3d->SetMaxDistance(9000, Windows::DS3D_IMMEDIATE), 0);
  EXPECT_EQ(buffer3d->SetMode(2, Windows::DS3D_IMMEDIATE), 0);
  Windows::DS3DBUFFER block;
  EXPECT_EQ(buffer3d->GetAllParameters(&block), 0);
  EXPECT_EQ(block.dwSize, 64u);
  EXPECT_EQ(block.flMinDistance, 0.0f);
  EXPECT_EQ(block.flMaxDistance, 0.0f);
  EXPECT_EQ(block.dwMode, 2u);
  buffer3d->Release();
}

// A 3D buffer does not keep its sound alive. After release() the calls must return the error code
// and not touch a source that has gone, while the 3D buffer's own reference stays valid until its
// Release.
TEST_F(DSoundTest, ThreeDBufferOutlivingItsSoundFailsSafely) {
  IDirectSoundBufferImp* buffer = makeBuffer(4000);
  fill(buffer);
  Windows::IDirectSound3DBuffer* buffer3d = threeD(buffer);
  ASSERT_NE(buffer3d, nullptr);
  ASSERT_EQ(buffer->Play(0, 0, 0), 0);
  release(buffer);
  EXPECT_EQ(buffer3d->SetPosition(1, 2, 3, Windows::DS3D_IMMEDIATE), -2020);
  EXPECT_EQ(buffer3d->SetVelocity(1, 2, 3, Windows::DS3D_IMMEDIATE), -2020);
  Windows::DS3DBUFFER block;
  EXPECT_EQ(buffer3d->GetAllParameters(&block), -2020);
  EXPECT_EQ(buffer3d->SetAllParameters(&block, Windows::DS3D_IMMEDIATE), -2020);
  buffer3d->Release();
}

TEST_F(DSoundTest, OwnerIsKeptButNeverRead) {
  IDirectSoundBufferImp* buffer = makeBuffer(4000);
  // This local is gone by the time TearDown releases the buffer, so the buffer must not look
  // through the pointer it was given.
  int owner = 0;
  buffer->SetOwningProgramObject(&owner);
  EXPECT_EQ(buffer->owningProgramObject(), &owner);
}

// The listener is converted like the sounds: positions are divided by 10000 with z negated,
// velocities only have z negated. Both must use the same rule, or sounds would be heard from the
// wrong place relative to the listener.
TEST_F(DSoundTest, ListenerSettersReachOpenAL) {
  Quarn::IDirectSound3DListenerImp* listener = Quarn::IDirectSound3DListenerImp::shared();
  EXPECT_EQ(listener->SetPosition(10000, 20000, 30000, Windows::DS3D_DEFERRED), 0);
  float x = 0, y = 0, z = 0;
  alGetListener3f(AL_POSITION, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, 2.0f);
  EXPECT_FLOAT_EQ(z, -3.0f);

  EXPECT_EQ(listener->SetVelocity(5, 6, 7, Windows::DS3D_IMMEDIATE), 0);
  alGetListener3f(AL_VELOCITY, &x, &y, &z);
  EXPECT_FLOAT_EQ(z, -7.0f);

  EXPECT_EQ(listener->SetOrientation(0, 0, 1, 0, 1, 0, Windows::DS3D_DEFERRED), 0);
  // OpenAL returns the forward vector in the first three floats and the up vector in the last
  // three. Forward z of 1 is therefore -1 at index 2, and up y of 1 stays 1 at index 4.
  float o[6] = {};
  alGetListenerfv(AL_ORIENTATION, o);
  EXPECT_FLOAT_EQ(o[2], -1.0f);
  EXPECT_FLOAT_EQ(o[4], 1.0f);

  EXPECT_EQ(listener->SetRolloffFactor(3, Windows::DS3D_IMMEDIATE), 0);
  EXPECT_EQ(listener->SetDistanceFactor(2, Windows::DS3D_IMMEDIATE), 0);
  EXPECT_EQ(listener->rolloffFactor(), 3.0f);
  EXPECT_EQ(listener->distanceFactor(), 2.0f);
  EXPECT_EQ(listener->CommitDeferredSettings(), 0);

  EXPECT_EQ(listener->SetDopplerFactor(0.5f, Windows::DS3D_IMMEDIATE), 0);
  // The Doppler factor belongs to the whole context and not to the listener, hence the general
  // query.
  EXPECT_FLOAT_EQ(alGetFloat(AL_DOPPLER_FACTOR), 0.5f);
}

TEST_F(DSoundTest, ListenerErrorsAreLoggedAndFail) {
  Quarn::IDirectSound3DListenerImp* listener = Quarn::IDirectSound3DListenerImp::shared();
  // OpenAL holds on to the first error until it is read, so an older one would hide the error made
  // on purpose next.
  alGetError();
  alSourcePlay(0xFFFFFF);  // leaves an error pending
  // OpenAL rejects a negative factor with AL_INVALID_VALUE, which is A003 in hex. The error
  // already pending must be logged and cleared before the call, or it would be taken for this
  // one's.
  EXPECT_EQ(listener->SetDopplerFactor(-1.0f, Windows::DS3D_IMMEDIATE), -2020);
  EXPECT_TRUE(logged("eating pre-alDopplerFactor err"));
  EXPECT_TRUE(logged("alDopplerFactor:A003"));
  EXPECT_EQ(listener->SetPosition(NAN, 0, 0, Windows::DS3D_IMMEDIATE), -2020);
  EXPECT_TRUE(logged("AL_POSITION"));
}

TEST_F(DSoundTest, PendingErrorIsEatenBeforeUnlock) {
  IDirectSoundBufferImp* buffer = makeBuffer(4000);
  // The invalid source name leaves an error that has nothing to do with the buffer. Unlock has to
  // clear it first; if it did not, fill would see Unlock fail for a stranger's error.
  alSourcePlay(0xFFFFFF);
  fill(buffer);
  EXPECT_TRUE(logged("eating pre-Unlock error"));
}

TEST_F(DSoundTest, RefusedDescriptionsLogAndFail) {
  // A marker that is compared but not dereferenced: a refused creation must leave the caller's
  // pointer unchanged.
  auto* buffer = reinterpret_cast<Windows::IDirectSoundBuffer*>(0x10);
  EXPECT_EQ(sound->CreateSoundBuffer(nullptr, &buffer, nullptr), -2020);
  EXPECT_EQ(buffer, reinterpret_cast<Windows::IDirectSoundBuffer*>(0x10));
  Windows::DSBUFFERDESC huge;
  huge.dwSize = sizeof(huge);
  // Sixteen bytes short of 4 GiB, to be refused with an error code and a log line.
  huge.dwBufferBytes = 0xFFFFFFF0u;
  EXPECT_EQ(sound->CreateSoundBuffer(&huge, &buffer, nullptr), -2020);
  EXPECT_TRUE(logged("ERROR"));
}

TEST_F(DSoundTest, CapsTable) {
  Windows::DSCAPS caps;
  // Filling the struct with 0xAB exposes fields that GetCaps does not write, including those
  // expected to be 0. The size is set again afterwards because the fill destroyed it.
  std::memset(static_cast<void*>(&caps), 0xAB, sizeof(caps));
  caps.dwSize = sizeof(caps);
  EXPECT_EQ(sound->GetCaps(&caps), 0);
  EXPECT_EQ(caps.dwSize, sizeof(caps));
  EXPECT_EQ(caps.dwFlags, 0xA0Au);
  EXPECT_EQ(caps.dwMinSecondarySampleRate, 44100u);
  EXPECT_EQ(caps.dwMaxSecondarySampleRate, 44100u);
  EXPECT_EQ(caps.dwPrimaryBuffers, 1u);
  // Only the sum of these three is checked, not how it is divided among them.
  EXPECT_EQ(caps.dwMaxHwMixingAllBuffers + caps.dwMaxHwMixingStaticBuffers +
                caps.dwMaxHwMixingStreamingBuffers,
            202u);
  EXPECT_EQ(caps.dwFreeHw3DAllBuffers, 0u);
  EXPECT_EQ(caps.dwFreeHw3DStaticBuffers, 100u);
  EXPECT_EQ(caps.dwMaxContigFreeHwMemBytes, 0x8000000u);
  EXPECT_EQ(caps.dwUnlockTransferRateHwBuffers, 0u);
  EXPECT_EQ(caps.dwReserved2, 0u);
}

TEST_F(DSoundTest, OneReleaseTurnsSoundOffAndTheSecondDoesNotShutDownAgain) {
  auto* imp = static_cast<Quarn::IDrectSoundImp*>(sound);
  EXPECT_EQ(imp->refCount(), 2);
  // Returns 0 although one reference remains, so the result does not tell whether the object still
  // exists; imp stays usable until the second call.
  EXPECT_EQ(sound->Release(), 0u);
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_EQ(imp->refCount(), 1);
  // Clears older ALUT errors. Shutting ALUT down twice would set a new one, which the check after
  // the second Release would then find.
  alutGetError();
  EXPECT_EQ(sound->Release(), 0u);
  EXPECT_EQ(alutGetError(), ALUT_ERROR_NO_ERROR);
  // The object is gone. If the creation below failed, null here would keep TearDown from releasing
  // it.
  sound = nullptr;

  // Sound comes back with a new object.
  ASSERT_EQ(Windows::DirectSoundCreate8(nullptr, &sound, nullptr), 0);
  EXPECT_NE(alcGetCurrentContext(), nullptr);
}

TEST_F(DSoundTest, StreamingUsersStopBeforeOpenALGoesDown) {
  // A fake music player: a thread of its own that keeps using OpenAL.
  std::atomic<bool> stop{false};
  ALuint source = 0;
  alGenSources(1, &source);
  std::thread streamer([&] {
    while (!stop.load()) {
      ALint state;
      alGetSourcei(source, AL_SOURCE_STATE, &state);
      std::this_thread::yield();
    }
  });
  bool contextAtStop = false;
  int calls = 0;
  // Called while the context is still current. It must wait for the thread to end before it
  // returns, since the context goes down next and the thread would otherwise still be querying a
  // source in it.
  const int token = Quarn::addOpenALUser([&] {
    ++calls;
    contextAtStop = alcGetCurrentContext() != nullptr;
    stop = true;
    streamer.join();
  });
  sound->Release();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(contextAtStop);
  // Shows that the join took place inside Release. Destroying a std::thread that is still joinable
  // would end the process.
  EXPECT_FALSE(streamer.joinable());
  EXPECT_EQ(alcGetCurrentContext(), nullptr);

  sound->Release();  // already down: the users are not stopped again
  EXPECT_EQ(calls, 1);
  sound = nullptr;
  // The callback refers to locals of this test, so it must be unregistered before they go out of
  // scope.
  Quarn::removeOpenALUser(token);
}

TEST(DSoundMusic, SegmentsLoadFromAnyNameWithoutOpeningIt) {
  Quarn::IDirectMusicLoaderImp* loader = new Quarn::IDirectMusicLoaderImp;
  wchar_t name[] = L"no/such/file.sgt";
  void* out = &out;
  EXPECT_EQ(loader->LoadObjectFromFile(Windows::CLSID_DirectMusicSegment,
                                       Windows::IID_IDirectMusicSegment8, name, &out),
            0);
  ASSERT_NE(out, nullptr);
  auto* segment = static_cast<Windows::IDirectMusicSegment8*>(out);
  EXPECT_EQ(segment->SetRepeats(1), 0);
  EXPECT_EQ(segment->Download(nullptr), 0);
  segment->Release();

  // Back to a non-null marker, so that the null expected below must have been written by the
  // failed load.
  out = &out;
  EXPECT_EQ(loader->LoadObjectFromFile(Windows::CLSID_DirectMusicSegment,
                                       Windows::IID_IDirectSound3DBuffer, name, &out),
            -2020);
  EXPECT_EQ(out, nullptr);
  loader->Release();
}

// The calls succeed even with null arguments, but no audio path is created: a result of 0 does not
// mean that path can be used.
TEST(DSoundMusic, PerformanceAndAudioPathDoNothing) {
  auto* performance = new Quarn::IDirectMusicPerformanceImp;
  Windows::IDirectMusicAudioPath* path = nullptr;
  EXPECT_EQ(performance->InitAudio(nullptr, nullptr, nullptr, Windows::DMUS_APATH_DYNAMIC_3D, 64,
                                   Windows::DMUS_AUDIOF_ALL, nullptr),
            0);
  EXPECT_EQ(performance->CreateStandardAudioPath(Windows::DMUS_APATH_DYNAMIC_3D, 64, 1, &path), 0);
  EXPECT_EQ(path, nullptr);
  EXPECT_EQ(performance->PlaySegmentEx(nullptr, nullptr, nullptr, Windows::DMUS_SEGF_SECONDARY, 0,
                                       nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(performance->AdjustTime(10000000), 0);
  performance->Release();
}

}  // namespace
