// What the screenshots and the small map read of the 3D game view: its first
// camera, the size of its map and its world (EngineHooks::view). Without one
// there is no camera (an empty viewport) and no map.
#pragma once

#include "dx8/core/d3d8types.h"
#include "dx8/core/d3dx8math.h"

namespace Windows {

class enViewSource {
 public:
  virtual ~enViewSource() = default;

  // --- The first camera.
  // Its viewport; false without a camera.
  virtual bool cameraViewport(D3DVIEWPORT8* out) { return false; }
  virtual D3DXVECTOR3 cameraPosition() { return {0, 0, 0}; }
  // The unit world direction of the ray from the eye through a pixel.
  virtual D3DXVECTOR3 cameraClickDirection(int x, int y) { return {0, 0, 1}; }
  // Turns it about its vertical axis.
  virtual void rotateCameraY(float angle) {}
  virtual void cameraLocalTransform(D3DXMATRIX* out) { D3DXMatrixIdentity(out); }
  // Sets the matrix alone and rebuilds the view from it.
  virtual void pureSetCameraTransform(const D3DXMATRIX& m) {}
  // Puts the matrix back without rebuilding the view; the world matrix is
  // marked out of date.
  virtual void storeCameraTransform(const D3DXMATRIX& m) {}

  // --- The map and the world.
  // The land's world extent along x and along -z; false without a map.
  virtual bool mapExtent(float* x, float* z) { return false; }
  // Releases the geometry effect held by what is attached to each unit
  // model of the world, clearing the holder's pointer.
  virtual void releaseModelGeometry() {}
};

// The installed source (EngineHooks::view); never null (an inert one without
// any).
enViewSource* viewSource();

}  // namespace Windows
