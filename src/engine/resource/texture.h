// The texture resource as the device wrapper sees it: the Direct3D texture
// it holds, by which stage bindings are compared. Loading, formats and
// atlases build on this class.
#pragma once

#include "dx8/d3d/d3d8.h"
#include "engine/resource/resource.h"

namespace Windows {

class enTexture : public enResource {
 public:
  // The Direct3D texture; null while the device is lost or nothing loaded.
  IDirect3DBaseTexture8* apiGetTexture() const { return mTexture; }

  IDirect3DBaseTexture8* mTexture = nullptr;
};

}  // namespace Windows
