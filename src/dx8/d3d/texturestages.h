// The device's render states and texture-stage states. This holds the
// states and the contexts the stages work in; turning them into OpenGL
// texture-environment state comes with the drawing code.
#pragma once

#include <array>
#include <cstdint>

#include "dx8/d3d/d3d8.h"
#include "dx8/gl/cardsettings.h"
#include "platform/shell/ourcontext.h"

namespace Quarn {

class IDirect3DDeviceImp;

class dxTextureStages {
 public:
  static constexpr int kRenderStates = 173;  // states 0..172
  static constexpr int kStages = 8;
  static constexpr int kStageStates = 32;

  // Takes the card settings of the device's render target (made there when
  // it has none) and the device's contexts.
  void ResetDevice(IDirect3DDeviceImp* device);
  // Copies the contexts and the settings and makes the drawing context
  // current when it is not.
  void SetContext(const OurContext& drawing, const OurContext& texture, CardSettings* settings);
  // 1 (stored, not handled here) for states 0..172; -2020 above, storing
  // nothing.
  int SetState(Windows::D3DRENDERSTATETYPE state, Windows::DWORD value);
  // 0, or -2020 for a stage or state type out of range.
  int SetState(Windows::DWORD stage, Windows::D3DTEXTURESTAGESTATETYPE type, Windows::DWORD value);
  void SetTexture(Windows::DWORD stage, Windows::IDirect3DBaseTexture8* texture);
  void Update(bool force) {}
  // 1 when every stage could be set up.
  int Validate() { return 1; }

  Windows::DWORD renderState(int state) const { return mRenderStates[state]; }
  const OurContext& drawingContext() const { return mDrawing; }
  CardSettings* cardSettings() const { return mSettings; }

 private:
  std::array<Windows::DWORD, kRenderStates> mRenderStates{};
  std::array<std::array<Windows::DWORD, kStageStates>, kStages> mStageStates{};
  std::array<Windows::IDirect3DBaseTexture8*, kStages> mTextures{};
  OurContext mDrawing;
  OurContext mTexture;
  CardSettings* mSettings = nullptr;  // not owned
};

}  // namespace Quarn
