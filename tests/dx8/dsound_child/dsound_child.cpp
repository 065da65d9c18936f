// Plays one scenario through the DirectSound emulation and exits, so that a
// test can check what OpenAL wrote (the wave writer, set up by ALSOFT_CONF).
//   tessarch_dsound_child tone <volume>   a 440 Hz tone, 0.5 s
//   tessarch_dsound_child loop            0.1 s of tone looped for 0.6 s, then Stop
// Exit code 0 when every call succeeded.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "dx8/sound/dsound.h"
#include "dx8/sound/dsoundbuffer.h"

namespace {

constexpr Windows::DWORD kRate = 44100;

int fail(const char* what) {
  std::fprintf(stderr, "dsound_child: %s failed\n", what);
  return 1;
}

void sleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return fail("arguments");
  const bool loop = std::strcmp(argv[1], "loop") == 0;
  const Windows::LONG volume = argc > 2 ? std::atoi(argv[2]) : 0;
  const double seconds = loop ? 0.1 : 0.5;

  Windows::IDirectSound8* sound = nullptr;
  if (Windows::DirectSoundCreate8(nullptr, &sound, nullptr) != 0) return fail("DirectSoundCreate8");

  Windows::WAVEFORMATEX format;
  format.wFormatTag = Windows::WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = kRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = kRate * 2;
  Windows::DSBUFFERDESC desc;
  desc.dwSize = sizeof(desc);
  desc.dwFlags = Windows::DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = static_cast<Windows::DWORD>(kRate * seconds) * 2;
  desc.lpwfxFormat = &format;
  Windows::IDirectSoundBuffer* buffer = nullptr;
  if (sound->CreateSoundBuffer(&desc, &buffer, nullptr) != 0) return fail("CreateSoundBuffer");

  void* part = nullptr;
  Windows::DWORD bytes = 0;
  if (buffer->Lock(0, 0, &part, &bytes, nullptr, nullptr, 0) != 0) return fail("Lock");
  auto* samples = static_cast<int16_t*>(part);
  // A whole number of periods, so the loop joins without a click.
  for (Windows::DWORD i = 0; i < bytes / 2; ++i) {
    samples[i] = static_cast<int16_t>(16000 * std::sin(2 * M_PI * 440.0 * i / kRate));
  }
  if (buffer->Unlock(part, bytes, nullptr, 0) != 0) return fail("Unlock");
  if (buffer->SetVolume(volume) != 0) return fail("SetVolume");

  sleepMs(100);
  if (buffer->Play(0, 0, loop ? Windows::DSBPLAY_LOOPING : 0) != 0) return fail("Play");
  if (loop) {
    sleepMs(600);
    Windows::DWORD status = 0;
    if (buffer->GetStatus(&status) != 0 || status != Windows::DSBSTATUS_PLAYING) {
      return fail("GetStatus while looping");
    }
    if (buffer->Stop() != 0) return fail("Stop");
    sleepMs(300);
  } else {
    sleepMs(static_cast<int>(seconds * 1000) + 200);
  }
  buffer->Release();
  sound->Release();
  sound->Release();
  return 0;
}
