// The game's one place that installs hooks: every library's hook record,
// filled with the game's own answers and with what the libraries' providers
// give. And the engine services of the whole game: the services above the
// engine (the built-in scripts, the 3D view, the cameras, the effects) as the
// engine's start-up, settings, loop and shutdown reach them.
#pragma once

#include "platform/base/hooks.h"
#include "scenescripts/hooks.h"

namespace Windows {

// Installs every record; main calls it before any thread starts.
void installGameHooks();
// Installs empty records again; main calls it after the game has ended.
void removeGameHooks();
// The fields of every installed record, for the start-up check.
Quarn::HookList listGameHooks();

class GameEngineHooks : public enScriptTableHooks {
 public:
  // The particle systems' cap.
  void setParticleIntensityCap(float cap) override;
  // Every water surface of the 3D view's world, while it has a map.
  void applyWaterType(int shading) override;
  void changeHitPointsRepresentation(int byNumbers) override;
  // The 3D view rebuilds its land from the stored map.
  void reloadView() override;
  // On the first camera, when it exists.
  void setCameraLimits(const float limits[4]) override;
  void updateCreatedEffects() override;

  void initializeUnitDescriptions() override;
  // X3DViewport::Initialize / Uninitialize.
  void initializeView() override;
  void uninitializeView() override;
  // The effect factory of the effect table; it lives until the process ends.
  void createEffectsFactory() override;
  // The engine's two cameras, owned here until deleteCameras.
  void createFirstCamera() override;
  void createSecondCamera() override;
  void deleteCameras() override;
};

}  // namespace Windows
