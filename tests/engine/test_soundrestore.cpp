// Lost sound buffers: restoring gives up after a bounded number of tries,
// and a voice that comes back is refilled and played.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/sound/soundbuffer.h"
#include "engine/sound/soundcontext.h"
#include "lib/soundwriter.h"
#include "platform/win32/iunknown.h"

namespace {

using Windows::DWORD;
using Windows::HRESULT;
using Windows::LONG;

// A voice that reports itself lost until Restore has been called
// restoreAfter times (never when negative); it records the calls.
struct FakeVoice : Quarn::UnknownImp<Windows::IDirectSoundBuffer> {
  int restoreAfter = -1;
  int restores = 0;
  int plays = 0;
  // Lost from the start, so the very first Play has to go through Restore.
  bool lost = true;
  // The voice's memory. Lock hands out pointers into it, so the test can read what the sound
  // buffer wrote.
  std::vector<unsigned char> data;

  HRESULT GetCaps(Windows::DSBCAPS*) override { return 0; }
  HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return 0; }
  HRESULT GetFormat(Windows::WAVEFORMATEX*, DWORD, DWORD*) override { return 0; }
  HRESULT GetVolume(LONG*) override { return 0; }
  HRESULT GetPan(LONG*) override { return 0; }
  HRESULT GetFrequency(DWORD*) override { return 0; }
  HRESULT GetStatus(DWORD* status) override {
    *status = lost ? Windows::DSBSTATUS_BUFFERLOST : 0;
    return 0;
  }
  HRESULT Initialize(Windows::IDirectSound8*, const Windows::DSBUFFERDESC*) override { return 0; }
  // Gives one region without wrapping at the end and leaves the second pointer and size as the
  // caller set them.
  HRESULT Lock(DWORD offset, DWORD bytes, void** p1, DWORD* b1, void**, DWORD*, DWORD) override {
    *p1 = data.data() + offset;
    *b1 = bytes;
    return 0;
  }
  HRESULT Play(DWORD, DWORD, DWORD) override {
    ++plays;
    return 0;
  }
  HRESULT SetCurrentPosition(DWORD) override { return 0; }
  HRESULT SetFormat(const Windows::WAVEFORMATEX*) override { return 0; }
  HRESULT SetVolume(LONG) override { return 0; }
  HRESULT SetPan(LONG) override { return 0; }
  HRESULT SetFrequency(DWORD) override { return 0; }
  HRESULT Stop() override { return 0; }
  HRESULT Unlock(void*, DWORD, void*, DWORD) override { return 0; }
  HRESULT Restore() override {
    ++restores;
    // The successful call counts too. With restoreAfter 3, the first two calls return
    // DSERR_BUFFERLOST and the third clears lost and returns 0.
    if (restoreAfter >= 0 && restores >= restoreAfter) {
      lost = false;
      return 0;
    }
    return Windows::DSERR_BUFFERLOST;
  }
};

struct FakeSound : Quarn::UnknownImp<Windows::IDirectSound8> {
  int restoreAfter = -1;
  // The newest voice, held through the extra reference taken below, so its counters can be read
  // once Play has returned.
  FakeVoice* last = nullptr;
  HRESULT CreateSoundBuffer(const Windows::DSBUFFERDESC* desc, Windows::IDirectSoundBuffer** out,
                            Windows::IUnknown*) override {
    last = new FakeVoice;
    last->restoreAfter = restoreAfter;
    // resize fills with zeros, so a byte that is not zero later must have been written by the
    // sound buffer.
    last->data.resize(desc->dwBufferBytes);
    last->AddRef();  // the test keeps one
    *out = last;
    return 0;
  }
  HRESULT GetCaps(Windows::DSCAPS*) override { return 0; }
  HRESULT DuplicateSoundBuffer(Windows::IDirectSoundBuffer*,
                               Windows::IDirectSoundBuffer**) override {
    return 0;
  }
  HRESULT SetCooperativeLevel(Windows::HWND, DWORD) override { return 0; }
  HRESULT Compact() override { return 0; }
  HRESULT GetSpeakerConfig(DWORD*) override { return 0; }
  HRESULT SetSpeakerConfig(DWORD) override { return 0; }
  HRESULT Initialize(const Windows::GUID*) override { return 0; }
  HRESULT VerifyCertification(DWORD*) override { return 0; }
};

TEST(SoundRestore, LostVoiceGivesUpOrComesBack) {
  struct Case {
    const char* what;
    int restoreAfter;
    HRESULT play;
    int plays;
  } cases[] = {
      {.what = "never restorable", .restoreAfter = -1, .play = Windows::E_FAIL, .plays = 0},
      {.what = "back on the third try", .restoreAfter = 3, .play = 0, .plays = 1},
  };
  Tools::SoundSamples s;
  ASSERT_TRUE(Tools::ParseSoundDescription("tone 440 0.05", &s, nullptr));
  std::string wav = Tools::WavBytes(s);
  for (const Case& c : cases) {
    auto* sound = new FakeSound;
    // Set before any voice is made, because CreateSoundBuffer copies the value into the new voice.
    sound->restoreAfter = c.restoreAfter;
    Windows::soundContext() = Windows::enSoundContext{};
    // The buffer finds its sound object through the context, so the fake is put there directly and
    // no manager is needed.
    Windows::soundContext().directSound = sound;
    {
      Windows::enSoundBuffer b;
      std::vector<unsigned char> bytes(wav.begin(), wav.end());
      unsigned char* p = bytes.data();
      ASSERT_EQ(b.CreateFromMemory(&p, bytes.size(), Windows::EN_SOUND_2D), 0);
      unsigned long h = 0;
      EXPECT_EQ(b.Play(&h, 0, 0), c.play) << c.what;
      ASSERT_NE(sound->last, nullptr);
      EXPECT_EQ(sound->last->plays, c.plays) << c.what;
      // A voice that never comes back must not keep Play trying for ever. The limit leaves room
      // for two full rounds of tries.
      EXPECT_LE(sound->last->restores, 2 * Windows::enSoundBuffer::kRestoreTries) << c.what;
      if (c.restoreAfter > 0) {
        EXPECT_EQ(sound->last->restores, c.restoreAfter) << c.what;
        // Restoring brings back the memory but not the samples. This byte would still be zero if
        // Play had skipped the refill.
        EXPECT_NE(sound->last->data[200], 0) << c.what;  // filled after the restore
      }
    }
    // Gives back the test's own reference, after the block has destroyed the buffer that used the
    // voice.
    sound->last->Release();
    // Cleared before the test lets go of the sound, so the context does not keep a pointer to a
    // deleted object.
    Windows::soundContext() = Windows::enSoundContext{};
    sound->Release();
  }
}

}  // namespace
