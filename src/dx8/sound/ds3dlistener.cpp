// The 3D listener over OpenAL's listener.
#include "dx8/sound/ds3dlistener.h"

#include <AL/al.h>

#include <mutex>

#include "platform/base/logging.h"

namespace Quarn {

// Passes the game's listener settings to OpenAL's current listener. Position, velocity and
// orientation go out with z negated, which turns DirectSound's left-handed axes into OpenAL's
// right-handed ones, and each call then reads the OpenAL error to choose its result. Distance and
// rolloff factors stay in members for the accessors.
QN_FILE_LOGGER(ds3dListenerLog);

using Windows::D3DVALUE;
using Windows::DWORD;
using Windows::HRESULT;

namespace {

// Logs the failing property at error level when the last call failed.
HRESULT checked(const char* property) {
  if (alGetError() == AL_NO_ERROR) return 0;
  ds3dListenerLog.error("%s", property);
  return kDxFail;
}

}  // namespace

IDirectSound3DListenerImp* IDirectSound3DListenerImp::g3DListenerImp = nullptr;

IDirectSound3DListenerImp* IDirectSound3DListenerImp::shared() {
  static std::once_flag once;
  // Threads that arrive together on the first request wait here until the object exists, so
  // exactly one is built.
  std::call_once(once, [] { g3DListenerImp = new IDirectSound3DListenerImp; });
  return g3DListenerImp;
}

HRESULT IDirectSound3DListenerImp::SetDistanceFactor(D3DVALUE factor, DWORD) {
  mDistanceFactor = factor;
  return 0;
}

HRESULT IDirectSound3DListenerImp::SetRolloffFactor(D3DVALUE factor, DWORD) {
  mRolloffFactor = factor;
  return 0;
}

HRESULT IDirectSound3DListenerImp::SetDopplerFactor(D3DVALUE factor, DWORD) {
  // Reading the error also clears it; otherwise an older failure would be taken for one of
  // alDopplerFactor below.
  if (alGetError() != AL_NO_ERROR) ds3dListenerLog.error("eating pre-alDopplerFactor err");
  alDopplerFactor(factor);
  const ALenum error = alGetError();
  if (error == AL_NO_ERROR) return 0;
  ds3dListenerLog.error("alDopplerFactor:%X", static_cast<unsigned>(error));
  return kDxFail;
}

HRESULT IDirectSound3DListenerImp::SetOrientation(D3DVALUE fx, D3DVALUE fy, D3DVALUE fz,
                                                  D3DVALUE ux, D3DVALUE uy, D3DVALUE uz, DWORD) {
  const ALfloat orientation[6] = {fx, fy, -fz, ux, uy, -uz};
  alListenerfv(AL_ORIENTATION, orientation);
  return checked("AL_ORIENTATION");
}

HRESULT IDirectSound3DListenerImp::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) {
  // For example, (10000, 0, 25000) reaches OpenAL as (1, 0, -2.5).
  alListener3f(AL_POSITION, x / kPositionScale, y / kPositionScale, -z / kPositionScale);
  return checked("AL_POSITION");
}

HRESULT IDirectSound3DListenerImp::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) {
  alListener3f(AL_VELOCITY, x, y, -z);
  return checked("AL_VELOCITY");
}

}  // namespace Quarn
