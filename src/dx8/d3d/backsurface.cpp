// The back buffer's display: unlocking the back buffer draws its pixels over
// the whole screen through a texture made over them. Apart from the surface
// code because it draws through the device.
#include <GL/gl.h>

#include "dx8/d3d/device.h"
#include "dx8/d3d/surface.h"
#include "dx8/d3d/texture.h"
#include "dx8/gl/glerrors.h"

namespace Quarn {
namespace {

int gDisplays = 0;

}  // namespace

IDirect3DBackSurface::~IDirect3DBackSurface() {
  if (mDisplayTexture) {
    // The texture shows this surface's pixels; they go with the surface.
    setOwningTexture(nullptr);
    mDisplayTexture->Release();
  }
}

int IDirect3DBackSurface::displayCount() {
  return gDisplays;
}

Windows::HRESULT IDirect3DBackSurface::UnlockRect() {
  const Windows::HRESULT result = IDirect3DSurfaceImp::UnlockRect();
  if (result != 0) return result;
  IDirect3DDeviceImp* device = gMainDevice;
  if (!device || !mStore.bits) return 0;
  // A back buffer laid out anew (another size) gets a texture anew.
  if (mDisplayTexture && (mDisplayTexture->rawData() != mStore.bits ||
                          mDisplayTexture->mip(0, 0).width != mDesc.Width ||
                          mDisplayTexture->mip(0, 0).height != mDesc.Height)) {
    mDisplayTexture->Release();
    mDisplayTexture = nullptr;
  }
  if (!mDisplayTexture) {
    auto* texture = new ID3DXStandardTextureImp;
    ID3DXTextureImp::SetupData setup;
    texture->SetupWithSurface(device, this, setup);
    mDisplayTexture = texture;
  }

  dxTextureStages& stages = device->textureStages();
  stages.Push();
  stages.SetOneTextureOnly();
  stages.SetNoBlending();
  stages.SetTexture(0, static_cast<StageTexture*>(mDisplayTexture));
  stages.SetState(Windows::D3DRS_ZWRITEENABLE, 0);
  stages.SetState(Windows::D3DRS_ZENABLE, 0);
  stages.SetState(Windows::D3DRS_CULLMODE, Windows::D3DCULL_NONE);
  stages.Update(false);
  dxTransforms& transforms = device->transforms();
  transforms.Push();
  transforms.SetPixelCoordsBL();
  int w = 0, h = 0;
  transforms.GetPixelCoordsLimits(&w, &h);
  device->StartTemporaryNoVertexPrograms();

  const float right = static_cast<float>(w - 1), top = static_cast<float>(h - 1);
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(0, top, 0.5f);
  glTexCoord2f(0, 1);
  glVertex3f(0, 0, 0.5f);
  glTexCoord2f(1, 1);
  glVertex3f(right, 0, 0.5f);
  glTexCoord2f(1, 0);
  glVertex3f(right, top, 0.5f);
  glEnd();
  ++gDisplays;

  device->CleanTemporaryNoVertexPrograms();
  transforms.Pop();
  stages.Pop();
  getGLErrors_("2d surface display", __FILE__, __LINE__);
  return 0;
}

}  // namespace Quarn
