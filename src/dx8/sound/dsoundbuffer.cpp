// A DirectSound buffer over an OpenAL buffer and source, and OpenAL's start and end.
#include "dx8/sound/dsoundbuffer.h"

#include <AL/alut.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "dx8/sound/ds3dlistener.h"
#include "platform/base/logging.h"
#include "platform/base/openal_users.h"

namespace Quarn {

// Plays DirectSound sample buffers through OpenAL. After init, a caller writes samples into memory
// from Lock; Unlock uploads them to an OpenAL buffer, and Play creates the source when needed,
// attaches that buffer, reapplies volume and 3D settings and starts it. Separately, globalInit and
// globalDone switch OpenAL on and off for the process, sharing gALUp and gInitError with the two
// failure queries under gALMutex.
QN_FILE_LOGGER(dsoundBufferLog);

using Windows::BYTE;
using Windows::DWORD;
using Windows::HRESULT;
using Windows::LONG;

namespace {

std::mutex gALMutex;
bool gALUp = false;  // globalInit brought OpenAL up and globalDone has not yet run
// ALUT's error of the last globalInit that could not bring OpenAL up.
ALenum gInitError = ALUT_ERROR_NO_ERROR;

// Reading the error clears it, and OpenAL keeps the first one until then, so one call can check
// several AL calls made before it.
bool alFailed() {
  return alGetError() != AL_NO_ERROR;
}

}  // namespace

float ConvertD3DVolumeToOpenALGain(LONG volume) {
  // -2000 is -20 dB and gives 10^-1 = 0.1; 0 gives 1.
  const float gain = std::pow(10.0f, static_cast<float>(volume) / 100.0f / 20.0f);
  return std::min(gain, 1.0f);
}

// ---- OpenAL for the process ----

bool IDirectSoundBufferImp::globalInit() {
  std::lock_guard<std::mutex> lock(gALMutex);
  if (gALUp) return true;
  if (!alutInit(nullptr, nullptr)) {
    gInitError = alutGetError();
    return false;
  }
  gInitError = ALUT_ERROR_NO_ERROR;
  // Set as soon as ALUT is up, so that globalDone shuts it down even if a listener step below
  // fails.
  gALUp = true;
  alDistanceModel(AL_INVERSE_DISTANCE);
  if (alFailed()) return false;
  alListener3f(AL_POSITION, 0, 0, 0);
  if (alFailed()) return false;
  alListener3f(AL_VELOCITY, 0, 0, 0);
  if (alFailed()) return false;
  const ALfloat orientation[6] = {0, 0, 1, 0, 1, 0};
  alListenerfv(AL_ORIENTATION, orientation);
  return !alFailed();
}

bool IDirectSoundBufferImp::globalDone() {
  std::lock_guard<std::mutex> lock(gALMutex);
  if (!gALUp) return false;
  gALUp = false;
  // The users must stop before alutExit destroys the context they play through. gALMutex is held
  // meanwhile, so stopping them must not call back into these functions.
  stopOpenALUsers();
  return alutExit() == AL_TRUE;
}

const char* IDirectSoundBufferImp::initFailure() {
  std::lock_guard<std::mutex> lock(gALMutex);
  // A successful globalInit resets gInitError, so the answer is also null after a normal
  // globalDone.
  if (gALUp || gInitError == ALUT_ERROR_NO_ERROR) return nullptr;
  return alutGetErrorString(gInitError);
}

bool IDirectSoundBufferImp::noSoundDevice() {
  std::lock_guard<std::mutex> lock(gALMutex);
  return !gALUp && gInitError == ALUT_ERROR_OPEN_DEVICE;
}

// ---- the buffer ----

IDirectSoundBufferImp::~IDirectSoundBufferImp() {
  Stop();
  mOwner = nullptr;
  if (m3DBuffer) {
    // Callers of QueryInterface may keep the 3D buffer alive beyond this object, so its link back
    // is cut before our reference goes.
    m3DBuffer->detach();
    m3DBuffer->Release();
    m3DBuffer = nullptr;
  }
  mData.reset();
  // The source goes first, because OpenAL refuses to delete a buffer that is still attached to
  // one.
  if (mALSource) alDeleteSources(1, &mALSource);
  if (mALBuffer) alDeleteBuffers(1, &mALBuffer);
}

void IDirectSoundBufferImp::init(const Windows::DSBUFFERDESC* desc) {
  if (desc == nullptr) QN_THROW("no buffer description", 0);
  // The limit also keeps the size within ALsizei for the upload in Unlock.
  if (desc->dwBufferBytes > Windows::DSBSIZE_MAX) {
    QN_THROW("buffer size", static_cast<int>(desc->dwBufferBytes));
  }
  mDesc = *desc;
  // Without this the copy would keep pointing at the caller's format.
  mDesc.lpwfxFormat = &mFormat;
  if (desc->lpwfxFormat != nullptr && SetFormat(desc->lpwfxFormat) != 0) {
    QN_THROW("SetFormat", 0);
  }
}

HRESULT IDirectSoundBufferImp::QueryInterface(const Windows::GUID& iid, void** object) {
  if (object == nullptr) return kDxFail;
  return dxBoundary(dsoundBufferLog, [&]() -> HRESULT {
    if (iid == Windows::IID_IDirectSound3DBuffer) {
      if (!m3DBuffer) m3DBuffer = new IDirectSound3DBufferImp(this);
      // This reference is the caller's; the one from creation stays with m3DBuffer until the
      // destructor.
      m3DBuffer->AddRef();
      *object = static_cast<Windows::IDirectSound3DBuffer*>(m3DBuffer);
      return 0;
    }
    if (iid == Windows::IID_IDirectSound3DListener) {
      IDirectSound3DListenerImp* listener = IDirectSound3DListenerImp::shared();
      listener->AddRef();
      *object = static_cast<Windows::IDirectSound3DListener*>(listener);
      return 0;
    }
    return kDxFail;
  });
}

HRESULT IDirectSoundBufferImp::SetFormat(const Windows::WAVEFORMATEX* format) {
  if (format == nullptr) return kDxFail;
  mFormat = *format;
  return 0;
}

HRESULT IDirectSoundBufferImp::GetVolume(LONG* volume) {
  if (volume) *volume = mVolume;
  return 0;
}

HRESULT IDirectSoundBufferImp::GetStatus(DWORD* status) {
  if (status == nullptr) return kDxFail;
  *status = 0;
  if (mALSource) {
    ALint state = AL_STOPPED;
    alGetSourcei(mALSource, AL_SOURCE_STATE, &state);
    if (state == AL_INITIAL || state == AL_PLAYING) *status = Windows::DSBSTATUS_PLAYING;
  }
  return 0;
}

HRESULT IDirectSoundBufferImp::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1,
                                    void** part2, DWORD* bytes2, DWORD) {
  auto refuse = [&] {
    if (part1) *part1 = nullptr;
    if (bytes1) *bytes1 = 0;
    if (part2) *part2 = nullptr;
    if (bytes2) *bytes2 = 0;
    return kDxFail;
  };
  const DWORD size = mDesc.dwBufferBytes;
  // With bytes 0 and an offset above 0, the lock still covers the whole buffer, wrapping round to
  // the start.
  const DWORD n = bytes == 0 ? size : bytes;
  if (part1 == nullptr || bytes1 == nullptr || size == 0 || offset >= size || n > size) {
    return refuse();
  }
  if (!mData) {
    // The trailing parentheses zero the samples, so bytes the caller never writes are uploaded as
    // 0. Later locks reuse this memory and its contents.
    mData.reset(new (std::nothrow) BYTE[size]());
    if (!mData) return refuse();
  }
  *part1 = mData.get() + offset;
  // With size 1000, offset 800 and 300 bytes, end is 1100 and overflow 100: part 1 gets 200 bytes
  // at 800, part 2 gets 100 at 0. Without both part 2 arguments only the 200 are handed out.
  const uint64_t end = uint64_t{offset} + n;
  if (end > size) {
    const DWORD overflow = static_cast<DWORD>(end - size);
    *bytes1 = n - overflow;
    if (part2 && bytes2) {
      *part2 = mData.get();
      *bytes2 = overflow;
    } else if (part2) {
      *part2 = nullptr;
    }
  } else {
    *bytes1 = n;
    if (part2) *part2 = nullptr;
    if (bytes2) *bytes2 = 0;
  }
  return 0;
}

HRESULT IDirectSoundBufferImp::Unlock(void*, DWORD, void*, DWORD) {
  if (alFailed()) dsoundBufferLog.error("eating pre-Unlock error");
  // The source must not be playing when its buffer is detached below.
  Stop();
  ALenum format;
  const bool eightBit = mFormat.wBitsPerSample == 8;
  if (mFormat.nChannels == 1) {
    format = eightBit ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  } else if (mFormat.nChannels == 2) {
    format = eightBit ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
  } else {
    return kDxFail;
  }
  if (!mData) return kDxFail;  // nothing was ever locked
  // A buffer attached to a source cannot take new data; Play attaches it again.
  if (mALSource) alSourcei(mALSource, AL_BUFFER, 0);
  if (!mALBuffer) {
    alGenBuffers(1, &mALBuffer);
    if (alFailed()) {
      // Left at 0, so Play refuses and the next Unlock tries again.
      mALBuffer = 0;
      return kDxFail;
    }
  }
  // OpenAL copies the samples, so mData can be locked and rewritten afterwards.
  alBufferData(mALBuffer, format, mData.get(), static_cast<ALsizei>(mDesc.dwBufferBytes),
               static_cast<ALsizei>(mFormat.nSamplesPerSec));
  return alFailed() ? kDxFail : 0;
}

HRESULT IDirectSoundBufferImp::Play(DWORD, DWORD, DWORD flags) {
  if (mDesc.dwFlags & Windows::DSBCAPS_PRIMARYBUFFER) return 0;
  if (!mALBuffer) return kDxFail;
  if (!mALSource) {
    alGenSources(1, &mALSource);
    if (alFailed()) {
      mALSource = 0;
      return kDxFail;
    }
  }
  // A playing source cannot take a buffer, so attach only when it has none.
  ALint attached = 0;
  alGetSourcei(mALSource, AL_BUFFER, &attached);
  if (static_cast<ALuint>(attached) != mALBuffer) {
    alSourcei(mALSource, AL_BUFFER, static_cast<ALint>(mALBuffer));
  }
  alSourcef(mALSource, AL_PITCH, 1.0f);
  if (alFailed()) return kDxFail;
  // A volume set before the source existed was only stored; this sends it to the source.
  if (SetVolume(mVolume) != 0) return kDxFail;
  if (m3DBuffer) {
    // Likewise, the stored 3D parameters are handed over again now that a source exists.
    if (m3DBuffer->SetAllParameters(&m3DBuffer->block(), Windows::DS3D_DEFERRED) != 0) {
      return kDxFail;
    }
  } else {
    alSource3f(mALSource, AL_POSITION, 0, 0, 0);
    alSource3f(mALSource, AL_VELOCITY, 0, 0, 0);
    if (alFailed()) return kDxFail;
  }
  // Set on every Play, so looping from an earlier call does not carry over.
  alSourcei(mALSource, AL_LOOPING, (flags & Windows::DSBPLAY_LOOPING) ? AL_TRUE : AL_FALSE);
  alSourcePlay(mALSource);
  return alFailed() ? kDxFail : 0;
}

HRESULT IDirectSoundBufferImp::Stop() {
  if (!mALSource) return 0;
  alSourceStop(mALSource);
  return alFailed() ? kDxFail : 0;
}

HRESULT IDirectSoundBufferImp::SetVolume(LONG volume) {
  mVolume = volume;
  if (mALSource) {
    alSourcef(mALSource, AL_GAIN, ConvertD3DVolumeToOpenALGain(volume));
    if (alFailed()) return kDxFail;
  }
  return 0;
}

}  // namespace Quarn
