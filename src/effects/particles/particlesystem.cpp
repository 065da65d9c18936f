// Particle systems: slot estimate, emission, per-particle tracks and motion,
// and the quads written for the particle program.
#include "effects/particles/particlesystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/common/effecttextures.h"
#include "engine/base/timer.h"
#include "engine/device/buffers.h"
#include "engine/device/texture.h"
#include "platform/base/logging.h"
#include "scene/base/random.h"
#include "scene/base/variation.h"
#include "scene/node/boundingbox.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {
// Simulates particles in one array, cut into a contiguous run of slots per sub-emitter, and writes
// the live ones out as quads. Initialize sizes the runs, prepares the track slopes and creates the
// buffers, so it must come first. Each apiUpdate ages particles, frees the expired slots and fills
// free ones with births spread along the path from previousPosition to currentPosition. It leaves
// mLiveEnd as the bound that the next update and writeQuads rely on, and apiRenderEffect packs the
// quads of all visible sub-emitters into the shared vertex buffer.
QN_FILE_LOGGER(sParticleSystemLog);

// Boxes start inside out, minimum at +1e10 and maximum at -1e10, so the first point extended
// replaces both. A minimum.x still above 1e9 afterwards means that no point was added.
constexpr float kEmpty = 1e10f;
constexpr unsigned long kParticleTextureType = 1;

// 1 + v (2r - 1), one draw.
float varied(float v) {
  // With v = 0.2 the factor runs from 0.8 to 1.2. The draw is made even when v is 0, so the
  // variation does not change how many random numbers are used.
  return 1.0f + v * (2.0f * sceneRandUnit() - 1.0f);
}

inline void extend(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum, const D3DXVECTOR3& p) {
  minimum->x = std::min(minimum->x, p.x);
  minimum->y = std::min(minimum->y, p.y);
  minimum->z = std::min(minimum->z, p.z);
  maximum->x = std::max(maximum->x, p.x);
  maximum->y = std::max(maximum->y, p.y);
  maximum->z = std::max(maximum->z, p.z);
}

// The value of a track at normalised age t; j only moves forward. Before the
// first key the line through the first two keys is extended.
inline float trackValue(const enTimedBehaviorKey* keys, const float* slope, uint32_t* index,
                        float t) {
  // The index stops at kTrackKeys - 2, the last entry that has a slope, so past the last key the
  // final line is extended as well. Keys (0, 1) and (0.5, 3) have slope 4; t = 0.25 gives 1 + 4 *
  // 0.25 = 2.
  uint32_t j = *index;
  while (j + 2 < enParticleSubEmitter::kTrackKeys && keys[j + 1].time < t) ++j;
  *index = j;
  return keys[j].value + slope[j] * (t - keys[j].time);
}

const float kWholeTexture[8] = {0, 0, 1, 0, 1, 1, 0, 1};
}  // namespace

// Shared by all particle systems. Initialize sizes the slots from the value it finds, so a later
// change does not resize a system already set up.
float enSimpleParticleSystemEffect::intensityCap = 1.0f;
int enSimpleParticleSystemEffect::captureMode = 0;
float enSimpleParticleSystemEffect::captureProjection = 1.0f;

void enSimpleParticleSystemEffect::setIntensityCap(float cap) {
  if (!(cap > 0.0f)) cap = 0.0f;  // NaN and negatives
  intensityCap = std::min(cap, kMaxIntensityCap);
}

enSimpleParticleSystemEffect::enSimpleParticleSystemEffect() {
  setClassID(ENCLASS_PARTICLESYSTEM);
}

enSimpleParticleSystemEffect::~enSimpleParticleSystemEffect() {
  SAFE_RELEASE(vertexBuffer);
  SAFE_RELEASE(indexBuffer);
  delete[] particles;
  particles = nullptr;
  for (uint32_t i = 0; i < subEmitterCount(); ++i) {
    enParticleSubEmitterState& s = emitterState.subEmitterStates[i];
    SAFE_RELEASE(s.box);
    SAFE_RELEASE(s.texture);
  }
}

// Clamped because the count comes from the description and bounds loops over fixed arrays.
uint32_t enSimpleParticleSystemEffect::subEmitterCount() const {
  return std::min(emitter.subEmitterCount, enParticleEmitter::kMaxSubEmitters);
}

void enSimpleParticleSystemEffect::setNodeBoxToPoint(const D3DXVECTOR3& p) {
  if (BoundingBox) BoundingBox->setCorners(p, p);
}

int enSimpleParticleSystemEffect::Initialize(const enParticleEmitter* description) {
  // The corners given to the effect's box below are world positions already, so it must not follow
  // a transform owner as well.
  if (BoundingBox) BoundingBox->setTransformOwner(nullptr);
  if (MergedBoundingBox) MergedBoundingBox->setTransformOwner(nullptr);
  if (description) emitter = *description;
  emitterState.slotCount = 0;
  const float cap = intensityCap;
  for (uint32_t i = 0; i < subEmitterCount(); ++i) {
    const enParticleSubEmitter& d = emitter.subEmitters[i];
    enParticleSubEmitterState& s = emitterState.subEmitterStates[i];
    s.firstSlot = emitterState.slotCount;
    // The longest life is lifeTime * (1 + variation); the extra 0.1 and the 1 are headroom. Rate
    // 10, cap 1, life 1.5 and variation 0.25 give 15 * 1.35 = 20.25, rounded up to 21, plus 1: 22
    // slots.
    const double need = std::ceil(static_cast<double>(d.emissionRate * cap * d.lifeTime *
                                                      (d.lifeTimeVariation + 1.1f))) +
                        1;
    const double least = static_cast<double>(d.burstCount) * cap + 10;
    // A large burst needs more room than steady emission: with the 22 above, a burst of 20 has
    // least = 30 and takes 30 slots.
    double slots = need > least ? need : static_cast<double>(d.burstCount) + 10;
    if (!(slots <= kMaxSubEmitterSlots)) {
      sParticleSystemLog.error(
          "Particle sub-emitter %u of effect type %d asks for %.0f slots; it gets %u", i,
          static_cast<int>(getType()), slots, kMaxSubEmitterSlots);
      // Clamped before the cast below, since converting a double beyond the range of uint32_t is
      // undefined.
      slots = kMaxSubEmitterSlots;
    }
    emitterState.slotCount += static_cast<uint32_t>(slots);
    s.slotsUsed = emitterState.slotCount - s.firstSlot;
    SAFE_RELEASE(s.texture);
    s.texture = effectTexture(d.textureName, kParticleTextureType);
    // burstCount intervals ahead; a sub-emitter that never emits keeps 0.
    const float rate = d.emissionRate * cap;
    // The clock starts with the burst already due. Rate 10, cap 1 and burst 5 start it at 0.5 s; a
    // first update of 0.05 s makes 0.55 s, which is five births and 0.05 s left over.
    s.emissionClock = rate > 0.0f ? (1.0f / rate) * static_cast<float>(d.burstCount) * cap : 0.0f;
    s.intensity = cap;
    SAFE_RELEASE(s.box);
    s.box = new enBoundingBox;
    Tracks& t = mTracks[i];
    // updateParticle reads the tracks by position (v[0] size to v[8] alpha), so this order and the
    // one there must change together.
    const enTimedBehaviorKey* keys[enSimpleParticle::kTracks] = {
        d.sizeTrack, d.speed1Track, d.speed2Track, d.liftTrack, d.spinTrack,
        d.redTrack,  d.greenTrack,  d.blueTrack,   d.alphaTrack};
    for (uint32_t k = 0; k < enSimpleParticle::kTracks; ++k) {
      t.keys[k] = keys[k];
      for (uint32_t j = 0; j + 1 < enParticleSubEmitter::kTrackKeys; ++j) {
        const float span = keys[k][j + 1].time - keys[k][j].time;
        // Two keys at the same time form a step; slope 0 avoids the division by zero.
        t.slope[k][j] = span != 0.0f ? (keys[k][j + 1].value - keys[k][j].value) / span : 0.0f;
      }
    }
  }
  delete[] particles;
  particles = new enSimpleParticle[emitterState.slotCount ? emitterState.slotCount : 1];

  SAFE_RELEASE(vertexBuffer);
  SAFE_RELEASE(indexBuffer);
  HRESULT hr = S_OK;
  vertexBuffer = CreateResourceVB(kVertexType, 4 * emitterState.slotCount, &hr);
  if (!vertexBuffer)
    sParticleSystemLog.error(
        "Particle system of effect type %d has no vertex buffer (0x%08X); it draws nothing",
        static_cast<int>(getType()), static_cast<unsigned>(hr));
  const uint32_t indexCount = 6 * emitterState.slotCount;
  indexBuffer = CreateResourceIB(0, indexCount, &hr);
  int result = 0;
  if (indexBuffer) {
    unsigned char* bytes = nullptr;
    if (indexBuffer->apiLock(&bytes) >= 0 && bytes) {
      auto* indices = reinterpret_cast<uint16_t*>(bytes);
      for (uint32_t k = 0; k < indexCount; ++k) indices[k] = static_cast<uint16_t>(k);
      indexBuffer->apiUnlock(1);
    }
    indexBuffer->setSequential(1);
  } else {
    sParticleSystemLog.error(
        "Particle system of effect type %d has no index buffer (0x%08X); it draws nothing",
        static_cast<int>(getType()), static_cast<unsigned>(hr));
    result = hr;
  }

  for (uint32_t i = 0; i < subEmitterCount(); ++i) {
    enParticleSubEmitterState& s = emitterState.subEmitterStates[i];
    enShadingGroup& g = s.shadingGroup;
    g.owner = this;
    g.textures[0] = s.texture;
    g.vertexBuffer = vertexBuffer;
    g.indexBuffer = indexBuffer;
    g.materialType = emitter.subEmitters[i].materialType;
    g.vertexShaderType = kVertexShader;
    g.primitiveType = kQuadList;
    g.boneMatrices = nullptr;
    g.boneCount = 0;
  }
  getWorldPosition(&emitterState.previousPosition);
  setNodeBoxToPoint(emitterState.previousPosition);
  return result;
}

// Call this after moving the effect by a jump; otherwise the next births are strewn along the line
// from the old place to the new one.
void enSimpleParticleSystemEffect::resetLastFrameMotion() {
  getWorldPosition(&emitterState.previousPosition);
  setNodeBoxToPoint(emitterState.previousPosition);
}

void enSimpleParticleSystemEffect::SetIntensity(float* value) {
  // Null, NaN and values at or above the cap are ignored, so this only ever sets an intensity
  // below the cap.
  if (!value || !(*value < intensityCap)) return;
  for (uint32_t i = 0; i < subEmitterCount(); ++i)
    emitterState.subEmitterStates[i].intensity = *value;
}

void enSimpleParticleSystemEffect::updateParticle(enSimpleParticle& p,
                                                  const enParticleSubEmitter& d,
                                                  const Tracks& tracks, float delta,
                                                  D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  // A particle without a life reads its tracks at their end instead of dividing by zero.
  const float t = p.life > 0.0f ? p.age / p.life : 1.0f;
  float v[enSimpleParticle::kTracks];
  for (uint32_t k = 0; k < enSimpleParticle::kTracks; ++k)
    v[k] = trackValue(tracks.keys[k], tracks.slope[k], &p.keyIndex[k], t);
  p.curSpeed1 = p.baseSpeed1 * v[1];
  p.curSpeed2 = p.baseSpeed2 * v[2];
  // The lift track is an acceleration, summed into a speed. A value of -10 with steps of 0.1 s
  // gives speeds -1, then -2, and moves y by -0.1, then -0.2.
  p.liftSpeed += v[3] * delta;
  p.curSpin = p.baseSpin * v[4];
  p.halfSize = p.baseSize * v[0];
  p.colour[0] = v[5];
  p.colour[1] = v[6];
  p.colour[2] = v[7];
  p.colour[3] = v[8];
  p.step1 = p.dir1 * (p.curSpeed1 * delta);
  p.position += p.step1;
  p.step2 = p.dir2 * (p.curSpeed2 * delta);
  p.position += p.step2;
  p.position.y += p.liftSpeed * delta;
  // In coordinate mode 1 positions are relative to the emitter, so its position is added for the
  // box, which is in world space.
  extend(minimum, maximum,
         d.coordinateMode == 1 ? p.position + emitterState.currentPosition : p.position);
  p.angle += p.curSpin * delta;
}

void enSimpleParticleSystemEffect::birth(enSimpleParticle& p, const enParticleSubEmitter& d,
                                         enParticleSubEmitterState& s, float fraction,
                                         D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  const D3DXVECTOR3& from = emitterState.previousPosition;
  // Fraction 0 is where the emitter stood at the last update, 1 where it stands now.
  const D3DXVECTOR3 at = from + (emitterState.currentPosition - from) * fraction;
  p.dead = 0;
  p.age = 0;
  p.life = d.lifeTime * varied(d.lifeTimeVariation);
  // Marks the size as not written. GetVectorVariance may set one through the pointer; if it is
  // still below -0.5 afterwards, the description's size is used.
  p.baseSize = -1.0f;
  // Shape 1 writes nothing: such particles start at the emitter's centre.
  p.position = D3DXVECTOR3(0, 0, 0);
  GetVectorVariance(&p.position, &d.emitterCenter, &d.emitterExtent, 0,
                    static_cast<EN_EMITTINGSURFACE_TYPE>(d.emittingSurface), &p.baseSize);
  // Kept before the owner's turn and the emitter's position go in; direction mode 2 needs the bare
  // offset.
  const D3DXVECTOR3 offset = p.position;
  enTransform* owner = getTransformOwner();
  if (d.directionMode == 0 && owner) {
    D3DXMATRIX m;
    owner->getWorldTransform(&m);
    D3DXVec3TransformNormal(&p.position, &p.position, &m);
  }
  if (d.coordinateMode != 1) p.position += at;
  extend(minimum, maximum,
         d.coordinateMode == 1 ? p.position + emitterState.currentPosition : p.position);
  p.baseSize = (p.baseSize >= -0.5f ? p.baseSize : d.size) * varied(d.sizeVariation);
  // Slots are reused and trackValue only moves forward, so indices left from the last particle
  // would skip the early keys.
  std::fill(std::begin(p.keyIndex), std::end(p.keyIndex), 0u);
  p.angle = d.startAngle * varied(d.startAngleVariation);
  p.baseSpeed1 = d.speed1 * varied(d.speed1Variation);
  p.baseSpin = d.spin * varied(d.spinVariation);
  if (d.randomSpinSign && (sceneRand() & 1)) p.baseSpin = -p.baseSpin;
  p.dir1 = d.direction1;
  p.dir2 = d.direction2;
  {
    const float turn = d.spreadAngleMin + sceneRandUnit() * (d.spreadAngleMax - d.spreadAngleMin);
    D3DXMATRIX r;
    D3DXMatrixRotationAxis(&r, &d.direction1, turn);
    D3DXVec3TransformNormal(&p.dir2, &p.dir2, &r);
  }
  p.baseSpeed2 = d.speed2 * varied(d.speed2Variation);
  // Keeps both speeds in proportion: speed1 of 4 varied to 5 scales speed2 by 1.25.
  if (d.speed2FollowsSpeed1 == 1 && d.speed1 != 0.0f) p.baseSpeed2 *= p.baseSpeed1 / d.speed1;
  if (d.directionMode == 0) {
    D3DXMATRIX m;
    if (owner)
      owner->getWorldTransform(&m);
    else
      getWorldTransform(&m);
    D3DXVec3TransformNormal(&p.dir1, &p.dir1, &m);
    D3DXVec3TransformNormal(&p.dir2, &p.dir2, &m);
  } else if (d.directionMode == 2) {
    const float length = D3DXVec3Length(&offset);
    if (length > 0) p.dir1 = offset / length;
    // A negative speed along the outward direction draws the particle in. From 3 units away with a
    // life of 2 s it is -1.5 per second, which brings it to the centre as it expires if the speed1
    // track stays at 1 and nothing else moves it.
    p.baseSpeed1 = p.life > 0.0f ? -length / p.life : 0.0f;
  }
  // Texture corners are chosen here only, so a particle keeps them for its whole life.
  if (s.texture)
    s.texture->FillAnimationInfo(p.corners, enTimer::m_lastFrameTime);
  else
    std::memcpy(p.corners, kWholeTexture, sizeof p.corners);
  p.liftSpeed = 0;
}

uint32_t enSimpleParticleSystemEffect::apiUpdate(float delta) {
  const uint32_t base = enTransform::apiUpdate(delta);
  if (base == kDeadResult) return base;
  getWorldPosition(&emitterState.currentPosition);
  D3DXVECTOR3 effectMin(kEmpty, kEmpty, kEmpty), effectMax(-kEmpty, -kEmpty, -kEmpty);
  uint32_t live = 0;
  for (uint32_t i = 0; i < subEmitterCount(); ++i) {
    const enParticleSubEmitter& d = emitter.subEmitters[i];
    enParticleSubEmitterState& s = emitterState.subEmitterStates[i];
    // An intensity or rate of 0 makes the interval infinite, and the clock never reaches it.
    const float interval = 1.0f / (d.emissionRate * s.intensity);
    // Time from the start of this update to the next birth, so it must be taken before the clock
    // advances. Interval 0.1, clock 0.07 and delta 0.25 give births at 0.03, 0.13 and 0.23,
    // fractions 0.12, 0.52 and 0.92, and leave 0.02 on the clock.
    float due = interval - s.emissionClock;
    s.emissionClock += delta;
    uint32_t n = 0;
    if (s.emissionClock >= interval && !(emissionFlags & kStopEmitting)) {
      const float whole = std::floor(s.emissionClock / interval);
      s.emissionClock -= whole * interval;
      // More than the slots can take is lost anyway.
      n = whole < static_cast<float>(s.slotsUsed) ? static_cast<uint32_t>(whole) : s.slotsUsed;
    }
    D3DXVECTOR3 minimum(kEmpty, kEmpty, kEmpty), maximum(-kEmpty, -kEmpty, -kEmpty);
    enSimpleParticle* slot = particles + s.firstSlot;
    uint32_t liveEnd = 0;
    for (uint32_t j = 0; j < s.slotsUsed; ++j, ++slot) {
      // Slots from mLiveEnd on are all dead, so they are worth visiting only while births are
      // still waiting for a place.
      if (j >= mLiveEnd[i] && n == 0) break;
      enSimpleParticle& p = *slot;
      if (!p.dead) {
        // Counted before the age test: a particle expiring now still counts, so kDieWhenEmpty ends
        // the effect no earlier than the next update.
        ++live;
        p.age += delta;
        if (p.age < p.life) {
          updateParticle(p, d, mTracks[i], delta, &minimum, &maximum);
          liveEnd = j + 1;
          continue;
        }
        p.dead = 1;
      }
      if (n == 0) continue;
      liveEnd = j + 1;
      float fraction = delta > 0.0f ? due / delta : 1.0f;
      if (!(fraction <= 1.0f)) fraction = 1.0f;
      birth(p, d, s, fraction, &minimum, &maximum);
      --n;
      ++live;
      due += interval;
      // A newborn needs this at once: birth leaves halfSize and colour unset, and writeQuads reads
      // them. Its age stays 0, but it moves by the full delta.
      updateParticle(p, d, mTracks[i], delta, &minimum, &maximum);
    }
    // Births left over when the slots run out are dropped, not carried to the next update.
    mLiveEnd[i] = liveEnd;
    if (minimum.x > 1e9f) minimum = maximum = d.emitterCenter + emitterState.currentPosition;
    if (s.box) s.box->setCorners(minimum, maximum);
    extend(&effectMin, &effectMax, minimum);
    extend(&effectMin, &effectMax, maximum);
  }
  // Must follow the loop, as the births of every sub-emitter interpolate from the old position.
  emitterState.previousPosition = emitterState.currentPosition;
  if (effectMin.x > 1e9f) effectMin = effectMax = emitterState.currentPosition;
  if (BoundingBox) BoundingBox->setCorners(effectMin, effectMax);
  // With the flag set, an update that finds and lays no particle ends the effect, even if it is
  // the first.
  return (emissionFlags & kDieWhenEmpty) && live == 0 ? kDeadResult : 0;
}

uint32_t enSimpleParticleSystemEffect::writeQuads(uint32_t subEmitter, enParticleVertex* out,
                                                  float f) const {
  const enParticleSubEmitterState& s = emitterState.subEmitterStates[subEmitter];
  const enSimpleParticle* p = particles + s.firstSlot;
  uint32_t quads = 0;
  // Initialize can shrink a run without touching mLiveEnd, so the run's size bounds the scan too.
  const uint32_t end = std::min(mLiveEnd[subEmitter], s.slotsUsed);
  for (uint32_t j = 0; j < end; ++j, ++p) {
    if (p->dead) continue;
    const float c = std::cos(p->angle), sn = std::sin(p->angle), h = p->halfSize;
    static constexpr float kSigns[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int k = 0; k < 4; ++k, ++out) {
      const float x = kSigns[k][0] * h, y = kSigns[k][1] * h;
      std::memcpy(out->position, &p->position, sizeof out->position);
      std::memcpy(out->colour, p->colour, sizeof out->colour);
      // All four vertices carry the particle's centre; only offset and uv tell them apart. At a
      // quarter turn with h = 1 and f = 1 the corner (-1, -1) becomes (-1, 1).
      out->offset[0] = (x * c + y * sn) * f;
      out->offset[1] = y * c - x * sn;
      out->uv[0] = p->corners[2 * k];
      out->uv[1] = p->corners[2 * k + 1];
    }
    ++quads;
  }
  return quads;
}

int enSimpleParticleSystemEffect::apiRenderEffect() {
  float f = 1.0f;
  if (captureMode) {
    enCameraView view;
    if (sceneHooks()->currentCameraView(&view) && view.height > 0 && captureProjection != 0)
      f = view.width / view.height * kCaptureFieldOfView / captureProjection;
  }
  unsigned char* bytes = nullptr;
  if (vertexBuffer && indexBuffer && particles && vertexBuffer->apiLock(&bytes) >= 0 && bytes) {
    auto* vertices = reinterpret_cast<enParticleVertex*>(bytes);
    uint32_t q = 0;
    for (uint32_t i = 0; i < subEmitterCount(); ++i) {
      enParticleSubEmitterState& s = emitterState.subEmitterStates[i];
      const enParticleSubEmitter& d = emitter.subEmitters[i];
      // Capture mode skips the visibility test and writes every sub-emitter.
      if (!captureMode && s.box && !s.box->IsVisible(0)) continue;
      const uint32_t first = q;
      // Quads are packed without gaps. If the first sub-emitter writes 3 and the second 2, the
      // second starts at vertex and index 12 with 8 vertices. The runs add up to slotCount, so the
      // buffer's 4 * slotCount vertices suffice.
      q += writeQuads(i, vertices + 4 * first, f);
      enShadingGroup& g = s.shadingGroup;
      D3DXMATRIX m;
      getVisualizationTransform(&m, d.coordinateMode != 1, 0, 0, 0, 0);
      // The device hands the matrix to the program as rows (transposing it).
      g.projectionMatrix = m;
      g.minIndex = 4 * first;
      g.vertexCount = 4 * (q - first);
      g.startIndex = 4 * first;
      g.primitiveCount = q - first;
      // The renderer sorts by the world matrix's position row.
      const D3DXVECTOR3 at = d.sortBias == 0
                                 ? (s.box ? s.box->Centre : emitterState.currentPosition)
                                 : BoundingBox->Centre;
      D3DXMatrixTranslation(static_cast<D3DXMATRIX*>(&g.worldMatrix), at.x, at.y, at.z);
      g.depthBias = d.sortBias == 0 ? 0.0f : -static_cast<float>(d.sortBias);
      if (g.primitiveCount > 0) sceneHooks()->addShadingGroup(&g, 1, 1);
    }
    vertexBuffer->apiUnlock(1);
  }
  // Reached even when no quads could be written.
  sceneHooks()->addShadingGroup(&ShadingGroup, 0, 1);
  return 0;
}

}  // namespace Windows
