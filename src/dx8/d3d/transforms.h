// The device's world, view and projection matrices, loaded into OpenGL's
// projection and model-view matrices before a draw, and the temporary
// matrix set-ups used around special draws.
//
// Direct3D matrices (row-major, row vectors) reach glLoadMatrixf unchanged:
// OpenGL reads them column by column, which gives the same transformed
// points. Every call that loads, pushes or pops leaves GL_MODELVIEW selected.
#pragma once

#include "dx8/core/d3dx8math.h"
#include "dx8/d3d/d3d8.h"
#include "platform/window/ourcontext.h"

namespace Quarn {

class IDirect3DDeviceImp;

class dxTransforms {
 public:
  struct UserMatrixState {
    Windows::D3DXMATRIX user;    // as last given by SetTransform
    Windows::D3DXMATRIX render;  // the copy loaded into OpenGL
    int changed = 1;

    UserMatrixState() { Windows::D3DXMatrixIdentity(&user); }
    // Copies user into render when changed, and clears changed.
    void update();
  };

  // Stores the device, clears hold and takes the device's drawing context.
  void ResetDevice(IDirect3DDeviceImp* device);
  // Copies the context; neither makes it current nor reloads a matrix.
  void SetContext(const OurContext& context) { mContext = context; }
  // World, view and projection only; any other type returns -2020. Clears
  // hold whatever the type.
  int SetTransform(Windows::D3DTRANSFORMSTATETYPE type, const Windows::D3DMATRIX* m);
  int GetTransform(Windows::D3DTRANSFORMSTATETYPE type, Windows::D3DMATRIX* m);
  // Loads the changed matrices (all with force); nothing while held.
  void PrepareRenderMatrix(bool force);

  void StartWorldOnly();
  void DoneWorldOnly();
  void StartViewOnly();
  void DoneViewOnly();
  // Saves both OpenGL matrices and holds; Pop restores them and ends the hold.
  void Push();
  void Pop();
  // Pixel projections of the render target, origin top left or bottom left.
  void SetPixelCoordsTL();
  void SetPixelCoordsBL();
  // The current render target's width and height.
  void GetPixelCoordsLimits(int* width, int* height);
  void SetUnitVolume();

  bool held() const { return mHold != 0; }
  const UserMatrixState& world() const { return mWorld; }
  const UserMatrixState& view() const { return mView; }
  const UserMatrixState& projection() const { return mProjection; }

 private:
  UserMatrixState* stateFor(Windows::D3DTRANSFORMSTATETYPE type);
  void setPixelCoords(bool topLeft);

  UserMatrixState mWorld;
  UserMatrixState mView;
  UserMatrixState mProjection;
  int mHold = 0;
  IDirect3DDeviceImp* mDevice = nullptr;
  OurContext mContext;
};

}  // namespace Quarn
