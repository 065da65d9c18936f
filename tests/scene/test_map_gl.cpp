// The land of a demo map drawn on the display's OpenGL (llvmpipe under
// Xvfb): the patches as mkmap writes them, through the land shader with
// their textures, from a fixed camera; compared with tests/scene/golden/
// (TESSARCH_REGENERATE_GOLDEN=1 writes it anew).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dx8/core/d3dx8math.h"
#include "engine/device/device.h"
#include "engine/device/shaderprograms.h"
#include "engine/device/texture.h"
#include "engine/gl_env.h"
#include "lib/mapscenewriter.h"
#include "lib/mapwriter.h"
#include "lib/writers.h"
#include "map_fixture.h"
#include "testsupport/glharness.h"

namespace {

using namespace Windows;

constexpr int kMapSize = 256;
// The land shader's constants: texture scale and patch offset, detail scale.
constexpr DWORD kLandScaleRegister = 50;
constexpr DWORD kLandOffsetRegister = 51;
constexpr DWORD kColourOp = 1, kAlphaOp = 4, kDisable = 1;

// The scene description as the 3D view fills it from the map: the light
// direction (normalised), the light colours and the light colour.
class MapLight : public enDeviceHost {
 public:
  void set(const enMap& map) {
    const float* d = map.mLightDirection;
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) mScene.lightDirection[i] = d[i] / length;
    mScene.landMaterial = map.mLightColours;
    for (int i = 0; i < 4; ++i) mScene.colour[i] = map.mLightColour[i];
  }
  const enSceneDescription* scene() override { return &mScene; }

 private:
  enSceneDescription mScene;
};

MapLight gLight;

class GlMap : public enginetest::GlDeviceTest {
 protected:
  // The device makes its shaders from the program texts when it starts.
  GlMap() : GlDeviceTest(kMapSize, &gLight) { initShaderPrograms(); }
  // The texture formats are chosen on this device, not left over from
  // whichever test last chose them.
  void SetUp() override {
    GlDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    enTexture::setTextureOptions(32, 1);
    enTexture::InitializeUsageSpecifiers();
  }
};

TEST_F(GlMap, DemoLandFromAFixedCameraMatchesItsGolden) {
  Tools::Bytes text, section;
  std::string error;
  ASSERT_TRUE(Tools::ReadFileBytes(TESSARCH_DEMO_DIR "/maps/twinisles.txt", &text, &error))
      << error;
  Tools::MapDesc desc;
  ASSERT_TRUE(Tools::ParseMapText(std::string(text.begin(), text.end()), &desc, &error)) << error;
  ASSERT_TRUE(Tools::BuildPhysicPart(desc, &section, &error)) << error;
  {
    enMap map;
    XMemoryStream s;
    maptest::fill(s, section);
    ASSERT_TRUE(map.LoadFrom(&s, s.Size()));
    gLight.set(map);

    D3DXMATRIX view, projection, viewProjection;
    const D3DXVECTOR3 eye{360, 520, -820}, at{360, 0, -230}, up{0, 1, 0};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.9f, 1.0f, 10.0f, 3000.0f);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    const float scaleX = map.patchColumns() / map.extentX();
    const float scaleZ = map.patchRows() / map.extentZ();

    engine.apiBeginScene();
    engine.apiClear();
    engine.apiApplyMaterial(kLandMaterialTwoStages);
    for (int x = 0; x < map.patchColumns(); ++x)
      for (int y = 0; y < map.patchRows(); ++y) {
        enShadingGroup* g = &map.patch(x, y)->ShadingGroup;
        g->materialType = kLandMaterialTwoStages;
        g->projectionMatrix = viewProjection;
        D3DXMatrixIdentity(static_cast<D3DXMATRIX*>(&g->worldMatrix));
        engine.apiSetShader(g);
        const float px = static_cast<float>(-g->patchX), py = static_cast<float>(-g->patchY);
        const float scale[4] = {scaleX, scaleZ, px, py};
        const float detail[4] = {0.01f, 0.01f, px, py};
        engine.apiSetVertexShaderConstant(kLandScaleRegister, scale, 1);
        engine.apiSetVertexShaderConstant(kLandOffsetRegister, detail, 1);
        engine.apiSetTextureStageState(1, kColourOp, kDisable);
        engine.apiSetTextureStageState(1, kAlphaOp, kDisable);
        ASSERT_EQ(engine.apiDrawShadingGroup(g), S_OK);
      }
    engine.device()->EndScene();
  }
  testsupport::saveFrame("map_land", kMapSize, kMapSize);
  testsupport::checkGolden(SCENE_GOLDEN_DIR, "demo_land", kMapSize);
}

}  // namespace
