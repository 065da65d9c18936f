#include "dx8/sound/dmusic.h"

#include "dx8/sound/dmusic_performance.h"

namespace Quarn {

QN_FILE_LOGGER(log);

Windows::HRESULT IDirectMusicLoaderImp::LoadObjectFromFile(const GUID&, const GUID& iid,
                                                           Windows::WCHAR*, void** out) {
  if (out == nullptr) return kDxFail;
  *out = nullptr;
  return dxBoundary(log, [&]() -> HRESULT {
    if (iid != Windows::IID_IDirectMusicSegment8) return kDxFail;
    *out = static_cast<Windows::IDirectMusicSegment8*>(new IDirectMusicSegmentImp);
    return 0;
  });
}

}  // namespace Quarn

namespace Windows {

HRESULT CoCreateInstance(const GUID& classId, IUnknown*, DWORD, const GUID&, void** out) {
  if (out == nullptr) return Quarn::kDxFail;
  *out = nullptr;
  if (classId == CLSID_DirectMusicLoader) {
    *out = static_cast<IDirectMusicLoader8*>(new Quarn::IDirectMusicLoaderImp);
    return 0;
  }
  if (classId == CLSID_DirectMusicPerformance) {
    *out = static_cast<IDirectMusicPerformance8*>(new Quarn::IDirectMusicPerformanceImp);
    return 0;
  }
  return Quarn::kDxFail;
}

}  // namespace Windows
