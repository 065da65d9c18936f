// The sound manager: the DirectSound object, the primary format and the
// listener.
#include "engine/sound/soundmanager.h"

#include "dx8/sound/dsoundbuffer.h"
#include "engine/sound/soundbuffer.h"
#include "engine/sound/soundsource.h"
#include "platform/base/logging.h"

namespace Windows {

namespace {

// Warnings on by default: a game without sound says so.
Quarn::Logging sSoundManagerLog("code", Quarn::sourceFileBaseName(__FILE__), 3);

constexpr DWORD kPrimaryFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
constexpr DWORD kListenerFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;

// A primary buffer with the given flags in *out; false when none was made.
bool createPrimary(IDirectSound8* sound, DWORD flags, IDirectSoundBuffer** out) {
  DSBUFFERDESC desc;
  desc.dwSize = 36;
  desc.dwFlags = flags;
  *out = nullptr;
  return sound->CreateSoundBuffer(&desc, out, nullptr) == 0 && *out;
}

}  // namespace

enSoundManager::enSoundManager() {
  mDirectSound = nullptr;
  m3DAlgorithm = GUID{};
  mUseHardware = 0;
}

enSoundManager::~enSoundManager() {
  SAFE_RELEASE(mListener);
  releaseDirectSound();
}

void enSoundManager::releaseDirectSound() {
  if (!mDirectSound) return;
  // DirectSoundCreate8 hands out two references: the first Release turns
  // sound off, the second frees the object.
  mDirectSound->Release();
  mDirectSound->Release();
  mDirectSound = nullptr;
}

HRESULT enSoundManager::Initialize(HWND window, unsigned long cooperativeLevel,
                                   unsigned long channels, unsigned long samplesPerSecond,
                                   unsigned long bitsPerSample) {
  SAFE_RELEASE(mListener);
  releaseDirectSound();
  if (DirectSoundCreate8(nullptr, &mDirectSound, nullptr) != 0 || !mDirectSound) {
    mDirectSound = nullptr;
    return E_FAIL;
  }
  // Without OpenAL nothing can be heard: say so once and make no sound
  // calls at all (every buffer and the listener stay off without an object).
  if (const char* failure = Quarn::IDirectSoundBufferImp::initFailure()) {
    if (Quarn::IDirectSoundBufferImp::noSoundDevice())
      sSoundManagerLog.warn("No sound device found: playing without sound.");
    else
      sSoundManagerLog.warn("Sound could not be started (%s): playing without sound.", failure);
    releaseDirectSound();
    return E_FAIL;
  }
  if (mDirectSound->SetCooperativeLevel(window, static_cast<DWORD>(cooperativeLevel)) != 0 ||
      SetPrimaryBufferFormat(channels, samplesPerSecond, bitsPerSample) != 0) {
    releaseDirectSound();
    return E_FAIL;
  }
  if (Get3DListenerInterface(&mListener) == 0 && mListener)
    mListener->SetRolloffFactor(1.0f, DS3D_DEFERRED);
  return 0;
}

HRESULT enSoundManager::SetPrimaryBufferFormat(unsigned long channels,
                                               unsigned long samplesPerSecond,
                                               unsigned long bitsPerSample) {
  if (!mDirectSound) return CO_E_NOTINITIALIZED;
  IDirectSoundBuffer* primary = nullptr;
  if (!createPrimary(mDirectSound, kPrimaryFlags, &primary)) return E_FAIL;
  WAVEFORMATEX format;
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(samplesPerSecond);
  format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
  format.nBlockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  const HRESULT hr = primary->SetFormat(&format);
  primary->Release();
  return hr == 0 ? 0 : E_FAIL;
}

HRESULT enSoundManager::Get3DListenerInterface(IDirectSound3DListener** out) {
  if (!out) return E_INVALIDARG;
  if (!mDirectSound) return CO_E_NOTINITIALIZED;
  IDirectSoundBuffer* primary = nullptr;
  if (!createPrimary(mDirectSound, kListenerFlags, &primary)) return E_FAIL;
  const HRESULT hr =
      primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(out));
  primary->Release();
  return hr == 0 ? 0 : E_FAIL;
}

}  // namespace Windows
