// Model resources: the static mesh (".smd", chunk "SM00"/"SM01"), the
// frame-animated mesh (".fmd", chunk "FM00") and the rigid skinned mesh
// (".rmd", chunk "RM00") with its skeleton, key frames and animation ranges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "engine/base/resource.h"
#include "engine/device/buffers.h"
#include "engine/device/shadinggroup.h"
#include "engine/mesh/animationstate.h"

namespace Windows {

class enIniFileParser;
class enTextureSkin2;

// --- Chunk layouts (all words little-endian).
extern const char SM00tag[4];
extern const char SM01tag[4];
extern const char FM00tag[4];
extern const char RM00tag[4];

// "SM00": tag, unused word, part count; "SM01" adds the shader word and
// 1024 reserved bytes.
constexpr uint32_t kStaticMeshHeader = 12;
constexpr uint32_t kStaticMeshExtendedWord = 4;
constexpr uint32_t kStaticMeshReserved = 1024;
// A part record: first word, second word, polygon set count, unused word.
constexpr uint32_t kStaticMeshPartRecord = 16;
// A polygon set: minimum vertex index, vertex count, start index,
// primitive count, primitive type.
constexpr uint32_t kPolygonSetRecord = 20;
// "FM00": tag, unused word, then 32 sequences each opened by a header of
// frame count, four words and an unused word.
constexpr uint32_t kFrameMeshHeader = 8;
constexpr uint32_t kSequenceHeader = 24;
// "RM00": tag, matrix limit, key count, bone count, the animation table.
constexpr uint32_t kSkinnedMeshHeader = 16;
constexpr uint32_t kAnimationEntryRecord = 12;
constexpr uint32_t kSkinnedKeyRecord = 48;    // 12 floats
constexpr uint32_t kSkinnedBoneRecord = 144;  // 36 words
constexpr uint32_t kSkinnedBoneUnusedWords = 16;
// A skinned vertex: position first; float 8 holds the bone index times 4.
constexpr uint32_t kSkinnedVertexStride = 36;
constexpr uint32_t kSkinnedVertexBoneFloat = 8;
constexpr EN_VB_TYPE kSkinnedVertexType = 0;

constexpr uint32_t EN_ANIMATION_TYPE_COUNT = 32;
constexpr uint32_t kSkinnedMeshTableBytes = EN_ANIMATION_TYPE_COUNT * kAnimationEntryRecord;

// Caps on counts read from a file, checked before anything is allocated.
constexpr uint32_t kMaxMeshParts = 4096;
constexpr uint32_t kMaxPolygonSets = 4096;
constexpr uint32_t kMaxSequenceFrames = 4096;
constexpr uint32_t kMaxMeshBones = 1024;
constexpr uint32_t kMaxMeshKeys = 1u << 16;

// One frame at 24 frames a second.
constexpr float kAnimationFrameDuration = 0.041666f;

using EN_ANIMATION_TYPE = uint32_t;
using EN_BONE_TYPE = uint32_t;
constexpr EN_BONE_TYPE kAnyBoneType = 0xFFFF;

struct enStaticMeshPolygonSet {
  uint32_t minIndex = 0;
  uint32_t vertexCount = 0;
  uint32_t startIndex = 0;
  uint32_t primitiveCount = 0;
  EN_PRIM_TYPE primitiveType = 0;
};

struct enStaticMeshPart {
  uint32_t firstWord = 0;
  uint32_t secondWord = 0;
  std::vector<enStaticMeshPolygonSet> polygonSets;
};

class enStaticMesh : public enResource {
 public:
  ~enStaticMesh() override;

  // Reads an "SM00"/"SM01" chunk of at most size bytes; the cursor moves past
  // the last chunk read. E_FAIL for another tag or a count or size that the
  // bytes do not hold; a failing buffer gives its failure. A failure leaves
  // the mesh as it was.
  HRESULT CreateFromMemory(unsigned char** cursor, unsigned long size);
  // Two new buffers filled from the data; the mesh has no parts.
  HRESULT Create(EN_VB_TYPE vbType, uint32_t vertexCount, const void* vertices, EN_IB_TYPE ibType,
                 uint32_t indexCount, const void* indices);
  // Appends "SM01" (no parts) and the buffers' chunks to out.
  void saveChunk(std::string& out) const;
  // Writes the same bytes through the stream's Write(bytes, count).
  template <class Stream>
  HRESULT saveToStream(Stream* stream) const {
    std::string bytes;
    saveChunk(bytes);
    stream->Write(bytes.data(), static_cast<int>(bytes.size()));
    return S_OK;
  }
  // Creates the skin from the descriptor's "skin" section.
  HRESULT InitializeINIParams(enIniFileParser* descriptor) override;
  // The hit of the segment first-second (index buffer as a triangle list)
  // nearest to first; false and out unchanged when nothing is hit.
  bool getIntersectionPoint(D3DXVECTOR3* out, const D3DXVECTOR3* first,
                            const D3DXVECTOR3* second) const;

  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int) override { return S_OK; }
  HRESULT grCreateDeviceObjects(int) override { return S_OK; }
  HRESULT grReleaseDeviceObjects() override { return S_OK; }
  HRESULT grRestoreDeviceObjects() override { return S_OK; }

  std::vector<enStaticMeshPart> parts;
  enVertexBuffer* vertexBuffer = nullptr;  // one reference
  enIndexBuffer* indexBuffer = nullptr;    // one reference, or null
  enTextureSkin2* skin = nullptr;          // one reference, or null
  uint32_t flags = 1;
  EN_VERTEXSHADER_TYPE vertexShaderType = 4;
};

struct enAnimationSequence {
  enAnimationSequence() = default;
  enAnimationSequence(const enAnimationSequence&) = delete;
  enAnimationSequence& operator=(const enAnimationSequence&) = delete;
  // Drops the frames.
  ~enAnimationSequence();

  uint32_t words[4] = {};
  std::vector<enStaticMesh*> frames;  // one reference each
};

class enFrameAnimatedMesh : public enResource {
 public:
  ~enFrameAnimatedMesh() override;

  // Reads an "FM00" chunk: 32 sequences of static meshes, then the shared
  // index chunk. E_FAIL for another tag or counts the bytes cannot hold; the
  // first failing frame's failure otherwise.
  HRESULT CreateFromMemory(unsigned char** cursor, unsigned long size);
  HRESULT InitializeINIParams(enIniFileParser* descriptor) override;
  // The two frames to blend for the state's animation and the blend factor;
  // advances the state's time and repeats at the ends. An animation without
  // frames (or outside the table) gives null buffers and ends the repeats.
  void getVertexBuffer(enAnimationState* state, enVertexBuffer** first, enVertexBuffer** second,
                       float* blend);

  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int) override { return S_OK; }
  HRESULT grCreateDeviceObjects(int) override { return S_OK; }
  HRESULT grReleaseDeviceObjects() override { return S_OK; }
  HRESULT grRestoreDeviceObjects() override { return S_OK; }

  enAnimationSequence sequences[EN_ANIMATION_TYPE_COUNT];
  enIndexBuffer* indexBuffer = nullptr;  // shared by all frames
  enTextureSkin2* skin = nullptr;
  uint32_t flags = 1;
  EN_VERTEXSHADER_TYPE vertexShaderType = 8;
};

struct enSkinnedAnimationEntry {
  uint32_t firstKey = 0;
  uint32_t lastKey = 0;
  uint32_t enabled = 0;
};

// One bone's key: rotation (w already negated) and position.
struct enSkinnedAnimationKey {
  D3DXQUATERNION rotation;
  D3DXVECTOR3 position;
};

struct enRigidSkinnedMeshBone {
  uint32_t firstChild = 0;   // bone count or more: none
  uint32_t nextSibling = 0;  // the same
  uint32_t parent = 0;
  D3DXMATRIX offset;
  EN_BONE_TYPE type = 0;
};

class enRigidSkinnedMesh : public enResource {
 public:
  ~enRigidSkinnedMesh() override;

  // Reads an "RM00" chunk. E_FAIL for another tag, counts or sizes the bytes
  // or caps cannot hold, a child, sibling or parent outside the bones, a
  // bone reached twice (a cycle), or a vertex naming a bone that is not
  // there; a failing buffer gives its failure. A failure leaves the mesh as
  // it was.
  HRESULT CreateFromMemory(unsigned char** cursor, unsigned long size);
  // The skin, and the "animations" section when there is one.
  HRESULT InitializeINIParams(enIniFileParser* descriptor) override;

  // 1 with the range of an enabled animation whose keys are there; else 0
  // and 1e10 for both ends.
  int getAnimationInfo(EN_ANIMATION_TYPE type, float* first, float* last) const;
  // Whether the state's animation can be evaluated: enabled, inside the
  // table, first key <= last key < key count.
  bool isPlayable(EN_ANIMATION_TYPE type) const;
  // The key position for the state; advances its time and repeats at the
  // end. An animation that cannot be played ends its repeats at once and
  // gives key 0.
  float getAnimationFrame(enAnimationState* state);
  // Every bone's model-space matrix into the array (B entries that hold one
  // adjustment per bone on entry), or the mesh's own without one.
  void UpdateBones(enAnimationState* state, D3DXMATRIX* matrices);
  // The bone's matrix for the state's time looped into its animation; the
  // state is not changed.
  D3DXMATRIX* getBoneTransform(uint32_t bone, const enAnimationState* state, D3DXMATRIX* out);
  D3DXMATRIX GetTransformKey(float key, uint32_t bone) const;
  void UpdateSkelet(uint32_t bone, float key);
  // Appends to out (room for *count + ... entries up to the bone count) every
  // bone below bone, depth first, whose type matches (0xFFFF: any).
  void FindBones(uint32_t bone, EN_BONE_TYPE type, uint32_t* out, uint32_t* count) const;
  void FindChildBones(uint32_t bone, EN_BONE_TYPE type, uint32_t* out, uint32_t* count) const;
  // The hit of the segment nearest to first, with the vertices posed by the
  // matrices (B of them, by each vertex's bone) when given.
  bool getIntersectionPoint(D3DXVECTOR3* out, const D3DXVECTOR3* first, const D3DXVECTOR3* second,
                            const D3DXMATRIX* matrices) const;

  uint32_t getBonesCount() const { return static_cast<uint32_t>(bones.size()); }
  uint32_t getActiveBonesCount() const { return activeBones; }
  uint32_t getKeyCount() const { return keyCount; }

  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int) override { return S_OK; }
  HRESULT grCreateDeviceObjects(int) override { return S_OK; }
  HRESULT grReleaseDeviceObjects() override { return S_OK; }
  HRESULT grRestoreDeviceObjects() override { return S_OK; }

  enVertexBuffer* vertexBuffer = nullptr;
  enIndexBuffer* indexBuffer = nullptr;
  enTextureSkin2* skin = nullptr;
  uint32_t flags = 1;
  EN_VERTEXSHADER_TYPE vertexShaderType = 0;
  enSkinnedAnimationEntry animations[EN_ANIMATION_TYPE_COUNT];
  bool animationsFromDescriptor = false;
  uint32_t keyCount = 0;
  std::vector<enSkinnedAnimationKey> keys;  // key k, bone b at k * B + b
  uint32_t activeBones = 0;
  std::vector<enRigidSkinnedMeshBone> bones;
  D3DXMATRIX* current = nullptr;  // the caller's array or ownMatrices
  std::vector<D3DXMATRIX> ownMatrices;
  enAnimationState lastState;

 private:
  void findBones(uint32_t bone, EN_BONE_TYPE type, uint32_t* out, uint32_t* count) const;
};

// A static mesh outside the cache read from the cursor (which moves past
// it); null on failure (the code in *result when given).
enStaticMesh* CreateResourceStaticMeshFromMemory(unsigned char** cursor, unsigned long size,
                                                 HRESULT* result = nullptr);

// Installs the cache's makers of the three mesh kinds.
void registerMeshLoaders();

}  // namespace Windows
