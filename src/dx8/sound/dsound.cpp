// The DirectSound 8 object: OpenAL brought up, sound buffers made.
#include "dx8/sound/dsound.h"

#include <algorithm>
#include <cstring>

#include "dx8/sound/dsoundbuffer.h"
#include "platform/base/logging.h"

namespace Quarn {

// Gives the game its DirectSound object and ties OpenAL's lifetime to it: the constructor calls
// globalInit of the buffer class and Release calls globalDone. Buffers made here are filled and
// played through their own methods. Creation runs inside dxBoundary, so a throw becomes a failure
// result instead of reaching the game.
QN_FILE_LOGGER(dsoundLog);

}  // namespace Quarn

namespace Windows {

HRESULT DirectSoundCreate8(const GUID*, IDirectSound8** out, IUnknown*) {
  if (out == nullptr) return Quarn::kDxFail;
  return Quarn::dxBoundary(Quarn::dsoundLog, [&]() -> HRESULT {
    auto* sound = new Quarn::IDrectSoundImp;
    sound->AddRef();
    *out = sound;
    return 0;
  });
}

}  // namespace Windows

namespace Quarn {

using Windows::HRESULT;

IDrectSoundImp::IDrectSoundImp() {
  IDirectSoundBufferImp::globalInit();
}

Windows::ULONG IDrectSoundImp::Release() {
  // The base call may delete this object, so nothing after it may touch a member; globalDone is
  // static.
  IUnknownImp::Release();
  IDirectSoundBufferImp::globalDone();
  return 0;
}

HRESULT IDrectSoundImp::CreateSoundBuffer(const Windows::DSBUFFERDESC* desc,
                                          Windows::IDirectSoundBuffer** out, Windows::IUnknown*) {
  if (out == nullptr) return kDxFail;
  // Made outside the guarded body so that the cleanup lambda can still release it when init
  // throws; *out is then left unwritten.
  auto* buffer = new IDirectSoundBufferImp;
  return dxBoundary(
      dsoundLog,
      [&]() -> HRESULT {
        buffer->init(desc);
        *out = buffer;
        return 0;
      },
      [&] { buffer->Release(); });
}

HRESULT IDrectSoundImp::GetCaps(Windows::DSCAPS* caps) {
  if (caps == nullptr) return kDxFail;
  // Saved first because the clear below wipes this field too.
  const Windows::DWORD size = caps->dwSize;
  // The smaller size wins, so an oversized dwSize cannot make the clear run past the record.
  std::memset(static_cast<void*>(caps), 0, std::min<size_t>(size, sizeof(*caps)));
  caps->dwSize = size;
  caps->dwFlags = Windows::DSCAPS_PRIMARYSTEREO | Windows::DSCAPS_PRIMARY16BIT |
                  Windows::DSCAPS_SECONDARYSTEREO | Windows::DSCAPS_SECONDARY16BIT;
  caps->dwMinSecondarySampleRate = 44100;
  caps->dwMaxSecondarySampleRate = 44100;
  caps->dwPrimaryBuffers = 1;
  // 100 static buffers plus 1 streaming buffer.
  caps->dwMaxHwMixingAllBuffers = caps->dwFreeHwMixingAllBuffers = 101;
  caps->dwMaxHwMixingStaticBuffers = caps->dwFreeHwMixingStaticBuffers = 100;
  caps->dwMaxHwMixingStreamingBuffers = caps->dwFreeHwMixingStreamingBuffers = 1;
  caps->dwMaxHw3DAllBuffers = caps->dwFreeHw3DAllBuffers = 0;
  caps->dwMaxHw3DStaticBuffers = caps->dwFreeHw3DStaticBuffers = 100;
  caps->dwMaxHw3DStreamingBuffers = caps->dwFreeHw3DStreamingBuffers = 1;
  caps->dwTotalHwMemBytes = caps->dwFreeHwMemBytes = caps->dwMaxContigFreeHwMemBytes = 0x8000000;
  return 0;
}

}  // namespace Quarn
