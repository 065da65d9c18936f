// Display orders of the 3D view.
#include "scene/view/x3dviewport.h"

namespace Windows {

int X3DViewport::DoCommand(COMMAND_DATA*) { return 0; }
void X3DViewport::ExecuteCommand() {}
int X3DViewport::isAnyAnimationActive() { return 0; }
int X3DViewport::isCameraStopped() { return 1; }
void X3DViewport::getActiveUnitsList(std::list<int>*) {}
void X3DViewport::removeEffect(unsigned long) {}
void X3DViewport::removeFireArrows() {}
int X3DViewport::isTransformVisible(unsigned long) { return 0; }
int X3DViewport::IsPointVisible(D3DXVECTOR3*) { return 0; }
enEffect* X3DViewport::getNearestSource(D3DXVECTOR3*, float* d) { *d = 1e10f; return nullptr; }

}  // namespace Windows
