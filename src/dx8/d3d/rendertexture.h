// Render textures: textures the game draws into through their level-0
// surface as render target. The drawable is a framebuffer object in the
// stage context with the texture (a rectangle texture of power-of-two size,
// at least 64 x 64) as its colour attachment; a texture nobody has drawn
// into shows a green cross on magenta.
#pragma once

#include <GL/gl.h>

#include <memory>

#include "dx8/d3d/texture.h"

namespace Quarn {

class HiddenContext;

class ID3DXRenderTextureImp : public ID3DXTextureImp {
 public:
  // Both out of line: they need the whole HiddenContext.
  ID3DXRenderTextureImp();
  ~ID3DXRenderTextureImp() override;

  // Setup, then CreateRenderTexture. Throws osExcept when the drawable
  // cannot be made.
  void SetupNewRenderTo(IDirect3DDeviceImp* device, SetupData& data);
  virtual void CreateRenderTexture(SetupData& data);
  void CleanupRenderTexture();

  // Level 0 only (else -2020); the surface draws into the texture.
  Windows::HRESULT GetSurfaceLevel(Windows::UINT level,
                                   Windows::IDirect3DSurface8** surface) override;
  // Storage for the texture in the context (the drawable's content in the
  // contexts that share the stage context's objects).
  void Upload(const OurContext& context) override;
  // Drawing into the texture begins (waits for the last use to finish).
  virtual void PrepareForRenderTo();
  // The drawing is finished before the texture is bound.
  void PrepareForUse() override;

  void surfaceBecomesRenderTarget() override { PrepareForRenderTo(); }

  // A debugging aid: shows the texture's content (drawing into it finished
  // first) in a window of its own, made at the first call, and brings that
  // window to the front when always is set or when it is not on show.
  // Nothing before the texture exists or without a stage context. Game
  // thread, without the application lock.
  void debugBringForward(bool always);
  // That window and its context, null before the first call.
  const HiddenContext* debugWindow() const { return mDebugWindow.get(); }

  const OurContext& context() const { return mContext; }
  GLuint framebuffer() const { return mFramebuffer; }
  bool rendered() const { return mRendered != 0; }
  bool finished() const { return mFinished != 0; }

 private:
  GLuint mFramebuffer = 0;
  GLuint mDepth = 0;
  OurContext mContext;
  int mRendered = 0;
  int mFinished = 0;
  uint32_t mLastRenderTime = 0;
  OurContext mLastUseContext;
  // The window of debugBringForward, null until its first call.
  std::unique_ptr<HiddenContext> mDebugWindow;
};

}  // namespace Quarn
