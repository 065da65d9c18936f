// Input, picking and camera control of the 3D view (inert until built).
#include "scene/view/x3dviewport.h"

namespace Windows {

std::list<XPoint> X3DViewport::_mouseHistory;
std::list<float> X3DViewport::_dtHistory;
float X3DViewport::_scrollDirection[2] = {1.0f, 1.0f};
float X3DViewport::_camSpeedCap = 500.0f;

int X3DViewport::onLeftButtonDown(XPoint*) { return 0; }
int X3DViewport::onRightButtonDown(XPoint*) { return 0; }
int X3DViewport::onMouseMove(XPoint* pos, XPoint* delta) { return XWin::onMouseMove(pos, delta); }
int X3DViewport::onMouseWheel(XPoint*) { return 0; }
int X3DViewport::Run() { return 0; }
void X3DViewport::updateMouseWorldPosition() {}
enMeshInstance* X3DViewport::FindClickedUnit(D3DXVECTOR3*, D3DXVECTOR3*, enMeshInstance*) { return nullptr; }
void X3DViewport::ForceMouseMove() {}
void X3DViewport::Zoom(float) {}
void X3DViewport::Scroll(int, int) {}
void X3DViewport::ProcessInput() {}
void X3DViewport::updateCamera() {}
void X3DViewport::setCenteringMode(int) {}
void X3DViewport::recordCameraPath() {}
void X3DViewport::playCameraPath() {}
void X3DViewport::playCameraSpline() {}
void X3DViewport::createEditor() {}
void X3DViewport::destroyEditor() { mEditor = nullptr; }
void X3DViewport::drawEditor() {}

}  // namespace Windows
