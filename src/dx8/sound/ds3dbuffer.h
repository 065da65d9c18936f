// The 3D interface of one sound buffer: its position and velocity reach the
// buffer's OpenAL source.
#pragma once

#include "dx8/sound/dsound_types.h"

namespace Quarn {

class IDirectSoundBufferImp;

// Positions are divided by 10000 and velocities kept as they are; z is
// negated for OpenAL's right-handed space. Once its sound buffer is gone
// every operation but the reference counting returns -2020.
class IDirectSound3DBufferImp : public UnknownImp<Windows::IDirectSound3DBuffer> {
 public:
  using HRESULT = Windows::HRESULT;
  using DWORD = Windows::DWORD;
  using D3DVALUE = Windows::D3DVALUE;

  explicit IDirectSound3DBufferImp(IDirectSoundBufferImp* owner) : mOwner(owner) {}

  // Called by the sound buffer as it goes away.
  void detach() { mOwner = nullptr; }
  bool attached() const { return mOwner != nullptr; }
  const Windows::DS3DBUFFER& block() const { return mBlock; }

  HRESULT QueryInterface(const Windows::GUID& iid, void** object) override;

  // Copies the stored 64-byte block.
  HRESULT GetAllParameters(Windows::DS3DBUFFER* block) override;
  HRESULT GetConeAngles(DWORD*, DWORD*) override { return ifAttached(); }
  HRESULT GetConeOrientation(Windows::D3DVECTOR*) override { return ifAttached(); }
  HRESULT GetConeOutsideVolume(Windows::LONG*) override { return ifAttached(); }
  HRESULT GetMaxDistance(D3DVALUE*) override { return ifAttached(); }
  HRESULT GetMinDistance(D3DVALUE*) override { return ifAttached(); }
  HRESULT GetMode(DWORD*) override { return ifAttached(); }
  HRESULT GetPosition(Windows::D3DVECTOR*) override { return ifAttached(); }
  HRESULT GetVelocity(Windows::D3DVECTOR*) override { return ifAttached(); }
  // Position, velocity, cone angles, cone orientation, minimum and maximum
  // distance and mode, in that order (the cone outside volume is not
  // applied); the first failure is returned.
  HRESULT SetAllParameters(const Windows::DS3DBUFFER* block, DWORD apply) override;
  // The cone angles and the distances are not stored.
  HRESULT SetConeAngles(DWORD, DWORD, DWORD) override { return ifAttached(); }
  HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  HRESULT SetConeOutsideVolume(Windows::LONG volume, DWORD apply) override;
  HRESULT SetMaxDistance(D3DVALUE, DWORD) override { return ifAttached(); }
  HRESULT SetMinDistance(D3DVALUE, DWORD) override { return ifAttached(); }
  HRESULT SetMode(DWORD mode, DWORD apply) override;
  // Stores the position; with a source, sets it to (x, y, -z) / 10000.
  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  // Stores the velocity; with a source, sets it to (x, y, -z).
  HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;

 private:
  HRESULT ifAttached() const;

  IDirectSoundBufferImp* mOwner = nullptr;  // no reference held
  Windows::DS3DBUFFER mBlock = [] {
    Windows::DS3DBUFFER block;
    block.dwSize = sizeof(block);
    return block;
  }();
};

}  // namespace Quarn
