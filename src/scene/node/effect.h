// The effect node base and the two plain effects the scene builds itself: the
// invisible dummy and the bone node of a unit model.
#pragma once

#include <cstdint>

#include "engine/mesh/mesh.h"
#include "scene/node/transform.h"

namespace Windows {

class enEffect : public enTransform {
 public:
  // A node with its own box (carried by the effect) and a world box.
  enEffect();

  EN_EFFECT_TYPE getType() const { return effectType; }
  void setType(EN_EFFECT_TYPE type) { effectType = type; }

  virtual int apiApplyEffect() = 0;
  // Renders the effect for this frame; negative on failure.
  virtual int apiRenderEffect() = 0;

  // Particle systems: sets bits of their flags (bit 0 stop emitting, bit 1
  // die once no particle is left). Other effects ignore it.
  virtual void addParticleFlags(uint32_t bits) {}
  // Text labels: their text. Other effects ignore it.
  virtual void SetText(const char* text) {}
  // Text labels: their packed colour 0xRRGGBB. Other effects ignore it.
  virtual void SetColor(uint32_t colour) {}
  // Particle systems: the emission intensity, 0 to 1. Other effects ignore it.
  virtual void SetIntensity(float* intensity) {}

  EN_EFFECT_TYPE effectType{};
  int32_t mShown = 1;      // tested before drawing
  uint32_t mTargetId = 0;  // the node id the effect is aimed at
};

// An invisible effect: a placeholder and a probe; its children are drawn.
class enDummyEffect : public enEffect {
 public:
  enDummyEffect();
  int apiApplyEffect() override { return 0; }
  // Hands its group to the renderer to draw only the child effects.
  int apiRenderEffect() override;
};

// A bone node of a unit model: while its owner is set, its matrices are the
// model's pose of its bone. It knows the bones below it (not owned) and
// answers the bone operations that reach a model's fire spots.
class enBoneTransform : public enEffect {
 public:
  static constexpr uint32_t kNoBone = 0xFFFF;
  static constexpr uint32_t kMaxDescendants = 40;

  // Forgets the bones below (they belong to the model).
  ~enBoneTransform() override;

  int apiApplyEffect() override { return 0; }
  // Queues its own shading group.
  int apiRenderEffect() override;
  D3DXMATRIX* getLocalTransform(D3DXMATRIX* out) override;
  D3DXMATRIX* getWorldTransform(D3DXMATRIX* out) override;
  // The bone operations (fire-spot effects, firing, choosing the effect
  // holder; each returns 0); any other type is the scene node's.
  enAddResult apiAddEffect(EN_EFFECT_TYPE type, enEffectParameters* p) override;
  using enTransform::apiAddEffect;
  enBoneTransform* lua_getBone(int type, int n) override {
    return FindChildren(static_cast<EN_BONE_TYPE>(type), static_cast<unsigned long>(n));
  }
  // The n-th bone below (from 0, in order) of the bone type, or null.
  enBoneTransform* FindChildren(EN_BONE_TYPE type, unsigned long n);

  uint32_t BoneIndex = kNoBone;
  EN_BONE_TYPE BoneType = 0;  // the mesh's type of this bone
  uint32_t DescendantCount = 0;
  enBoneTransform* Descendants[kMaxDescendants] = {};

 private:
  // The model's fire-spot effect types (A and B of its description).
  void fireSpotEffects(EN_EFFECT_TYPE* a, EN_EFFECT_TYPE* b);
  template <class Fn>
  void forType(EN_BONE_TYPE type, Fn fn);
};

}  // namespace Windows
