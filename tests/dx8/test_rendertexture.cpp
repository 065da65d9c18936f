// Render textures (sizes, surfaces, the initial cross, drawing into them),
// the D3DX buffer's content rule and the effect that does nothing.
#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>
#include <stdexcept>

#include "dx8/core/dxerror.h"
#include "dx8/d3dx/d3dxeffect.h"
#include "dx8/texture/rendertexture.h"
#include "dx8_env.h"

namespace {

using namespace Windows;

TEST(D3dxBuffer, ContentIsSetOnce) {
  auto* buffer = new Quarn::ID3DXBufferImp;
  char* data = new char[8]{"abcdefg"};
  buffer->SetContent(data, 8, Quarn::ID3DXBufferImp::kDeleteArray);
  EXPECT_NO_THROW(buffer->SetContent(data, 8, Quarn::ID3DXBufferImp::kDeleteArray));
  void* other = std::malloc(4);
  EXPECT_THROW(buffer->SetContent(other, 4, Quarn::ID3DXBufferImp::kFree), std::logic_error);
  std::free(other);
  EXPECT_EQ(buffer->GetBufferPointer(), data);
  EXPECT_EQ(buffer->GetBufferSize(), 8u);
  buffer->Release();
}

TEST(D3dxEffect, CreatedWithoutErrorsBufferAndDoesNothing) {
  ID3DXEffect* effect = nullptr;
  EXPECT_EQ(D3DXCreateEffect(nullptr, "", 0, &effect, nullptr), 0);
  ASSERT_NE(effect, nullptr);
  UINT passes = 7;
  EXPECT_EQ(effect->Begin(&passes, 0), 0);
  EXPECT_EQ(passes, 7u);
  EXPECT_EQ(effect->End(), 0);
  ID3DXBuffer* errors = reinterpret_cast<ID3DXBuffer*>(1);
  ID3DXEffect* second = nullptr;
  EXPECT_EQ(D3DXCreateEffect(nullptr, "", 0, &second, &errors), 0);
  EXPECT_EQ(errors, nullptr);
  effect->Release();
  second->Release();
}

struct TexturedVertex {
  float x, y, z, u, v;
};

class GlRenderTexture : public dx8test::GlTest {
 protected:
  void SetUp() override {
    dx8test::GlTest::SetUp();
    if (IsSkipped()) return;
    makeDevice(256, 256);
  }

  // Draws the texture over the whole back buffer.
  void drawFullScreen(IDirect3DTexture8* texture) {
    D3DXMATRIX identity;
    for (int i = 0; i < 16; ++i) identity.m[i / 4][i % 4] = i % 5 == 0 ? 1.0f : 0.0f;
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
    const D3DVIEWPORT8 viewport{0, 0, 256, 256, 0, 1};
    device->SetViewport(&viewport);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    const TexturedVertex quad[] = {
        {-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0},
        {-1, -1, 0.5f, 0, 1}, {1, 1, 0.5f, 1, 0},  {1, -1, 0.5f, 1, 1},
    };
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(TexturedVertex)), 0);
    device->SetTexture(0, static_cast<IDirect3DBaseTexture8*>(nullptr));
  }
};

TEST_F(GlRenderTexture, SizeSurfaceAndTheCrossOnMagenta) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(100, 20, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture), 0);
  ASSERT_NE(texture, nullptr);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), 0);
  EXPECT_EQ(desc.Width, 128u);
  EXPECT_EQ(desc.Height, 64u);
  IDirect3DSurface8* surface = nullptr;
  IDirect3DSurface8* again = nullptr;
  EXPECT_EQ(texture->GetSurfaceLevel(1, &surface), Quarn::kDxFail);
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), 0);
  ASSERT_EQ(texture->GetSurfaceLevel(0, &again), 0);
  EXPECT_EQ(surface, again);
  again->Release();

  drawFullScreen(texture);
  dx8test::saveFrame("render_texture_cross", 256, 256);
  const auto corner = dx8test::readPixel(20, 128);
  EXPECT_EQ(corner[0], 255);  // magenta
  EXPECT_EQ(corner[1], 0);
  EXPECT_EQ(corner[2], 255);
  const auto centre = dx8test::readPixel(128, 128);
  EXPECT_GT(centre[1], 200);  // on the cross: green
  EXPECT_LT(centre[0], 100);

  // Drawn into: cleared to blue while it is the render target.
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetRenderTarget(&back), 0);
  ASSERT_EQ(device->SetRenderTarget(surface, nullptr), 0);
  auto* rt = static_cast<Quarn::ID3DXRenderTextureImp*>(texture);
  EXPECT_TRUE(rt->rendered());
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1, 0);
  ASSERT_EQ(device->SetRenderTarget(back, nullptr), 0);
  drawFullScreen(texture);
  EXPECT_FALSE(rt->rendered());
  EXPECT_TRUE(rt->finished());
  const auto blue = dx8test::readPixel(128, 128);
  EXPECT_EQ(blue[0], 0);
  EXPECT_EQ(blue[2], 255);
  back->Release();
  surface->Release();
  texture->Release();
}

// Each target keeps its own viewport, its whole size until one is set: a
// dot in pixel coordinates lands where it belongs on a smaller target.
TEST_F(GlRenderTexture, EachTargetKeepsItsOwnViewport) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture), 0);
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), 0);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetRenderTarget(&back), 0);
  D3DVIEWPORT8 corner;
  corner.X = 16;
  corner.Y = 32;
  corner.Width = 100;
  corner.Height = 80;
  corner.MaxZ = 1;
  ASSERT_EQ(device->SetViewport(&corner), 0);

  ASSERT_EQ(device->SetRenderTarget(surface, nullptr), 0);
  D3DVIEWPORT8 seen;
  ASSERT_EQ(device->GetViewport(&seen), 0);
  EXPECT_EQ(seen.X, 0u);
  EXPECT_EQ(seen.Y, 0u);
  EXPECT_EQ(seen.Width, 64u);
  EXPECT_EQ(seen.Height, 64u);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1, 0);
  struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
  };
  const ScreenVertex dot{60, 4, 0, 1, 0xFFFF0000u};
  float size = 3.0f;
  DWORD bits = 0;
  std::memcpy(&bits, &size, 4);
  device->SetRenderState(D3DRS_POINTSIZE, bits);
  device->SetRenderState(D3DRS_ZENABLE, 0);
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &dot, sizeof dot), 0);
  const auto red = dx8test::readPixel(60, 64 - 1 - 4);  // rows from the bottom
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[2], 0);

  ASSERT_EQ(device->SetRenderTarget(back, nullptr), 0);
  ASSERT_EQ(device->GetViewport(&seen), 0);
  EXPECT_EQ(seen.X, 16u);
  EXPECT_EQ(seen.Y, 32u);
  EXPECT_EQ(seen.Width, 100u);
  EXPECT_EQ(seen.Height, 80u);
  back->Release();
  surface->Release();
  texture->Release();
}

}  // namespace
