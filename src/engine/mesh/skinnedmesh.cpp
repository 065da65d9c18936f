// The rigid skinned mesh: reading and checking the skeleton, key frames and
// animation ranges, the key player, bone matrices, bone searches and picks.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/device/texture.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/meshreader.h"
#include "engine/resource/iniparser.h"
#include "platform/base/logging.h"

namespace Windows {

namespace {

// Loads a rigid skinned mesh from a binary chunk, turns an animation state into one matrix per
// bone, and poses vertices for picking. CreateFromMemory checks a whole chunk before it touches
// the object; InitializeINIParams has to run earlier for the chunk's own animation table to be
// skipped. An evaluation goes from getAnimationFrame, which yields a fractional key, through
// GetTransformKey for each local transform, to UpdateSkelet, which walks from parent to child.
// These steps share current, the matrix array being filled, and lastState, which tells
// GetTransformKey where a loop wraps.
constexpr const char* kAssertFile = "Original_Source/cpp/enResource";
constexpr float kNoRange = 1e10f;

// The posed vertex positions of the last skinned pick.
std::vector<D3DXVECTOR3> gTempRigidPts;

// Child and sibling links form one forest: every bone is reached at most
// once and none lies on a loop; parents of all but the root are bones.
bool skeletonIsSound(const std::vector<enRigidSkinnedMeshBone>& bones) {
  const auto count = static_cast<uint32_t>(bones.size());
  std::vector<uint8_t> incoming(count, 0);
  for (uint32_t b = 0; b < count; ++b) {
    if (b != 0 && bones[b].parent >= count) return false;
    for (uint32_t link : {bones[b].firstChild, bones[b].nextSibling}) {
      if (link >= count) continue;
      // Nothing may link to bone 0, the root. A second link to one bone would let two paths reach
      // it, and the recursive walks would visit it twice.
      if (link == 0 || ++incoming[link] > 1) return false;
    }
  }
  // Starting from every bone nothing points at, the walk must reach all.
  std::vector<uint8_t> seen(count, 0);
  std::vector<uint32_t> stack;
  for (uint32_t b = 0; b < count; ++b) {
    // Bones 1 and 2 naming each other as sibling pass the count above with one link each, but
    // neither is a start here, so both stay unseen and the skeleton is refused. UpdateSkelet and
    // findBones have no loop guard of their own and depend on this.
    if (incoming[b]) continue;
    stack.push_back(b);
    while (!stack.empty()) {
      const uint32_t at = stack.back();
      stack.pop_back();
      seen[at] = 1;
      for (uint32_t link : {bones[at].firstChild, bones[at].nextSibling})
        if (link < count) stack.push_back(link);
    }
  }
  for (uint8_t s : seen)
    if (!s) return false;
  return true;
}

}  // namespace

using meshdetail::Reader;

enRigidSkinnedMesh::~enRigidSkinnedMesh() {
  SAFE_RELEASE(vertexBuffer);
  SAFE_RELEASE(indexBuffer);
  SAFE_RELEASE(skin);
}

// Parses into locals and commits at the end, so a failure leaves the mesh, its old buffers and
// *cursor as they were.
HRESULT enRigidSkinnedMesh::CreateFromMemory(unsigned char** cursor, unsigned long size) {
  if (!cursor || !*cursor) return E_FAIL;
  Reader r{*cursor, size};
  if (!r.tagIs(RM00tag) || !r.skip(4)) return E_FAIL;
  uint32_t limit = 0, k = 0, b = 0;
  if (!r.u32(&limit) || !r.u32(&k) || !r.u32(&b)) return E_FAIL;
  // A mesh without bones is refused, but one without keys loads; GetTransformKey then returns the
  // starting matrix.
  if (b == 0 || b > kMaxMeshBones || k > kMaxMeshKeys) return E_FAIL;

  enSkinnedAnimationEntry table[EN_ANIMATION_TYPE_COUNT];
  if (animationsFromDescriptor) {
    // The chunk carries a table in either case; it is stepped over so that the keys are read from
    // the right place.
    if (!r.skip(kSkinnedMeshTableBytes)) return E_FAIL;
  } else {
    for (enSkinnedAnimationEntry& e : table)
      if (!r.u32(&e.firstKey) || !r.u32(&e.lastKey) || !r.u32(&e.enabled)) return E_FAIL;
  }

  // Multiplied in 64 bits and compared before the vector is sized, so a large count cannot wrap or
  // allocate more records than the chunk holds.
  if (uint64_t{k} * b * kSkinnedKeyRecord > r.left) return E_FAIL;
  std::vector<enSkinnedAnimationKey> readKeys(size_t{k} * b);
  for (enSkinnedAnimationKey& key : readKeys) {
    D3DXQUATERNION& q = key.rotation;
    D3DXVECTOR3& p = key.position;
    if (!r.f32(&q.x) || !r.f32(&q.y) || !r.f32(&q.z) || !r.f32(&q.w) || !r.skip(16) ||
        !r.f32(&p.x) || !r.f32(&p.y) || !r.f32(&p.z) || !r.skip(4))
      return E_FAIL;
    // For a unit quaternion, negating w alone gives the inverse rotation: (x, y, z, -w) is the
    // conjugate (-x, -y, -z, w) with every sign flipped, and a quaternion and its negative rotate
    // alike.
    q.w = -q.w;
  }

  if (uint64_t{b} * kSkinnedBoneRecord > r.left) return E_FAIL;
  std::vector<enRigidSkinnedMeshBone> readBones(b);
  for (enRigidSkinnedMeshBone& bone : readBones) {
    if (!r.u32(&bone.firstChild) || !r.u32(&bone.nextSibling) || !r.u32(&bone.parent) ||
        !r.skip(kSkinnedBoneUnusedWords * 4))
      return E_FAIL;
    for (int i = 0; i < 16; ++i)
      if (!r.f32(&bone.offset.m[i / 4][i % 4])) return E_FAIL;
    if (!r.u32(&bone.type)) return E_FAIL;
  }
  if (!skeletonIsSound(readBones)) return E_FAIL;

  HRESULT hr = S_OK;
  unsigned char* at = r.at;
  enVertexBuffer* vb = CreateResourceVBFromMemory(&at, r.left, &hr);
  if (!vb) {
    // A null buffer with a success code must still reach the caller as a failure.
    if (hr >= 0) hr = E_FAIL;
    QN_assert_failed("!FAILED(hr)", kAssertFile, 2371);
    return hr;
  }
  // The buffer reader moved at; the cursor follows it so that r.left is right for the index
  // buffer.
  r.skip(static_cast<uint64_t>(at - r.at));
  enIndexBuffer* ib = CreateResourceIBFromMemory(&at, r.left, &hr);
  if (!ib) {
    vb->Release();
    if (hr >= 0) hr = E_FAIL;
    QN_assert_failed("!FAILED(hr)", kAssertFile, 2376);
    return hr;
  }
  r.skip(static_cast<uint64_t>(at - r.at));

  // Each vertex follows a bone that is there.
  if (vb->stride() == kSkinnedVertexStride && vb->mMemoryCopy) {
    for (uint32_t v = 0; v < vb->vertexCount(); ++v) {
      float word = 0;
      std::memcpy(&word,
                  vb->mMemoryCopy + size_t{v} * kSkinnedVertexStride + kSkinnedVertexBoneFloat * 4,
                  4);
      const float index = word / 4;
      // The vertex stores its bone number times four, so 12.0 means bone 3. The negated test also
      // refuses NaN, for which both comparisons are false.
      if (!(index >= 0 && index < static_cast<float>(b))) {
        vb->Release();
        ib->Release();
        return E_FAIL;
      }
    }
  }

  if (!animationsFromDescriptor) std::memcpy(animations, table, sizeof(animations));
  keyCount = k;
  keys = std::move(readKeys);
  bones = std::move(readBones);
  activeBones = limit < b ? limit : b;
  ownMatrices.assign(b, D3DXMATRIX());
  for (D3DXMATRIX& m : ownMatrices) D3DXMatrixIdentity(&m);
  // assign may have moved the storage, so current is pointed at it anew.
  current = ownMatrices.data();
  SAFE_RELEASE(vertexBuffer);
  SAFE_RELEASE(indexBuffer);
  vertexBuffer = vb;
  indexBuffer = ib;
  *cursor = r.at;
  return S_OK;
}

HRESULT enRigidSkinnedMesh::InitializeINIParams(enIniFileParser* descriptor) {
  if (!descriptor) return S_OK;
  meshdetail::skinFromIni(descriptor, &skin);
  descriptor->mCurrentDepth = -1;
  if (descriptor->setSection("animations", 0) != S_OK) return S_OK;
  // Makes CreateFromMemory skip the chunk's table and leave animations alone. Entry 0 starts as
  // key 0 by itself, and a line naming entry 0 replaces it.
  animationsFromDescriptor = true;
  animations[0] = {0, 0, 1};
  for (int occurrence = 0;; ++occurrence) {
    int values[3] = {};
    if (descriptor->getInt(&values[0], "addanimation", occurrence, 0) != S_OK) break;
    descriptor->getInt(&values[1], "addanimation", occurrence, 1);
    descriptor->getInt(&values[2], "addanimation", occurrence, 2);
    // A line naming no entry of the table changes nothing.
    if (values[0] < 0 || values[0] >= static_cast<int>(EN_ANIMATION_TYPE_COUNT)) continue;
    // Negative keys become huge unsigned ones, -1 turning into 4294967295, and isPlayable turns
    // such a range down.
    animations[values[0]] = {static_cast<uint32_t>(values[1]), static_cast<uint32_t>(values[2]), 1};
  }
  return S_OK;
}

// Passing means first <= last < keyCount, so the length is at least 1 and both ends index real
// keys; the divisions and lookups elsewhere rely on that.
bool enRigidSkinnedMesh::isPlayable(EN_ANIMATION_TYPE type) const {
  if (type >= EN_ANIMATION_TYPE_COUNT) return false;
  const enSkinnedAnimationEntry& e = animations[type];
  return e.enabled && e.firstKey <= e.lastKey && e.lastKey < keyCount;
}

int enRigidSkinnedMesh::getAnimationInfo(EN_ANIMATION_TYPE type, float* first, float* last) const {
  const bool playable = isPlayable(type);
  const float from = playable ? static_cast<float>(animations[type].firstKey) : kNoRange;
  const float to = playable ? static_cast<float>(animations[type].lastKey) : kNoRange;
  if (first) *first = from;
  if (last) *last = to;
  return playable ? 1 : 0;
}

// Returns a fractional key and uses up time and repeats in state. With keys 10 to 14 the length is
// 5. On the last repeat the clip stops at position 4, key 14; on earlier ones it runs on towards
// 5, so that GetTransformKey can blend key 14 back into key 10.
float enRigidSkinnedMesh::getAnimationFrame(enAnimationState* state) {
  lastState = *state;
  const auto type = static_cast<EN_ANIMATION_TYPE>(state->CurrentAnimation);
  if (!isPlayable(type)) {
    // Never evaluated: it has played out at once.
    state->AnimationRepeats = 0;
    return 0;
  }
  const enSkinnedAnimationEntry& e = animations[type];
  const float length = static_cast<float>(e.lastKey - e.firstKey + 1);
  float position = state->AnimationTime / kAnimationFrameDuration;
  if (state->AnimationRepeats == 1) {
    if (position >= length - 1) {
      state->AnimationRepeats = 0;
      state->AnimationTime -= (length - 1) * kAnimationFrameDuration;
      position = length - 1;
    }
  } else if (position >= length) {
    state->AnimationRepeats -= 1;
    // The position drops every full length at once, time and repeats one per call. At position 12
    // with length 5 the result is position 2, while the time left still equals 7 frames, which the
    // next call reduces again.
    position -= std::floor(position / length) * length;
    state->AnimationTime -= length * kAnimationFrameDuration;
  }
  if (!(position >= 0)) position = 0;
  return static_cast<float>(e.firstKey) + position;
}

// Blends two neighbouring keys and applies the result after whatever current[bone] holds on entry,
// which serves as the bone's starting matrix. The bone is not range checked here.
D3DXMATRIX enRigidSkinnedMesh::GetTransformKey(float key, uint32_t bone) const {
  const uint32_t boneCount = getBonesCount();
  D3DXMATRIX out = current[bone];
  if (keyCount == 0) return out;
  float whole = std::floor(key);
  if (!(whole >= 0)) whole = 0;
  // Key 12.25 gives i = 12 and, below, t = 0.25. A key past the end stays on the last one.
  auto i = whole >= static_cast<float>(keyCount) ? keyCount - 1 : static_cast<uint32_t>(whole);
  uint32_t n = i + 1;
  const auto type = static_cast<EN_ANIMATION_TYPE>(lastState.CurrentAnimation);
  // In a range of keys 10 to 14, key 14.5 blends 14 and 10 halfway, which closes the loop. Without
  // this the blend would run into key 15, outside the range.
  if (isPlayable(type) && n > animations[type].lastKey) n = animations[type].firstKey;
  if (n >= keyCount) n = i;
  float t = key - static_cast<float>(i);
  if (!(t >= 0)) t = 0;
  if (t > 1) t = 1;
  // Records lie key by key, one for each bone: with 20 bones, bone 5 of key 3 is record 65.
  const enSkinnedAnimationKey& a = keys[size_t{i} * boneCount + bone];
  const enSkinnedAnimationKey& b = keys[size_t{n} * boneCount + bone];
  D3DXQUATERNION q;
  D3DXQuaternionSlerp(&q, &a.rotation, &b.rotation, t);
  D3DXMATRIX rotation, translation, rt;
  D3DXMatrixRotationQuaternion(&rotation, &q);
  D3DXVECTOR3 p;
  D3DXVec3Lerp(&p, &a.position, &b.position, t);
  D3DXMatrixTranslation(&translation, p.x, p.y, p.z);
  // Vectors are rows here, so this rotates first and then translates; swapped, the offset would be
  // rotated too.
  D3DXMatrixMultiply(&rt, &rotation, &translation);
  D3DXMatrixMultiply(&out, &current[bone], &rt);
  return out;
}

// A parent's matrix must be final before its children are multiplied by it, hence the recursion
// after the multiply. The matrix of bone itself is not computed, so callers fill current[0] first.
void enRigidSkinnedMesh::UpdateSkelet(uint32_t bone, float key) {
  const uint32_t count = getBonesCount();
  for (uint32_t c = bone < count ? bones[bone].firstChild : count; c < count;
       c = bones[c].nextSibling) {
    const D3DXMATRIX local = GetTransformKey(key, c);
    D3DXMatrixMultiply(&current[c], &local, &current[bones[c].parent]);
    UpdateSkelet(c, key);
  }
}

void enRigidSkinnedMesh::UpdateBones(enAnimationState* state, D3DXMATRIX* matrices) {
  if (bones.empty()) return;
  // The caller's array is input and output: each entry is read as a starting matrix before the
  // pose overwrites it, so all getBonesCount() entries must be filled beforehand.
  if (matrices) {
    current = matrices;
  } else {
    current = ownMatrices.data();
    for (uint32_t b = 0; b < getBonesCount(); ++b)
      if (bones[b].type == 3 || bones[b].type == 4) D3DXMatrixIdentity(&current[b]);
  }
  const float key = getAnimationFrame(state);
  state->CurrentFrame = key;
  current[0] = GetTransformKey(key, 0);
  UpdateSkelet(0, key);
}

// Evaluates a copy, so the caller's state does not advance, though current and lastState do
// change. A bone out of range leaves *out untouched.
D3DXMATRIX* enRigidSkinnedMesh::getBoneTransform(uint32_t bone, const enAnimationState* state,
                                                 D3DXMATRIX* out) {
  if (bones.empty() || bone >= getBonesCount()) return out;
  enAnimationState looped = *state;
  const auto type = static_cast<EN_ANIMATION_TYPE>(looped.CurrentAnimation);
  if (isPlayable(type)) {
    const float length =
        static_cast<float>(animations[type].lastKey - animations[type].firstKey + 1);
    const float span = length * kAnimationFrameDuration;
    looped.AnimationTime = std::fmod(looped.AnimationTime, span);
    // fmod keeps the sign of the time, so a negative one is moved up by a span: with span 2, -0.5
    // becomes 1.5.
    if (looped.AnimationTime < 0) looped.AnimationTime += span;
  }
  looped.AnimationRepeats = 0x0FFFFFFF;  // loops; never played out here
  // Starts from the plain pose, not from what the last evaluation left.
  current = ownMatrices.data();
  for (D3DXMATRIX& m : ownMatrices) D3DXMatrixIdentity(&m);
  const float key = getAnimationFrame(&looped);
  current[0] = GetTransformKey(key, 0);
  UpdateSkelet(0, key);
  *out = current[bone];
  return out;
}

// Lists each match before its own descendants and leaves out bone itself. out needs room for
// getBonesCount() entries; matches beyond that are dropped.
void enRigidSkinnedMesh::findBones(uint32_t bone, EN_BONE_TYPE type, uint32_t* out,
                                   uint32_t* count) const {
  const uint32_t n = getBonesCount();
  for (uint32_t c = bone < n ? bones[bone].firstChild : n; c < n; c = bones[c].nextSibling) {
    if ((type == kAnyBoneType || bones[c].type == type) && *count < n) out[(*count)++] = c;
    findBones(c, type, out, count);
  }
}

// Appends after the *count entries already in out, so the caller must set *count first;
// FindChildBones starts from zero instead.
void enRigidSkinnedMesh::FindBones(uint32_t bone, EN_BONE_TYPE type, uint32_t* out,
                                   uint32_t* count) const {
  findBones(bone, type, out, count);
}

void enRigidSkinnedMesh::FindChildBones(uint32_t bone, EN_BONE_TYPE type, uint32_t* out,
                                        uint32_t* count) const {
  *count = 0;
  findBones(bone, type, out, count);
}

// With matrices each vertex is posed by its bone, without them the stored positions are tested.
// The points go into the shared gTempRigidPts, so two picks must not run at the same time.
bool enRigidSkinnedMesh::getIntersectionPoint(D3DXVECTOR3* out, const D3DXVECTOR3* first,
                                              const D3DXVECTOR3* second,
                                              const D3DXMATRIX* matrices) const {
  if (!vertexBuffer || !indexBuffer || !vertexBuffer->mMemoryCopy || !indexBuffer->mMemoryCopy)
    return false;
  if (vertexBuffer->stride() != kSkinnedVertexStride) {
    QN_assert_failed("VertexSize == sizeof(enRigidSkinnedMeshVertex)", kAssertFile, 2685);
    return false;
  }
  const uint32_t n = vertexBuffer->vertexCount();
  gTempRigidPts.resize(n);
  for (uint32_t v = 0; v < n; ++v) {
    const unsigned char* at = vertexBuffer->mMemoryCopy + size_t{v} * kSkinnedVertexStride;
    D3DXVECTOR3 p;
    std::memcpy(&p, at, sizeof p);
    if (matrices) {
      float word = 0;
      std::memcpy(&word, at + kSkinnedVertexBoneFloat * 4, 4);
      const auto bone = static_cast<uint32_t>(word / 4);  // checked when read
      D3DXVec3TransformCoord(&gTempRigidPts[v], &p, &matrices[bone < getBonesCount() ? bone : 0]);
    } else {
      gTempRigidPts[v] = p;
    }
  }
  return meshdetail::nearestHit(gTempRigidPts,
                                reinterpret_cast<const uint16_t*>(indexBuffer->mMemoryCopy),
                                indexBuffer->GetSize(), first, second, out);
}

}  // namespace Windows
