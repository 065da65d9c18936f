// The game's hooks: every record installed in one place, and the engine
// services over the 3D view, the cameras and the effects.
#include "gamehooks.h"

#include <list>

#include "ai/core/hooks.h"
#include "ai2/core/hooks.h"
#include "effects/factory/effectsfactory.h"
#include "effects/particles/particlesystem.h"
#include "engine/base/hooks.h"
#include "engine/core/engine.h"
#include "frontend/frontend.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "online/base/hooks.h"
#include "online/online.h"
#include "platform/app/hwndimp.h"
#include "rules/data/hooks.h"
#include "scene/camera/camera.h"
#include "scene/map/mapfilehooks.h"
#include "scene/node/effectsfactory.h"
#include "scene/units/meshinstance.h"
#include "scene/view/viewhooks.h"
#include "scene/view/x3dviewport.h"
#include "scene/water/water.h"
#include "scene/world/world.h"
#include "startup.h"
#include "ui/core/enginegraphics.h"
#include "ui/core/hooks.h"
#include "ui/toolkit.h"

namespace Windows {

namespace {

// Fills the hook records of the libraries, installs them, swaps them for empty ones at the end and
// lists their fields for the start-up check. Each record is a local that the providers complete
// and that is then moved into its library. The engine record points back to a GameEngineHooks
// object, whose methods pass the engine's calls on to the 3D view, the cameras and the effects.
// Those that work on the current view, a camera or the effects factory first test that it exists,
// so an early or late call does nothing.
constexpr EN_EFFECT_TYPE kWaterSurface{410};

}  // namespace

void installGameHooks() {
  Quarn::PlatformHooks platform{
      .winMain = &WinMain,
      .engineQuitRequested = &engine_quitRequested,
      .gameWindowProc = &WndProc,
  };
  Quarn::provideWindowObjectHooks(platform);
  Quarn::installPlatformHooks(std::move(platform));

  // Static because the record is built from this object's address and is used long after this
  // function returns; the same holds for services below.
  static XEngineGraphics graphics;
  installUiHooks({.graphics = Quarn::hookTo<XUiGraphics>(&graphics)});

  static GameEngineHooks services;
  EngineHooks engine{.services = Quarn::hookTo<enEngineHooks>(&services)};
  SceneHooks scene;
  RulesHooks rules;
  provideToolkitHooks(engine);
  // One provider fills parts of three records, so all three must exist, and none may be moved
  // away, until the provider calls are done.
  provideViewHooks(engine, rules, scene);
  provideEffectsHooks(scene);
  provideEffectsHooks(engine);
  provideMapFileHooks(rules);
  provideGameScreenHooks(rules);
  provideFrontEndHooks(rules);
  installEngineHooks(std::move(engine));
  installSceneHooks(std::move(scene));
  installRulesHooks(std::move(rules));

  Ai2Hooks ai2;
  provideGameScreenHooks(ai2);
  installAi2Hooks(std::move(ai2));

  // The game answers none of these: ai.gameEnded belongs to the tool's
  // series.
  installAiHooks({});

  // The game screen's seams: the front end answers the front-end seam and
  // online play the online seam, each installed over the screen's record.
  installGameScreenHooks({});
  // Must follow the empty screen record above: installed the other way round, that record would
  // wipe out the front end's answer.
  installFrontEnd();
  // Online play: the text tables, the local store of online games and the
  // way back into the lobby.
  Online::installOnline();
}

// The static graphics and services objects outlive this call; only the records that lead to them
// are replaced.
void removeGameHooks() {
  Quarn::installPlatformHooks({});
  installUiHooks({});
  installEngineHooks({});
  installSceneHooks({});
  installRulesHooks({});
  installAi2Hooks({});
  installAiHooks({});
  installGameScreenHooks({});
}

// Every call appends to the same list, which main hands to checkGameHooks once installGameHooks
// has run.
Quarn::HookList listGameHooks() {
  Quarn::HookList list;
  Quarn::listHooks(Quarn::installedPlatformHooks(), list);
  listHooks(installedUiHooks(), list);
  listHooks(installedEngineHooks(), list);
  listHooks(installedSceneHooks(), list);
  listHooks(installedRulesHooks(), list);
  listHooks(installedAi2Hooks(), list);
  listHooks(installedAiHooks(), list);
  Online::listHooks(Online::installedOnlineHooks(), list);
  listHooks(installedGameScreenHooks(), list);
  return list;
}

void GameEngineHooks::setParticleIntensityCap(float cap) {
  enSimpleParticleSystemEffect::setIntensityCap(cap);
}

void GameEngineHooks::applyWaterType(int shading) {
  X3DViewport* view = X3DViewport::World;
  enWorld* world = view ? view->getWorld() : nullptr;
  // A missing view gives a null world, so the first test returns before view is used.
  if (!world || !view->hasMap()) return;
  std::list<enTransform*> surfaces;
  if (world->root()) world->root()->findEffects(&surfaces, kWaterSurface);
  // The outer objects are added unfiltered, unlike the nodes found by effect type under the root;
  // the cast below drops those that are not water.
  for (enTransform* node : world->outerObjects()) surfaces.push_back(node);
  for (enTransform* node : surfaces)
    if (auto* water = dynamic_cast<enWaterSurface*>(node)) water->applyWaterType(shading);
}

// Without a view the call is dropped; nothing is kept here for a view made later.
void GameEngineHooks::changeHitPointsRepresentation(int byNumbers) {
  if (X3DViewport::World) X3DViewport::World->changeHitPointsRepresentation(byNumbers);
}

void GameEngineHooks::reloadView() {
  if (X3DViewport::World) X3DViewport::World->Reload();
}

void GameEngineHooks::setCameraLimits(const float limits[4]) {
  if (enCamera* camera = firstCamera()) camera->setLimits(limits);
}

void GameEngineHooks::updateCreatedEffects() {
  if (enEffectsFactory* factory = effectsFactory()) factory->updateCreatedEffects();
}

void GameEngineHooks::initializeUnitDescriptions() {
  enMeshInstance::InitializeUnitDescriptions();
}

void GameEngineHooks::initializeView() {
  X3DViewport::Initialize();
}

void GameEngineHooks::uninitializeView() {
  X3DViewport::Uninitialize();
}

void GameEngineHooks::createEffectsFactory() {
  // The qualifier picks the free function; the bare name would find this method and call itself
  // without end.
  Windows::createEffectsFactory();
}

void GameEngineHooks::createFirstCamera() {
  // The setter takes both cameras, so the other one is passed through unchanged.
  setEngineCameras(new enCamera, secondCamera());
}

void GameEngineHooks::createSecondCamera() {
  setEngineCameras(firstCamera(), new enCamera);
}

void GameEngineHooks::deleteCameras() {
  enCamera* first = firstCamera();
  enCamera* second = secondCamera();
  // The pointers are read before this line, as the accessors lose them here, and released after
  // it, so the engine never holds a camera that is already released.
  setEngineCameras(nullptr, nullptr);
  SAFE_RELEASE(first);
  SAFE_RELEASE(second);
}

}  // namespace Windows
