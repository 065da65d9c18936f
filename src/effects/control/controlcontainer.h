// An effect that keeps a window control in the 3D view above its owner: the
// control follows the owner's projected box and leaves the window tree while
// the owner is behind the camera or too deep in the view.
#pragma once

#include "scene/node/effect.h"

namespace Windows {

class XWin;

// The deepest projected depth at which the control is still shown.
constexpr float kControlMaxDepth = 0.99f;

class enControlContainerEffect : public enEffect {
 public:
  // Takes the control out of the window tree and ends it (Invalidate, which
  // gives up the reference the container holds).
  ~enControlContainerEffect() override;

  // Takes over the caller's reference to control (its first one); the old
  // control is ended as on destruction and the new one is added to the 3D view window
  // (X3DViewport::World). Visible is 1 while the control is in the view.
  void setControl(XWin* control);
  // Without an owner nothing. Otherwise the control is moved to the top
  // middle of the owner's projected box while its depth is within 0 to
  // kControlMaxDepth, else taken out of the tree until it comes back. The
  // node does not age. Returns 0.
  uint32_t apiUpdate(float dt) override;
  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return 0; }

  XWin* control = nullptr;  // its first reference

 private:
  void show();
  void hide();
};

}  // namespace Windows
