// Land lighting: the marks of each land or water patch drawn into a
// lighting texture chosen by the patch's distance from the camera.
#include <algorithm>
#include <cmath>

#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/render/renderer.h"

namespace Windows {

namespace {

// The target and depth surface current before a lighting pass, and the
// lighting texture's surface, until the pass ends.
IDirect3DSurface8* gKeptTarget = nullptr;
IDirect3DSurface8* gKeptDepth = nullptr;
IDirect3DSurface8* gLightingSurface = nullptr;

void releaseSurface(IDirect3DSurface8*& s) {
  if (s) s->Release();
  s = nullptr;
}

}  // namespace

int enRenderer::lightingIndexFor(float distance) const {
  if (mLightingCount <= 0) return 0;
  const float steps = std::max(0.0f, distance / kLandLightingStep);
  const int index =
      steps >= static_cast<float>(mLightingCount) ? mLightingCount : static_cast<int>(steps);
  return std::min(index, mLightingCount - 1);
}

void enRenderer::PrepareLandLightingRendering(unsigned long index) {
  if (!mDevice || !mDevice->device() || index >= static_cast<unsigned long>(mLightingCount)) return;
  enTexture* texture = mLighting[index];
  if (!texture || !texture->apiGetTexture()) return;
  IDirect3DDevice8* d = mDevice->device();
  // A pass left open (never finished) gives its surfaces back first.
  FinishLandLightingRendering();
  d->GetRenderTarget(&gKeptTarget);
  d->GetDepthStencilSurface(&gKeptDepth);
  static_cast<IDirect3DTexture8*>(texture->apiGetTexture())->GetSurfaceLevel(0, &gLightingSurface);
  mDevice->apiSetRenderTarget(gLightingSurface, nullptr);
  mDevice->apiSetVertexShaderLegacy(kLandMarkFormat);
  // The render-target rows give their clear colour in their eighth word.
  const D3DCOLOR clear =
      texture->mType < EN_TEXTURE_TYPE_COUNT && enTexture::UsageSpecifiers[texture->mType].word8
          ? enTexture::UsageSpecifiers[texture->mType].word8
          : kLandLightingClear;
  d->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
}

void enRenderer::FinishLandLightingRendering() {
  const bool open = gLightingSurface || gKeptTarget || gKeptDepth;
  releaseSurface(gLightingSurface);
  if (open && mDevice) mDevice->apiSetRenderTarget(gKeptTarget, gKeptDepth);
  releaseSurface(gKeptTarget);
  releaseSurface(gKeptDepth);
}

enTexture* enRenderer::PrepareLightingForPatch(int x, int y, int onLand) {
  if (mLightingCount <= 0 || !landLightingSource()) return nullptr;
  float w = 0, d = 0;
  if (!landLightingSource()->patchSize(&w, &d)) return nullptr;
  const float cx = w * (static_cast<float>(x) + 0.5f);
  const float cz = -d * (static_cast<float>(y) + 0.5f);
  const D3DXVECTOR3 centre(cx, landLightingSource()->landLevel(cx, cz), cz);
  const D3DXVECTOR3 toCamera = landLightingSource()->cameraPosition() - centre;
  const int index = lightingIndexFor(D3DXVec3Length(&toCamera));
  PrepareLandLightingRendering(index);
  const List& marks = mLists[RENDERLIST_LAND_LIGHTING];
  bool anyMaterial = false;
  EN_MATERIAL_TYPE last = 0;
  for (uint32_t i = 0; i < marks.count; ++i) {
    enShadingGroup* g = marks.groups[i];
    if (g->patchX != x || g->patchY != y) continue;
    if (g->materialType != kLandMarkOwnColour) {
      // The mark's world position: the translation of its (transposed) world matrix.
      const float gx = g->worldMatrix._14, gh = g->worldMatrix._24, gz = g->worldMatrix._34;
      const float geometry = landLightingSource()->landGeometryLevel(gx, gz);
      const float land = landLightingSource()->landLevel(gx, gz);
      float f = 0;
      if (onLand) {
        if (!(land > geometry)) {
          f = kLandMarkLowest;
        } else {
          f = (gh - geometry) * kLandMarkPerUnit;
          if (f > kLandMarkHighest) continue;
          f = std::max(f, kLandMarkLowest);
        }
      } else {
        if (geometry > land) continue;
        f = 0;
      }
      g->material.Emissive.r = g->material.Emissive.g = g->material.Emissive.b = f;
    }
    if (!anyMaterial || g->materialType != last) {
      if (mDevice) mDevice->apiSetShader(g);
      last = g->materialType;
      anyMaterial = true;
    }
    if (mDevice) mDevice->apiDrawShadingGroup(g);
  }
  FinishLandLightingRendering();
  return mLighting[index];
}

}  // namespace Windows
