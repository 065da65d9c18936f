// The device's lights, material and lighting render states. This sets the
// clockwise front faces Direct3D expects on every context; the lights and
// material come with the drawing code.
#pragma once

#include "dx8/d3d/d3d8.h"
#include "platform/shell/ourcontext.h"

namespace Quarn {

class IDirect3DDeviceImp;

class dxLighting {
 public:
  void ResetDevice(IDirect3DDeviceImp* device);
  // Copies the context, makes it current when it is not, and sets
  // glFrontFace(GL_CW).
  void SetContext(const OurContext& context);
  // 1: not handled here.
  int SetState(Windows::D3DRENDERSTATETYPE state, Windows::DWORD value) { return 1; }
  void Update(bool force) {}
  // Lighting off until CleanTemporaryNoLighting, which restores it.
  void StartTemporaryNoLighting();
  void CleanTemporaryNoLighting();

 private:
  IDirect3DDeviceImp* mDevice = nullptr;
  OurContext mContext;
  bool mLitBeforeTemporary = false;
};

}  // namespace Quarn
