// Lights, material and the lighting render states, read back from OpenGL.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dx8/core/dxerror.h"
#include "dx8_env.h"

namespace {

using namespace Windows;

// Sets lighting states, materials and lights through the device and asks OpenGL what it now holds,
// so the translation is checked without drawing. The first test follows the render states and the
// choice of which material colour the vertex colour drives; the second follows the numbers of a
// material and of two kinds of light. Both work on a fresh device from the fixture and put back
// most states they change. The constants are Direct3D state numbers; for the four sources 0 means
// the material, 1 the diffuse and 2 the specular vertex colour.
constexpr DWORD kColorVertex = 141, kDiffuse = 145, kSpecular = 146, kAmbient = 147,
                kEmissive = 148;

class GlLighting : public dx8test::GlTest {
 protected:
  void SetUp() override {
    dx8test::GlTest::SetUp();
    // The base may have skipped the test, and then no device must be made.
    if (IsSkipped()) return;
    makeDevice(256, 256);
  }
};

// OpenGL keeps this parameter even while colour material is off, so the tests check the enable
// flag separately.
GLint colourMaterialMode() {
  GLint mode = 0;
  glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &mode);
  return mode;
}

TEST_F(GlLighting, RenderStatesAndColourMaterial) {
  EXPECT_EQ(device->SetRenderState(D3DRS_LIGHTING, 1), 0);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(device->SetRenderState(D3DRS_LIGHTING, 0), 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  device->SetRenderState(D3DRS_AMBIENT, 0xFF336699u);
  GLfloat ambient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  // The colour word is ARGB, so red is 0x33 (0.2) and blue 0x99 (0.6). Checking both ends would
  // reveal swapped channels.
  EXPECT_NEAR(ambient[0], 0x33 / 255.0f, 1e-6);
  EXPECT_NEAR(ambient[2], 0x99 / 255.0f, 1e-6);
  // A return of 1 here goes with a value that is kept and can be read back.
  EXPECT_EQ(device->lighting().SetState(35, 3), 1);  // fog table mode: stored only
  EXPECT_EQ(device->lighting().renderState(35), 3u);
  EXPECT_EQ(device->lighting().SetState(170, 1), 1);

  // The initial sources: the diffuse vertex colour drives the diffuse.
  device->lighting().UpdateMaterialSource();
  EXPECT_EQ(colourMaterialMode(), GL_DIFFUSE);
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));

  struct Case {
    const char* what;
    DWORD diffuse, specular, ambient, emissive, colourVertex;
    GLint mode;  // 0: colour material off
  };
  // OpenGL lets the vertex colour drive one parameter setting at a time, so the cases fix which
  // one wins. Ambient and diffuse have a joint mode; with emissive and specular both at 1,
  // specular is expected.
  const Case cases[] = {
      {.what = "ambient and diffuse",
       .diffuse = 1,
       .specular = 2,
       .ambient = 1,
       .emissive = 0,
       .colourVertex = 1,
       .mode = GL_AMBIENT_AND_DIFFUSE},
      {.what = "ambient alone",
       .diffuse = 0,
       .specular = 0,
       .ambient = 1,
       .emissive = 0,
       .colourVertex = 1,
       .mode = GL_AMBIENT},
      {.what = "emissive then specular",
       .diffuse = 0,
       .specular = 1,
       .ambient = 0,
       .emissive = 1,
       .colourVertex = 1,
       .mode = GL_SPECULAR},
      {.what = "all from the material",
       .diffuse = 0,
       .specular = 0,
       .ambient = 0,
       .emissive = 0,
       .colourVertex = 1,
       .mode = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device->SetRenderState(kDiffuse, c.diffuse);
    device->SetRenderState(kSpecular, c.specular);
    device->SetRenderState(kAmbient, c.ambient);
    device->SetRenderState(kEmissive, c.emissive);
    // No call to UpdateMaterialSource follows, so the state changes themselves must bring OpenGL
    // up to date.
    device->SetRenderState(kColorVertex, c.colourVertex);
    EXPECT_EQ(glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE, c.mode != 0);
    if (c.mode) {
      EXPECT_EQ(colourMaterialMode(), c.mode);
    }
  }
  device->SetRenderState(kDiffuse, 1);
  // With this state at 0 the vertex colour is ignored, even though the diffuse source still asks
  // for it.
  device->SetRenderState(kColorVertex, 0);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  device->SetRenderState(kColorVertex, 1);

  // The temporary switch-off comes back to the stored state.
  device->SetRenderState(D3DRS_LIGHTING, 1);
  // Switches lighting off in OpenGL only; the stored state stays 1, and the clean-up call restores
  // from it.
  device->lighting().StartTemporaryNoLighting();
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  device->lighting().CleanTemporaryNoLighting();
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  device->SetRenderState(D3DRS_LIGHTING, 0);
}

TEST_F(GlLighting, MaterialAndLights) {
  device->SetRenderState(kDiffuse, 0);  // the material, not the vertex colour
  D3DMATERIAL8 material{};
  material.Diffuse = {0.5f, 0.25f, 1, 1};
  material.Power = 500;
  EXPECT_EQ(device->SetMaterial(&material), 0);
  GLfloat value[4] = {};
  glGetMaterialfv(GL_FRONT, GL_SHININESS, value);
  // OpenGL accepts a shininess of at most 128, so the power of 500 must arrive clamped.
  EXPECT_EQ(value[0], 128.0f);
  // Reads the back face, while the shininess came from the front: the material has to reach both.
  glGetMaterialfv(GL_BACK, GL_DIFFUSE, value);
  EXPECT_EQ(value[1], 0.25f);
  device->SetRenderState(kDiffuse, 1);

  // Identity view: eye space is world space.
  D3DLIGHT8 spot{};
  spot.Type = D3DLIGHT_SPOT;
  spot.Diffuse = {1, 1, 1, 1};
  spot.Position = {1, 2, 3};
  spot.Direction = {0, 0, 1};
  spot.Theta = 0.4f;
  spot.Phi = 0.8f;
  spot.Attenuation0 = 1;
  // A value that is not a number must reach OpenGL as 0, as the linear attenuation read below
  // shows.
  spot.Attenuation1 = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(device->SetLight(2, &spot), 0);
  glGetLightfv(GL_LIGHT2, GL_SPOT_CUTOFF, value);
  // OpenGL takes degrees: the expected 40.1 is 0.7 radians, between Theta's 0.4 and Phi's 0.8.
  EXPECT_NEAR(value[0], 40.1, 0.05);
  glGetLightfv(GL_LIGHT2, GL_LINEAR_ATTENUATION, value);
  EXPECT_EQ(value[0], 0.0f);
  glGetLightfv(GL_LIGHT2, GL_POSITION, value);
  EXPECT_EQ(value[0], 1.0f);
  EXPECT_EQ(value[3], 1.0f);

  D3DLIGHT8 sun{};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Direction = {0, -1, 0};
  EXPECT_EQ(device->SetLight(0, &sun), 0);
  glGetLightfv(GL_LIGHT0, GL_POSITION, value);
  EXPECT_EQ(value[0], 0.0f);
  // A directional light is stored as the direction towards it, so (0, -1, 0) turns into (0, 1, 0).
  // The fourth component 0 marks it as infinitely far, where the spot had 1.
  EXPECT_EQ(value[1], 1.0f);
  EXPECT_EQ(value[3], 0.0f);
  glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, value);
  // 180 is OpenGL's value for a light without a cone.
  EXPECT_EQ(value[0], 180.0f);

  EXPECT_EQ(device->LightEnable(2, 1), 0);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
  EXPECT_EQ(device->LightEnable(2, 0), 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
  // Lights are numbered 0 to 7, so 8 is the first index refused by both calls.
  EXPECT_EQ(device->SetLight(8, &sun), Quarn::kDxFail);
  EXPECT_EQ(device->LightEnable(8, 1), Quarn::kDxFail);
}

}  // namespace
