// Render states and texture stages, read back from OpenGL: render states
// applied at once, stage states deferred to Update, the combiners, address
// modes, validation, the save stack, textures that go, and drawn pixels that
// no stage above the first disabled one changes.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>

#include "dx8/core/dxerror.h"
#include "dx8_env.h"
#include "platform/settings/prefs.h"
#include "test_texture.h"

namespace {

using namespace Windows;
using Quarn::dxTextureStages;

// The first value of a query; room for four, since some (GL_POLYGON_MODE)
// write more than one.
GLint getInt(GLenum what) {
  // Starts at zero, so a query that writes nothing reads as 0. On/off states come back as 0 or 1.
  GLint value[4] = {};
  glGetIntegerv(what, value);
  return value[0];
}

// Reads the environment of the active texture unit, so callers must select the unit first.
GLint envInt(GLenum what) {
  GLint value = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, what, &value);
  return value;
}

class GlStages : public dx8test::GlTest {
 protected:
  void SetUp() override {
    dx8test::GlTest::SetUp();
    // Leaves stages null when the base class skipped the test, since there is no device to take it
    // from.
    if (IsSkipped()) return;
    makeDevice(256, 256);
    stages = &device->textureStages();
  }
  // Belongs to the device and is valid only as long as the device is.
  dxTextureStages* stages = nullptr;
};

TEST_F(GlStages, RenderStatesReachOpenGLAtOnce) {
  struct Case {
    DWORD state, value;
    GLenum query;
    GLint expected;
  };
  // The order of the cases matters. Those with a value that has no effect, such as ZFUNC 0 or
  // STENCILPASS 9, expect OpenGL to keep what the case before them set.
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
    // The value is recorded even when OpenGL ignores it: after ZFUNC 0 the record says 0 while the
    // depth test stays at GL_GREATER.
    EXPECT_EQ(stages->renderState(static_cast<int>(c.state)), c.value);
    EXPECT_EQ(getInt(c.query), c.expected);
  }
  // Direct3D gives the reference as 0 to 255 and OpenGL wants 0 to 1: 51 / 255 = 0.2.
  device->SetRenderState(D3DRS_ALPHAREF, 51);
  GLfloat ref = 0;
  glGetFloatv(GL_ALPHA_TEST_REF, &ref);
  EXPECT_NEAR(ref, 0.2f, 1e-6);
  // Direct3D 8 passes float states as their bits in a DWORD. A plain conversion would hand over
  // the integer 4, which read as a float is almost zero.
  device->SetRenderState(D3DRS_POINTSIZE, std::bit_cast<DWORD>(4.0f));
  GLfloat size = 0;
  glGetFloatv(GL_POINT_SIZE, &size);
  EXPECT_EQ(size, 4.0f);
  // The colour is ARGB and OpenGL wants RGBA floats: the byte 0xFF becomes red 1.0, and the top
  // byte 0x80 moves to the end as 128 / 255.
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
  // Clears the dirty marks first, so that those found below can come only from the texture factor.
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
  // OpenGL keeps the constant colour separately in each texture unit, so one change of the factor
  // has to be sent again for every stage, including those that are off.
  for (int s = 0; s < dxTextureStages::kStages; ++s) EXPECT_EQ(stages->stage(s).dirty, 1) << s;
}

TEST_F(GlStages, StageStatesAreStoredUntilUpdate) {
  const int units = stages->unitCount();
  ASSERT_GE(units, 2);
  // The first stage past the last unit. Switching it off is accepted, because code that uses all
  // units still closes the chain with one more disable; any real state there fails.
  const DWORD beyond = static_cast<DWORD>(units);
  EXPECT_EQ(device->SetTextureStageState(beyond, D3DTSS_COLOROP, D3DTOP_DISABLE), 0);
  EXPECT_EQ(device->SetTextureStageState(beyond, D3DTSS_COLORARG1, D3DTA_TEXTURE), Quarn::kDxFail);
  stages->Update(true);
  EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1), 0);
  // The call reports success but changes nothing, so there is nothing for Update to send.
  EXPECT_EQ(stages->stage(0).dirty, 0);  // ignored type

  EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), 0);
  EXPECT_EQ(stages->stage(0).dirty, 1);
  // Selects unit 0, since the environment queries below read the active unit.
  glActiveTexture(GL_TEXTURE0);
  EXPECT_NE(envInt(GL_COMBINE_RGB), GL_MODULATE);  // not yet
  stages->Update(false);
  EXPECT_EQ(envInt(GL_COMBINE_RGB), GL_MODULATE);

  // With stage 0 off, stage 1 is not set up and stays dirty.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // Asked for directly, the stage still looks below itself: stage 0 is off, so the new operation
  // is not sent. The dirty mark must stay, or the change would be lost when stage 0 comes back on.
  stages->UpdateStage(1, false);
  EXPECT_EQ(stages->stage(1).dirty, 1);
}

TEST_F(GlStages, Combiners) {
  dx8test::TestTexture texture(GL_TEXTURE_2D);
  struct Case {
    // What goes in on the Direct3D side, followed by what the environment of unit 0 must then
    // hold.
    const char* what;
    DWORD colourOp, colourArg1, colourArg2, alphaOp, alphaArg1;
    GLint mode, combineRgb, source0, source1, rgbScale;
  };
  // A product puts the second argument in source 0 and the first in source 1, which does not alter
  // the result. Selecting one gives GL_REPLACE; when colour and alpha both select the texture, the
  // whole unit uses the plain replace mode. At stage 0 there is no earlier result, so
  // D3DTA_CURRENT is read as the diffuse colour.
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
  // Bound once for all cases; only the stage states differ from here on, and each case overwrites
  // the ones before it.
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
    // The doubling of MODULATE2X is done by the unit's scale, so it must return to 1 for
    // operations that do not double.
    EXPECT_EQ(scale, static_cast<float>(c.rgbScale));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.glName()));
  }
  device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
  // Taking the texture away switches texturing off at once, without waiting for an Update.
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
  // The two Direct3D filters become one OpenGL value: linear within a level, nearest between
  // levels. The enlarging filter was not set here and is expected to be GL_NEAREST.
  EXPECT_EQ(value, GL_LINEAR_MIPMAP_NEAREST);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
  EXPECT_EQ(value, GL_NEAREST);

  // A rectangle texture clamps and never uses mipmaps.
  dx8test::TestTexture rectangle(GL_TEXTURE_RECTANGLE);
  // The states of stage 0 stay as they were, mirror on V included. Rectangle textures allow
  // neither repeating nor mipmaps, so the same states must give other OpenGL values for this
  // target.
  device->SetTexture(0, &rectangle);
  stages->Update(false);
  glGetTexParameteriv(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, &value);
  EXPECT_EQ(value, GL_CLAMP);
  glGetTexParameteriv(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, &value);
  EXPECT_EQ(value, GL_CLAMP);
  glGetTexParameteriv(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR);
  // Only one target may be on for the unit: an enabled 2D target left from the plain texture would
  // be wrong here.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // Empties the stage before the two local textures are destroyed.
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
  // The extension is checked again after the preference has changed, so the next validation sees
  // it as forbidden.
  settings->_checkExtension("GL_ARB_texture_env_dot3");
  EXPECT_EQ(device->ValidateDevice(&passes), Quarn::kDxFail);
  glActiveTexture(GL_TEXTURE0);
  // The refused operation does not reach the combiner, which holds GL_REPLACE instead of a dot
  // product.
  EXPECT_EQ(envInt(GL_COMBINE_RGB), GL_REPLACE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // The device is not left in a failed state: with an operation that is allowed, validation
  // succeeds again.
  EXPECT_EQ(device->ValidateDevice(&passes), 0);
}

TEST_F(GlStages, PushAndPopAreFourDeep) {
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetRenderState(D3DRS_ALPHAREF, 10);
  // Each Push saves the values from before the change that follows it, so the four slots hold the
  // references 10, 20, 21 and 22. The fifth Push saves nothing, and the current value ends at 24.
  for (int i = 0; i < 5; ++i) {
    stages->Push();  // the fifth logs "push() called when stack full"
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(20 + i));
  }
  EXPECT_EQ(stages->depth(), 4);
  for (int i = 3; i >= 0; --i) {
    stages->Pop();
    // The pops give 22, 21, 20 and finally 10. Had the fifth Push replaced the top slot, the first
    // pop would give 23.
    EXPECT_EQ(stages->renderState(D3DRS_ALPHAREF), i == 0 ? 10u : static_cast<DWORD>(20 + i - 1));
  }
  EXPECT_EQ(stages->depth(), 0);
  // OpenGL itself is back at the saved state, not just the record checked on the next line.
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_EQ(stages->renderState(D3DRS_ALPHATESTENABLE), 0u);
  stages->Pop();  // logs "pop() called on empty stack"
  // A Pop too many must leave the depth at 0 and not take it below.
  EXPECT_EQ(stages->depth(), 0);
}

// A texture that goes leaves no stage holding it, in the stage records or in
// the save stack; a forced update (validation binds every stage's texture
// again) then touches nothing freed.
TEST_F(GlStages, ATextureThatGoesLeavesNoStageHoldingIt) {
  // Held by pointer so that it can be destroyed in the middle of the test, while the stages and
  // the saved records still refer to it.
  auto going = std::make_unique<dx8test::TestTexture>(GL_TEXTURE_2D);
  const auto kept = std::make_unique<dx8test::TestTexture>(GL_TEXTURE_2D);
  ASSERT_GE(stages->unitCount(), 2);
  device->SetTexture(0, going.get());
  device->SetTexture(1, kept.get());
  // The saved records now have the first texture on stage 0 and the second on stage 1. Stage 1 is
  // then changed, so the live and the saved records refer to the dying texture in different
  // places.
  stages->Push();
  device->SetTexture(1, going.get());
  going.reset();
  auto held = [&](int stage) {
    // Starts as null, so a stage without a texture gives null whether or not the call writes to
    // it.
    Quarn::StageTexture* texture = nullptr;
    stages->GetTexture(stage, &texture);
    return texture;
  };
  EXPECT_EQ(held(0), nullptr);
  EXPECT_EQ(held(1), nullptr);
  stages->Pop();
  EXPECT_EQ(held(0), nullptr) << "the saved stage records";
  // Only references to the destroyed texture are cleared; the other one comes back from the saved
  // records unchanged.
  EXPECT_EQ(held(1), kept.get());
  DWORD passes = 0;
  EXPECT_EQ(device->ValidateDevice(&passes), 0);
  EXPECT_EQ(held(1), kept.get());
}

// A full-screen quad of one colour with one texture-coordinate set (FVF
// 0x142), drawn after a clear; the colour read back from its middle.
std::array<uint8_t, 4> drawQuad(IDirect3DDevice8* device, uint32_t colour) {
  // The members follow the order the format code demands: position, diffuse colour, texture
  // coordinates, 24 bytes in all. Moving a member would break the drawing without any compile
  // error.
  struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
  };
  // Two triangles that cover the window from -1 to 1 in both directions.
  const Vertex quad[] = {
      {-1, -1, 0.5f, colour, 0, 0}, {-1, 1, 0.5f, colour, 0, 1}, {1, 1, 0.5f, colour, 1, 1},
      {-1, -1, 0.5f, colour, 0, 0}, {1, 1, 0.5f, colour, 1, 1},  {1, -1, 0.5f, colour, 1, 0},
  };
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0), 0);
  EXPECT_EQ(device->SetVertexShader(0x142), 0);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(Vertex)), 0);
  // The middle of the 256x256 window the fixture makes. It lies near the line where the triangles
  // meet, which does not matter as both have the same colour.
  return dx8test::readPixel(128, 128);
}

TEST_F(GlStages, StagesAboveTheFirstDisabledOneChangeNoDraw) {
  // Stage 0 modulates a white texture with the diffuse colour; each further
  // stage modulates the result with a grey texture. A one-stage draw
  // disables stage 1 only, as the engine's presets do, so the stages above
  // keep the states the wider draw left them.
  struct Case {
    // The cases vary how many stages are left set up above stage 1, which of them is rebound, and
    // whether that happens before or after OpenGL was last brought up to date.
    int stages;              // of the wider draw
    int bound;               // the stage that gets another texture in between
    bool beforeOneStage;     // bound before the one-stage states, else after a one-stage draw
    bool savedPass = false;  // a one-stage pass between Push and Pop after the wider draw
  };
  const Case cases[] = {
      {.stages = 2, .bound = 1, .beforeOneStage = true},
      {.stages = 3, .bound = 2, .beforeOneStage = true},
      {.stages = 3, .bound = 2, .beforeOneStage = false},
      {.stages = 4, .bound = 2, .beforeOneStage = true},
      {.stages = 4, .bound = 2, .beforeOneStage = false},
      {.stages = 4, .bound = 3, .beforeOneStage = false},
      {.stages = 4, .bound = 2, .beforeOneStage = true, .savedPass = true},
  };
  ASSERT_GE(stages->unitCount(), 4);
  constexpr uint32_t kDiffuse = 0xFFC8A078u;  // (200, 160, 120)
  constexpr int kWhite = 0xFF, kEnvironment = 0x40;
  // Stage 0 is white and so leaves the diffuse colour as it is. The other greys all differ, so a
  // stage wrongly taking part, or left out, changes the product.
  constexpr int kGreys[4] = {kWhite, 0x80, 0xC0, 0xA0};
  auto greyTexture = [](int grey) {
    const auto g = static_cast<uint32_t>(grey);
    return std::make_unique<dx8test::TestTexture>(GL_TEXTURE_2D,
                                                  0xFF000000u | g << 16 | g << 8 | g);
  };
  // They live outside the loop, so no stage ever refers to a destroyed texture between cases.
  std::unique_ptr<dx8test::TestTexture> textures[4], environment = greyTexture(kEnvironment);
  for (int s = 0; s < 4; ++s) textures[s] = greyTexture(kGreys[s]);
  // Lighting would replace the vertex colour that the expected values are computed from.
  glDisable(GL_LIGHTING);
  device->SetRenderState(D3DRS_ZENABLE, 0);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.stages << " stages, another texture on stage " << c.bound
                 << (c.beforeOneStage ? " before" : " after") << " the one-stage states"
                 << (c.savedPass ? ", after a saved one-stage pass" : ""));
    // A fresh copy for each case, since bind changes one entry to the grey of the new texture.
    int greyOn[4] = {kGreys[0], kGreys[1], kGreys[2], kGreys[3]};
    // The diffuse colour through stages 0 .. count - 1.
    auto expectStages = [&](const std::array<uint8_t, 4>& pixel, int count) {
      float scale = 1;
      for (int s = 0; s < count; ++s) scale *= static_cast<float>(greyOn[s]) / 255;
      const int diffuse[3] = {200, 160, 120};
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(pixel[channel], diffuse[channel] * scale, 2.0)
            << count << " stage(s), channel " << channel;
    };
    for (int s = 0; s < c.stages; ++s) {
      const auto stage = static_cast<DWORD>(s);
      device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
      device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      // Stage 0 has no earlier result to work on, so it starts from the diffuse colour.
      device->SetTextureStageState(stage, D3DTSS_COLORARG2, s == 0 ? D3DTA_DIFFUSE : D3DTA_CURRENT);
      device->SetTexture(stage, textures[s].get());
    }
    // With four stages this addresses stage 4, which may be one past the last unit; a disable is
    // accepted there.
    device->SetTextureStageState(static_cast<DWORD>(c.stages), D3DTSS_COLOROP, D3DTOP_DISABLE);
    expectStages(drawQuad(device, kDiffuse), c.stages);
    if (c.savedPass) {
      // The inner pass changes OpenGL, and Pop then restores the wider states. This covers the
      // case where OpenGL and the restored records could disagree about the upper stages.
      stages->Push();
      stages->SetOneTextureOnly();
      stages->Update(false);
      stages->Pop();
    }

    // Changes the texture and the expected grey together, so later expectations follow the new
    // binding.
    auto bind = [&] {
      device->SetTexture(static_cast<DWORD>(c.bound), environment.get());
      greyOn[c.bound] = kEnvironment;
    };
    if (c.beforeOneStage) bind();
    // Stages 2 and 3 keep their operations and textures. They must stay without effect just
    // because stage 1 is off.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    if (!c.beforeOneStage) {
      // This draw brings OpenGL to the one-stage state first, so the texture is then bound to a
      // stage that is already switched off.
      expectStages(drawQuad(device, kDiffuse), 1);
      bind();
    }
    // The result must be the plain diffuse colour, 200, 160, 120. With three stages, a stage 2
    // still at work would darken it by the new grey, to about a quarter.
    expectStages(drawQuad(device, kDiffuse), 1);

    // Opening stage 1 again brings back the stages above it as they stand.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // The new texture counts now. With three stages and stage 2 rebound, red is 200 * 128 / 255 *
    // 64 / 255 = 25.2; an answer near 75.6 would mean the old texture was still in use.
    expectStages(drawQuad(device, kDiffuse), c.stages);

    // Leaves stage 0 modulating, the others off and no textures bound, so states of a wide case do
    // not reach a narrower one after it.
    for (DWORD s = 0; s < 4; ++s) {
      device->SetTextureStageState(s, D3DTSS_COLOROP, s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
      device->SetTexture(s, static_cast<IDirect3DBaseTexture8*>(nullptr));
    }
  }
}

}  // namespace
