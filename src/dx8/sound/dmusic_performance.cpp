// The class factory of the DirectMusic stubs.
#include "dx8/sound/dmusic_performance.h"

namespace Windows {

// Matches the class id against the two supported ones and stores the new object as its interface
// pointer, because the caller must cast the void pointer back to exactly that type.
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
