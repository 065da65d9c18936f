// The inert DirectMusic loader and segment.
#include "dx8/sound/dmusic.h"

namespace Quarn {

// Turns a request for the segment interface into a freshly allocated stub, without reading the
// path, and fails for another interface.
QN_FILE_LOGGER(dmusicLog);

Windows::HRESULT IDirectMusicLoaderImp::LoadObjectFromFile(const GUID&, const GUID& iid,
                                                           Windows::WCHAR*, void** out) {
  if (out == nullptr) return kDxFail;
  *out = nullptr;
  return dxBoundary(dmusicLog, [&]() -> HRESULT {
    // *out is already null here, so a refused caller holds no stale pointer.
    if (iid != Windows::IID_IDirectMusicSegment8) return kDxFail;
    *out = static_cast<Windows::IDirectMusicSegment8*>(new IDirectMusicSegmentImp);
    return 0;
  });
}

}  // namespace Quarn
