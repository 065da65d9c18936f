// The 3D interface of a sound buffer over its OpenAL source.
#include "dx8/sound/ds3dbuffer.h"

#include <AL/al.h>

namespace Quarn {

using Windows::D3DVALUE;
using Windows::DWORD;
using Windows::HRESULT;

// The owner pointer doubles as the liveness flag: detach() clears it, and the operations test it
// first because the source is reached through the owner.
HRESULT IDirectSound3DBufferImp::ifAttached() const {
  return mOwner ? 0 : kDxFail;
}

// Hands out no interface: object is not written even when 0 comes back.
HRESULT IDirectSound3DBufferImp::QueryInterface(const Windows::GUID& iid, void** object) {
  return ifAttached();
}

HRESULT IDirectSound3DBufferImp::GetAllParameters(Windows::DS3DBUFFER* block) {
  if (!mOwner || block == nullptr) return kDxFail;
  *block = mBlock;
  return 0;
}

HRESULT IDirectSound3DBufferImp::SetAllParameters(const Windows::DS3DBUFFER* block, DWORD apply) {
  if (!mOwner || block == nullptr) return kDxFail;
  const Windows::DS3DBUFFER b = *block;  // the block may be our own
  // A braced list is evaluated left to right, so all seven setters run before a result is looked
  // at: a failed SetPosition does not keep the mode from being stored.
  HRESULT results[] = {
      SetPosition(b.vPosition.x, b.vPosition.y, b.vPosition.z, apply),
      SetVelocity(b.vVelocity.x, b.vVelocity.y, b.vVelocity.z, apply),
      SetConeAngles(b.dwInsideConeAngle, b.dwOutsideConeAngle, apply),
      SetConeOrientation(b.vConeOrientation.x, b.vConeOrientation.y, b.vConeOrientation.z, apply),
      SetMinDistance(b.flMinDistance, apply),
      SetMaxDistance(b.flMaxDistance, apply),
      SetMode(b.dwMode, apply),
  };
  for (HRESULT r : results) {
    if (r != 0) return r;
  }
  return 0;
}

HRESULT IDirectSound3DBufferImp::SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) {
  if (!mOwner) return kDxFail;
  mBlock.vConeOrientation = {x, y, z};
  return 0;
}

HRESULT IDirectSound3DBufferImp::SetConeOutsideVolume(Windows::LONG volume, DWORD) {
  if (!mOwner) return kDxFail;
  mBlock.lConeOutsideVolume = volume;
  return 0;
}

HRESULT IDirectSound3DBufferImp::SetMode(DWORD mode, DWORD) {
  if (!mOwner) return kDxFail;
  mBlock.dwMode = mode;
  return 0;
}

HRESULT IDirectSound3DBufferImp::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) {
  if (!mOwner) return kDxFail;
  mBlock.vPosition = {x, y, z};
  // A source of 0 means there is none; storing the position in the block then counts as success.
  if (const ALuint source = mOwner->alSource()) {
    // For example, (20000, 0, 10000) becomes (2, 0, -1).
    alSource3f(source, AL_POSITION, x / kPositionScale, y / kPositionScale, -z / kPositionScale);
    // The block already holds the new position when this fails; it is not rolled back.
    if (alGetError() != AL_NO_ERROR) return kDxFail;
  }
  return 0;
}

HRESULT IDirectSound3DBufferImp::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) {
  if (!mOwner) return kDxFail;
  mBlock.vVelocity = {x, y, z};
  if (const ALuint source = mOwner->alSource()) {
    // Unlike the position this is not scaled: (3, 0, 5) becomes (3, 0, -5).
    alSource3f(source, AL_VELOCITY, x, y, -z);
    if (alGetError() != AL_NO_ERROR) return kDxFail;
  }
  return 0;
}

}  // namespace Quarn
