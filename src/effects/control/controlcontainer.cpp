// The control container: a window control floating over its owner.
#include "effects/control/controlcontainer.h"

#include "scene/node/boundingbox.h"
#include "scene/view/x3dviewport.h"
#include "ui/core/xwin.h"

namespace Windows {

enControlContainerEffect::~enControlContainerEffect() {
  if (control) XWin::Remove(control->mId);
  SAFE_RELEASE(control);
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
  if (control) {
    XWin::Remove(control->mId);
    SAFE_RELEASE(control);
  }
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
