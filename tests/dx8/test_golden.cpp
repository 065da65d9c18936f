// Scenes drawn through the device at 256x256 and compared with the PNGs in
// tests/dx8/golden/: a lit cube, fog with alpha test, a two-stage combine,
// points of every vertex format row and a DXT1 texture on a quad (and an
// 800 x 600 picture checked by probes). TESSARCH_REGENERATE_GOLDEN=1 writes
// the PNGs anew instead of comparing.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "dx8/d3dx/d3dx8tex.h"
#include "dx8_env.h"
#include "lib/ddswriter.h"
#include "lib/texturewriter.h"
#include "test_texture.h"

namespace {

using namespace Windows;

// Draws small fixed scenes through a Direct3D 8 style device on top of OpenGL and checks the
// resulting frame. GlGolden puts the device into one known state before a test and resets much of
// it afterwards, since leftover states could change the next picture. A test builds its vertices,
// sets the states it is about, draws, then passes the frame to checkGolden or reads pixels back.
// GlGoldenTexture adds a shared textured quad. The side of 256 pixels also underlies the tests'
// pixel arithmetic, so changing it breaks both the probes and the stored pictures.
constexpr int kSize = 256;

// Fixes the folder and frame size, so a test names only its picture. The name must be unique among
// the scenes, or two of them would share one PNG.
void checkGolden(const char* name) {
  testsupport::checkGolden(DX8_GOLDEN_DIR, name, kSize);
}

class GlGolden : public dx8test::GlTest {
 protected:
  void SetUp() override {
    dx8test::GlTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be tested for here
    // before a device is made.
    if (IsSkipped()) return;
    makeDevice(kSize, kSize);
    const D3DVIEWPORT8 viewport{0, 0, kSize, kSize, 0, 1};
    device->SetViewport(&viewport);
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_FOGENABLE, 0);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    device->textureStages().SetColorOnly();
    device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
    device->SetTexture(1, static_cast<IDirect3DBaseTexture8*>(nullptr));
    // The dark grey stays visible wherever a scene draws nothing, so it is part of the stored
    // pictures. Depth is cleared to 1, the far end, so that the first thing drawn passes the depth
    // test.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020u, 1, 0);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    D3DXMATRIX view, projection;
    // The eye stands 1.5 above and 4 in front of the origin and looks along positive z, as the
    // left-handed matrices expect. Tests that want plain clip coordinates replace both matrices
    // with the identity.
    const D3DXVECTOR3 eye{0, 1.5f, -4}, at{0, 0, 0}, up{0, 1, 0};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.9f, 1.0f, 1.0f, 20.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when there may be no device, and after a failed
    // ASSERT, which is why the common states are reset here and not at the end of each test.
    if (device) {
      device->SetRenderState(D3DRS_LIGHTING, 0);
      device->SetRenderState(D3DRS_FOGENABLE, 0);
      device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
      device->SetRenderState(D3DRS_ZENABLE, 0);
      device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
      device->SetTexture(1, static_cast<IDirect3DBaseTexture8*>(nullptr));
      device->textureStages().SetColorOnly();
      device->textureStages().Update(false);
      // Undoes the point size of 5 that the points test asks for; 1 is OpenGL's own default.
      glPointSize(1);
    }
    dx8test::GlTest::TearDown();
  }
};

// The field order must follow vertex format 0x112: position, normal, one texture coordinate pair,
// 32 bytes in all.
struct GoldenNormalVertex {
  float x, y, z, nx, ny, nz, u, v;
};

// Gives each face its own four vertices, because a corner shared by three faces would need three
// different normals. That makes 24 vertices and 36 indices.
TEST_F(GlGolden, LitCubeWithMaterialAndSpotLight) {
  std::vector<GoldenNormalVertex> vertices;
  std::vector<uint16_t> indices;
  const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const auto& n : faces) {
    // Two axes across the face.
    const float a[3] = {n[1] != 0 || n[2] != 0 ? 1.0f : 0.0f, n[0] != 0 ? 1.0f : 0.0f, 0};
    // The cross product of n and a, which gives the second axis in the face. For n = (1,0,0), a is
    // (0,1,0) and b comes out as (0,0,1).
    float b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
    // Taken before the four corners are added, so that the face's indices count from its own first
    // vertex.
    const auto base = static_cast<uint16_t>(vertices.size());
    for (int corner = 0; corner < 4; ++corner) {
      // With t below, the corners run round the edge: (-1,-1), (1,-1), (1,1), (-1,1). The index
      // pattern 0,1,2 and 0,2,3 needs this order to cover the square with two triangles along one
      // diagonal.
      const float s = corner == 1 || corner == 2 ? 1.0f : -1.0f;
      const float t = corner >= 2 ? 1.0f : -1.0f;
      vertices.push_back({n[0] + s * a[0] + t * b[0], n[1] + s * a[1] + t * b[1],
                          n[2] + s * a[2] + t * b[2], n[0], n[1], n[2], 0, 0});
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(base + i));
  }
  // Only the positions shrink, to a half side of 0.7; the normals keep length 1, which the
  // lighting relies on.
  for (GoldenNormalVertex& v : vertices) v.x *= 0.7f, v.y *= 0.7f, v.z *= 0.7f;

  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  const auto vbBytes = static_cast<UINT>(vertices.size() * sizeof(GoldenNormalVertex));
  const auto ibBytes = static_cast<UINT>(indices.size() * 2);
  ASSERT_EQ(device->CreateVertexBuffer(vbBytes, 0, 0x112, D3DPOOL{}, &vb), 0);
  ASSERT_EQ(device->CreateIndexBuffer(ibBytes, 0, D3DFMT_INDEX16, D3DPOOL{}, &ib), 0);
  BYTE* at = nullptr;
  vb->Lock(0, 0, &at, 0);
  std::memcpy(at, vertices.data(), vbBytes);
  vb->Unlock();
  ib->Lock(0, 0, &at, 0);
  std::memcpy(at, indices.data(), ibBytes);
  ib->Unlock();

  D3DXMATRIX world;
  D3DXMatrixRotationYawPitchRoll(&world, 0.6f, 0.3f, 0);
  device->SetTransform(D3DTS_WORLD, &world);
  D3DMATERIAL8 material{};
  material.Diffuse = {0.9f, 0.3f, 0.2f, 1};
  material.Ambient = {0.9f, 0.3f, 0.2f, 1};
  material.Specular = {1, 1, 1, 1};
  material.Power = 20;
  device->SetRenderState(145, 0);  // diffuse from the material
  device->SetMaterial(&material);
  // The light aims at the middle of the cube: from (-1.5, 3, -3), three steps of the direction
  // (0.5, -1, 1) end at the origin. Theta and Phi are the full inner and outer cone angles in
  // radians.
  D3DLIGHT8 spot{};
  spot.Type = D3DLIGHT_SPOT;
  spot.Diffuse = {1, 1, 1, 1};
  spot.Specular = {1, 1, 1, 1};
  spot.Position = {-1.5f, 3, -3};
  spot.Direction = {0.5f, -1, 1};
  spot.Theta = 0.3f;
  spot.Phi = 0.6f;
  spot.Attenuation0 = 1;
  device->SetLight(0, &spot);
  device->LightEnable(0, 1);
  // Gives faces outside the cone some colour: 0x30 is about 0.19, times the material's red of 0.9
  // about 0.17.
  device->SetRenderState(D3DRS_AMBIENT, 0xFF303030u);
  device->SetRenderState(D3DRS_LIGHTING, 1);
  device->SetVertexShader(0x112);
  device->SetStreamSource(0, vb, sizeof(GoldenNormalVertex));
  device->SetIndices(ib, 0);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                                         0, 12),
            0);
  checkGolden("lit_cube");
  // The fixture's TearDown does not touch light 0 or state 145, so the test puts both back itself.
  device->LightEnable(0, 0);
  device->SetRenderState(145, 1);
  vb->Release();
  ib->Release();
}

// Laid out for vertex format 0x142: position, one colour word, one texture coordinate pair, 24
// bytes.
struct GoldenColourVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

TEST_F(GlGolden, FogWithAlphaTest) {
  // Five quads going away from the eye, alternately half transparent.
  std::vector<GoldenColourVertex> quads;
  for (int i = 0; i < 5; ++i) {
    // Each quad stands one unit further right and two further back than the last, so z runs from 0
    // to 8. Seen from the eye's z of -4 that is 4 to 12 units, which spreads the quads over the
    // fog range of 3 to 12.
    const float x = -2.0f + static_cast<float>(i);
    const float z = static_cast<float>(i) * 2.0f;
    // Odd quads get alpha 0x40 (64), even ones 0xFF. Blending is off, so alpha matters only to the
    // test below: with GREATER and a reference of 128, quads 0, 2 and 4 stay and 1 and 3 vanish.
    const uint32_t colour = (i % 2 ? 0x40000000u : 0xFF000000u) | 0x0040C0FFu;
    const float corners[6][2] = {{0, 0}, {0, 1}, {0.8f, 1}, {0, 0}, {0.8f, 1}, {0.8f, 0}};
    for (const auto& c : corners) quads.push_back({x + c[0], c[1] - 0.5f, z, colour, 0, 0});
  }
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF808080u);
  // Render states are DWORDs, so a float travels as its bit pattern. A plain cast would pass the
  // integer 3 instead.
  device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(3.0f));
  device->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(12.0f));
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device->SetRenderState(D3DRS_ALPHAREF, 128);
  device->SetVertexShader(0x142);
  ASSERT_EQ(
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 10, quads.data(), sizeof(GoldenColourVertex)), 0);
  checkGolden("fog_alpha_test");
}

// Laid out for vertex format 0x212: position, normal and two texture coordinate pairs, 40 bytes.
struct TwoSetVertex {
  float x, y, z, nx, ny, nz, u0, v0, u1, v1;
};

TEST_F(GlGolden, TwoStageModulateCombine) {
  dx8test::TestTexture checker(
      GL_TEXTURE_2D, std::array<uint32_t, 4>{0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFFFFu});
  dx8test::TestTexture tint(
      GL_TEXTURE_2D, std::array<uint32_t, 4>{0xFFFFFFFFu, 0xFF808080u, 0xFF404040u, 0xFFC0C0C0u});
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // With identity matrices the positions are clip coordinates, so the quad from -0.8 to 0.8 covers
  // about 205 of 256 pixels each way and leaves a border of the clear colour.
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_PROJECTION, &identity);
  device->SetTexture(0, &checker);
  device->SetTexture(1, &tint);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  // Stage 1 multiplies its texture by the result of stage 0. Where the tint is 0x808080, a full
  // channel 0xFF drops to 0x80 and a zero channel stays 0.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  // Clamping keeps the linear filter from mixing in texels of the opposite edge at the quad's
  // border.
  device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  // The two coordinate sets differ on purpose: set 0 runs from 0 to 2, set 1 from 0 to 1. If the
  // stages took each other's set, the picture would change.
  const TwoSetVertex quad[] = {
      {-0.8f, -0.8f, 0.5f, 0, 0, -1, 0, 2, 0, 1}, {-0.8f, 0.8f, 0.5f, 0, 0, -1, 0, 0, 0, 0},
      {0.8f, 0.8f, 0.5f, 0, 0, -1, 2, 0, 1, 0},   {-0.8f, -0.8f, 0.5f, 0, 0, -1, 0, 2, 0, 1},
      {0.8f, 0.8f, 0.5f, 0, 0, -1, 2, 0, 1, 0},   {0.8f, -0.8f, 0.5f, 0, 0, -1, 2, 2, 1, 1},
  };
  device->SetVertexShader(0x212);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(TwoSetVertex)), 0);
  checkGolden("two_stage_modulate");
}

TEST_F(GlGolden, PointsOfEveryVertexRow) {
  // Every FVF row that can draw; the rest of each vertex holds 1.0f (as a
  // colour word: dark red, alpha 0x3F).
  struct Row {
    DWORD fvf;
    int size;
    bool pretransformed;
  };
  // The size is the vertex stride in bytes: 0x142, for example, has 12 for the position, 4 for the
  // colour and 8 for the texture coordinates, 24 in all. The flag marks rows whose position is
  // already in pixels.
  const Row rows[] = {
      {0x112, 32, false}, {0x142, 24, false}, {0x102, 20, false}, {0x212, 40, false},
      {0x044, 20, true},  {0x152, 36, false}, {0x052, 28, false}, {0x002, 12, false},
      {0x012, 24, false}, {0x1C2, 28, false}, {0x352, 44, false}, {0x244, 28, true},
      {0x104, 24, true},
  };
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_PROJECTION, &identity);
  device->SetRenderState(D3DRS_POINTSIZE, std::bit_cast<DWORD>(5.0f));
  device->SetRenderState(D3DRS_ZENABLE, 0);
  constexpr int kPoints = 12;
  int line = 0;
  for (const Row& row : rows) {
    // Counted in floats: a 24-byte vertex takes 6, so its twelve points need 72.
    std::vector<float> data(static_cast<size_t>(row.size / 4) * kPoints, 1.0f);
    for (int p = 0; p < kPoints; ++p) {
      float* v = &data[static_cast<size_t>(p * row.size / 4)];
      const float px = 16.0f + 20.0f * static_cast<float>(p);
      const float py = 12.0f + 18.0f * static_cast<float>(line);
      if (row.pretransformed) {
        v[0] = px, v[1] = py, v[2] = 0.5f;
      } else {
        // Turns pixels into clip coordinates, with y flipped because it points up there: (16, 12)
        // becomes (-0.875, 0.90625). Both kinds of row thus land on one grid. For pretransformed
        // rows the fourth float stays 1.0f.
        v[0] = px / 128.0f - 1.0f, v[1] = 1.0f - py / 128.0f, v[2] = 0.5f;
      }
    }
    device->SetVertexShader(row.fvf);
    // EXPECT rather than ASSERT, so one refused format does not stop the other rows; the message
    // names it in hex.
    EXPECT_EQ(
        device->DrawPrimitiveUP(D3DPT_POINTLIST, kPoints, data.data(), static_cast<UINT>(row.size)),
        0)
        << std::hex << row.fvf;
    ++line;
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  // Unit 0 comes last so that it is the active client texture unit afterwards.
  for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
    glClientActiveTexture(unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  checkGolden("points_every_row");
}

struct GoldenTexturedVertex {
  float x, y, z, u, v;
};

// Inherits the whole set-up of GlGolden and adds only the quad.
class GlGoldenTexture : public GlGolden {
 protected:
  // The texture alone (point sampled) on a square from -extent to extent.
  void drawTexturedQuad(IDirect3DTexture8* texture, float extent) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    const float e = extent;
    // v is 0 at the top edge and 1 at the bottom, so the texture's first row appears at the top of
    // the frame.
    const GoldenTexturedVertex quad[] = {
        {-e, -e, 0.5f, 0, 1}, {-e, e, 0.5f, 0, 0}, {e, e, 0.5f, 1, 0},
        {-e, -e, 0.5f, 0, 1}, {e, e, 0.5f, 1, 0},  {e, -e, 0.5f, 1, 1},
    };
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(GoldenTexturedVertex)),
              0);
  }
};

// Rings and stripes of 64 x 64 pixels, opaque.
Tools::ArgbImage dxtSource() {
  Tools::ArgbImage image{64, 64, {}};
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Squared distance from (24, 40). Dividing by 64 makes rings: below 64, that is within 8
      // pixels, red is 0x30, from 64 to 127 it is 0xE0, and so on in turn.
      const int d = (x - 24) * (x - 24) + (y - 40) * (y - 40);
      const uint32_t r = (d / 64) % 2 ? 0xE0 : 0x30;
      const uint32_t g = static_cast<uint32_t>(x * 4);
      const uint32_t b = (y / 16) % 2 ? 0xD0 : 0x40;
      // Pixels are added row by row, which the test's lookup by row times 64 plus column depends
      // on.
      image.pixels.push_back(0xFF000000u | r << 16 | g << 8 | b);
    }
  return image;
}

TEST_F(GlGoldenTexture, Dxt1TextureOnAQuad) {
  const Tools::ArgbImage source = dxtSource();
  const Tools::Bytes file = Tools::DdsBytes(source, Tools::DdsFormat::kDXT1, false, false);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()),
                                                0, 0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL{}, 0, 0, 0,
                                                nullptr, nullptr, &texture),
            0);
  drawTexturedQuad(texture, 1.0f);
  // Each texel covers 4 x 4 pixels; DXT1 keeps every pixel near its source.
  const std::vector<uint8_t> frame = testsupport::readFrame(kSize);
  int near = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Pixel (10, 5) belongs to texel (2, 1), which is index 66. This needs the frame's top row
      // first, as the quad shows the source's first row at the top.
      const uint32_t want = source.pixels[static_cast<size_t>(y / 4) * 64 + x / 4];
      const uint8_t* got = &frame[(static_cast<size_t>(y) * kSize + x) * 4];
      const int dr = std::abs(int{got[0]} - static_cast<int>((want >> 16) & 0xFF));
      const int dg = std::abs(int{got[1]} - static_cast<int>((want >> 8) & 0xFF));
      const int db = std::abs(int{got[2]} - static_cast<int>(want & 0xFF));
      near += (dr <= 40 && dg <= 40 && db <= 40) ? 1 : 0;
    }
  // 98 percent of 65536 is 64225, so up to 1311 pixels may miss the tolerance of 40. DXT1 has few
  // colours per 4 x 4 block, and blocks crossed by a ring's edge fit worst.
  EXPECT_GE(near, kSize * kSize * 98 / 100);
  checkGolden("dxt1_quad");
  // Unbound first, so that the stage no longer refers to the texture when the test gives up its
  // reference.
  device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
  texture->Release();
}

TEST_F(GlGoldenTexture, NonPowerOfTwoPictureFillsTheWholeQuad) {
  // An 800 x 600 picture in four coloured quarters, loaded as the engine
  // loads its pictures (size from the file, triangle filter).
  Tools::ArgbImage picture{800, 600, {}};
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      picture.pixels.push_back(y < 300 ? (x < 400 ? 0xFFE00000u : 0xFF00E000u)
                                       : (x < 400 ? 0xFF0000E0u : 0xFFE0E000u));
  const Tools::Bytes file = Tools::TgaBytes(picture);
  IDirect3DTexture8* texture = nullptr;
  D3DXIMAGE_INFO info;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                device, file.data(), static_cast<UINT>(file.size()), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                D3DPOOL{}, D3DX_FILTER_TRIANGLE, D3DX_FILTER_BOX, 0, &info, nullptr, &texture),
            0);
  // The info describes the picture in the file, whatever size the texture itself was given.
  EXPECT_EQ(info.Width, 800u);
  EXPECT_EQ(info.Height, 600u);
  drawTexturedQuad(texture, 1.0f);
  testsupport::saveFrame("non_power_of_two_picture", kSize, kSize);
  // Texture coordinates 0..1 cover the whole picture: each quarter of the
  // frame shows one quarter of it, up to the frame's edges.
  struct Probe {
    int x, y;
    std::array<uint8_t, 3> rgb;
  };
  // Probes at 2 and 253 would catch padding at the edges; those at 120 and 136 lie 8 pixels either
  // side of the middle and would catch a shifted or wrongly scaled picture.
  const Probe probes[] = {
      {.x = 2, .y = 2, .rgb = {0xE0, 0, 0}},        {.x = 120, .y = 120, .rgb = {0xE0, 0, 0}},
      {.x = 136, .y = 2, .rgb = {0, 0xE0, 0}},      {.x = 253, .y = 120, .rgb = {0, 0xE0, 0}},
      {.x = 2, .y = 136, .rgb = {0, 0, 0xE0}},      {.x = 120, .y = 253, .rgb = {0, 0, 0xE0}},
      {.x = 136, .y = 136, .rgb = {0xE0, 0xE0, 0}}, {.x = 253, .y = 253, .rgb = {0xE0, 0xE0, 0}},
  };
  for (const Probe& probe : probes) {
    // The frame is read bottom row first.
    const auto pixel = testsupport::readPixel(probe.x, kSize - 1 - probe.y);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(pixel[static_cast<size_t>(c)], probe.rgb[static_cast<size_t>(c)], 8)
          << probe.x << "," << probe.y << " channel " << c;
  }
  device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
  texture->Release();
}

// Nothing is ever written to this texture, so the stored picture pins down what the device shows
// for one in that state.
TEST_F(GlGoldenTexture, RenderTextureNeverDrawnInto) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(100, 20, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), 0);
  // An extent of 0.9 leaves about 13 pixels of clear colour on each side, so the texture's edge
  // can be told from the background.
  drawTexturedQuad(texture, 0.9f);
  checkGolden("render_texture_cross");
  device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
  texture->Release();
}

}  // namespace
