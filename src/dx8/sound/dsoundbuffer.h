// A DirectSound buffer over one OpenAL buffer and one OpenAL source, and the
// start and end of OpenAL for the whole process.
#pragma once

#include <AL/al.h>

#include <memory>

#include "dx8/sound/ds3dbuffer.h"
#include "dx8/sound/dsound_types.h"

namespace Quarn {

// 10^(volume / 2000), volume in hundredths of a decibel, capped at 1.
float ConvertD3DVolumeToOpenALGain(Windows::LONG volume);

class IDirectSoundBufferImp : public UnknownImp<Windows::IDirectSoundBuffer8>,
                              public ALSourceOwner {
 public:
  using HRESULT = Windows::HRESULT;
  using DWORD = Windows::DWORD;
  using LONG = Windows::LONG;

  IDirectSoundBufferImp() = default;
  // Stops and deletes the source and the OpenAL buffer, frees the samples,
  // releases the 3D buffer and cuts its link back here.
  ~IDirectSoundBufferImp() override;

  // Copies the description and its format. Throws osExcept on a missing
  // description or a size DirectSound would refuse.
  void init(const Windows::DSBUFFERDESC* desc);

  // Brings OpenAL up through ALUT (default device and context), with the
  // inverse-distance model and the listener at the origin facing +z.
  // False when a step failed. Does nothing while OpenAL is already up.
  static bool globalInit();
  // Stops the registered OpenAL users (the music player's thread), then
  // shuts ALUT down. Does nothing unless globalInit brought OpenAL up, so
  // one initialisation is shut down once.
  static bool globalDone();
  // Why OpenAL is down after the last globalInit: ALUT's words for the
  // failure; null while OpenAL is up and before the first globalInit.
  static const char* initFailure();
  // The last globalInit failed for want of a sound device to open.
  static bool noSoundDevice();

  HRESULT QueryInterface(const Windows::GUID& iid, void** object) override;

  HRESULT GetCaps(Windows::DSBCAPS*) override { return 0; }
  HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return 0; }
  HRESULT GetFormat(Windows::WAVEFORMATEX*, DWORD, DWORD*) override { return 0; }
  HRESULT GetVolume(LONG* volume) override;
  HRESULT GetPan(LONG*) override { return 0; }
  HRESULT GetFrequency(DWORD*) override { return 0; }
  // 1 while the source is initial or playing, else 0; 0 without a source.
  HRESULT GetStatus(DWORD* status) override;
  HRESULT Initialize(Windows::IDirectSound8*, const Windows::DSBUFFERDESC*) override { return 0; }
  // A circular lock: part 1 runs from offset to the end at most, part 2
  // (when both its arguments are given) takes the rest from the start.
  // bytes 0 locks the whole buffer. An offset or size beyond the buffer, a
  // missing part-1 argument or a failed allocation returns -2020 with null
  // parts.
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags) override;
  // Plays from the start; DSBPLAY_LOOPING loops. A primary buffer returns 0
  // and does nothing; a buffer never unlocked returns -2020.
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD) override { return 0; }
  HRESULT SetFormat(const Windows::WAVEFORMATEX* format) override;
  // Stores the volume and, with a source, sets its gain.
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG) override { return 0; }
  HRESULT SetFrequency(DWORD) override { return 0; }
  HRESULT Stop() override;
  // Uploads the whole sample data to the OpenAL buffer, whatever was locked.
  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override;
  HRESULT Restore() override { return 0; }
  HRESULT SetFX(DWORD, Windows::DSEFFECTDESC*, DWORD*) override { return 0; }
  HRESULT AcquireResources(DWORD, DWORD, DWORD*) override { return 0; }
  HRESULT GetObjectInPath(const Windows::GUID&, DWORD, const Windows::GUID&, void**) override {
    return 0;
  }

  // The engine object that owns this buffer; never read here.
  void SetOwningProgramObject(void* owner) { mOwner = owner; }
  void* owningProgramObject() const { return mOwner; }
  HRESULT PreconvertBuffer() { return 0; }
  void FreeConvertedBuffer() {}
  void UseConvertedBuffer() {}

  // The OpenAL source, 0 before the first Play.
  ALuint alSource() const override { return mALSource; }

 private:
  void* mOwner = nullptr;
  IDirectSound3DBufferImp* m3DBuffer = nullptr;  // one reference held
  Windows::DSBUFFERDESC mDesc{};
  Windows::WAVEFORMATEX mFormat{};
  std::unique_ptr<Windows::BYTE[]> mData;  // mDesc.dwBufferBytes, from the first Lock
  ALuint mALBuffer = 0;
  ALuint mALSource = 0;
  LONG mVolume = 0;
};

}  // namespace Quarn
