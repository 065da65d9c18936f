// The animated geometry effect: a key-frame animated mesh (".fmd") played at
// the node, two key frames and their blend in one batch; the animation
// advances only while the effect is on screen.
#pragma once

#include "engine/mesh/mesh.h"
#include "scene/node/effect.h"

namespace Windows {

class enAnimatedGeometryEffect : public enEffect {
 public:
  // Class id 4, no mesh.
  enAnimatedGeometryEffect();
  // Releases the mesh.
  ~enAnimatedGeometryEffect() override;

  int apiApplyEffect() override { return 0; }
  // Hands the batch to the renderer (to the draw lists only while its box
  // may be seen); 0 always.
  int apiRenderEffect() override;
  // Advances the animation by the scaled frame time while in view and
  // shown, then runs the node update and returns its result.
  uint32_t apiUpdate(float dt) override;

  // Makes mesh the effect's mesh with one reference of its own, starts
  // animation 0 with 65535 repeats and prepares the batch. A mesh without
  // frames is refused with a log line (the effect stays inert). The
  // previous mesh is not released.
  void apiSetMesh(enFrameAnimatedMesh* mesh);

  enFrameAnimatedMesh* mesh() const { return mMesh; }

 private:
  // The two frames and the blend of the current animation state.
  void fillFrames();

  enFrameAnimatedMesh* mMesh = nullptr;  // one reference
};

}  // namespace Windows
