// The step emitter: steps laid by distance or at moments of the owner's
// animation, each a quad subdivided into a grid on the land, faded by age.
#include "effects/geometry/stepemitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/timer.h"
#include "platform/base/logging.h"
#include "scene/node/boundingbox.h"
#include "scene/node/scenehooks.h"
#include "scene/units/meshinstance.h"

namespace Windows {

namespace {

// Keeps a queue of steps, oldest first, beside a vertex buffer in which step i owns the i-th block
// of VerticesPerStep vertices. Each update ages the steps, drops expired ones from the front, asks
// newStepCount how many to add, lays those at the end from LastStepEnd onwards and rewrites the
// alpha of the older ones. InitializeAsStepEmitter must run first, since it sets the grid size and
// makes the mesh whose buffers the update grows. Rendering only hands over the batch whose counts
// the last update set.
QN_FILE_LOGGER(sStepEmitterLog);

// Buffers grow by this many steps more than needed, so that not every new step forces a resize.
constexpr uint32_t kSpareSteps = 10;
constexpr float kStepColour = 0.5f;
// Far below the 1e10 the box search starts from; a minimum still above it means no vertex was
// visited.
constexpr float kNothingTaken = 1e9f;
constexpr uint16_t kPlaceholderIndices[6] = {0, 2, 3, 0, 3, 1};

enBorderMeshVertex* vertexAt(unsigned char* data, size_t k) {
  return reinterpret_cast<enBorderMeshVertex*>(data + k * sizeof(enBorderMeshVertex));
}

}  // namespace

enDynamicGeometryEffect::enDynamicGeometryEffect() {
  setClassID(ENCLASS_DYNAMICGEOMETRY);
}

void enDynamicGeometryEffect::InitializeAsStepEmitter(const char* skin, float stepLength,
                                                      float stepSpacing, float stepWidth,
                                                      const enTimedBehaviorKey* fadeKeys,
                                                      uint32_t fadeKeyCount, float stepLifeTime,
                                                      int onAnimation, const float* emitTimes,
                                                      uint32_t emitTimeCount, int centred) {
  OnAnimation = onAnimation;
  if (onAnimation) {
    if (emitTimeCount > kMaxEmitTimes) {
      sStepEmitterLog.error("Step emitter of type %d: %u emit times, only %u are used",
                            static_cast<int>(effectType), emitTimeCount, kMaxEmitTimes);
      emitTimeCount = kMaxEmitTimes;
    }
    EmitTimeCount = emitTimes ? emitTimeCount : 0;
    for (uint32_t i = 0; i < EmitTimeCount; ++i) EmitTimes[i] = emitTimes[i];
    // The mark goes behind the last time used, so EmitTimes needs one element more than
    // kMaxEmitTimes.
    EmitTimes[EmitTimeCount] = kEmitEndMark;
    // Taking the current animation state as the previous one keeps moments already past from being
    // counted at the first update.
    ownerAnimation(&PreviousAnimationTime, &PreviousAnimationStart, &PreviousAnimationEnd);
  }
  // A null key pointer gives an empty list, which fadeAlpha treats as fully opaque.
  FadeKeys.assign(fadeKeys, fadeKeys ? fadeKeys + fadeKeyCount : fadeKeys);
  StepLifeTime = stepLifeTime;
  StepLength = stepLength;
  StepSpacing = stepSpacing;
  StepWidth = stepWidth;

  // The single quad only makes the buffers exist for apiUpdate to resize; with a primitive count
  // of 0 it is not drawn.
  const enBorderMeshVertex placeholder[4] = {};
  if (setBuiltMesh(kBorderVertexType, 4, placeholder, 6, kPlaceholderIndices, kBorderMeshShader,
                   skin))
    ShadingGroup.primitiveCount = 0;
  if (BoundingBox) BoundingBox->setCorners(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));

  Centred = centred ? 1 : 0;
  // Must follow the assignments of StepLength and Centred, which it reads.
  resetLastFrameMotion();
  const float rows = std::max(stepLength / kGridCell, 0.0f);
  const float columns = std::max(stepWidth / kGridCell, 0.0f);
  // A step 2.5 cells long gets 3 rows. With 2 columns that makes 4 * 3 = 12 vertices and 36
  // indices per step.
  Rows = static_cast<uint32_t>(std::min(rows, 1000.0f)) + 1;
  Columns = static_cast<uint32_t>(std::min(columns, 1000.0f)) + 1;
  VerticesPerStep = (Rows + 1) * (Columns + 1);
  IndicesPerStep = Rows * Columns * 6;
  // The box corners are set in world space by apiUpdate, so the boxes must not move with the node
  // as well.
  if (BoundingBox) BoundingBox->setTransformOwner(nullptr);
  if (MergedBoundingBox) MergedBoundingBox->setTransformOwner(nullptr);
}

// The number of whole steps that 16-bit indices can address: 12 vertices per step allow 5,461. It
// is 0 before initialisation and also when one step alone is too large, and then nothing is laid.
uint32_t enDynamicGeometryEffect::maxSteps() const {
  return VerticesPerStep ? 65535 / VerticesPerStep : 0;
}

// Makes the next step start at the node's present place, so that a jump leaves no trail behind it.
void enDynamicGeometryEffect::resetLastFrameMotion() {
  getWorldPosition(&LastStepEnd);
  if (Centred) LastStepEnd.x -= StepLength * 0.5f;
}

uint32_t enDynamicGeometryEffect::getNumberOfEmittingPoints(float from, float to) const {
  uint32_t i0 = 0;
  while (i0 < EmitTimeCount && EmitTimes[i0] < from) ++i0;
  uint32_t i1 = i0;
  while (i1 < EmitTimeCount && EmitTimes[i1] < to) ++i1;
  return i1 - i0;
}

// Looks for the model in the owner and then in the owner's owner. When it returns false the
// outputs are untouched.
bool enDynamicGeometryEffect::ownerAnimation(float* time, float* start, float* end) const {
  enTransform* owner = getTransformOwner();
  if (!owner) return false;
  auto* model = dynamic_cast<enMeshInstance*>(owner);
  if (!model) model = dynamic_cast<enMeshInstance*>(owner->getTransformOwner());
  if (!model) return false;
  model->getCurrentAnimationInfo(time, start, end);
  return true;
}

uint32_t enDynamicGeometryEffect::newStepCount(const D3DXVECTOR3& position, D3DXVECTOR3* d) {
  uint32_t count = 0;
  if (OnAnimation != 1) {
    // Only whole steps are taken, and the rest stays as distance from LastStepEnd. With spacing 4
    // and 10 units travelled, two steps are laid and 2 units remain for later updates.
    const D3DXVECTOR3 travel = position - LastStepEnd;
    const float distance = D3DXVec3Length(&travel);
    const float per = StepSpacing != 0 ? StepSpacing : StepLength;
    if (per > 0 && std::isfinite(distance))
      count = static_cast<uint32_t>(std::min(distance / per, 65535.0f));
    D3DXVec3Normalize(d, &travel);
  } else {
    float t = 0, a = 0, b = 0;
    if (!ownerAnimation(&t, &a, &b)) return 0;
    if (a == PreviousAnimationStart && b == PreviousAnimationEnd) {
      // A cycle that did not move on lays nothing (a paused game).
      count = t > PreviousAnimationTime ? getNumberOfEmittingPoints(PreviousAnimationTime, t) : 0;
      // The cycle has wrapped: what was left of it is added to its new beginning. In a cycle 0 ...
      // 1 with times 0.1 and 0.9, going from 0.8 to 0.2 counts both.
      if (t < PreviousAnimationTime)
        count = getNumberOfEmittingPoints(PreviousAnimationTime, PreviousAnimationEnd) +
                getNumberOfEmittingPoints(a, t);
    } else {
      count = getNumberOfEmittingPoints(PreviousAnimationTime, PreviousAnimationEnd) +
              getNumberOfEmittingPoints(a, t);
    }
    PreviousAnimationTime = t;
    PreviousAnimationStart = a;
    PreviousAnimationEnd = b;
    D3DXMATRIX owner;
    getTransformOwner()->getWorldTransform(&owner);
    *d = D3DXVECTOR3(owner._31, owner._32, owner._33);
    // Starting half a step back along the owner's z axis centres the first new step on the node.
    LastStepEnd = position - *d * (StepLength * 0.5f);
  }
  // Tested last, so animation times passed while suspended are not made up afterwards. When
  // emitting by distance, LastStepEnd stays behind until resetLastFrameMotion moves it up.
  return Suspended ? 0 : count;
}

// The step remembers its key, and as its age only grows the search goes on from there. Keys (0, 1)
// and (4, 0) give 0.75 at age 1; after the last key its value holds.
float enDynamicGeometryEffect::fadeAlpha(enStepData& step) const {
  const size_t n = FadeKeys.size();
  if (n == 0) return 1.0f;
  while (step.keyIndex + 1 < n && FadeKeys[step.keyIndex + 1].time < step.age) ++step.keyIndex;
  const enTimedBehaviorKey& k = FadeKeys[step.keyIndex];
  if (step.keyIndex + 1 >= n) return k.value;
  const enTimedBehaviorKey& next = FadeKeys[step.keyIndex + 1];
  const float span = next.time - k.time;
  // Two keys at the same time would divide by zero, so the later one's value is taken.
  return span > 0 ? k.value + (next.value - k.value) * (step.age - k.time) / span : next.value;
}

uint32_t enDynamicGeometryEffect::apiUpdate(float dt) {
  // Calls the transform's update directly and so passes over the geometry effect's own, because
  // steps are laid on the land once, when they are made.
  if (enTransform::apiUpdate(dt) == kDeadResult) return kDeadResult;
  if (!mMesh || !mMesh->vertexBuffer || !mMesh->indexBuffer || VerticesPerStep == 0) return 0;
  D3DXVECTOR3 p;
  getWorldPosition(&p);
  for (enStepData& s : Steps) s.age += dt;
  uint32_t removed = 0;
  // Steps are queued in the order they were laid and share one lifetime, so the expired ones are
  // all at the front.
  while (!Steps.empty() && Steps.front().age >= StepLifeTime) {
    Steps.pop_front();
    ++removed;
  }

  D3DXVECTOR3 d(0, 0, 0);
  uint32_t count = newStepCount(p, &d);
  // The horizontal direction across the step: d = (0, 0, 1) gives s = (1, 0, 0). It is normalised
  // because d may also point up or down.
  D3DXVECTOR3 s(d.z, 0, -d.x);
  D3DXVec3Normalize(&s, &s);
  const uint32_t oldSteps = stepCount();
  const uint32_t room = maxSteps() > oldSteps ? maxSteps() - oldSteps : 0;
  if (count > room) {
    sStepEmitterLog.error(
        "Step emitter of type %d lays %u of %u steps: its 16-bit indices reach no further",
        static_cast<int>(effectType), room, count);
    count = room;
  }
  for (uint32_t j = 0; j < count; ++j) Steps.push_back({});
  const uint32_t steps = stepCount();
  const uint32_t V = VerticesPerStep, I = IndicesPerStep;

  enVertexBuffer* vb = mMesh->vertexBuffer;
  enIndexBuffer* ib = mMesh->indexBuffer;
  // Slides the remaining vertices to the front so that block i matches entry i of Steps again. The
  // indices need no move, as those of a block depend only on its place.
  if (removed && vb->mMemoryCopy) {
    const size_t shift = size_t{removed} * V * sizeof(enBorderMeshVertex);
    const size_t bytes = size_t{vb->vertexCount()} * sizeof(enBorderMeshVertex);
    if (shift < bytes) std::memmove(vb->mMemoryCopy, vb->mMemoryCopy + shift, bytes - shift);
  }
  if (vb->vertexCount() < (steps + kSpareSteps) * V &&
      vb->apiSetSize((steps + kSpareSteps) * V, 1) < 0)
    return 0;
  if (ib->GetSize() < steps * I && ib->apiSetSize((steps + kSpareSteps) * I, 1) < 0) return 0;

  unsigned char* vertices = nullptr;
  if (vb->apiLock(&vertices) < 0 || !vertices) return 0;
  unsigned char* indices = nullptr;
  if (count && (ib->apiLock(&indices) < 0 || !indices)) count = 0;
  const float first = firstKeyValue();
  enSceneHooks* hooks = sceneHooks();
  auto ground = [&](const D3DXVECTOR3& at, float u, float v) {
    return enBorderMeshVertex{.x = at.x,
                              .y = hooks->fallLevel(at.x, at.z),
                              .z = at.z,
                              .r = kStepColour,
                              .g = kStepColour,
                              .b = kStepColour,
                              .a = first,
                              .u = u,
                              .v = v};
  };
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t k = steps - count + j;
    const size_t f = size_t{k} * V;
    const D3DXVECTOR3 L = LastStepEnd;
    const D3DXVECTOR3 E = L + d * StepLength;
    const float w = StepWidth;
    enBorderMeshVertex quad[4];
    if (StepSpacing == 0 && f >= V) {
      // The strip goes on from the previous step's last row.
      quad[0] = *vertexAt(vertices, f - Columns - 1);
      quad[1] = *vertexAt(vertices, f - 1);
      quad[0].u = 0, quad[0].v = 0, quad[0].a = first;
      quad[1].u = 1, quad[1].v = 0, quad[1].a = first;
    } else {
      quad[0] = ground(L - s * w, 0, 0);
      quad[1] = ground(L + s * w, 1, 0);
    }
    // The corners lie StepWidth to either side of the line, so a step is twice StepWidth wide.
    quad[2] = ground(E - s * w, 0, 1);
    quad[3] = ground(E + s * w, 1, 1);
    generateGridFromQuad(quad, vertexAt(vertices, f), kBorderVertexType,
                         indices + size_t{k} * I * sizeof(uint16_t), kShortIndexType,
                         static_cast<uint32_t>(f), Rows, Columns);
    ib->apiUnlock(1);
    // The grid writes only positions and texture coordinates, so the rest of each vertex is filled
    // in here.
    for (uint32_t i = 0; i < V; ++i) {
      enBorderMeshVertex* v = vertexAt(vertices, f + i);
      v->nx = 0, v->ny = 1, v->nz = 0;
      v->r = v->g = v->b = kStepColour;
      v->a = first;
    }
    LastStepEnd = E;
    // With length 2 and spacing 5 the next step starts 3 units after this one's end.
    if (StepSpacing != 0) LastStepEnd += d * (StepSpacing - StepLength);
  }

  D3DXVECTOR3 minimum(1e10f, 1e10f, 1e10f), maximum(-1e10f, -1e10f, -1e10f);
  auto step = Steps.begin();
  // Only steps from earlier updates are faded and measured; new ones keep the first key's alpha
  // and enter the box at the next update.
  for (uint32_t i = 0; i < oldSteps; ++i, ++step) {
    const float alpha = fadeAlpha(*step);
    for (uint32_t k = 0; k < V; ++k) {
      enBorderMeshVertex* v = vertexAt(vertices, size_t{i} * V + k);
      v->a = alpha;
      minimum = D3DXVECTOR3(std::min(minimum.x, v->x), std::min(minimum.y, v->y),
                            std::min(minimum.z, v->z));
      maximum = D3DXVECTOR3(std::max(maximum.x, v->x), std::max(maximum.y, v->y),
                            std::max(maximum.z, v->z));
    }
  }
  vb->apiUnlock(1);
  // Without older steps the box shrinks to the node's position instead of staying inside out.
  if (minimum.x > kNothingTaken) minimum = maximum = p;
  if (BoundingBox) BoundingBox->setCorners(minimum, maximum);
  ShadingGroup.primitiveCount = steps * (I / 3);
  ShadingGroup.vertexCount = steps * V;
  return 0;
}

int enDynamicGeometryEffect::apiRenderEffect() {
  if (!mMesh) return 0;
  if (mBaseTexture) mBaseTexture->FillAnimationInfo(&ShadingGroup, 0, enTimer::m_lastFrameTime);
  if (Flags & 1) {
    // The vertices are in world space already.
    D3DXMATRIX m;
    getWorldTransform(&m);
    ShadingGroup.worldMatrix = m;
    getVisualizationTransform(&m, 1, 0, 0, 0, 0);
    ShadingGroup.projectionMatrix = m;
  } else {
    // The batch is still handed over but draws nothing; the next apiUpdate that gets through sets
    // the count again.
    ShadingGroup.primitiveCount = 0;
  }
  sceneHooks()->addShadingGroup(&ShadingGroup, Flags != 0 ? 1 : 0, 1);
  return 0;
}

}  // namespace Windows
