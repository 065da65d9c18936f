// Unit models made from their descriptions: the mesh, then material, render
// type, owner, position and the description's additional effects.
#include "effects/factory/unitmodelbuilder.h"

#include "platform/base/logging.h"
#include "scene/units/meshinstance.h"

namespace Windows {

namespace {

// Turns a unit model description into a mesh instance: the mesh is loaded and tested first, then
// the description's values go onto the node and its extra effects are attached last.
QN_FILE_LOGGER(sLog);

}  // namespace

enEffect* buildUnitModel(EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
                         enTransform* owner) {
  if (d.geometryKind != kGeometryKindUnitModel) return nullptr;
  D3DXVECTOR3 zero(0, 0, 0);
  auto* model = new enMeshInstance(nullptr, d.resourceName.c_str(), &zero, &zero, 0xFFFFFFFF,
                                   static_cast<unsigned long>(type));
  // A constructor cannot return a failure, so the instance is tested here and its reference
  // dropped, leaving the caller nothing to release.
  if (!model->valid()) {
    sLog.error("No unit model for effect type %d: mesh %s is missing", static_cast<int>(type),
               d.resourceName.c_str());
    model->Release();
    return nullptr;
  }
  model->ShadingGroup.material = d.material;
  model->ShadingGroup.materialType = d.materialType;
  model->setRenderType(d.renderType);
  if (owner) model->setTransformOwner(owner);
  model->setLocalPosition(d.localPosition.x, d.localPosition.y, d.localPosition.z);
  for (const AdditionalEffectsInfo_tag& extra : d.additionalEffects) {
    // Copied because the description is const while apiAddEffect takes a writable pointer.
    enEffectParameters params = extra.params;
    model->apiAddEffect(extra.type, &params);
  }
  return model;
}

}  // namespace Windows
