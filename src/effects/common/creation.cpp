// Creation steps shared by the effect builders.
#include "effects/common/creation.h"

#include "scene/node/boundingbox.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {
// Finds where a new effect stands relative to its transform owner, and enters nodes without
// geometry into the frame. Placement chooses a base point from the description's type and, for box
// points, adds the description's offset before setting the local position.
constexpr int32_t kTargetBoxPoint = 20;
}  // namespace

void placeByLocalPositionType(enEffect* e, const enEffectsCreationParameters& d,
                              const enEffectParameters* params) {
  enTransform* owner = e->getTransformOwner();
  const auto type = static_cast<EN_LOCALPOSITION_TYPE>(d.localPositionType);
  if (type == ENLOCALPOS_ORIGIN) {
    e->setLocalPosition(&d.localPosition);
    return;
  }
  // The block's position is taken as it stands, without the description's offset.
  if (type == ENLOCALPOS_PARAMETERS) {
    if (params) e->setLocalPosition(&params->position);
    return;
  }
  D3DXVECTOR3 point(0, 0, 0);
  if (owner && type == kTargetBoxPoint) {
    D3DXVECTOR3 from;
    owner->getWorldPosition(&from);
    enTransform* target = owner->CurrentCommand.Target;
    if (target && target->BoundingBox)
      target->BoundingBox->getPositionByLocalPositionTypeLocal(&point, type, &from);
  } else if (owner && owner->BoundingBox) {
    owner->BoundingBox->getPositionByLocalPositionTypeLocal(&point, type, nullptr);
  }
  // A box point of (0, 12, 0) and an offset of (0, 3, 0) place the effect at (0, 15, 0).
  const D3DXVECTOR3 at = point + d.localPosition;
  e->setLocalPosition(&at);
}

int addEmptyShadingGroup(enTransform& node) {
  node.ShadingGroup.vertexBuffer = nullptr;
  node.ShadingGroup.indexBuffer = nullptr;
  // The buffers are cleared before this call, so the group is handed over with no geometry
  // attached.
  sceneHooks()->addShadingGroup(&node.ShadingGroup, 0, 1);
  return 0;
}

}  // namespace Windows
