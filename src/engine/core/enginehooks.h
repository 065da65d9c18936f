// What the engine's settings and loop ask of the services above the engine
// (the 3D game view and its world, the cameras, the effects), found through
// EngineHooks::services; every call has an inert default, so the engine runs
// without them.
#pragma once

namespace Windows {

class enEngineHooks {
 public:
  virtual ~enEngineHooks() = default;

  // The particle systems' intensity cap.
  virtual void setParticleIntensityCap(float) {}
  // Every water surface of the 3D view's world takes the shading switch
  // (only while the world has a map).
  virtual void applyWaterType(int) {}
  // The 3D view shows hit points as numbers (1) or bars (0).
  virtual void changeHitPointsRepresentation(int) {}
  // The 3D view loads its resources again (after a texture resolution
  // change).
  virtual void reloadView() {}
  // The first camera's minimum height, maximum height, minimum pitch and
  // maximum pitch.
  virtual void setCameraLimits(const float[4]) {}
  // The effects asked for since the last loop pass are made.
  virtual void updateCreatedEffects() {}

  // --- Start-up and shutdown, in the engine's order.
  // The built-in scene scripts, then the unit model descriptions.
  virtual void initializeScriptSets() {}
  virtual void initializeUnitDescriptions() {}
  // The 3D game view's one-time class set-up and its end.
  virtual void initializeView() {}
  virtual void uninitializeView() {}
  virtual void createEffectsFactory() {}
  // The first camera (the player's view) and the second (ground shadows).
  virtual void createFirstCamera() {}
  virtual void createSecondCamera() {}
  virtual void deleteCameras() {}
};

}  // namespace Windows
