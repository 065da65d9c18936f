// Meshes made by the mesh writer: the chunk layouts, the frame player, the
// key player and skeleton, bone searches, picks and the refusal of bad files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/hooks.h"
#include "engine/mesh/mesh.h"
#include "engine/resource/iniparser.h"
#include "lib/bufferchunks.h"
#include "lib/meshwriter.h"
#include "scene/map/hmap.h"

namespace {

using namespace Windows;

// Writes the low byte first, whatever the host's byte order: 0x30304D58 becomes the bytes 58 4D 30
// 30, which read as "XM00". The "tag" cases of the refusal tests rely on this to put another tag
// over the first four bytes.
std::string meshLe32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// Overwrites four bytes and keeps the length, as long as at + 4 lies within the string. Nearer the
// end the replacement would lengthen it, and past the end std::string throws.
void put32(std::string& s, size_t at, uint32_t v) {
  s.replace(at, 4, meshLe32(v));
}

// Copies the float's bits unchanged, so that a negative number or a NaN reaches the chunk exactly
// as a vertex would hold it.
void putFloat(std::string& s, size_t at, float f) {
  uint32_t w = 0;
  std::memcpy(&w, &f, 4);
  put32(s, at, w);
}

// Turns a description into the bytes of a chunk. It returns a value, so it can only use EXPECT: a
// bad description marks the test as failed and the caller still runs on with whatever was written.
std::string chunkOf(const std::string& description) {
  Tools::MeshDescription d;
  std::string error;
  EXPECT_TRUE(Tools::ParseMeshDescription(description, &d, &error)) << error;
  std::string out;
  EXPECT_TRUE(Tools::MeshChunk(d, &out, &error)) << error;
  return out;
}

// Works for each of the three mesh classes, which share the CreateFromMemory signature. The reader
// moves the cursor on, and its distance from the start is the number of bytes it took; consumed is
// filled in after a refusal too.
template <class Mesh>
HRESULT load(Mesh& mesh, std::string& bytes, size_t* consumed = nullptr) {
  auto* start = reinterpret_cast<unsigned char*>(bytes.data());
  unsigned char* cursor = start;
  const HRESULT hr = mesh.CreateFromMemory(&cursor, bytes.size());
  if (consumed) *consumed = static_cast<size_t>(cursor - start);
  return hr;
}

// A root, a hull whose child is a turret carrying a gun with two fire spots,
// and a wheel beside the turret. Keys: 0 rest, 1 to 4 the wheel moves along
// x by 0, 10, 20, 30; animation 1 plays keys 1-4.
const char* const kSkeleton = R"(
kind skinned
bone root - 0 0 0 0
bone hull root 0 0 1 0
bone turret hull 3 0 2 0
bone gun turret 4 0 2 1
bone spot1 gun 5 0 2 3
bone spot2 gun 5 0 2 3
bone wheel hull 11 2 0 0
box hull 0 1 0 4 1 6
box turret 0 2 0 2 1 2
box gun 0 2 2 0.5 0.5 2
box wheel 2 0 0 1 1 1
keys 5
pose 2 wheel 0 0 0 10 0 0
pose 3 wheel 0 0 0 20 0 0
pose 4 wheel 0 0 0 30 0 0
anim 0 0 0
anim 1 1 4
disable 2
anim 3 4 2
anim 5 3 9
)";

// Offsets into an "RM00" chunk.
constexpr size_t kBones = kSkinnedMeshHeader + kSkinnedMeshTableBytes;
// The key records of all bones come before the bone records, so the key count shifts every bone.
// With b equal to bones it gives the end of the bone records, where the vertex chunk begins. The
// size_t operands keep the products from wrapping at 32 bits.
size_t boneAt(uint32_t keys, uint32_t bones, uint32_t b) {
  return kBones + size_t{keys} * bones * kSkinnedKeyRecord + size_t{b} * kSkinnedBoneRecord;
}

// Builds the older layout word by word. The 24 floats make three vertices of eight floats each,
// matching the 3 in the polygon set.
TEST(StaticMesh, Sm00WithoutIndexChunkStopsAfterTheVertexChunk) {
  std::string chunk = "SM00" + meshLe32(0) + meshLe32(1);
  // The part opens with 7, which comes back as firstWord. The next line is its one polygon set,
  // where the 3 comes back as vertexCount and the 4 as primitiveType.
  chunk += meshLe32(7) + meshLe32(8) + meshLe32(1) + meshLe32(0);
  chunk += meshLe32(0) + meshLe32(3) + meshLe32(0) + meshLe32(1) + meshLe32(4);
  std::string vb;
  ASSERT_TRUE(Tools::VertexChunk(1, std::vector<float>(24, 1.0f), &vb));
  chunk += vb;
  // Taken before the tail is added, so that the reader must leave its cursor right behind the
  // vertex chunk. The tail begins with another tag than an index chunk's and must be neither
  // consumed nor refused.
  const size_t meshBytes = chunk.size();
  chunk += "XB00tail";
  enStaticMesh mesh;
  size_t consumed = 0;
  ASSERT_EQ(load(mesh, chunk, &consumed), S_OK);
  EXPECT_EQ(consumed, meshBytes);
  EXPECT_EQ(mesh.indexBuffer, nullptr);
  ASSERT_NE(mesh.vertexBuffer, nullptr);
  EXPECT_EQ(mesh.vertexBuffer->vertexCount(), 3u);
  ASSERT_EQ(mesh.parts.size(), 1u);
  EXPECT_EQ(mesh.parts[0].firstWord, 7u);
  ASSERT_EQ(mesh.parts[0].polygonSets.size(), 1u);
  EXPECT_EQ(mesh.parts[0].polygonSets[0].vertexCount, 3u);
  EXPECT_EQ(mesh.parts[0].polygonSets[0].primitiveType, 4u);
  EXPECT_EQ(mesh.vertexShaderType, 4u);
}

TEST(StaticMesh, Sm01KeepsItsShaderWordAndRoundTrips) {
  std::string chunk = chunkOf("kind static\nbox - 0 0 0 2 2 2\n");
  // The word behind the header is the shader type in this layout. Writing 9 over it shows that the
  // value is read from the file, and the reload below shows that saveChunk writes it back.
  put32(chunk, kStaticMeshHeader, 9);
  enStaticMesh mesh;
  size_t consumed = 0;
  ASSERT_EQ(load(mesh, chunk, &consumed), S_OK);
  EXPECT_EQ(consumed, chunk.size());
  EXPECT_EQ(mesh.vertexShaderType, 9u);
  ASSERT_NE(mesh.indexBuffer, nullptr);
  // A box has 6 sides of 2 triangles with 3 corners each: 6 * 2 * 3 = 36 indices.
  EXPECT_EQ(mesh.indexBuffer->GetSize(), 36u);

  std::string saved;
  mesh.saveChunk(saved);
  enStaticMesh again;
  ASSERT_EQ(load(again, saved), S_OK);
  EXPECT_EQ(again.vertexShaderType, 9u);
  EXPECT_TRUE(again.parts.empty());
  EXPECT_EQ(again.vertexBuffer->vertexCount(), mesh.vertexBuffer->vertexCount());
}

// The box reaches from -1 to 1 on each axis, so a segment along z crosses two faces. The hit
// nearer to the first point wins: -1 when coming from z = -5, and 1 when the same ends are
// swapped.
TEST(StaticMesh, NearerOfTwoHits) {
  ScopedEngineHooks hooks({.segmentTriangleTest = intersect_RayTriangle});
  std::string chunk = chunkOf("kind static\nbox - 0 0 0 2 2 2\n");
  enStaticMesh mesh;
  ASSERT_EQ(load(mesh, chunk), S_OK);
  D3DXVECTOR3 out(7, 7, 7);
  // At x 0.3 and y 0.2 the segment runs off both diagonals of the square faces, so it meets one
  // triangle in each face and not the edge two of them share.
  const D3DXVECTOR3 a(0.3f, 0.2f, -5), b(0.3f, 0.2f, 5);
  ASSERT_TRUE(mesh.getIntersectionPoint(&out, &a, &b));
  EXPECT_NEAR(out.z, -1, 1e-4);
  ASSERT_TRUE(mesh.getIntersectionPoint(&out, &b, &a));
  EXPECT_NEAR(out.z, 1, 1e-4);
  const D3DXVECTOR3 c(5, 5, -5), d(5, 5, 5);
  // Set anew because the hits above wrote to it; a miss must leave the caller's point untouched.
  out = D3DXVECTOR3(7, 7, 7);
  EXPECT_FALSE(mesh.getIntersectionPoint(&out, &c, &d));
  EXPECT_EQ(out, D3DXVECTOR3(7, 7, 7));
}

// One mesh is loaded well once and then offered every bad chunk. Each load must fail with a
// negative HRESULT and leave the mesh holding the vertex buffer it had, so a reader may replace
// its members only once the whole chunk has been accepted.
TEST(StaticMesh, RefusesBadChunksAndKeepsWhatItHad) {
  std::string good = chunkOf("kind static\nbox - 0 0 0 2 2 2\n");
  // A case either cuts the chunk or overwrites one word. When cut is not 0, at and value go
  // unused.
  struct Case {
    const char* name;
    size_t at = 0;
    uint32_t value = 0;
    size_t cut = 0;  // bytes kept (0: all)
  };
  const Case cases[] = {
      {.name = "tag", .at = 0, .value = 0x30304D58},
      {.name = "part count", .at = 8, .value = 0x7FFFFFFF},
      {.name = "polygon sets",
       .at = kStaticMeshHeader + 4 + kStaticMeshReserved + 8,
       .value = 100000},
      {.name = "header cut", .cut = 10},
      {.name = "in the reserved bytes", .cut = 500},
      {.name = "in the vertex chunk", .cut = 1200},
  };
  enStaticMesh mesh;
  ASSERT_EQ(load(mesh, good), S_OK);
  enVertexBuffer* before = mesh.vertexBuffer;
  for (const Case& c : cases) {
    // Starts from the good bytes each time, so that one case's damage does not carry over into the
    // next.
    std::string bad = good;
    if (c.cut)
      bad.resize(c.cut);
    else
      put32(bad, c.at, c.value);
    EXPECT_LT(load(mesh, bad), 0) << c.name;
    EXPECT_EQ(mesh.vertexBuffer, before) << c.name;
  }
}

// Ten frames of animation 0, frame i shifted by i along x; one of animation 3.
std::string tenFrames() {
  std::string d = "kind frames\nbox - 0 0 0 1 1 1\n";
  for (int i = 0; i < 10; ++i) d += "frame 0 " + std::to_string(i) + " 0 0\n";
  // Sequences 0 and 3 are the only ones with frames. AnUnusedSequenceEndsAtOnce needs 1 and 31 to
  // stay empty.
  d += "frame 3 0 0 0\n";
  return chunkOf(d);
}

// The player divides the time by the frame duration, takes the frame within the run of ten and
// returns the buffers of that frame and the next with the share of the second. The state is
// changed as well: a run that has been played is taken off both the repeats and the time.
TEST(FrameAnimatedMesh, BlendsAndRepeats) {
  std::string chunk = tenFrames();
  enFrameAnimatedMesh mesh;
  size_t consumed = 0;
  ASSERT_EQ(load(mesh, chunk, &consumed), S_OK);
  EXPECT_EQ(consumed, chunk.size());
  ASSERT_EQ(mesh.sequences[0].frames.size(), 10u);
  ASSERT_NE(mesh.indexBuffer, nullptr);
  // The buffers are compared by address, so a case passes only if the player hands out the very
  // buffer of the expected frame.
  auto frame = [&](int i) { return mesh.sequences[0].frames[i]->vertexBuffer; };

  // The defaults of repeats and repeatsAfter are the same large count, so a case that names
  // neither also checks that the count stays as it was.
  struct Case {
    const char* name;
    float frames = 0;  // the time in frames
    int32_t repeats = 0x0FFFFFFF;
    int first = 0;
    int second = 0;
    float blend = 0;
    int32_t repeatsAfter = 0x0FFFFFFF;
    float framesAfter = 0;
  };
  // With one repeat, 0.5 s is 12 frames: the run of ten is over, so both buffers are the last
  // frame, no repeats remain and 2 frames of time are left. With three, 25.5 shows frames 5 and 6,
  // yet a call takes off a single run: 3 becomes 2 and 25.5 becomes 15.5.
  const Case cases[] = {
      {.name = "between 2 and 3",
       .frames = 2.5f,
       .first = 2,
       .second = 3,
       .blend = 0.5f,
       .framesAfter = 2.5f},
      {.name = "last to first",
       .frames = 9.25f,
       .first = 9,
       .second = 0,
       .blend = 0.25f,
       .framesAfter = 9.25f},
      {.name = "play once, time 0.5 s",
       .frames = 0.5f / kAnimationFrameDuration,
       .repeats = 1,
       .first = 9,
       .second = 9,
       .blend = 0,
       .repeatsAfter = 0,
       .framesAfter = 0.5f / kAnimationFrameDuration - 10},
      {.name = "three runs at 25.5",
       .frames = 25.5f,
       .repeats = 3,
       .first = 5,
       .second = 6,
       .blend = 0.5f,
       .repeatsAfter = 2,
       .framesAfter = 15.5f},
  };
  for (const Case& c : cases) {
    enAnimationState state;
    state.AnimationTime = c.frames * kAnimationFrameDuration;
    state.AnimationRepeats = c.repeats;
    enVertexBuffer *a = nullptr, *b = nullptr;
    // Starts outside the range of a blend, so a value the player did not write cannot pass for 0.
    float blend = -1;
    mesh.getVertexBuffer(&state, &a, &b, &blend);
    EXPECT_EQ(a, frame(c.first)) << c.name;
    EXPECT_EQ(b, frame(c.second)) << c.name;
    EXPECT_NEAR(blend, c.blend, 1e-3) << c.name;
    EXPECT_EQ(state.AnimationRepeats, c.repeatsAfter) << c.name;
    EXPECT_NEAR(state.AnimationTime, c.framesAfter * kAnimationFrameDuration, 1e-4) << c.name;
  }
  // One frame lasts 0.041666 s: 24 of them a little less than a second.
  enAnimationState second;
  // 1 / 0.041666 is about 24.0004 frames. Two runs of ten leave frame 4, with a blend of about
  // 0.0004 towards frame 5.
  second.AnimationTime = 1.0f;
  enVertexBuffer *a = nullptr, *b = nullptr;
  float blend = 0;
  mesh.getVertexBuffer(&second, &a, &b, &blend);
  EXPECT_EQ(a, frame(4));
  EXPECT_NEAR(blend, 1.0f / kAnimationFrameDuration - 24, 1e-3);
}

// 1 and 31 are sequences without frames, while 32 and -1 test the bounds on either side of the
// ids. In all four the caller gets a null first buffer and must be ready for it; the repeats drop
// to 0.
TEST(FrameAnimatedMesh, AnUnusedSequenceEndsAtOnce) {
  std::string chunk = tenFrames();
  enFrameAnimatedMesh mesh;
  ASSERT_EQ(load(mesh, chunk), S_OK);
  for (int32_t animation : {1, 31, 32, -1}) {
    enAnimationState state;
    state.CurrentAnimation = animation;
    enVertexBuffer *a = nullptr, *b = nullptr;
    float blend = 0;
    mesh.getVertexBuffer(&state, &a, &b, &blend);
    EXPECT_EQ(a, nullptr) << animation;
    EXPECT_EQ(state.AnimationRepeats, 0) << animation;
  }
}

// The cuts run from less than one word to a single missing byte at the end. Each uses a new mesh,
// so a null index buffer shows that nothing of the partly read file was kept.
TEST(FrameAnimatedMesh, RefusesCutFiles) {
  std::string chunk = tenFrames();
  for (size_t cut : {size_t{3}, size_t{20}, size_t{400}, chunk.size() / 2, chunk.size() - 1}) {
    std::string bad = chunk.substr(0, cut);
    enFrameAnimatedMesh mesh;
    EXPECT_LT(load(mesh, bad), 0) << cut;
    EXPECT_EQ(mesh.indexBuffer, nullptr) << cut;
  }
}

// Loads kSkeleton anew for each test, so a test may change the mesh or the chunk freely. Bones are
// numbered in the order of their description: 0 root, 1 hull, 2 turret, 3 gun, 4 and 5 the fire
// spots, 6 wheel. The tests use these numbers directly.
class SkinnedMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    chunk = chunkOf(kSkeleton);
    // A fatal failure here keeps the test body from running, so the bodies can index the bones
    // without checking them.
    ASSERT_EQ(load(mesh, chunk), S_OK);
    bones = mesh.getBonesCount();
  }
  std::string chunk;
  enRigidSkinnedMesh mesh;
  // The size for the matrix and result arrays handed to the mesh, which takes them as bare
  // pointers without a length.
  uint32_t bones = 0;
};

TEST_F(SkinnedMesh, ReadsTheLayout) {
  EXPECT_EQ(bones, 7u);
  EXPECT_EQ(mesh.getKeyCount(), 5u);
  EXPECT_EQ(mesh.getActiveBonesCount(), 7u);
  EXPECT_EQ(mesh.bones[4].type, 5u);
  EXPECT_EQ(mesh.bones[0].firstChild, 1u);
  // The children of a bone form a list: the hull names the turret as its first child, and the
  // turret names the wheel as its sibling.
  EXPECT_EQ(mesh.bones[2].nextSibling, 6u);
  // The offset takes the bind position back to the origin.
  EXPECT_FLOAT_EQ(mesh.bones[3].offset._42, -2);
  // The gun is bound at (0, 2, 1) in model space, not relative to the turret, so its offset moves
  // by (0, -2, -1).
  EXPECT_FLOAT_EQ(mesh.bones[3].offset._43, -1);
  EXPECT_EQ(mesh.vertexBuffer->stride(), kSkinnedVertexStride);
}

TEST_F(SkinnedMesh, AnimationInfo) {
  float first = 0, last = 0;
  EXPECT_EQ(mesh.getAnimationInfo(1, &first, &last), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 4);
  // 2 is disabled, 3 starts after its last key, 5 ends at key 9 of a mesh with five keys, 7 was
  // never described and 40 lies outside the table. Each gives 0 and sets both ends to 1e10, so
  // callers must look at the result before using the range.
  for (EN_ANIMATION_TYPE off : {2u, 3u, 5u, 7u, 40u}) {
    EXPECT_EQ(mesh.getAnimationInfo(off, &first, &last), 0) << off;
    EXPECT_EQ(first, 1e10f) << off;
    EXPECT_EQ(last, 1e10f) << off;
  }
}

// The search goes down through first children before siblings and leaves out the bone it starts
// from, which is why 0 is missing from the first list.
TEST_F(SkinnedMesh, FindBonesDepthFirst) {
  std::vector<uint32_t> found(bones);
  uint32_t count = 0;
  mesh.FindBones(0, kAnyBoneType, found.data(), &count);
  EXPECT_EQ(std::vector<uint32_t>(found.begin(), found.begin() + count),
            (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  // The count is both input and output: it tells FindBones where to go on writing, so a caller who
  // wants a new list must clear it.
  count = 0;
  mesh.FindBones(0, 5, found.data(), &count);
  EXPECT_EQ(std::vector<uint32_t>(found.begin(), found.begin() + count),
            (std::vector<uint32_t>{4, 5}));
  // FindBones appends; FindChildBones starts again.
  mesh.FindBones(2, 4, found.data(), &count);
  // The turret's gun is added behind the two fire spots already found, in slot 2.
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(found[2], 3u);
  mesh.FindChildBones(6, kAnyBoneType, found.data(), &count);
  EXPECT_EQ(count, 0u);
}

TEST_F(SkinnedMesh, KeysInterpolateAndWrapToTheFirstKey) {
  std::vector<D3DXMATRIX> m(bones);
  auto pose = [&](float frames) {
    // UpdateBones reads each matrix as an adjustment of its bone before writing the pose over it.
    // Without this reset the second pose would be applied on top of the first.
    for (D3DXMATRIX& x : m) D3DXMatrixIdentity(&x);
    enAnimationState state;
    state.CurrentAnimation = 1;
    state.AnimationTime = frames * kAnimationFrameDuration;
    mesh.UpdateBones(&state, m.data());
    return state;
  };
  // Key 2.5: the wheel half-way between 10 and 20 along x (plus its bind 2).
  enAnimationState s = pose(1.5f);
  EXPECT_NEAR(s.CurrentFrame, 2.5f, 1e-3);
  EXPECT_NEAR(m[6]._41, 17, 1e-3);
  EXPECT_NEAR(m[6]._42, 0, 1e-4);  // its bind height
  // Key 4.5: between the last key (30) and the first (0).
  s = pose(3.5f);
  // Animation 1 has four keys, so 3.5 frames is still within its first run. Half-way from 30 to 0
  // is 15, and the bind place adds 2.
  EXPECT_NEAR(s.CurrentFrame, 4.5f, 1e-3);
  EXPECT_NEAR(m[6]._41, 17, 1e-3);
  // Children follow parents: the fire spot sits at its bind place.
  EXPECT_NEAR(m[4]._43, 3, 1e-4);
  EXPECT_NEAR(m[4]._42, 2, 1e-4);
}

// The quarter turn about y takes the gun's distance from the turret, (0, 0, 1), to (1, 0, 0). It
// is given to the turret alone and reaches the gun through the parent's matrix.
TEST_F(SkinnedMesh, AdjustmentsTurnABoneAndItsChildren) {
  std::vector<D3DXMATRIX> m(bones);
  for (D3DXMATRIX& x : m) D3DXMatrixIdentity(&x);
  D3DXMatrixRotationY(&m[2], 3.14159265f / 2);  // the turret turns a quarter
  enAnimationState state;
  mesh.UpdateBones(&state, m.data());
  // The gun, 1 ahead of the turret, now lies 1 to the side.
  EXPECT_NEAR(m[3]._41, 1, 1e-4);
  EXPECT_NEAR(m[3]._43, 0, 1e-4);
  // The bone transform of the same state without adjustments is the rest.
  D3DXMATRIX rest;
  // Takes no adjustments, so the gun is back at z = 1 although the turret was turned above.
  mesh.getBoneTransform(3, &state, &rest);
  EXPECT_NEAR(rest._43, 1, 1e-4);
}

// The count of 4 is the length of the run from key 1 to key 4. Played once, 0.5 s is 12 frames,
// past the end, so the player stays on key 4 and the repeats reach 0.
TEST_F(SkinnedMesh, RepeatsOfTheKeyPlayer) {
  enAnimationState once;
  once.CurrentAnimation = 1;
  once.AnimationRepeats = 1;
  once.AnimationTime = 0.5f;
  EXPECT_NEAR(mesh.getAnimationFrame(&once), 4, 1e-4);
  EXPECT_EQ(once.AnimationRepeats, 0);
  enAnimationState three;
  three.CurrentAnimation = 1;
  three.AnimationRepeats = 3;
  // Nine frames are two runs of four and one more, so the key is 1 + 1 = 2. A single run is taken
  // off per call: the repeats go from 3 to 2 and the time from nine frames to five.
  three.AnimationTime = 9 * kAnimationFrameDuration;
  EXPECT_NEAR(mesh.getAnimationFrame(&three), 1 + 1, 1e-3);
  EXPECT_EQ(three.AnimationRepeats, 2);
  EXPECT_NEAR(three.AnimationTime, 5 * kAnimationFrameDuration, 1e-4);
}

TEST_F(SkinnedMesh, AnimationsThatCannotPlayEndAtOnce) {
  // Disabled, first after last, keys beyond the count, outside the table.
  std::vector<D3DXMATRIX> m(bones);
  for (int32_t animation : {2, 3, 5, 31, 77}) {
    for (D3DXMATRIX& x : m) D3DXMatrixIdentity(&x);
    enAnimationState state;
    state.CurrentAnimation = animation;
    state.AnimationTime = 1000;
    mesh.UpdateBones(&state, m.data());
    EXPECT_EQ(state.AnimationRepeats, 0) << animation;
    // The range of such an animation is 1e10 at both ends; none of that may reach the matrices as
    // an infinity or a NaN.
    EXPECT_TRUE(std::isfinite(m[6]._41)) << animation;
  }
}

// The matrices apply to the vertices as they were bound, so an identity leaves a bone's shapes at
// their bind place. The wheel's box is 1 wide around x = 2; moved by 10 it is met at x = 12, first
// on its face at z = -0.5.
TEST_F(SkinnedMesh, PickFollowsThePose) {
  ScopedEngineHooks hooks({.segmentTriangleTest = intersect_RayTriangle});
  std::vector<D3DXMATRIX> combined(bones);
  for (uint32_t b = 0; b < bones; ++b) D3DXMatrixIdentity(&combined[b]);
  // The wheel box (around x = 2) moved 10 along x.
  D3DXMatrixTranslation(&combined[6], 10, 0, 0);
  D3DXVECTOR3 out;
  const D3DXVECTOR3 a(12, 0, -5), b(12, 0, 5);
  ASSERT_TRUE(mesh.getIntersectionPoint(&out, &a, &b, combined.data()));
  EXPECT_NEAR(out.z, -0.5f, 1e-4);
  // Without matrices the pick uses the bind pose, where the wheel is at x = 2 and the segment at x
  // = 12 passes it by.
  EXPECT_FALSE(mesh.getIntersectionPoint(&out, &a, &b, nullptr));
}

// The fixture's mesh is already loaded, and each refused chunk must leave its seven bones in
// place. A bone record begins with its first child, followed by the next sibling at +4 and the
// parent at +8; the cases bend these links into loops, shared bones or numbers outside the
// skeleton.
TEST_F(SkinnedMesh, RefusesBadSkeletonsAndSizes) {
  const uint32_t keys = 5;
  struct Case {
    const char* name;
    size_t at = 0;
    uint32_t value = 0;
    bool isFloat = false;
    float f = 0;
    size_t cut = 0;
  };
  // The first vertex, behind the bone records and the vertex chunk's header. A vertex keeps its
  // bone as a float of four times the number, so with seven bones 24 is the highest valid value
  // and 7 * 4 = 28 the first one outside.
  const size_t vertices = boneAt(keys, bones, bones) + kBufferChunkHeader;
  // clang-format off
  const Case cases[] = {
      {.name = "tag", .at = 0, .value = 0x30304D58},
      {.name = "no bones", .at = 12, .value = 0},
      {.name = "too many bones", .at = 12, .value = kMaxMeshBones + 1},
      {.name = "keys beyond the bytes", .at = 8, .value = 60000},
      {.name = "child loops to itself", .at = boneAt(keys, bones, 2), .value = 2},
      {.name = "child names the root", .at = boneAt(keys, bones, 6), .value = 0},
      {.name = "sibling reached twice", .at = boneAt(keys, bones, 5) + 4, .value = 6},
      {.name = "parent outside", .at = boneAt(keys, bones, 3) + 8, .value = 99},
      {.name = "vertex bone outside", .at = vertices + kSkinnedVertexBoneFloat * 4,
       .isFloat = true, .f = 7 * 4},
      {.name = "vertex bone negative", .at = vertices + kSkinnedVertexBoneFloat * 4,
       .isFloat = true, .f = -4},
      {.name = "vertex bone not a number", .at = vertices + kSkinnedVertexBoneFloat * 4,
       .isFloat = true, .f = std::nanf("")},
      {.name = "cut in the keys", .cut = kBones + 100},
      {.name = "cut in the bones", .cut = boneAt(keys, bones, 3)},
      {.name = "cut in the index chunk", .cut = chunk.size() - 60},
  };
  // clang-format on
  // A loop among bones the root never reaches: 5 -> 6 -> 5.
  std::string loop = chunk;
  put32(loop, boneAt(keys, bones, 6) + 4, 5);
  enRigidSkinnedMesh fresh;
  EXPECT_LT(load(fresh, loop), 0) << "sibling loop";
  for (const Case& c : cases) {
    std::string bad = chunk;
    if (c.cut)
      bad.resize(c.cut);
    else if (c.isFloat)
      putFloat(bad, c.at, c.f);
    else
      put32(bad, c.at, c.value);
    EXPECT_LT(load(mesh, bad), 0) << c.name;
    EXPECT_EQ(mesh.getBonesCount(), bones) << c.name;
  }
}

// The descriptor is read before the chunk, and its table must survive the load: animation 1 plays
// keys 2 to 3 here, not the chunk's 1 to 4. The entry for animation 40 is outside the table and is
// passed over without failing the call.
TEST(SkinnedMeshDescriptor, AnimationsSectionReplacesTheTable) {
  const std::string text =
      "[animations]\r\naddAnimation = 1 2 3\r\naddAnimation = 40 0 1\r\n"
      "addAnimation = 4 0 4\r\n";
  enIniFileParser ini(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  enRigidSkinnedMesh mesh;
  ASSERT_EQ(mesh.InitializeINIParams(&ini), S_OK);
  std::string chunk = chunkOf(kSkeleton);
  ASSERT_EQ(load(mesh, chunk), S_OK);
  float first = 0, last = 0;
  // The section does not list animation 0, which still plays, as key 0 alone.
  EXPECT_EQ(mesh.getAnimationInfo(0, &first, &last), 1);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(mesh.getAnimationInfo(1, &first, &last), 1);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(mesh.getAnimationInfo(4, &first, &last), 1);
  // The chunk's own entries are not used.
  EXPECT_EQ(mesh.getAnimationInfo(5, &first, &last), 0);
}

// Each text breaks one rule and must give a message as well as a failure. Without a "keys" line
// there is only key 0, so a pose for key 1 is refused; animation ids end at 31; a "base" line
// needs a file to be found from, which a bare text lacks.
TEST(MeshWriter, RefusesBadDescriptions) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"no shapes", "kind skinned\nbone root - 0 0 0 0\n"},
      {"unknown parent", "bone root - 0 0 0 0\nbone a b 0 0 0 0\nbox a 0 0 0 1 1 1\n"},
      {"second root", "bone root - 0 0 0 0\nbone a - 0 0 0 0\nbox a 0 0 0 1 1 1\n"},
      {"pose past keys", "bone r - 0 0 0 0\nbox r 0 0 0 1 1 1\npose 1 r 0 0 0\n"},
      {"animation id", "bone r - 0 0 0 0\nbox r 0 0 0 1 1 1\nanim 32 0 0\n"},
      {"prism sides", "bone r - 0 0 0 0\nprism r 0 0 0 1 1 2\n"},
      {"unknown word", "bone r - 0 0 0 0\nbox r 0 0 0 1 1 1\nsphere r\n"},
      {"role of no bone", "bone r - 0 0 0 0\nbox r 0 0 0 1 1 1\nrole a 5\n"},
      {"base outside a file", "base other.txt\nbone r - 0 0 0 0\nbox r 0 0 0 1 1 1\n"},
  };
  for (const Case& c : cases) {
    // New for each case, so that a message left by an earlier one cannot satisfy the check below.
    Tools::MeshDescription d;
    std::string error;
    EXPECT_FALSE(Tools::ParseMeshDescription(c.text, &d, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// A description file reads the file its "base" line names, but for its names;
// a missing base, a base that reads itself and a bad line are errors naming
// the file.
TEST(MeshWriter, ReadsTheBaseItNames) {
  // The process id keeps test runs that go on at the same time out of each other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tessarch_meshbase_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto write = [&](const char* name, const char* text) {
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // anything reads it. Binary mode keeps the line ends as written.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  write("base.txt",
        "names base.rmd\nbone root - 0 0 0 0\nbone gun root 8 0 0 0\nbone spot gun 5 0 0 1\n"
        "box root 0 0 0 1 1 1\n");
  const std::string derived = write("derived.txt",
                                    "base base.txt  # the gun\nnames derived.rmd\nrole spot 0\n"
                                    "bone tube gun 6 0 0 1\n");
  const std::string loop = write("loop.txt", "base loop.txt\nnames loop.rmd\n");
  const std::string missing = write("missing.txt", "base none.txt\nnames missing.rmd\n");
  const std::string badRole = write("badrole.txt", "base base.txt\nnames bad.rmd\nrole none 5\n");

  Tools::MeshDescription d;
  std::string error;
  ASSERT_TRUE(Tools::ReadMeshDescription(derived, &d, &error)) << error;
  EXPECT_EQ(d.names, std::vector<std::string>{"derived.rmd"});
  // Three bones come from the base and the tube is added as the fourth. The derived file turns the
  // spot's role from 5 to 0 and hangs its tube on the base's gun, bone 1, so its lines can refer
  // to bones the base defines.
  ASSERT_EQ(d.bones.size(), 4u);
  EXPECT_EQ(d.bones[2].role, 0u);
  EXPECT_EQ(d.bones[3].role, 6u);
  EXPECT_EQ(d.bones[3].parent, 1);
  EXPECT_EQ(d.shapes.size(), 1u);
  for (const std::string& bad : {loop, missing}) {
    EXPECT_FALSE(Tools::ReadMeshDescription(bad, &d, &error)) << bad;
    EXPECT_NE(error.find(".txt"), std::string::npos) << error;
  }
  // An error in the reading file names its own line.
  EXPECT_FALSE(Tools::ReadMeshDescription(badRole, &d, &error));
  EXPECT_NE(error.find("badrole.txt: line 3: unknown bone none"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

// The three skin files go to Nation0, Nation1 and Neutral in that order. The animations section is
// written because the text has the word "descriptoranimations".
TEST(MeshWriter, DescriptorHasSkinAndAnimations) {
  Tools::MeshDescription d;
  std::string error;
  ASSERT_TRUE(Tools::ParseMeshDescription(
      "skin a.tga b.tga c.tga\nbone r - 0 0 0 0\nbox r 0 0 0 1 1 1\nkeys 3\nanim 2 1 2\n"
      "descriptoranimations\n",
      &d, &error));
  EXPECT_EQ(Tools::MeshDescriptor(d),
            "[skin]\r\n[[Nation0]]\r\nNotDamaged = a.tga\r\n[[Nation1]]\r\nNotDamaged = b.tga\r\n"
            "[[Neutral]]\r\nNotDamaged = c.tga\r\n[animations]\r\naddAnimation = 2 1 2\r\n");
}

// The alien skin swaps the first two files, so Nation0 shows which set was used. The name tells
// whether a mesh is alien, but MeshDescriptor does not look at it: the caller passes the answer as
// a flag.
TEST(MeshWriter, AlienNamesTakeTheAlienSkin) {
  Tools::MeshDescription d;
  std::string error;
  ASSERT_TRUE(Tools::ParseMeshDescription(
      "names tank.rmd tank_alien.rmd\nskin a.tga b.tga c.tga\nalienskin b.tga a.tga c.tga\n"
      "bone r - 0 0 0 0\nbox r 0 0 0 1 1 1\n",
      &d, &error))
      << error;
  EXPECT_FALSE(Tools::IsAlienMeshName("tank.rmd"));
  EXPECT_TRUE(Tools::IsAlienMeshName("tank_alien.rmd"));
  const std::string human = Tools::MeshDescriptor(d, false), alien = Tools::MeshDescriptor(d, true);
  EXPECT_NE(human.find("[[Nation0]]\r\nNotDamaged = a.tga"), std::string::npos) << human;
  EXPECT_NE(alien.find("[[Nation0]]\r\nNotDamaged = b.tga"), std::string::npos) << alien;
  // Without an alien skin both races share the skin.
  d.alienSkin[0].clear();
  EXPECT_EQ(Tools::MeshDescriptor(d, true), human);
}

}  // namespace

namespace {

// Every demo model loads with the reader of its kind, and each shadow has the
// skeleton of the model it belongs to: the description files' and every
// "X.rmd" with its "X_shadow.rmd".
TEST(DemoModels, LoadAndShadowsMatchTheirModels) {
  const std::filesystem::path dir = std::filesystem::path(TESSARCH_DEMO_DIR) / "models";
  std::map<std::string, uint32_t> activeBones, activeBonesByName;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".txt") continue;
    Tools::MeshDescription d;
    std::string error, chunk;
    ASSERT_TRUE(Tools::ReadMeshDescription(entry.path().string(), &d, &error)) << error;
    ASSERT_TRUE(Tools::MeshChunk(d, &chunk, &error)) << entry.path() << ": " << error;
    ASSERT_FALSE(d.names.empty()) << entry.path();
    // The set spans all description files, so this also catches two of them that claim the same
    // mesh name.
    for (const std::string& n : d.names) EXPECT_TRUE(names.insert(n).second) << n << " twice";
    const std::string stem = entry.path().stem().string();
    if (d.kind == Tools::MeshKind::kSkinned) {
      enRigidSkinnedMesh mesh;
      ASSERT_EQ(load(mesh, chunk), S_OK) << stem;
      EXPECT_LE(mesh.getActiveBonesCount(), 20u) << stem;
      float first = 0, last = 0;
      EXPECT_EQ(mesh.getAnimationInfo(0, &first, &last), 1) << stem;
      activeBones[stem] = mesh.getActiveBonesCount();
      for (const std::string& n : d.names) activeBonesByName[n] = mesh.getActiveBonesCount();
      // A bone that takes a fire order (bone type 3 or 4) aims a gun bone
      // (bone type 8, else 9) below it.
      for (size_t b = 0; b < d.bones.size(); ++b) {
        // Bones without a fire order need no gun. For the others the loops take every gun bone and
        // climb its parents until they meet this bone or pass the root, whose parent is negative;
        // the gun may thus hang at any depth below.
        if (d.bones[b].role != 3 && d.bones[b].role != 4) continue;
        bool gun = false;
        for (size_t c = 0; c < d.bones.size() && !gun; ++c) {
          if (d.bones[c].role != 8 && d.bones[c].role != 9) continue;
          for (int up = d.bones[c].parent; up >= 0 && !gun; up = d.bones[up].parent)
            gun = up == static_cast<int>(b);
        }
        EXPECT_TRUE(gun) << stem << ": bone " << d.bones[b].name << " has no gun bone below it";
      }
    } else {
      enStaticMesh mesh;
      ASSERT_EQ(load(mesh, chunk), S_OK) << stem;
    }
  }
  for (const char* model : {"tank", "boat", "aircraft"}) {
    ASSERT_TRUE(activeBones.count(model)) << model;
    // Indexing the map with a name it lacks yields 0, so a missing shadow description fails here
    // as an unequal count.
    EXPECT_EQ(activeBones[model], activeBones[std::string(model) + "_shadow"]) << model;
  }
  int shadowed = 0;
  for (const auto& [name, count] : activeBonesByName) {
    // Takes off the four characters of ".rmd": "light_tank.rmd" looks for "light_tank_shadow.rmd".
    // A shadow looks for a shadow of its own, finds none and is skipped.
    const std::string stem = name.substr(0, name.size() - 4);
    const auto shadow = activeBonesByName.find(stem + "_shadow.rmd");
    if (shadow == activeBonesByName.end()) continue;
    ++shadowed;
    EXPECT_EQ(count, shadow->second) << name;
  }
  // Without this the loop would also pass if no pair had been found at all.
  EXPECT_GT(shadowed, 0);
  EXPECT_TRUE(names.count("light_tank.rmd") && names.count("light_tank_shadow.rmd"));
}

}  // namespace
