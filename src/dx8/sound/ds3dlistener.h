// The process's one 3D listener, set on OpenAL's listener.
#pragma once

#include "dx8/sound/dsound_types.h"

namespace Quarn {

// Positions are divided by 10000, z is negated; every setter takes effect at
// once, whatever its apply argument says.
class IDirectSound3DListenerImp : public UnknownImp<Windows::IDirectSound3DListener> {
 public:
  using HRESULT = Windows::HRESULT;
  using DWORD = Windows::DWORD;
  using D3DVALUE = Windows::D3DVALUE;

  // The listener of the process, made on first request; it lives for the
  // run and holds one reference of its own.
  static IDirectSound3DListenerImp* g3DListenerImp;
  static IDirectSound3DListenerImp* shared();

  HRESULT GetAllParameters(Windows::DS3DLISTENER*) override { return 0; }
  HRESULT GetDistanceFactor(D3DVALUE*) override { return 0; }
  HRESULT GetDopplerFactor(D3DVALUE*) override { return 0; }
  HRESULT GetOrientation(Windows::D3DVECTOR*, Windows::D3DVECTOR*) override { return 0; }
  HRESULT GetPosition(Windows::D3DVECTOR*) override { return 0; }
  HRESULT GetRolloffFactor(D3DVALUE*) override { return 0; }
  HRESULT GetVelocity(Windows::D3DVECTOR*) override { return 0; }
  HRESULT SetAllParameters(const Windows::DS3DLISTENER*, DWORD) override { return 0; }
  // Stored only.
  HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) override;
  // Clears and logs an OpenAL error left pending by earlier calls first.
  HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) override;
  // Front (fx, fy, -fz), up (ux, uy, -uz).
  HRESULT SetOrientation(D3DVALUE fx, D3DVALUE fy, D3DVALUE fz, D3DVALUE ux, D3DVALUE uy,
                         D3DVALUE uz, DWORD apply) override;
  // (x, y, -z) / 10000.
  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  // Stored only.
  HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) override;
  // (x, y, -z), not scaled.
  HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  HRESULT CommitDeferredSettings() override { return 0; }

  float distanceFactor() const { return mDistanceFactor; }
  float rolloffFactor() const { return mRolloffFactor; }

 private:
  float mDistanceFactor = 1.0f;
  float mRolloffFactor = 1.0f;
};

}  // namespace Quarn
