// The device's texture creation: every texture it makes is a render texture.
// Apart from device.cpp because render textures bind through the device.
#include "dx8/core/dxerror.h"
#include "dx8/d3d/device.h"
#include "dx8/d3d/rendertexture.h"

namespace Quarn {
namespace {

QN_FILE_LOGGER(deviceTexturesLog);

}  // namespace

Windows::HRESULT IDirect3DDeviceImp::CreateTexture(Windows::UINT width, Windows::UINT height,
                                                   Windows::UINT levels, Windows::DWORD,
                                                   Windows::D3DFORMAT format, Windows::D3DPOOL,
                                                   Windows::IDirect3DTexture8** texture) {
  if (!texture) return kDxFail;
  ID3DXRenderTextureImp* made = nullptr;
  return dxBoundary(
      deviceTexturesLog,
      [&]() -> Windows::HRESULT {
        made = new ID3DXRenderTextureImp;
        ID3DXTextureImp::SetupData setup;
        setup.Width = width;
        setup.Height = height;
        setup.MipLevels = static_cast<int32_t>(levels);
        setup.Format = format;
        made->SetupNewRenderTo(this, setup);
        *texture = made;
        return 0;
      },
      [&] {
        if (made) made->Release();
      });
}

}  // namespace Quarn
