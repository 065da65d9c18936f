// The engine's effects factory: the builders of every class code and
// hand-built type registered, and the scene's hooks that the effects answer.
#include <memory>
#include <string>

#include "effects/control/emitter.h"
#include "effects/factory/effectsfactory.h"
#include "effects/factory/glowbuilders.h"
#include "effects/factory/handbuilt.h"
#include "effects/factory/soundhooks.h"
#include "effects/geometry/geometrybuilder.h"
#include "effects/geometry/geometryeffect.h"
#include "effects/sound/soundeffect.h"
#include "effects/trajectory/trajectorybuilder.h"
#include "engine/mesh/mesh.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"

namespace Windows {

namespace {
// Owns the single effects factory and wires it into the rest of the program. createEffectsFactory
// makes it, registers the builders, then points the sound layer at it; deleteEffectsFactory takes
// this apart again. The scene and the engine get small functions that look at gFactory at each
// call, so hooks filled in before the factory exists begin to answer once it does, and give null
// after it is deleted. gSoundEffects must stay declared after gFactory: at program exit it is
// destroyed first, and so lets go of its sounds while the factory is still there.
std::unique_ptr<enTableEffectsFactory> gFactory;
// The sound controller's effect layer over gFactory; its sounds go with it.
enFactorySoundEffects gSoundEffects;
}  // namespace

// Each lambda fits one builder to the common enEffectBuilder signature and drops the arguments
// that the builder does not take.
void registerEffectBuilders(enTableEffectsFactory& factory) {
  factory.setClassBuilder(
      kEffectClassParticleSystem,
      [](enTableEffectsFactory& f, EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
         enTransform* owner,
         enEffectParameters*) { return buildParticleSystem(f, type, d, owner); });
  factory.setClassBuilder(
      kEffectClassOrientedSprite,
      [](enTableEffectsFactory& f, EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
         enTransform* owner,
         enEffectParameters* p) { return buildOrientedSprite(f, type, d, owner, p); });
  factory.setClassBuilder(
      kEffectClassLightSource,
      [](enTableEffectsFactory&, EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
         enTransform* owner, enEffectParameters*) { return buildLightSource(d, type, owner); });
  factory.setClassBuilder(kEffectClassGeometry, [](enTableEffectsFactory&, EN_EFFECT_TYPE type,
                                                   const enEffectsCreationParameters& d,
                                                   enTransform* owner, enEffectParameters* params) {
    return buildGeometryEffect(type, d, owner, params);
  });
  factory.setClassBuilder(
      kEffectClassEffectsEmitter,
      [](enTableEffectsFactory& f, EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
         enTransform* owner,
         enEffectParameters*) { return buildEffectsEmitter(f, type, d, owner); });
  factory.setClassBuilder(
      kEffectClassTrajectory,
      [](enTableEffectsFactory&, EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
         enTransform* owner, enEffectParameters* params) {
        // The last argument is an end pose. Described trajectories pass none; the hand-built type
        // 64 is the one that hands over a matrix.
        return CreateTrajectoryEffect(type, d, owner, params, nullptr);
      });
  factory.setClassBuilder(
      kEffectClassSound,
      [](enTableEffectsFactory&, EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
         enTransform* owner, enEffectParameters*) { return buildSoundEffect(type, d, owner); });
  // Hand-built types are keyed by effect type, not by class code, and CreateEffect looks there
  // first.
  registerHandBuiltTypes(factory);
}

enTableEffectsFactory* createEffectsFactory() {
  if (!gFactory) {
    gFactory = std::make_unique<enTableEffectsFactory>();
    registerEffectBuilders(*gFactory);
    // The sound layer learns of the factory last, when the builders it depends on are in place.
    gSoundEffects.setFactory(gFactory.get());
  }
  return gFactory.get();
}

// The order matters: the playing sounds are released while the factory still exists, then the
// layer forgets its pointer, and only then is the factory freed, so the layer never holds a
// dangling pointer. Without a factory the call does no harm, and a later createEffectsFactory
// builds a fresh one.
void deleteEffectsFactory() {
  gSoundEffects.sweep(true);
  gSoundEffects.setFactory(nullptr);
  gFactory.reset();
}

void provideEffectsHooks(SceneHooks& scene) {
  scene.effectsFactory = []() -> enEffectsFactory* { return gFactory.get(); };
  scene.boxGeometry = [] { return gFactory ? geometryBoxHooks() : nullptr; };
  scene.geometryShapes = [] { return gFactory ? geometryShapeBuilders() : nullptr; };
  // Set without a test for the factory, since the writer works only on the effect it is handed.
  scene.riverMeshSaver = &saveRiverMesh;
}

void provideEffectsHooks(EngineHooks& engine) {
  // The return type is spelled out so that the lambda yields the interface pointer and not one to
  // the concrete layer.
  engine.soundEffects = []() -> enSoundEffectHooks* { return gFactory ? &gSoundEffects : nullptr; };
}

bool saveRiverMesh(enEffect* river, const char* path) {
  // A cast of null gives null, so a missing river, an effect of another class and a geometry
  // effect without a mesh all end in the same logged failure below.
  auto* geometry = dynamic_cast<enGeometryEffect*>(river);
  enStaticMesh* mesh = geometry ? geometry->mesh() : nullptr;
  if (!mesh || !path) {
    XSmartLog::WriteError("Editor: the river has no mesh to write");
    return false;
  }
  // The whole mesh is serialised in memory first; the file is touched only once all its bytes are
  // ready.
  std::string bytes;
  mesh->saveChunk(bytes);
  std::string error;
  if (!Quarn::writeFileAtomically(path, bytes, 0644, &error)) {
    XSmartLog::WriteError("Editor: cannot write %s: %s", path, error.c_str());
    return false;
  }
  return true;
}

}  // namespace Windows
