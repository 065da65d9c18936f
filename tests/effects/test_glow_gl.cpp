// A particle system, an oriented sprite and a direct-fire beam drawn through
// the engine's device on the display's OpenGL (llvmpipe under Xvfb): each
// frame is read back; where the quad lies the pixels have the expected
// colour, elsewhere the background. The frames are saved as PNGs in the
// temporary folder for looking at.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "dx8/core/d3dx8math.h"
#include "effects/particles/particlesystem.h"
#include "effects/sprites/orientedsprite.h"
#include "effects/sprites/sprite.h"
#include "engine/device/shaderprograms.h"
#include "engine/device/texture.h"
#include "gl_env.h"
#include "glow_fixture.h"
#include "lib/texturewriter.h"
#include "testsupport/glharness.h"

namespace {

using namespace Windows;

constexpr int kGlowSize = 128;
constexpr int kTolerance = 8;

// A camera at (0, 0, -10) looking at the origin.
class CameraHooks : public glowtest::GlowHooks {
 public:
  CameraHooks() {
    const D3DXVECTOR3 eye{0, 0, -10}, at{0, 0, 0}, up{0, 1, 0};
    D3DXMatrixLookAtLH(&viewTransform, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&mProjection, 0.9f, 1.0f, 1.0f, 100.0f);
  }
  void projectionMatrix(D3DXMATRIX* out) override { *out = mProjection; }

 private:
  D3DXMATRIX mProjection;
};

class GlGlow : public enginetest::GlDeviceTest {
 protected:
  GlGlow() : GlDeviceTest(kGlowSize) {}
  void SetUp() override {
    GlDeviceTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    initShaderPrograms();
    Tools::TextureDescription d;
    std::string error;
    ASSERT_TRUE(Tools::ParseTextureDescription("size 8 8\nrect 0 0 8 8 FFFFFFFF\n", &d, &error))
        << error;
    d.format = Tools::TextureFileFormat::kTga;
    Tools::Bytes file = Tools::TextureFileBytes(d);
    white = new enTexture;
    unsigned char* cursor = file.data();
    ASSERT_EQ(white->CreateFromMemory(&cursor, static_cast<unsigned long>(file.size()), 6), S_OK);
  }
  void TearDown() override {
    SAFE_RELEASE(white);
    GlDeviceTest::TearDown();
  }

  // Draws what the effect queued into a cleared frame and saves it.
  void drawQueued(const char* name) {
    engine.setClearColor({0, 0, 0, 1});
    engine.apiBeginScene();
    engine.apiClear();
    for (const auto& [group, queue] : hooks.queued) {
      if (!queue) continue;
      engine.apiApplyMaterial(group->materialType);
      engine.apiSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      engine.apiSetShader(group);
      engine.apiDrawShadingGroup(group);
    }
    engine.device()->EndScene();
    const std::string path = testsupport::saveFrame(name, kGlowSize, kGlowSize);
    RecordProperty(name, path);
  }
  static void expectColour(int x, int y, std::array<int, 3> want, const char* where) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, y);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(p[c], want[c], kTolerance)
          << where << " channel " << c << " at " << x << "," << y;
  }

  CameraHooks hooks;
  enTexture* white = nullptr;
};

TEST_F(GlGlow, ParticleQuadTakesItsColourDoubled) {
  enParticleSubEmitter d = glowtest::stillSubEmitter(0.001f, 100, 1);
  d.size = 3;
  d.materialType = 7;
  glowtest::constantTrack(d.redTrack, 0.25f);
  glowtest::constantTrack(d.greenTrack, 0.125f);
  glowtest::constantTrack(d.blueTrack, 0.0f);
  const enParticleEmitter e = glowtest::emitterOf({d});
  auto* ps = new enSimpleParticleSystemEffect;
  ps->Initialize(&e);
  enParticleSubEmitterState& s = ps->emitterState.subEmitterStates[0];
  s.texture = white;
  white->AddRef();
  s.shadingGroup.textures[0] = white;
  ps->apiUpdate(0.01f);
  ps->apiRenderEffect();
  drawQueued("glow_particle");
  // Half-size 3 at distance 10: about 19 pixels each way from the centre.
  expectColour(64, 64, {128, 64, 0}, "particle centre");
  expectColour(64 + 14, 64 - 14, {128, 64, 0}, "particle corner");
  expectColour(64 + 30, 64, {0, 0, 0}, "beside the particle");
  expectColour(5, 5, {0, 0, 0}, "background");
  ps->Release();
}

TEST_F(GlGlow, CameraFacingSpriteShowsItsEmissiveColour) {
  D3DMATERIAL8 m{};
  m.Emissive = {0, 0.5f, 1, 1};
  auto* sprite = new enOrientedSpriteEffect;
  ASSERT_EQ(
      sprite->Initialize("white", 4, 2, &m, nullptr, nullptr, 0, nullptr, 0, ENLOCALPOS_ORIGIN, 0),
      0);
  sprite->texture = white;
  white->AddRef();
  sprite->ShadingGroup.textures[0] = white;
  sprite->apiRenderEffect();
  drawQueued("glow_sprite");
  // 4 x 2 at distance 10: about 26 pixels each way across, 13 up and down.
  expectColour(64, 64, {0, 128, 255}, "sprite centre");
  expectColour(64 + 20, 64 + 8, {0, 128, 255}, "sprite corner");
  expectColour(64, 64 + 20, {0, 0, 0}, "above the sprite");
  expectColour(64 + 34, 64, {0, 0, 0}, "beside the sprite");
  sprite->Release();
}

TEST_F(GlGlow, BeamRunsFromOwnerToTarget) {
  enTransform owner, target;
  owner.setLocalPosition(-3, 0, 0);
  target.setLocalPosition(3, 0, 0);
  auto* beam = new enDirectFireEffect;
  beam->setTransformOwner(&owner);
  ASSERT_EQ(beam->Initialize(white, &target), 0);
  beam->CurrentCommand.Target = &target;
  beam->apiUpdate(0.01f);
  beam->apiRenderEffect();
  drawQueued("glow_beam");
  // From x = -4 to 4, y from -1 to 1: about 52 pixels each way, 13 up and down.
  expectColour(64, 64, {255, 255, 255}, "beam middle");
  expectColour(64 + 40, 64, {255, 255, 255}, "beam near the target");
  expectColour(64 - 40, 64, {255, 255, 255}, "beam near the owner");
  expectColour(64, 64 + 24, {0, 0, 0}, "above the beam");
  beam->CurrentCommand.Target = nullptr;
  beam->Release();
}

}  // namespace
