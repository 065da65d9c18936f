// Mesh chunks ("SM00"/"SM01", "FM00", "RM00") on arbitrary bytes: the first
// byte chooses the kind, the rest is the chunk. What loads is then played
// (a frame or key step at a time taken from the first byte), searched for
// bones and picked with a segment.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/hooks.h"
#include "engine/mesh/mesh.h"
#include "scene/map/hmap.h"

using Windows::D3DXMATRIX;
using Windows::D3DXVECTOR3;

namespace {

// Derives all three playback fields from one byte, so the same input always plays the same way.
// Seed 65 (0x41) gives animation 65 % 34 = 31, time 24.05 and, with bit 0x40 set, one repeat.
void play(Windows::enAnimationState* state, uint8_t seed) {
  state->CurrentAnimation = seed % 34;
  state->AnimationTime = static_cast<float>(seed) * 0.37f;
  state->AnimationRepeats = seed & 0x40 ? 1 : 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const Windows::ScopedEngineHooks hooks(
      {.segmentTriangleTest = Windows::intersect_RayTriangle});
  // The loaders advance a non-const cursor, so the const input is copied; the copy has to outlive
  // the loading. A one-byte input gives an empty chunk, which is still handed to the loader.
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  unsigned char* cursor = reinterpret_cast<unsigned char*>(bytes.data());
  const D3DXVECTOR3 a(-50, 3, -70), b(40, 1, 90);
  D3DXVECTOR3 hit;
  Windows::enAnimationState state;
  play(&state, data[0]);
  switch (data[0] % 3) {
    case 0: {
      auto* mesh = new Windows::enStaticMesh;
      // A negative result means the chunk was refused. The mesh is released on both paths.
      if (mesh->CreateFromMemory(&cursor, bytes.size()) >= 0)
        mesh->getIntersectionPoint(&hit, &a, &b);
      mesh->Release();
      break;
    }
    case 1: {
      auto* mesh = new Windows::enFrameAnimatedMesh;
      if (mesh->CreateFromMemory(&cursor, bytes.size()) >= 0) {
        Windows::enVertexBuffer *first = nullptr, *second = nullptr;
        float blend = 0;
        for (int step = 0; step < 3; ++step) {
          mesh->getVertexBuffer(&state, &first, &second, &blend);
          state.AnimationTime += 0.3f;
        }
      }
      mesh->Release();
      break;
    }
    default: {
      auto* mesh = new Windows::enRigidSkinnedMesh;
      if (mesh->CreateFromMemory(&cursor, bytes.size()) >= 0) {
        const uint32_t bones = mesh->getBonesCount();
        std::vector<D3DXMATRIX> pose(bones);
        for (int step = 0; step < 3; ++step) {
          // Each step starts again from identity matrices, so nothing carries over from the pose
          // of the step before.
          for (D3DXMATRIX& m : pose) Windows::D3DXMatrixIdentity(&m);
          mesh->UpdateBones(&state, pose.data());
          state.AnimationTime += 0.3f;
        }
        D3DXMATRIX one;
        mesh->getBoneTransform(bones - 1, &state, &one);
        std::vector<uint32_t> found(bones);
        uint32_t count = 0;
        mesh->FindBones(0, Windows::kAnyBoneType, found.data(), &count);
        mesh->FindChildBones(bones / 2, 5, found.data(), &count);
        // The pick uses the pose of the last UpdateBones, 0.6 after the start time, while
        // getBoneTransform above saw the state at 0.9.
        mesh->getIntersectionPoint(&hit, &a, &b, pose.data());
      }
      mesh->Release();
      break;
    }
  }
  return 0;
}
