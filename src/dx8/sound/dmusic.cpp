#include "dx8/sound/dmusic.h"

namespace Quarn {

Windows::HRESULT IDirectMusicLoaderImp::LoadObjectFromFile(const GUID&, const GUID& iid,
                                                           Windows::WCHAR*, void** out) {
  if (out == nullptr) return kDxFail;
  *out = nullptr;
  if (iid == Windows::IID_IDirectMusicSegment8) {
    *out = static_cast<Windows::IDirectMusicSegment8*>(new IDirectMusicSegmentImp);
  }
  return *out ? 0 : kDxFail;
}

}  // namespace Quarn
