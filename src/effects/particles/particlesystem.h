// The particle system effect: up to ten sub-emitters sharing one slot array,
// one vertex buffer of camera-facing quads and the effect's node.
#pragma once

#include <cstdint>

#include "engine/device/buffers.h"
#include "engine/device/shadinggroup.h"
#include "scene/node/effect.h"
#include "scene/node/effectdescription.h"

namespace Windows {

class enTexture;
class enVertexBuffer;
class enIndexBuffer;
class enBoundingBox;

// One particle slot.
struct enSimpleParticle {
  static constexpr uint32_t kTracks = 9;

  uint32_t dead = 1;  // non-zero: the slot is free
  float age = 0;
  float life = 0;
  D3DXVECTOR3 position;
  float halfSize = 0;
  float colour[4] = {0, 0, 0, 0};  // r, g, b, a
  float angle = 0;
  float baseSize = 0;
  float baseSpeed1 = 0;
  float baseSpeed2 = 0;
  D3DXVECTOR3 dir1;
  D3DXVECTOR3 dir2;
  float baseSpin = 0;
  float curSpeed1 = 0;
  float curSpeed2 = 0;
  float liftSpeed = 0;
  float curSpin = 0;
  D3DXVECTOR3 step1;
  D3DXVECTOR3 step2;
  uint32_t keyIndex[kTracks] = {};
  float corners[8] = {};  // u, v of the four corners
};

// Vertex layout 7 (44 bytes): what the particle program reads.
struct enParticleVertex {
  float position[3];
  float colour[4];
  float offset[2];  // the corner's offset after projection
  float uv[2];
};
static_assert(sizeof(enParticleVertex) == 44);

struct enParticleSubEmitterState {
  enTexture* texture = nullptr;  // one reference
  uint32_t firstSlot = 0;
  uint32_t slotsUsed = 0;
  float emissionClock = 0;  // seconds towards the next particle
  enShadingGroup shadingGroup;
  float intensity = 0;
  enBoundingBox* box = nullptr;  // one reference
};

struct enParticleEmitterState {
  uint32_t slotCount = 0;
  D3DXVECTOR3 previousPosition;
  D3DXVECTOR3 currentPosition;
  enParticleSubEmitterState subEmitterStates[enParticleEmitter::kMaxSubEmitters];
};

class enSimpleParticleSystemEffect : public enEffect {
 public:
  static constexpr EN_VB_TYPE kVertexType = 7;
  static constexpr EN_VERTEXSHADER_TYPE kVertexShader = 5;
  static constexpr EN_PRIM_TYPE kQuadList = 7;
  // The most slots one sub-emitter gets, whatever its rates say.
  static constexpr uint32_t kMaxSubEmitterSlots = 16384;
  static constexpr uint32_t kStopEmitting = 1;  // emission flag bit 0
  static constexpr uint32_t kDieWhenEmpty = 2;  // emission flag bit 1
  static constexpr float kCaptureFieldOfView = 1.0471976f;

  // The setting "PSCap" (0 switches particle systems off): NaN and negatives
  // give 0, values above kMaxIntensityCap give that.
  static float intensityCap;
  static constexpr float kMaxIntensityCap = 4.0f;
  static void setIntensityCap(float cap);
  // Tiled screenshot capture: while on, corner x offsets are scaled and
  // boxes out of view are still written.
  static int captureMode;
  static float captureProjection;

  // Class id 13.
  enSimpleParticleSystemEffect();
  // Releases buffers, slots, boxes and textures.
  ~enSimpleParticleSystemEffect() override;

  // Sets up from a description; 0, or the index buffer's creation failure
  // (the effect then stays inert: it updates but draws nothing).
  int Initialize(const enParticleEmitter* description);
  // One frame: 0, or kDeadResult once the node died or (with bit 1 of the
  // flags) no particle was alive or born.
  uint32_t apiUpdate(float delta) override;
  int apiApplyEffect() override { return 0; }
  // Writes the live particles of visible sub-emitters and queues their
  // groups; always 0.
  int apiRenderEffect() override;
  // Below the cap: every used sub-emitter's intensity becomes *value.
  void SetIntensity(float* value) override;
  void addParticleFlags(uint32_t bits) override { emissionFlags |= bits; }
  // Forgets the emitter's motion (after a jump): the next update spreads
  // nothing along it.
  void resetLastFrameMotion();

  // The writing of one sub-emitter's live particles as quads from vertex
  // 4 * first; returns the quads written. The benchmark calls it alone.
  uint32_t writeQuads(uint32_t subEmitter, enParticleVertex* out, float captureFactor) const;

  uint32_t subEmitterCount() const;
  const enSimpleParticle* slots() const { return particles; }
  const enParticleEmitterState& state() const { return emitterState; }
  enVertexBuffer* vertices() const { return vertexBuffer; }

  enVertexBuffer* vertexBuffer = nullptr;
  enIndexBuffer* indexBuffer = nullptr;
  enSimpleParticle* particles = nullptr;
  enParticleEmitter emitter;
  enParticleEmitterState emitterState;
  uint32_t emissionFlags = 0;

 private:
  // A sub-emitter's nine tracks with the slope of each key segment.
  struct Tracks {
    const enTimedBehaviorKey* keys[enSimpleParticle::kTracks] = {};
    float slope[enSimpleParticle::kTracks][enParticleSubEmitter::kTrackKeys] = {};
  };
  void updateParticle(enSimpleParticle& p, const enParticleSubEmitter& d, const Tracks& tracks,
                      float delta, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum);
  void birth(enSimpleParticle& p, const enParticleSubEmitter& d, enParticleSubEmitterState& s,
             float fraction, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum);
  void setNodeBoxToPoint(const D3DXVECTOR3& p);

  Tracks mTracks[enParticleEmitter::kMaxSubEmitters];
  // Per sub-emitter: one past its last live slot (relative); every slot from
  // there on is free, so scans stop there once no birth is due.
  uint32_t mLiveEnd[enParticleEmitter::kMaxSubEmitters] = {};
};

}  // namespace Windows
