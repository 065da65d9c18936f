// Render states and texture stages, read back from OpenGL: render states
// applied at once, stage states deferred to Update, the combiners, address
// modes, validation and the save stack.
#include <gtest/gtest.h>

#include <bit>

#include "dx8/core/dxerror.h"
#include "dx8_env.h"
#include "platform/settings/prefs.h"
#include "test_texture.h"

namespace {

using namespace Windows;
using Quarn::dxTextureStages;

// The first value of a query; some (GL_POLYGON_MODE) give more than one.
GLint getInt(GLenum what) {
  GLint values[4] = {};
  glGetIntegerv(what, values);
  return values[0];
}

GLint envInt(GLenum what) {
  GLint value = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, what, &value);
  return value;
}

class GlStages : public dx8test::GlTest {
 protected:
  void SetUp() override {
    dx8test::GlTest::SetUp();
    if (IsSkipped()) return;
    makeDevice(256, 256);
    stages = &device->textureStages();
  }
  dxTextureStages* stages = nullptr;
};

TEST_F(GlStages, RenderStatesReachOpenGLAtOnce) {
  struct Case {
    DWORD state, value;
    GLenum query;
    GLint expected;
  };
  const Case cases[] = {
      {.state = D3DRS_ZENABLE, .value = 0, .query = GL_DEPTH_TEST, .expected = 0},
      {.state = D3DRS_ZENABLE, .value = 2, .query = GL_DEPTH_TEST, .expected = 1},
      {.state = D3DRS_FILLMODE,
       .value = D3DFILL_WIREFRAME,
       .query = GL_POLYGON_MODE,
       .expected = GL_LINE},
      {.state = D3DRS_FILLMODE, .value = 1, .query = GL_POLYGON_MODE, .expected = GL_FILL},
      {.state = D3DRS_SHADEMODE,
       .value = D3DSHADE_FLAT,
       .query = GL_SHADE_MODEL,
       .expected = GL_FLAT},
      {.state = D3DRS_CULLMODE,
       .value = D3DCULL_CW,
       .query = GL_CULL_FACE_MODE,
       .expected = GL_FRONT},
      {.state = D3DRS_CULLMODE, .value = D3DCULL_NONE, .query = GL_CULL_FACE, .expected = 0},
      {.state = D3DRS_ZFUNC,
       .value = D3DCMP_GREATER,
       .query = GL_DEPTH_FUNC,
       .expected = GL_GREATER},
      {.state = D3DRS_ZFUNC, .value = 0, .query = GL_DEPTH_FUNC, .expected = GL_GREATER},
      {.state = D3DRS_SRCBLEND,
       .value = D3DBLEND_SRCALPHA,
       .query = GL_BLEND_SRC,
       .expected = GL_SRC_ALPHA},
      {.state = D3DRS_SRCBLEND,
       .value = D3DBLEND_DESTALPHA,
       .query = GL_BLEND_SRC,
       .expected = GL_SRC_ALPHA},
      {.state = D3DRS_DESTBLEND,
       .value = D3DBLEND_ZERO,
       .query = GL_BLEND_DST,
       .expected = GL_ZERO},
      {.state = D3DRS_ALPHAFUNC,
       .value = D3DCMP_NEVER,
       .query = GL_ALPHA_TEST_FUNC,
       .expected = GL_NEVER},
      {.state = D3DRS_ALPHAFUNC, .value = 0, .query = GL_ALPHA_TEST_FUNC, .expected = GL_NEVER},
      {.state = D3DRS_STENCILPASS,
       .value = 3,
       .query = GL_STENCIL_PASS_DEPTH_PASS,
       .expected = GL_REPLACE},
      {.state = D3DRS_STENCILPASS,
       .value = 9,
       .query = GL_STENCIL_PASS_DEPTH_PASS,
       .expected = GL_REPLACE},
      {.state = D3DRS_STENCILREF, .value = 5, .query = GL_STENCIL_REF, .expected = 5},
      {.state = D3DRS_FOGVERTEXMODE,
       .value = D3DFOG_LINEAR,
       .query = GL_FOG_MODE,
       .expected = GL_LINEAR},
      {.state = D3DRS_NORMALIZENORMALS, .value = 1, .query = GL_NORMALIZE, .expected = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " = " << c.value);
    EXPECT_EQ(device->SetRenderState(c.state, c.value), 0);
    EXPECT_EQ(stages->renderState(static_cast<int>(c.state)), c.value);
    EXPECT_EQ(getInt(c.query), c.expected);
  }
  device->SetRenderState(D3DRS_ALPHAREF, 51);
  GLfloat ref = 0;
  glGetFloatv(GL_ALPHA_TEST_REF, &ref);
  EXPECT_NEAR(ref, 0.2f, 1e-6);
  device->SetRenderState(D3DRS_POINTSIZE, std::bit_cast<DWORD>(4.0f));
  GLfloat size = 0;
  glGetFloatv(GL_POINT_SIZE, &size);
  EXPECT_EQ(size, 4.0f);
  device->SetRenderState(D3DRS_FOGCOLOR, 0x80FF0000u);
  GLfloat fog[4];
  glGetFloatv(GL_FOG_COLOR, fog);
  EXPECT_EQ(fog[0], 1.0f);
  EXPECT_NEAR(fog[3], 128 / 255.0f, 1e-6);

  // Outside the table: stored only, or refused above 172.
  EXPECT_EQ(stages->SetState(10, 77), 1);
  EXPECT_EQ(stages->renderState(10), 77u);
  EXPECT_EQ(stages->SetState(173, 1), Quarn::kDxFail);
  EXPECT_EQ(device->SetRenderState(173, 1), Quarn::kDxFail);
}

TEST_F(GlStages, TextureFactorMarksEveryStageDirty) {
  stages->Update(true);
  // Stage 1 is off at first, so the stages above it are left dirty.
  EXPECT_EQ(stages->stage(0).dirty, 0);
  EXPECT_EQ(stages->stage(1).dirty, 0);
  EXPECT_EQ(stages->SetState(D3DRS_TEXTUREFACTOR, 0x80FF0000u), 0);
  const float* factor = stages->textureFactor();
  EXPECT_EQ(factor[0], 1.0f);
  EXPECT_EQ(factor[1], 0.0f);
  EXPECT_EQ(factor[2], 0.0f);
  EXPECT_NEAR(factor[3], 128 / 255.0f, 1e-6);
  for (int s = 0; s < dxTextureStages::kStages; ++s) EXPECT_EQ(stages->stage(s).dirty, 1) << s;
}

TEST_F(GlStages, StageStatesAreStoredUntilUpdate) {
  const int units = stages->unitCount();
  ASSERT_GE(units, 2);
  const DWORD beyond = static_cast<DWORD>(units);
  EXPECT_EQ(device->SetTextureStageState(beyond, D3DTSS_COLOROP, D3DTOP_DISABLE), 0);
  EXPECT_EQ(device->SetTextureStageState(beyond, D3DTSS_COLORARG1, D3DTA_TEXTURE), Quarn::kDxFail);
  stages->Update(true);
  EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1), 0);
  EXPECT_EQ(stages->stage(0).dirty, 0);  // ignored type

  EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), 0);
  EXPECT_EQ(stages->stage(0).dirty, 1);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_NE(envInt(GL_COMBINE_RGB), GL_MODULATE);  // not yet
  stages->Update(false);
  EXPECT_EQ(envInt(GL_COMBINE_RGB), GL_MODULATE);

  // With stage 0 off, stage 1 is not set up and stays dirty.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  stages->UpdateStage(1, false);
  EXPECT_EQ(stages->stage(1).dirty, 1);
}

TEST_F(GlStages, Combiners) {
  dx8test::TestTexture texture(GL_TEXTURE_2D);
  struct Case {
    const char* what;
    DWORD colourOp, colourArg1, colourArg2, alphaOp, alphaArg1;
    GLint mode, combineRgb, source0, source1, rgbScale;
  };
  const Case cases[] = {
      {.what = "modulate texture, diffuse",
       .colourOp = D3DTOP_MODULATE,
       .colourArg1 = D3DTA_TEXTURE,
       .colourArg2 = D3DTA_DIFFUSE,
       .alphaOp = D3DTOP_SELECTARG1,
       .alphaArg1 = D3DTA_TEXTURE,
       .mode = GL_COMBINE,
       .combineRgb = GL_MODULATE,
       .source0 = GL_PRIMARY_COLOR,
       .source1 = GL_TEXTURE,
       .rgbScale = 1},
      {.what = "select texture",
       .colourOp = D3DTOP_SELECTARG1,
       .colourArg1 = D3DTA_TEXTURE,
       .colourArg2 = D3DTA_DIFFUSE,
       .alphaOp = D3DTOP_SELECTARG1,
       .alphaArg1 = D3DTA_TEXTURE,
       .mode = GL_REPLACE,
       .combineRgb = GL_REPLACE,
       .source0 = GL_TEXTURE,
       .source1 = GL_PRIMARY_COLOR,
       .rgbScale = 1},
      {.what = "select the second",
       .colourOp = D3DTOP_SELECTARG2,
       .colourArg1 = D3DTA_TEXTURE,
       .colourArg2 = D3DTA_TFACTOR,
       .alphaOp = D3DTOP_SELECTARG1,
       .alphaArg1 = D3DTA_TEXTURE,
       .mode = GL_COMBINE,
       .combineRgb = GL_REPLACE,
       .source0 = GL_CONSTANT,
       .source1 = GL_CONSTANT,
       .rgbScale = 1},
      {.what = "modulate 2x",
       .colourOp = D3DTOP_MODULATE2X,
       .colourArg1 = D3DTA_DIFFUSE,
       .colourArg2 = D3DTA_CURRENT,
       .alphaOp = D3DTOP_DISABLE,
       .alphaArg1 = D3DTA_TEXTURE,
       .mode = GL_COMBINE,
       .combineRgb = GL_MODULATE,
       .source0 = GL_PRIMARY_COLOR,
       .source1 = GL_PRIMARY_COLOR,
       .rgbScale = 2},
  };
  device->SetTexture(0, &texture);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.colourOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colourArg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colourArg2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
    stages->Update(false);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(envInt(GL_TEXTURE_ENV_MODE), c.mode);
    EXPECT_EQ(envInt(GL_COMBINE_RGB), c.combineRgb);
    EXPECT_EQ(envInt(GL_SOURCE0_RGB), c.source0);
    EXPECT_EQ(envInt(GL_SOURCE1_RGB), c.source1);
    GLfloat scale = 0;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
    EXPECT_EQ(scale, static_cast<float>(c.rgbScale));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.glName()));
  }
  device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GlStages, AddressModesAndFilters) {
  dx8test::TestTexture plain(GL_TEXTURE_2D);
  device->SetTexture(0, &plain);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  stages->Update(false);
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
  EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
  EXPECT_EQ(value, GL_MIRRORED_REPEAT);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR_MIPMAP_NEAREST);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
  EXPECT_EQ(value, GL_NEAREST);

  // A rectangle texture clamps and never uses mipmaps.
  dx8test::TestTexture rectangle(GL_TEXTURE_RECTANGLE);
  device->SetTexture(0, &rectangle);
  stages->Update(false);
  glGetTexParameteriv(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, &value);
  EXPECT_EQ(value, GL_CLAMP);
  glGetTexParameteriv(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, &value);
  EXPECT_EQ(value, GL_CLAMP);
  glGetTexParameteriv(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
}

TEST_F(GlStages, ValidateRefusesDot3TheCardSettingsForbid) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
  DWORD passes = 0;
  EXPECT_EQ(device->ValidateDevice(&passes), 0);  // Mesa has the extension
  EXPECT_EQ(passes, 1u);
  Quarn::CardSettings* settings = stages->cardSettings();
  ASSERT_NE(settings, nullptr);
  ASSERT_EQ(
      Quarn::Prefs::instance()->set(settings->section().c_str(), "GL_ARB_texture_env_dot3", "-1"),
      1);
  settings->_checkExtension("GL_ARB_texture_env_dot3");
  EXPECT_EQ(device->ValidateDevice(&passes), Quarn::kDxFail);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(envInt(GL_COMBINE_RGB), GL_REPLACE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  EXPECT_EQ(device->ValidateDevice(&passes), 0);
}

TEST_F(GlStages, PushAndPopAreFourDeep) {
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetRenderState(D3DRS_ALPHAREF, 10);
  for (int i = 0; i < 5; ++i) {
    stages->Push();  // the fifth logs "push() called when stack full"
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(20 + i));
  }
  EXPECT_EQ(stages->depth(), 4);
  for (int i = 3; i >= 0; --i) {
    stages->Pop();
    EXPECT_EQ(stages->renderState(D3DRS_ALPHAREF), i == 0 ? 10u : static_cast<DWORD>(20 + i - 1));
  }
  EXPECT_EQ(stages->depth(), 0);
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_EQ(stages->renderState(D3DRS_ALPHATESTENABLE), 0u);
  stages->Pop();  // logs "pop() called on empty stack"
  EXPECT_EQ(stages->depth(), 0);
}

}  // namespace
