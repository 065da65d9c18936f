// What the frame renderer asks of the services that come after it: the 3D
// game view and its map, the first camera, render-target
// textures and effects, found through EngineHooks::renderer; every call has
// an inert default (no map, identity camera, no textures), so frames draw
// without them.
#pragma once

#include "dx8/core/d3dx8math.h"
#include "dx8/d3d/d3d8.h"

namespace Windows {

class enEffect;
class enTexture;

class enRendererHooks {
 public:
  virtual ~enRendererHooks() = default;

  // --- The 3D game view.
  // A game screen exists (camera updates run only then).
  virtual bool gameScreen() { return false; }
  virtual bool hasMap() { return false; }
  virtual void updateCamera() {}
  // Queues the world: 0 for the reflection pass, 1 for the main pass.
  virtual void renderWorld(int) {}
  virtual float waterLevel() { return 0.0f; }
  // The land patch constant's scale: 1 / (map cells across x cell width /
  // patches across) and the same down.
  virtual void patchScale(float* x, float* y) { *x = *y = 1.0f; }

  // --- The first camera.
  virtual void setViewport(const D3DVIEWPORT8&, float fov, float nearPlane, float farPlane) {}
  virtual void viewMatrix(D3DXMATRIX* out) { D3DXMatrixIdentity(out); }
  virtual void projectionMatrix(D3DXMATRIX* out) { D3DXMatrixIdentity(out); }
  virtual void setProjectionMatrix(const D3DXMATRIX&) {}
  virtual void localTransform(D3DXMATRIX* out) { D3DXMatrixIdentity(out); }
  // pure: only the matrix (the mirrored camera); else the normal setter.
  virtual void setLocalTransform(const D3DXMATRIX&, bool pure) {}
  virtual void updateClipPlanes() {}

  // --- Textures of the resource cache. The caller owns the reference it is
  // given and releases it itself, so it may outlive the view that made it.
  // A render-target texture side x side with one reference; null on failure.
  virtual enTexture* createRenderTarget(unsigned side) { return nullptr; }
  // A depth surface side x side with one reference; null on failure.
  virtual IDirect3DSurface8* createDepthSurface(unsigned side) { return nullptr; }
  // A cached image with one reference, or null.
  virtual enTexture* image(const char*) { return nullptr; }

  // --- Drawing beside the lists.
  virtual HRESULT renderEffect(enEffect*) { return 0; }
};

}  // namespace Windows
