// The geometry effects' test world: a synthetic map made in code (flat land,
// a slope, the sea, a 4 x 4 grid of land patches) behind the scene hooks,
// recording the batches handed to the renderer, and a fake frame clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/geometry/geometryeffect.h"
#include "engine/base/timer.h"
#include "scene/node/scenehooks.h"

namespace geometrytest {

using namespace Windows;

// 400 x 400 units from (0, 0) to (400, -400): flat at 10 for x below 100, a
// slope rising 0.25 a unit up to x = 300, then the sea (floor -5, level 0).
class SyntheticMap : public enSceneHooks {
 public:
  static constexpr float kExtent = 400;
  static constexpr int kPatches = 4;
  static constexpr float kPatch = kExtent / kPatches;

  float flat = 10;
  float waterLevel = 0;
  bool hidden = false;  // the camera sees nothing

  float ground(float x, float) const {
    if (x < 100) return flat;
    if (x < 300) return flat + (x - 100) * 0.25f;
    return -5;
  }
  float level(float x, float z) const { return std::max(ground(x, z), waterLevel); }

  float fallLevel(float x, float z) override { return level(x, z); }
  float landLevel(float x, float z) override { return level(x, z); }
  float landGeometryLevel(float x, float z) override { return ground(x, z); }
  float mapWaterLevel() override { return waterLevel; }
  bool landExtent(float* x, float* z) override {
    *x = *z = kExtent;
    return true;
  }
  bool landPatchSize(float* w, float* d) override {
    *w = *d = kPatch;
    return true;
  }
  bool currentCameraView(enCameraView* out) override {
    if (!hidden) return false;
    // Every side plane far on the outside of everything.
    for (D3DXPLANE& side : out->sides) side = D3DXPLANE(0, 0, 0, 1e9f);
    return true;
  }

  // The camera; identity unless a test sets it.
  D3DXMATRIX view = identity();
  D3DXMATRIX projection = identity();
  static D3DXMATRIX identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }
  void viewMatrix(D3DXMATRIX* out) override { *out = view; }
  void projectionMatrix(D3DXMATRIX* out) override { *out = projection; }

  struct Batch {
    enShadingGroup* group;
    int queue;
    int effects;
    uint32_t primitives;
    int32_t patchX, patchY;
  };
  std::vector<Batch> batches;
  int addShadingGroup(enShadingGroup* g, int queue, int effects) override {
    batches.push_back({g, queue, effects, g->primitiveCount, g->patchX, g->patchY});
    return 0;
  }
};

// Installs the map and a still clock; restores both.
class GeometryTest : public ::testing::Test {
 protected:
  GeometryTest() {
    setSceneHooks(&map);
    enTimer::m_lastFrameDelta = 0;
    enTimer::m_lastFrameTime = 0;
    enTimer::TimeScale = 1;
  }
  ~GeometryTest() override {
    setSceneHooks(nullptr);
    enTimer::m_lastFrameDelta = 0;
    enTimer::TimeScale = 1;
  }
  // A frame of the fake clock.
  static void frame(float delta, float scale = 1) {
    enTimer::m_lastFrameDelta = delta;
    enTimer::TimeScale = scale;
    enTimer::m_lastFrameTime += delta;
  }

  SyntheticMap map;
};

// The built mesh's vertices, as border vertices.
inline std::vector<enBorderMeshVertex> borderVertices(enGeometryEffect& e) {
  std::vector<enBorderMeshVertex> out;
  if (!e.mesh()) return out;
  enVertexBuffer* vb = e.mesh()->vertexBuffer;
  out.resize(vb->vertexCount());
  if (!out.empty())
    std::memcpy(out.data(), vb->mMemoryCopy, out.size() * sizeof(enBorderMeshVertex));
  return out;
}
inline std::vector<enSurfVertex> surfVertices(enGeometryEffect& e) {
  std::vector<enSurfVertex> out;
  if (!e.mesh()) return out;
  enVertexBuffer* vb = e.mesh()->vertexBuffer;
  out.resize(vb->vertexCount());
  if (!out.empty()) std::memcpy(out.data(), vb->mMemoryCopy, out.size() * sizeof(enSurfVertex));
  return out;
}
inline std::vector<uint16_t> indices(enGeometryEffect& e) {
  std::vector<uint16_t> out;
  if (!e.mesh() || !e.mesh()->indexBuffer) return out;
  enIndexBuffer* ib = e.mesh()->indexBuffer;
  out.resize(ib->GetSize());
  if (!out.empty()) std::memcpy(out.data(), ib->mMemoryCopy, out.size() * 2);
  return out;
}

inline bool finite(const enBorderMeshVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace geometrytest
