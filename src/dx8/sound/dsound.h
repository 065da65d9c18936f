// The DirectSound 8 object: brings OpenAL up and makes sound buffers.
#pragma once

#include "dx8/sound/dsound_types.h"

namespace Quarn {

// The class name is spelled so.
class IDrectSoundImp : public UnknownImp<Windows::IDirectSound8> {
 public:
  using HRESULT = Windows::HRESULT;
  using DWORD = Windows::DWORD;

  // Brings OpenAL up (IDirectSoundBufferImp::globalInit); a failure leaves
  // the process without sound.
  IDrectSoundImp();

  // Drops one reference (the object goes at 0) and in every case shuts
  // OpenAL down; returns 0. After DirectSoundCreate8 one Release turns sound
  // off and leaves the object alive.
  Windows::ULONG Release() override;

  // A new buffer with the description's copy in *out, 0; a description the
  // buffer refuses logs "ERROR" and returns -2020.
  HRESULT CreateSoundBuffer(const Windows::DSBUFFERDESC* desc, Windows::IDirectSoundBuffer** out,
                            Windows::IUnknown* outer) override;
  // Clears the record (up to its size field, which stays) and fills in the
  // emulation's fixed capabilities.
  HRESULT GetCaps(Windows::DSCAPS* caps) override;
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

}  // namespace Quarn
