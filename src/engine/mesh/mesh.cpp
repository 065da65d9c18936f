// Static and frame-animated meshes: chunk reading, the frame player, picks,
// and the cache's makers of the three mesh kinds.
#include "engine/mesh/mesh.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/base/hooks.h"
#include "engine/device/texture.h"
#include "engine/mesh/meshreader.h"
#include "engine/resource/iniparser.h"
#include "engine/resource/resourcemanager.h"

namespace Windows {

// Reads static and frame-animated meshes from tagged chunks, picks the frames to blend for an
// animation, and finds where a segment hits a mesh. A bounds-checked Reader walks the bytes, while
// the vertex and index buffer makers advance a separate pointer that the Reader then catches up
// with. Both chunk readers build everything in locals and replace the mesh's members only once
// nothing more can fail. A frame-animated mesh holds static meshes as its frames and uses one
// index buffer for them all. registerMeshLoaders connects the mesh classes to the resource cache.
const char SM00tag[4] = {'S', 'M', '0', '0'};
const char SM01tag[4] = {'S', 'M', '0', '1'};
const char FM00tag[4] = {'F', 'M', '0', '0'};
const char RM00tag[4] = {'R', 'M', '0', '0'};

namespace {

// Shifting fixes the byte order whatever the host's is: 0x400 is written as 00 04 00 00.
void appendLE32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

namespace meshdetail {

// A null descriptor counts as success and keeps the present skin. The old skin is released only
// after the new one has been created, so a failure leaves it in place.
HRESULT skinFromIni(enIniFileParser* descriptor, enTextureSkin2** skin) {
  if (!descriptor) return S_OK;
  auto* made = new enTextureSkin2;
  const HRESULT hr = made->CreateFromIni(descriptor);
  if (hr < 0) {
    made->Release();
    return hr;
  }
  SAFE_RELEASE(*skin);
  *skin = made;
  return S_OK;
}

// Squared distances order the hits just as true distances would, without a square root. A triangle
// with an index past the points is skipped, not treated as a failure.
bool nearestHit(const std::vector<D3DXVECTOR3>& points, const uint16_t* indices, uint32_t count,
                const D3DXVECTOR3* first, const D3DXVECTOR3* second, D3DXVECTOR3* out) {
  // The installed segment-triangle test (EngineHooks); without it nothing is hit.
  const auto& test = installedEngineHooks().segmentTriangleTest;
  if (!test || !indices) return false;
  bool hit = false;
  float best = 0;
  D3DXVECTOR3 bestPoint;
  // Stops before an incomplete last triangle: a count of 7 tests the triangles at 0 and 3 and
  // ignores the seventh index.
  for (uint32_t i = 0; i + 2 < count; i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= points.size() || b >= points.size() || c >= points.size()) continue;
    D3DXVECTOR3 p;
    if (test(first, second, &points[a], &points[b], &points[c], &p) != 1) continue;
    const D3DXVECTOR3 d = p - *first;
    const float distance = D3DXVec3LengthSq(&d);
    if (!hit || distance < best) {
      hit = true;
      best = distance;
      bestPoint = p;
    }
  }
  if (hit) *out = bestPoint;
  return hit;
}

bool Reader::u32(uint32_t* v) {
  // A short read changes neither the position nor the output.
  if (left < 4) return false;
  *v = uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
  at += 4;
  left -= 4;
  return true;
}

bool Reader::f32(float* v) {
  uint32_t w = 0;
  if (!u32(&w)) return false;
  std::memcpy(v, &w, 4);
  return true;
}

bool Reader::skip(uint64_t n) {
  // Compared in 64 bits before the narrowing below, so an oversized count cannot wrap into a small
  // one.
  if (n > left) return false;
  at += n;
  left -= static_cast<unsigned long>(n);
  return true;
}

// Only peeks; the tag's four bytes are still to be skipped by the caller.
bool Reader::tagIs(const char tag[4]) const {
  return left >= 4 && std::memcmp(at, tag, 4) == 0;
}

}  // namespace meshdetail

using meshdetail::Reader;

// --- Static mesh.

enStaticMesh::~enStaticMesh() {
  SAFE_RELEASE(vertexBuffer);
  SAFE_RELEASE(indexBuffer);
  SAFE_RELEASE(skin);
}

HRESULT enStaticMesh::CreateFromMemory(unsigned char** cursor, unsigned long size) {
  if (!cursor || !*cursor) return E_FAIL;
  Reader r{*cursor, size};
  const bool extended = r.tagIs(SM01tag);
  if (!extended && !r.tagIs(SM00tag)) return E_FAIL;
  uint32_t partCount = 0;
  uint32_t shader = vertexShaderType;
  // The 8 bytes are the tag, which tagIs left unread, and the unused word.
  if (!r.skip(8) || !r.u32(&partCount) || partCount > kMaxMeshParts) return E_FAIL;
  if (extended && (!r.u32(&shader) || !r.skip(kStaticMeshReserved))) return E_FAIL;
  // The records must at least fit in the remaining bytes before the vector is sized from the
  // file's count. The product is taken in 64 bits so that it cannot wrap.
  if (uint64_t{partCount} * kStaticMeshPartRecord > r.left) return E_FAIL;

  std::vector<enStaticMeshPart> read(partCount);
  for (enStaticMeshPart& part : read) {
    uint32_t sets = 0;
    if (!r.u32(&part.firstWord) || !r.u32(&part.secondWord) || !r.u32(&sets) || !r.skip(4))
      return E_FAIL;
    if (sets > kMaxPolygonSets || uint64_t{sets} * kPolygonSetRecord > r.left) return E_FAIL;
    part.polygonSets.resize(sets);
    for (enStaticMeshPolygonSet& s : part.polygonSets)
      if (!r.u32(&s.minIndex) || !r.u32(&s.vertexCount) || !r.u32(&s.startIndex) ||
          !r.u32(&s.primitiveCount) || !r.u32(&s.primitiveType))
        return E_FAIL;
  }

  HRESULT hr = S_OK;
  unsigned char* at = r.at;
  enVertexBuffer* vb = CreateResourceVBFromMemory(&at, r.left, &hr);
  if (!vb) return hr < 0 ? hr : E_FAIL;
  // The chunk's length is known only from how far the maker moved the pointer, so the reader
  // catches up by that difference.
  r.skip(static_cast<uint64_t>(at - r.at));
  enIndexBuffer* ib = nullptr;
  // The index chunk is optional: when other bytes or none follow, ib stays null and the mesh is
  // still valid.
  if (r.tagIs(IBtag)) {
    ib = CreateResourceIBFromMemory(&at, r.left, &hr);
    if (!ib) {
      // The mesh does not own this buffer yet, so it has to be released by hand on this path.
      vb->Release();
      return hr < 0 ? hr : E_FAIL;
    }
    r.skip(static_cast<uint64_t>(at - r.at));
  }
  // Nothing below can fail, so the old contents can now be dropped.
  parts = std::move(read);
  SAFE_RELEASE(vertexBuffer);
  SAFE_RELEASE(indexBuffer);
  vertexBuffer = vb;
  indexBuffer = ib;
  // An "SM00" chunk carries no shader word, so the mesh keeps the type it had.
  if (extended) vertexShaderType = shader;
  *cursor = r.at;
  return S_OK;
}

HRESULT enStaticMesh::Create(EN_VB_TYPE vbType, uint32_t vertexCount, const void* vertices,
                             EN_IB_TYPE ibType, uint32_t indexCount, const void* indices) {
  HRESULT hr = S_OK;
  enVertexBuffer* vb = CreateResourceVB(vbType, vertexCount, &hr);
  if (!vb) return hr < 0 ? hr : E_FAIL;
  enIndexBuffer* ib = CreateResourceIB(ibType, indexCount, &hr);
  if (!ib) {
    vb->Release();
    return hr < 0 ? hr : E_FAIL;
  }
  unsigned char* data = nullptr;
  // Null vertices leave the new buffer unfilled without making the call fail; the same goes for
  // the indices below.
  if (vb->apiLock(&data) >= 0 && data && vertices)
    std::memcpy(data, vertices, size_t{vertexCount} * vb->stride());
  vb->apiUnlock(1);
  if (ib->apiLock(&data) >= 0 && data && indices)
    std::memcpy(data, indices, size_t{indexCount} * 2);
  ib->apiUnlock(1);
  parts.clear();
  SAFE_RELEASE(vertexBuffer);
  SAFE_RELEASE(indexBuffer);
  vertexBuffer = vb;
  indexBuffer = ib;
  return S_OK;
}

// The two zero words are the unused word and the part count. Tag, three words and the reserved
// bytes make 1040 bytes ahead of the vertex chunk.
void enStaticMesh::saveChunk(std::string& out) const {
  out.append(SM01tag, 4);
  appendLE32(out, 0);
  appendLE32(out, 0);
  appendLE32(out, vertexShaderType);
  out.append(kStaticMeshReserved, '\0');
  if (vertexBuffer) vertexBuffer->saveChunk(out);
  if (indexBuffer) indexBuffer->saveChunk(out);
}

HRESULT enStaticMesh::InitializeINIParams(enIniFileParser* descriptor) {
  return meshdetail::skinFromIni(descriptor, &skin);
}

bool enStaticMesh::getIntersectionPoint(D3DXVECTOR3* out, const D3DXVECTOR3* first,
                                        const D3DXVECTOR3* second) const {
  // The test works on the buffers' memory copies, so a mesh whose buffers lack them is never hit.
  if (!vertexBuffer || !indexBuffer || !vertexBuffer->mMemoryCopy || !indexBuffer->mMemoryCopy)
    return false;
  const uint32_t stride = vertexBuffer->stride();
  const uint32_t n = vertexBuffer->vertexCount();
  // Positions are gathered into a packed array because the vertex stride varies; each vertex must
  // start with its three position floats.
  std::vector<D3DXVECTOR3> points(n);
  for (uint32_t i = 0; i < n; ++i)
    std::memcpy(&points[i], vertexBuffer->mMemoryCopy + size_t{i} * stride, sizeof(D3DXVECTOR3));
  return meshdetail::nearestHit(points, reinterpret_cast<const uint16_t*>(indexBuffer->mMemoryCopy),
                                indexBuffer->GetSize(), first, second, out);
}

enStaticMesh* CreateResourceStaticMeshFromMemory(unsigned char** cursor, unsigned long size,
                                                 HRESULT* result) {
  auto* mesh = new enStaticMesh;
  const HRESULT hr = mesh->CreateFromMemory(cursor, size);
  if (result) *result = hr;
  if (hr < 0) {
    mesh->Release();
    return nullptr;
  }
  return mesh;
}

// --- Frame-animated mesh.

enAnimationSequence::~enAnimationSequence() {
  // The frames are raw pointers that each hold a reference, which the vector alone would not give
  // back.
  for (enStaticMesh*& frame : frames) SAFE_RELEASE(frame);
}

enFrameAnimatedMesh::~enFrameAnimatedMesh() {
  SAFE_RELEASE(indexBuffer);
  SAFE_RELEASE(skin);
}

HRESULT enFrameAnimatedMesh::CreateFromMemory(unsigned char** cursor, unsigned long size) {
  if (!cursor || !*cursor) return E_FAIL;
  Reader r{*cursor, size};
  if (!r.tagIs(FM00tag) || !r.skip(kFrameMeshHeader)) return E_FAIL;
  // Read into fresh sequences, so a failure leaves the mesh as it was.
  auto read = std::make_unique<enAnimationSequence[]>(EN_ANIMATION_TYPE_COUNT);
  for (uint32_t s = 0; s < EN_ANIMATION_TYPE_COUNT; ++s) {
    enAnimationSequence& seq = read[s];
    uint32_t frames = 0;
    if (!r.u32(&frames) || frames > kMaxSequenceFrames) return E_FAIL;
    for (uint32_t& w : seq.words)
      if (!r.u32(&w)) return E_FAIL;
    if (!r.skip(4)) return E_FAIL;
    seq.frames.reserve(frames);
    for (uint32_t f = 0; f < frames; ++f) {
      HRESULT hr = S_OK;
      unsigned char* at = r.at;
      enStaticMesh* frame = CreateResourceStaticMeshFromMemory(&at, r.left, &hr);
      // Returning here also releases the frames read so far, through the destructors of the
      // sequences in read.
      if (!frame) return hr < 0 ? hr : E_FAIL;
      seq.frames.push_back(frame);
      r.skip(static_cast<uint64_t>(at - r.at));
    }
  }
  HRESULT hr = S_OK;
  unsigned char* at = r.at;
  enIndexBuffer* ib = CreateResourceIBFromMemory(&at, r.left, &hr);
  // Unlike in a static mesh, the index chunk is required here.
  if (!ib) return hr < 0 ? hr : E_FAIL;
  r.skip(static_cast<uint64_t>(at - r.at));
  for (uint32_t s = 0; s < EN_ANIMATION_TYPE_COUNT; ++s) {
    for (enStaticMesh*& frame : sequences[s].frames) SAFE_RELEASE(frame);
    sequences[s].frames = std::move(read[s].frames);
    // The references now belong to the mesh, so read must hold no frames when its destructor runs.
    read[s].frames.clear();
    std::memcpy(sequences[s].words, read[s].words, sizeof(read[s].words));
  }
  SAFE_RELEASE(indexBuffer);
  indexBuffer = ib;
  *cursor = r.at;
  return S_OK;
}

HRESULT enFrameAnimatedMesh::InitializeINIParams(enIniFileParser* descriptor) {
  return meshdetail::skinFromIni(descriptor, &skin);
}

// Time divided by the frame duration gives a position whose whole part picks the first frame and
// whose fraction is the blend. With 10 frames, position 2.4 blends frames 2 and 3 by 0.4, and a
// looping 9.5 blends frame 9 into frame 0 by 0.5.
void enFrameAnimatedMesh::getVertexBuffer(enAnimationState* state, enVertexBuffer** first,
                                          enVertexBuffer** second, float* blend) {
  *first = *second = nullptr;
  *blend = 0;
  // A negative id becomes a huge unsigned value, so the single upper bound check rejects it too.
  const auto type = static_cast<uint32_t>(state->CurrentAnimation);
  if (type >= EN_ANIMATION_TYPE_COUNT || sequences[type].frames.empty()) {
    state->AnimationRepeats = 0;
    return;
  }
  const std::vector<enStaticMesh*>& frames = sequences[type].frames;
  const auto count = static_cast<uint32_t>(frames.size());
  const float f = static_cast<float>(count);
  float position = state->AnimationTime / kAnimationFrameDuration;
  if (state->AnimationRepeats == 1) {
    // The last run stops on its final frame, since there is no next run to blend into. With 10
    // frames it ends at position 9, not 10.
    if (position >= f - 1) {
      state->AnimationRepeats = 0;
      state->AnimationTime -= f * kAnimationFrameDuration;
      position = f - 1;
    }
  } else if (position >= f) {
    // Whole loops are removed from the position shown, but each call takes only one run and one
    // length off the state. With 10 frames, position 25 shows frame 5 and leaves 15 in the time
    // for the next call.
    const float loops = std::floor(position / f);
    state->AnimationRepeats -= 1;
    position -= loops * f;
    state->AnimationTime -= f * kAnimationFrameDuration;
  }
  // Right after a play-once animation the position can fall below zero: show
  // the first frame.
  if (!(position >= 0)) position = 0;
  auto i = static_cast<uint32_t>(position);
  // Rounding in the division and subtraction could leave the position at the frame count itself.
  if (i >= count) i = count - 1;
  *blend = position - static_cast<float>(i);
  uint32_t next = i + 1 >= count ? 0 : i + 1;
  // When the run has just ended, both buffers are the last frame's, so the pose holds instead of
  // blending back to frame 0.
  if (state->AnimationRepeats == 0) next = count - 1;
  *first = frames[i] ? frames[i]->vertexBuffer : nullptr;
  *second = frames[next] ? frames[next]->vertexBuffer : nullptr;
}

// --- The cache's makers.

namespace {

enResource* makeStatic() {
  return new enStaticMesh;
}
// The cast relies on this function being registered together with makeStatic; the other pairs
// depend on the same match.
HRESULT fillStatic(enResource* r, unsigned char** cursor, unsigned long size, unsigned long) {
  return static_cast<enStaticMesh*>(r)->CreateFromMemory(cursor, size);
}
enResource* makeFrames() {
  return new enFrameAnimatedMesh;
}
HRESULT fillFrames(enResource* r, unsigned char** cursor, unsigned long size, unsigned long) {
  return static_cast<enFrameAnimatedMesh*>(r)->CreateFromMemory(cursor, size);
}
enResource* makeSkinned() {
  return new enRigidSkinnedMesh;
}
HRESULT fillSkinned(enResource* r, unsigned char** cursor, unsigned long size, unsigned long) {
  return static_cast<enRigidSkinnedMesh*>(r)->CreateFromMemory(cursor, size);
}

}  // namespace

void registerMeshLoaders() {
  // Static, because the cache is given the addresses of these pairs and they must outlive this
  // call.
  static const enResourceKindLoader kStatic{makeStatic, fillStatic};
  static const enResourceKindLoader kFrames{makeFrames, fillFrames};
  static const enResourceKindLoader kSkinned{makeSkinned, fillSkinned};
  setResourceKindLoader(EN_FILE_STATICMESH, &kStatic);
  setResourceKindLoader(EN_FILE_FRAMEMESH, &kFrames);
  setResourceKindLoader(EN_FILE_RIGIDMESH, &kSkinned);
}

}  // namespace Windows
