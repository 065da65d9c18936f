// The device's lights, material and lighting render states over OpenGL's
// fixed-function lighting, applied at once. Direct3D's front faces are
// clockwise, which every context of the device is told.
#pragma once

#include <array>

#include "dx8/d3d/d3d8.h"
#include "platform/window/ourcontext.h"

namespace Quarn {

class IDirect3DDeviceImp;
class dxTransforms;

class dxLighting {
 public:
  static constexpr int kRenderStates = 149;  // states 0..148
  static constexpr Windows::DWORD kLights = 8;

  dxLighting();

  // Takes the device and its transforms, then SetContext.
  void ResetDevice(IDirect3DDeviceImp* device);
  // Copies the context, makes it current when it is not, sets
  // glFrontFace(GL_CW) and sets up the colour material again.
  void SetContext(const OurContext& context);
  // 0 when handled; 1 when not (states above 148 are not stored).
  int SetState(Windows::D3DRENDERSTATETYPE state, Windows::DWORD value);
  // Shininess is cut to 128.
  int SetMaterial(const Windows::D3DMATERIAL8* material);
  // -2020 for an index of 8 or more (or no light), sending nothing.
  int SetLight(Windows::DWORD index, const Windows::D3DLIGHT8* light);
  int LightEnable(Windows::DWORD index, bool enable);
  // With force, sets up the colour material again.
  void Update(bool force);
  // Only the diffuse vertex colour can drive a material colour.
  void UpdateMaterialSource();
  // Lighting off until CleanTemporaryNoLighting, which applies the stored
  // lighting state again.
  void StartTemporaryNoLighting();
  void CleanTemporaryNoLighting();

  Windows::DWORD renderState(int state) const { return mRenderStates[state]; }

 private:
  std::array<Windows::DWORD, kRenderStates> mRenderStates{};
  IDirect3DDeviceImp* mDevice = nullptr;
  dxTransforms* mTransforms = nullptr;  // the device's, where lights are placed
  OurContext mContext;
};

}  // namespace Quarn
