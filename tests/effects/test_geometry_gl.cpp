// Built geometry drawn on the display's OpenGL (llvmpipe under Xvfb): a
// selection ring laid on the synthetic map's flat land, a red border band
// over the slope and a surf strip moved by its program out on the sea, seen
// from straight above; the frame is read back and saved for looking at.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "effects/geometry/geometryeffect.h"
#include "engine/device/shaderprograms.h"
#include "engine/device/texture.h"
#include "engine/gl_env.h"
#include "geometry_fixture.h"
#include "testsupport/glharness.h"

namespace {

using namespace Windows;
using namespace geometrytest;

constexpr int kGeometrySize = 256;
constexpr EN_MATERIAL_TYPE kRingMaterial = 11;    // the selection rings'
constexpr EN_MATERIAL_TYPE kBorderMaterial = 17;  // as the 3D view sets them
constexpr EN_MATERIAL_TYPE kSurfMaterial = 21;

// A 2 x 2 opaque white TGA (32-bit, top first).
std::vector<unsigned char> whiteImage() {
  std::vector<unsigned char> b{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
  for (int k = 0; k < 16; ++k) b.push_back(0xFF);
  return b;
}

class GlGeometry : public enginetest::GlDeviceTest {
 protected:
  GlGeometry() : GlDeviceTest(kGeometrySize) {}
  void SetUp() override {
    GlDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    initShaderPrograms();
    enTexture::setTextureOptions(32, 1);
    enTexture::InitializeUsageSpecifiers();
    std::vector<unsigned char> image = whiteImage();
    unsigned char* at = image.data();
    white = CreateResourceTextureFromMemory(0, &at, image.size());
    ASSERT_NE(white, nullptr);
    setSceneHooks(&map);
    // Straight down on the whole map: x to the right, -z down the screen.
    const D3DXVECTOR3 eye(200, 500, -200), target(200, 0, -200), up(0, 0, 1);
    D3DXMatrixLookAtLH(&map.view, &eye, &target, &up);
    D3DXMatrixOrthoLH(&map.projection, SyntheticMap::kExtent, SyntheticMap::kExtent, 1, 1000);
  }
  void TearDown() override {
    setSceneHooks(nullptr);
    SAFE_RELEASE(white);
    GlDeviceTest::TearDown();
  }

  // Draws every batch handed to the renderer for its draw lists.
  void drawBatches() {
    for (const SyntheticMap::Batch& b : map.batches) {
      if (!b.queue || !b.primitives) continue;
      ASSERT_EQ(engine.apiApplyMaterial(b.group->materialType), S_OK);
      engine.apiSetShader(b.group);
      ASSERT_EQ(engine.apiDrawShadingGroup(b.group), S_OK);
    }
  }
  // The pixel over a world point of the map.
  static std::array<uint8_t, 4> pixelAt(float x, float z) {
    const int px = static_cast<int>(x / SyntheticMap::kExtent * kGeometrySize);
    const int py =
        static_cast<int>((SyntheticMap::kExtent + z) / SyntheticMap::kExtent * kGeometrySize);
    return testsupport::readPixel(px, py);
  }

  SyntheticMap map;
  enTexture* white = nullptr;
};

TEST_F(GlGeometry, RingBorderAndSurfOnTheSyntheticMap) {
  const float cyan[4] = {0, 1, 1, 1};
  boost::intrusive_ptr<enGeometryEffect> ring(new enGeometryEffect, false);
  ASSERT_TRUE(ring->InitializeAsRing(30, 10, 6, "select.txs", cyan));
  ring->LandFollowing = 1;
  ring->ShadingGroup.materialType = kRingMaterial;
  InitializeMaterial(&ring->ShadingGroup.material, 0, 0, 0, 0, 0, 0, 0, 1, 1);
  ring->setLocalPosition(60, 0, -300);

  boost::intrusive_ptr<enGeometryEffect> border(new enGeometryEffect, false);
  ASSERT_TRUE(border->InitializeAsBorder({{{120, 0, -60}, {200, 0, -60}, {280, 0, -60}}}, 1, 20,
                                         "border.txs", 1, 2.5f));
  border->ShadingGroup.materialType = kBorderMaterial;
  border->changeVertexMaterialColor(RED, COLOR_NONE);

  // A coast piece running south along x = 300; its wave at 5 s.
  boost::intrusive_ptr<enGeometryEffect> surf(new enGeometryEffect, false);
  ASSERT_TRUE(surf->InitializeAsSurf({{{300, 0, -150}, {300, 0, -200}, {300, 0, -250}}}, 0, 0,
                                     "surf.txs", 0, 1, 5.0f));
  surf->ShadingGroup.materialType = kSurfMaterial;

  for (enGeometryEffect* e : {ring.get(), border.get(), surf.get()}) {
    e->ShadingGroup.textures[0] = white;
    ASSERT_EQ(e->apiUpdate(0), 0u);
    e->apiRenderEffect();
  }
  ASSERT_EQ(map.batches.size(), 3u);

  engine.apiBeginScene();
  engine.apiClear();
  ASSERT_NO_FATAL_FAILURE(drawBatches());
  engine.device()->EndScene();
  const std::string saved =
      testsupport::saveFrame("geometry_effects", kGeometrySize, kGeometrySize);
  std::printf("frame saved to %s\n", saved.c_str());

  auto near = [](const std::array<uint8_t, 4>& p, const int want[3]) {
    constexpr int kTolerance = 12;
    for (int c = 0; c < 3; ++c)
      if (std::abs(p[c] - want[c]) > kTolerance) return false;
    return true;
  };
  // The background is the device's clear colour; the surf adds white at the
  // wave's alpha 0.2, twice where its two widened quads overlap.
  const auto clear = pixelAt(200, -200);
  int bg[3], surf1[3], surf2[3];
  for (int c = 0; c < 3; ++c) {
    bg[c] = clear[c];
    surf1[c] = static_cast<int>(bg[c] + 0.2f * (255 - bg[c]));
    surf2[c] = static_cast<int>(surf1[c] + 0.2f * (255 - surf1[c]));
  }
  const int cyanPixel[3] = {0, 255, 255}, redPixel[3] = {255, 0, 0};
  struct Probe {
    const char* what;
    float x, z;
    const int* colour;
  };
  const Probe probes[] = {
      {"ring band", 95, -300, cyanPixel},
      {"ring band", 60, -265, cyanPixel},
      {"ring hole", 60, -300, bg},
      {"outside the ring", 60, -350, bg},
      {"border band", 160, -71, redPixel},
      {"border band", 260, -75, redPixel},
      {"beside the border", 200, -40, bg},
      {"surf", 309, -170, surf1},
      {"surf, overlap", 309, -200, surf2},
      {"surf, widened", 309, -258, surf1},
      {"land beyond the surf", 285, -200, bg},
      {"sea beyond the wave", 330, -200, bg},
  };
  EXPECT_LT(bg[0] + bg[1] + bg[2], 255) << "a dark background";
  for (const Probe& p : probes) {
    const auto px = pixelAt(p.x, p.z);
    EXPECT_TRUE(near(px, p.colour)) << p.what << " at " << p.x << "," << p.z << ": " << int(px[0])
                                    << " " << int(px[1]) << " " << int(px[2]);
  }
}

}  // namespace
