// Borders, territories and markers of the 3D view (inert until built).
#include "scene/view/x3dviewport.h"

namespace Windows {

void X3DViewport::InitializeBorders() {}
void X3DViewport::InitializeSurfs() {}
void X3DViewport::BorderColorChanged(unsigned long, COLOR, COLOR) {}
void X3DViewport::ChangeTerritoryColor(unsigned long, COLOR, COLOR) {}
void X3DViewport::SetTerritoryMarkerVisibility(unsigned long, int) {}
void X3DViewport::setMoveHighLight(std::list<enSimpleEffectsContainerData>*) {}
void X3DViewport::animateBorder(int, unsigned long) {}
void X3DViewport::addStrategicArrow(D3DXVECTOR3*, float, unsigned long, unsigned long) {}
void X3DViewport::changeHitPointsRepresentation(int) {}
void X3DViewport::switchVegetationTransparency(unsigned long, int) {}
void X3DViewport::CapitalColorChanged(enMeshInstance*, COLOR) {}

}  // namespace Windows
