// Geometry effects from descriptions, and the geometry services the scene
// calls through its hooks.
#include "effects/geometry/geometrybuilder.h"

#include "effects/common/creation.h"
#include "effects/geometry/animatedgeometry.h"
#include "effects/geometry/geometryeffect.h"
#include "effects/geometry/stepemitter.h"
#include "engine/resource/resourcemanager.h"
#include "platform/base/logging.h"
#include "scene/base/variation.h"
#include "scene/node/boundingbox.h"
#include "scene/node/effectsfactory.h"
#include "scene/units/meshinstance.h"

namespace Windows {

namespace {

// Builds nodes for geometry descriptions in two stages. buildShape chooses the class and loads or
// generates the mesh by geometry kind; buildGeometryEffect then sets what the kinds share, from
// material to child effects, and runs a copy of the owner's command on the new node. The hook
// classes let the scene reach geometry effects through general node pointers: calls that receive a
// node cast it, and a node of another class gives false, 0 or no action. They hold no state, so
// one static object of each is enough.
QN_FILE_LOGGER(sGeometryBuilderLog);

// Vegetation is drawn at a random size in this range.
constexpr float kVegetationScaleLow = 0.85f;
constexpr float kVegetationScaleHigh = 1.15f;

// The resource named, as the type T; null (logged) when it cannot be had.
template <class T>
T* loadMesh(const std::string& name, EN_EFFECT_TYPE type) {
  // This stays null without a resource manager, and the cast of null is null, so both failures end
  // in the same log line. A mesh that is found carries its reference to the caller, who drops it
  // once the effect has taken its own.
  enResource* loaded = nullptr;
  if (enResourceManager* cache = engineResources())
    cache->GetResource(name.c_str(), &loaded, 0, true);
  auto* mesh = dynamic_cast<T*>(loaded);
  if (!mesh) {
    // A resource of another type still came with a reference, which would leak if only the failed
    // cast were returned.
    if (loaded) loaded->Release();
    sGeometryBuilderLog.error("Effect type %d: mesh %s cannot be loaded", static_cast<int>(type),
                              name.c_str());
  }
  return mesh;
}

enEffect* buildShape(EN_EFFECT_TYPE type, const enEffectsCreationParameters& d, enTransform* owner,
                     enEffectParameters* params) {
  switch (d.geometryKind) {
    case kGeometryKindUnitModel: {
      D3DXVECTOR3 zero(0, 0, 0);
      auto* model = new enMeshInstance(nullptr, d.resourceName.c_str(), &zero, &zero, 0xFFFFFFFF,
                                       static_cast<unsigned long>(type));
      if (model->valid()) return model;
      sGeometryBuilderLog.error("No unit model for effect type %d: mesh %s is missing",
                                static_cast<int>(type), d.resourceName.c_str());
      model->Release();
      return nullptr;
    }
    case kGeometryKindAnchor:
      return new enDummyEffect;
    case kGeometryKindFrameMesh: {
      auto* e = new enAnimatedGeometryEffect;
      // Set ahead of the mesh, because apiSetMesh names the effect's type when it refuses one.
      e->setType(type);
      if (auto* mesh = loadMesh<enFrameAnimatedMesh>(d.resourceName, type)) {
        e->apiSetMesh(mesh);
        mesh->Release();
      }
      // The effect is returned even without its mesh: it draws nothing but can still be placed,
      // owned and given children.
      return e;
    }
    case kGeometryKindStaticMesh: {
      auto* e = new enGeometryEffect;
      e->setType(type);
      if (d.isRing) {
        const D3DCOLORVALUE& c = d.material.Emissive;
        const float colour[4] = {c.r, c.g, c.b, c.a};
        e->InitializeAsRing(params ? params->radius : 0.0f, d.ringWidth, d.ringSegmentLength,
                            d.textureSkinName.c_str(), colour);
        // From now on the effect's update lays the ring on the land again whenever it has moved
        // far enough.
        e->LandFollowing = 1;
      } else {
        if (auto* mesh = loadMesh<enStaticMesh>(d.resourceName, type)) {
          e->apiSetMesh(mesh);
          mesh->Release();
        }
        if (d.usageType == kUsageVegetation) {
          // One draw serves all three axes, so a plant keeps its proportions: 1.1 makes it a tenth
          // larger each way.
          const float s = interval_rand(kVegetationScaleLow, kVegetationScaleHigh);
          for (float& axis : e->ShadingGroup.scale) axis = s;
        }
      }
      e->setActivityType(d.activityType);
      return e;
    }
    case kGeometryKindStepEmitter: {
      auto* e = new enDynamicGeometryEffect;
      e->setType(type);
      // Hung on the owner before the emitter is set up; buildGeometryEffect finds the owner in
      // place and does not set it again.
      if (owner) e->setTransformOwner(owner);
      e->InitializeAsStepEmitter(d.textureSkinName.c_str(), d.stepLength, d.stepSpacing,
                                 d.stepWidth, d.stepFadeKeys, d.stepFadeKeyCount, d.stepLifeTime,
                                 d.stepsOnAnimation, d.stepAnimationTimes, d.stepAnimationTimeCount,
                                 d.stepCentred);
      e->setActivityType(d.activityType);
      return e;
    }
    default:
      return nullptr;
  }
}

// The wire boxes of bounding boxes.
class GeometryBoxHooks : public enBoxGeometryHooks {
 public:
  enTransform* createBoxGeometry(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum) override {
    auto* e = new enGeometryEffect;
    e->InitializeAsBox(&minimum, &maximum);
    return e;
  }
  void changeBox(enTransform* geometry, const D3DXVECTOR3& minimum,
                 const D3DXVECTOR3& maximum) override {
    if (auto* e = dynamic_cast<enGeometryEffect*>(geometry)) e->changeBox(&minimum, &maximum);
  }
  int renderBoxGeometry(enTransform* geometry) override {
    auto* e = dynamic_cast<enGeometryEffect*>(geometry);
    return e ? e->apiRenderEffect() : 0;
  }
  int staticMeshIntersection(enTransform* geometry, D3DXVECTOR3* out, const D3DXVECTOR3& a,
                             const D3DXVECTOR3& b) override {
    auto* e = dynamic_cast<enGeometryEffect*>(geometry);
    // The answer is 1 when the node is a geometry effect, has a mesh and that mesh reports an
    // intersection, otherwise 0.
    return e && e->mesh() && e->mesh()->getIntersectionPoint(out, &a, &b) ? 1 : 0;
  }
};

// The 3D view's shapes.
class GeometryShapes : public enGeometryShapes {
 public:
  enEffect* newGeometryEffect() override { return new enGeometryEffect; }
  bool InitializeAsBorder(enEffect* e, const enPolylines& lines, float offset, float width,
                          const char* skin, int followLand, float height) override {
    auto* g = geometry(e);
    return g && g->InitializeAsBorder(lines, offset, width, skin, followLand, height);
  }
  bool InitializeAsSurf(enEffect* e, const enPolylines& lines, float offset, float width,
                        const char* skin, int followLand, float height, float phase) override {
    auto* g = geometry(e);
    return g && g->InitializeAsSurf(lines, offset, width, skin, followLand, height, phase);
  }
  bool InitializeAsTerritoryMarker(enEffect* e,
                                   const std::list<enSimpleEffectsContainerData>& hexes, float size,
                                   const char* skin, int followLand, float height) override {
    auto* g = geometry(e);
    return g && g->InitializeAsTerritoryMarker(hexes, size, skin, followLand, height);
  }
  bool InitializeAsRing(enEffect* e, float radius, float width, float segmentLength,
                        const char* skin, const float colour[4]) override {
    auto* g = geometry(e);
    return g && g->InitializeAsRing(radius, width, segmentLength, skin, colour);
  }
  bool InitializeAsRiver(enEffect* e, const std::vector<D3DXVECTOR3>& left,
                         const std::vector<D3DXVECTOR3>& right, const char* skin) override {
    auto* g = geometry(e);
    return g && g->InitializeAsRiver(left, right, skin);
  }
  void changeVertexMaterialColor(enEffect* e, COLOR first, COLOR second) override {
    if (auto* g = geometry(e)) g->changeVertexMaterialColor(first, second);
  }
  void resetLastFrameMotion(enEffect* e) override {
    if (auto* s = dynamic_cast<enDynamicGeometryEffect*>(e)) s->resetLastFrameMotion();
  }

 private:
  static enGeometryEffect* geometry(enEffect* e) { return dynamic_cast<enGeometryEffect*>(e); }
};

GeometryBoxHooks gBoxHooks;
GeometryShapes gShapes;

void setMaterialEverywhere(enTransform* node, const enEffectsCreationParameters& d) {
  // The pass groups, when present, are three further groups beside the node's own, so the material
  // has to be written to them separately.
  auto apply = [&](enShadingGroup& g) {
    g.materialType = d.materialType;
    g.material = d.material;
  };
  apply(node->ShadingGroup);
  if (node->PassShadingGroups)
    for (int i = 0; i < 3; ++i) apply(node->PassShadingGroups[i]);
}

}  // namespace

enEffect* buildGeometryEffect(EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
                              enTransform* owner, enEffectParameters* params) {
  enEffect* e = buildShape(type, d, owner, params);
  // Either an unhandled kind, which passes without a log line, or a unit model whose mesh is
  // missing, which buildShape has already logged and released.
  if (!e) return nullptr;
  setMaterialEverywhere(e, d);
  // Unit models with a render type other than 1 swap the description's material for fixed values.
  // This has to follow setMaterialEverywhere, which would undo it; the material type stays the
  // description's.
  if (d.geometryKind == kGeometryKindUnitModel && d.renderType != 1) {
    auto grey = [](enShadingGroup& g) {
      InitializeMaterial(&g.material, 0.4f, 0.4f, 0.4f, 1, 1, 1, 0, 0, 0);
    };
    grey(e->ShadingGroup);
    if (e->PassShadingGroups)
      for (int i = 0; i < 3; ++i) grey(e->PassShadingGroups[i]);
  }
  e->setRenderType(d.renderType);
  // A render type that makes the pass groups copies them from the node's.
  e->setMaterialTypeAll(d.materialType);
  // Needed for the anchor, which buildShape returns without setting a type; for the other kinds it
  // repeats the value.
  e->setType(type);
  if (owner && e->getTransformOwner() != owner) e->setTransformOwner(owner);
  e->ScriptSetIndex = d.scriptSet;
  placeByLocalPositionType(e, d, params);
  firstUpdate(e, owner);
  addChildEffects(e, d);
  if (owner) {
    // The new node carries on with the owner's command under its own type.
    // It becomes the node's command only through execution, which holds the
    // reference a fire command keeps on its target.
    enCommandData command = owner->CurrentCommand;
    // The copy still names the owner's effect host and command type, so both are replaced before
    // it runs; these assignments change the copy, not the owner's command.
    command.EffectHost = e;
    command.Type = d.creationCommand;
    e->apiExecuteCommand(&command, 0);
  }
  // Left until last so that it replaces an activity type buildShape took from the description.
  if (d.usageType == kUsageBullet) e->setActivityType(1);
  return e;
}

enBoxGeometryHooks* geometryBoxHooks() {
  return &gBoxHooks;
}

enGeometryShapes* geometryShapeBuilders() {
  return &gShapes;
}

}  // namespace Windows
