// Skeleton updates of 500 models of 30 bones (the mesh's key player and
// bone matrices, then each bone's offset times its pose) against a reference
// loop doing the same key slerps and matrix products over flat arrays.
// Prints:
//   ratio-skeleton R   (model update time / reference time)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_util.h"
#include "engine/mesh/mesh.h"
#include "lib/meshwriter.h"

namespace {

using namespace Windows;

// Poses the same 500 skeletons in two ways and prints the time of the first over that of the
// second. Mesh() builds the skeleton once from a text description, UpdateModels() goes through the
// mesh's own UpdateBones, and Reference() samples the keys and multiplies down the hierarchy by
// hand. Both write to the arrays in TheModels() and advance its one clock by the same step, so
// they must not run at the same time.
constexpr int kModels = 500;
constexpr int kBones = 30;
// The "anim" line in Mesh() ends in key 9, written out as a number, so it has to change together
// with this.
constexpr int kKeys = 10;

// A spine of ten bones with two arms of ten, every bone turning in every key.
enRigidSkinnedMesh* Mesh() {
  // Built on the first call and kept for the life of the process.
  static enRigidSkinnedMesh* mesh = [] {
    std::string d = "kind skinned\nbone b0 - 0 0 0 0\n";
    for (int b = 1; b < kBones; ++b) {
      // Bones 0 to 9 form the spine; 10 hangs on bone 5 and 20 on bone 7, and the others follow
      // their predecessor. A parent's index is thus below its child's, which Reference() relies
      // on.
      const int parent = b == 10 ? 5 : b == 20 ? 7 : b - 1;
      d += "bone b" + std::to_string(b) + " b" + std::to_string(parent) + " " +
           std::to_string(b % 6) + " " + std::to_string(b % 3) + " " + std::to_string(b) + " 1\n";
    }
    d += "box b0 0 0 0 1 1 1\nkeys " + std::to_string(kKeys) + "\n";
    for (int k = 0; k < kKeys; ++k)
      for (int b = 0; b < kBones; ++b)
        d += "pose " + std::to_string(k) + " b" + std::to_string(b) + " " + std::to_string(k * 7) +
             " " + std::to_string(b * 3) + " 5\n";
    d += "anim 0 0 9\n";
    Tools::MeshDescription description;
    std::string error, chunk;
    if (!Tools::ParseMeshDescription(d, &description, &error) ||
        !Tools::MeshChunk(description, &chunk, &error)) {
      std::fprintf(stderr, "skeleton: %s\n", error.c_str());
      std::abort();
    }
    auto* m = new enRigidSkinnedMesh;
    unsigned char* cursor = reinterpret_cast<unsigned char*>(chunk.data());
    if (m->CreateFromMemory(&cursor, chunk.size()) < 0) std::abort();
    return m;
  }();
  return mesh;
}

struct Models {
  // Matrices lie model after model: bone 5 of model 2 is at 2 * 30 + 5 = 65.
  std::vector<enAnimationState> states = std::vector<enAnimationState>(kModels);
  std::vector<D3DXMATRIX> pose = std::vector<D3DXMATRIX>(size_t{kModels} * kBones);
  std::vector<D3DXMATRIX> combined = std::vector<D3DXMATRIX>(size_t{kModels} * kBones);
  float time = 0;
};

Models& TheModels() {
  static Models models;
  return models;
}

void UpdateModels() {
  Models& m = TheModels();
  enRigidSkinnedMesh* mesh = Mesh();
  m.time += 0.013f;
  for (int i = 0; i < kModels; ++i) {
    enAnimationState& s = m.states[i];
    // Each model runs 0.01 s ahead of the one before, so they don't all sample the same moment.
    s.AnimationTime = m.time + 0.01f * static_cast<float>(i);
    D3DXMATRIX* pose = &m.pose[static_cast<size_t>(i) * kBones];
    for (int b = 0; b < kBones; ++b) D3DXMatrixIdentity(&pose[b]);
    mesh->UpdateBones(&s, pose);
    for (int b = 0; b < kBones; ++b)
      D3DXMatrixMultiply(&m.combined[static_cast<size_t>(i) * kBones + b], &mesh->bones[b].offset,
                         &pose[b]);
  }
  benchmark::DoNotOptimize(m.combined.data());
}

// The same work over flat arrays: keys by bone, parents before children.
void Reference() {
  Models& m = TheModels();
  enRigidSkinnedMesh* mesh = Mesh();
  m.time += 0.013f;
  const enSkinnedAnimationKey* keys = mesh->keys.data();
  for (int i = 0; i < kModels; ++i) {
    const float position = (m.time + 0.01f * static_cast<float>(i)) / kAnimationFrameDuration;
    // Wraps the position into the ten keys: 23.4 becomes 3.4, which blends key 3 with key 4 at t =
    // 0.4.
    const float p = position - std::floor(position / kKeys) * kKeys;
    const int k = static_cast<int>(p);
    // After the last key comes the first: at 9.5, key 9 is blended half and half with key 0.
    const int n = k + 1 >= kKeys ? 0 : k + 1;
    const float t = p - static_cast<float>(k);
    D3DXMATRIX* pose = &m.pose[static_cast<size_t>(i) * kBones];
    for (int b = 0; b < kBones; ++b) {
      // Keys are stored key by key with one entry per bone: key 3 of bone 4 is at 94.
      const enSkinnedAnimationKey& a = keys[k * kBones + b];
      const enSkinnedAnimationKey& c = keys[n * kBones + b];
      D3DXQUATERNION q;
      D3DXQuaternionSlerp(&q, &a.rotation, &c.rotation, t);
      D3DXMATRIX r, tr, local, adjusted;
      D3DXMatrixRotationQuaternion(&r, &q);
      D3DXVECTOR3 v;
      D3DXVec3Lerp(&v, &a.position, &c.position, t);
      D3DXMatrixTranslation(&tr, v.x, v.y, v.z);
      D3DXMatrixMultiply(&local, &r, &tr);
      D3DXMatrixIdentity(&adjusted);
      // The identity leaves the result unchanged but costs a product; without it the reference
      // would be cheaper and the ratio higher.
      D3DXMatrixMultiply(&adjusted, &adjusted, &local);
      // The root has no parent. For the others the parent's pose must be complete already, so
      // bones go in index order.
      if (b == 0)
        pose[0] = adjusted;
      else
        D3DXMatrixMultiply(&pose[b], &adjusted, &pose[mesh->bones[b].parent]);
      D3DXMatrixMultiply(&m.combined[static_cast<size_t>(i) * kBones + b], &mesh->bones[b].offset,
                         &pose[b]);
    }
  }
  benchmark::DoNotOptimize(m.combined.data());
}

void BM_SkeletonUpdate(benchmark::State& state) {
  for (auto _ : state) UpdateModels();
}
BENCHMARK(BM_SkeletonUpdate)->Unit(benchmark::kMillisecond);

void BM_SkeletonReference(benchmark::State& state) {
  for (auto _ : state) Reference();
}
BENCHMARK(BM_SkeletonReference)->Unit(benchmark::kMillisecond);

int PrintRatio(bool quick) {
  const int runs = quick ? 3 : 20;
  // If this is the first use, the first run also builds the mesh and arrays; taking the best of
  // several runs drops that cost.
  const double models = benchutil::BestSeconds(runs, UpdateModels);
  const double reference = benchutil::BestSeconds(runs, Reference);
  // 1 means equal speed; 1.5 means the mesh's update takes half as long again as the plain loop.
  std::printf("ratio-skeleton %.3f\n", models / reference);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
