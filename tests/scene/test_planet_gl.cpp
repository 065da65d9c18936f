// A generated planet drawn on the display's OpenGL (llvmpipe under Xvfb):
// land patches with land lighting into render-target textures, water
// surfaces over the sea with the demo's animated water texture from the
// resource cache, the world tree culling by the camera's pyramid; the frame
// matches tests/scene/golden/planet.png (TESSARCH_REGENERATE_GOLDEN=1
// writes it anew).
#include <gtest/gtest.h>

#include "planet_fixture.h"

namespace {

using namespace Windows;
using planettest::GlPlanet;
using planettest::kSize;

TEST_F(GlPlanet, GeneratedMapFromAFixedCameraMatchesItsGolden) {
  ASSERT_NO_FATAL_FAILURE(buildPlanet());
  // Over the land's south-west quarter, looking north-east and down.
  D3DXMATRIX pose;
  D3DXMatrixRotationYawPitchRoll(&pose, 0.6f, 0.7f, 0);
  pose._41 = map->extentX() * 0.2f;
  pose._42 = 700;
  pose._43 = -map->extentZ() * 0.9f;
  camera->setLocalTransform(&pose);
  enTimer::m_lastFrameTime = 1.0f;
  enTimer::m_lastFrameDelta = 0.05f;
  camera->apiUpdate(0);

  engine.apiBeginScene();
  engine.apiClear();
  world.Draw(1);
  EXPECT_GT(renderer->list(RENDERLIST_LAND).count, 0u);
  EXPECT_GT(renderer->list(RENDERLIST_WATER1).count, 0u);
  // The camera's pyramid leaves some of the land out.
  EXPECT_LT(renderer->list(RENDERLIST_LAND).count,
            static_cast<uint32_t>(map->patchColumns() * map->patchRows()));
  const uint32_t landGroups = renderer->list(RENDERLIST_LAND).count;
  const uint32_t drawsBefore = engine.statistics().indexedDraws;
  renderer->apiDrawScene(0);
  engine.device()->EndScene();
  // Every land patch and water surface queued was drawn, the lists emptied.
  EXPECT_GE(engine.statistics().indexedDraws - drawsBefore, 2 * landGroups);
  EXPECT_EQ(renderer->list(RENDERLIST_LAND).count, 0u);
  testsupport::checkGolden(SCENE_GOLDEN_DIR, "planet", kSize);
}

}  // namespace
