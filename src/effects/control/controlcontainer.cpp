// The control container: a window control floating over its owner.
#include "effects/control/controlcontainer.h"

#include "scene/node/boundingbox.h"
#include "scene/view/x3dviewport.h"
#include "ui/core/xwin.h"

namespace Windows {

namespace {
// Takes the control out of the tree and ends it: Invalidate unregisters the
// window and gives up its first reference, the one the container holds. A
// control that someone already invalidated gave that reference up then.
void endControl(XWin*& control) {
  if (!control) return;
  XWin::Remove(control->mId);
  if (control->mValid) control->Invalidate();
  control = nullptr;
}
}  // namespace

enControlContainerEffect::~enControlContainerEffect() {
  endControl(control);
}

void enControlContainerEffect::show() {
  Visible = 0;
  if (!control || !X3DViewport::World) return;
  X3DViewport::World->Add(control, true);
  Visible = 1;
}

void enControlContainerEffect::hide() {
  if (control) XWin::Remove(control->mId);
  Visible = 0;
}

void enControlContainerEffect::setControl(XWin* newControl) {
  endControl(control);
  control = newControl;
  show();
}

uint32_t enControlContainerEffect::apiUpdate(float) {
  enTransform* owner = getTransformOwner();
  if (!owner || !owner->BoundingBox) return 0;
  D3DXVECTOR3 p;
  owner->BoundingBox->getProjectionPoint(&p, ENPROJPOINT_TOP);
  if (p.z >= 0.0f && p.z <= kControlMaxDepth) {
    if (!Visible) show();
    if (control) control->MoveTo(static_cast<int>(p.x), static_cast<int>(p.y));
    // Shown stays 0 while there is no view to show it in.
  } else if (Visible) {
    hide();
  }
  return 0;
}

}  // namespace Windows
