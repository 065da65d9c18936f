// Render and texture-stage states of the device.
#include "dx8/d3d/texturestages.h"

#include "dx8/core/dxerror.h"

namespace Quarn {

void dxTextureStages::SetContext(const OurContext& drawing, const OurContext& texture,
                                 CardSettings* settings) {
  mDrawing = drawing;
  mTexture = texture;
  mSettings = settings;
  if (!(drawing == OurContext::gCur)) drawing.use_();
}

int dxTextureStages::SetState(Windows::D3DRENDERSTATETYPE state, Windows::DWORD value) {
  if (state >= static_cast<Windows::DWORD>(kRenderStates)) return kDxFail;
  mRenderStates[state] = value;
  return 1;
}

int dxTextureStages::SetState(Windows::DWORD stage, Windows::D3DTEXTURESTAGESTATETYPE type,
                              Windows::DWORD value) {
  if (stage >= static_cast<Windows::DWORD>(kStages) ||
      type >= static_cast<Windows::DWORD>(kStageStates))
    return kDxFail;
  mStageStates[stage][type] = value;
  return 0;
}

void dxTextureStages::SetTexture(Windows::DWORD stage, Windows::IDirect3DBaseTexture8* texture) {
  if (stage < static_cast<Windows::DWORD>(kStages)) mTextures[stage] = texture;
}

}  // namespace Quarn
