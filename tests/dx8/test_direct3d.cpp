// The Direct3D object: adapters and modes (faked displays and Xvfb's),
// capabilities, format checks and the adapter identifier.
#include <gtest/gtest.h>

#include <cstring>

#include "dx8/core/dxerror.h"
#include "dx8_env.h"
#include "testsupport/fakedisplays.h"

namespace {

using namespace Windows;
using testsupport::fakeDisplays;

// Fake displays: display 7 offers 8-, 16-, 24- and 32-bit modes.
class FakeDisplays : public ::testing::Test {
 protected:
  // The braced list is what the display offers and the second argument is its current mode, 1024 x
  // 768 at 32 bits. GoogleTest builds a new fixture for each test, so a test may change the fake
  // values through fakeDisplays() without touching the next one's start.
  testsupport::ScopedFakeDisplays mDisplays{
      {{.width = 640, .height = 480, .refreshRate = 60, .bitsPerPixel = 8},
       {.width = 800, .height = 600, .refreshRate = 75, .bitsPerPixel = 16},
       {.width = 800, .height = 600, .refreshRate = 60, .bitsPerPixel = 24},
       {.width = 1024, .height = 768, .refreshRate = 60, .bitsPerPixel = 32}},
      {.width = 1024, .height = 768, .refreshRate = 60, .bitsPerPixel = 32}};
};

// Mode indices count the modes that pass the depth filter, not the display's own list. Of the four
// faked modes the 8-bit and the 24-bit one drop out, so the count is 2 and the valid indices are 0
// and 1.
TEST_F(FakeDisplays, OnlySixteenAndThirtyTwoBitModesAreListed) {
  IDirect3D8* d3d = Direct3DCreate8(220);
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  ASSERT_EQ(d3d->GetAdapterModeCount(0), 2u);
  D3DDISPLAYMODE mode;
  // Index 0 is the second faked mode, 800 x 600 at 75 Hz. The 75 tells it from the 24-bit mode of
  // the same size, which runs at 60.
  ASSERT_EQ(d3d->EnumAdapterModes(0, 0, &mode), 0);
  EXPECT_EQ(mode.Width, 800u);
  EXPECT_EQ(mode.RefreshRate, 75u);
  EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
  ASSERT_EQ(d3d->EnumAdapterModes(0, 1, &mode), 0);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);

  // Past the count: refused, nothing written.
  D3DDISPLAYMODE untouched{.Width = 1, .Height = 2, .RefreshRate = 3, .Format = D3DFMT_A8};
  // The probe starts as a copy with values no faked mode has, so the byte comparison below catches
  // a write to any field.
  D3DDISPLAYMODE probe = untouched;
  // Index 2 equals the count, which makes it the first index out of range.
  EXPECT_EQ(d3d->EnumAdapterModes(0, 2, &probe), Quarn::kDxFail);
  EXPECT_EQ(std::memcmp(&probe, &untouched, sizeof probe), 0);
  // An adapter that does not exist has no modes.
  EXPECT_EQ(d3d->GetAdapterModeCount(5), 0u);
  EXPECT_EQ(d3d->EnumAdapterModes(5, 0, &probe), Quarn::kDxFail);
  d3d->Release();
}

// The refusal is not a plain early return: the mode record is partly filled even when the call
// fails, so a caller must go by the result and not by the record.
TEST_F(FakeDisplays, CurrentModeOfAnOddDepthIsRefused) {
  IDirect3D8* d3d = Direct3DCreate8(220);
  D3DDISPLAYMODE mode;
  EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &mode), 0);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  // The depth changes after the object was made and after a first successful query, so the second
  // query must ask the display again and not answer from a stored mode.
  fakeDisplays().current.bitsPerPixel = 24;
  EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &mode), Quarn::kDxFail);
  // The first query left D3DFMT_X8R8G8B8 here, so a 0 proves that the failing call itself
  // overwrote the format.
  EXPECT_EQ(mode.Format, 0u);
  EXPECT_EQ(mode.Width, 1024u);
  d3d->Release();
}

TEST_F(FakeDisplays, AtMost256Adapters) {
  // Set before the object is created, so the limit holds whether displays are counted at creation
  // or at the query: 300 come out as 256.
  fakeDisplays().count = 300;
  IDirect3D8* d3d = Direct3DCreate8(220);
  EXPECT_EQ(d3d->GetAdapterCount(), 256u);
  d3d->Release();
}

TEST(Direct3D, FormatChecks) {
  IDirect3D8* d3d = Direct3DCreate8(220);
  struct Case {
    D3DRESOURCETYPE type;
    DWORD usage;
    D3DFORMAT format;
    HRESULT result;
  };
  // The answer depends on type, usage and format together. D16 passes as a plain surface but fails
  // once D3DUSAGE_DEPTHSTENCIL is asked for, where D24S8 passes; A8R8G8B8 passes as a texture but
  // fails as a vertex buffer.
  const Case cases[] = {
      {.type = D3DRTYPE_TEXTURE, .usage = 0, .format = D3DFMT_A8R8G8B8, .result = 0},
      {.type = D3DRTYPE_TEXTURE, .usage = 0, .format = D3DFMT_X8R8G8B8, .result = 0},
      {.type = D3DRTYPE_TEXTURE, .usage = 0, .format = D3DFMT_X1R5G5B5, .result = 0},
      {.type = D3DRTYPE_TEXTURE, .usage = 0, .format = D3DFMT_A1R5G5B5, .result = 0},
      {.type = D3DRTYPE_TEXTURE, .usage = 0, .format = D3DFMT_R5G6B5, .result = Quarn::kDxFail},
      {.type = D3DRTYPE_TEXTURE, .usage = 0, .format = D3DFMT_A4R4G4B4, .result = Quarn::kDxFail},
      {.type = D3DRTYPE_SURFACE, .usage = 0, .format = D3DFMT_D16, .result = 0},
      {.type = D3DRTYPE_SURFACE,
       .usage = D3DUSAGE_DEPTHSTENCIL,
       .format = D3DFMT_D24S8,
       .result = 0},
      {.type = D3DRTYPE_SURFACE,
       .usage = D3DUSAGE_DEPTHSTENCIL,
       .format = D3DFMT_D16,
       .result = Quarn::kDxFail},
      {.type = D3DRTYPE_VERTEXBUFFER,
       .usage = 0,
       .format = D3DFMT_A8R8G8B8,
       .result = Quarn::kDxFail},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format),
              c.result)
        << "type " << c.type << " format " << c.format;
  }
  // The last argument is the windowed flag: 32-bit formats in a window pass, 16-bit formats in
  // full screen are refused.
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1), 0);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0),
            Quarn::kDxFail);
  d3d->Release();
}

// An empty subclass gives these tests a suite name of their own on top of the shared GL fixture.
// They assign the fixture's d3d and do not release it themselves.
class GlDirect3D : public dx8test::GlTest {};

TEST_F(GlDirect3D, XvfbModesAreListedAsThirtyTwoBit) {
  d3d = Direct3DCreate8(220);
  ASSERT_GE(d3d->GetAdapterCount(), 1u);
  const UINT count = d3d->GetAdapterModeCount(0);
  // Without this check an empty mode list would skip the loop and pass unnoticed.
  ASSERT_GE(count, 1u);
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->EnumAdapterModes(0, i, &mode), 0);
    EXPECT_TRUE(mode.Format == D3DFMT_X8R8G8B8 || mode.Format == D3DFMT_R5G6B5);
  }
  D3DDISPLAYMODE current;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &current), 0);
  EXPECT_EQ(current.Format, D3DFMT_X8R8G8B8);  // Xvfb's 24-bit depth in 32-bit pixels
  EXPECT_EQ(current.Width, 1024u);
  EXPECT_EQ(current.Height, 768u);
}

TEST_F(GlDirect3D, CapsAsTabled) {
  d3d = Direct3DCreate8(220);
  D3DCAPS8 caps;
  // The fill pattern makes a field that the query leaves alone read 0xABABABAB, so the checks for
  // 0 further down prove that the query clears the record.
  std::memset(&caps, 0xAB, sizeof caps);
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), 0);
  EXPECT_EQ(caps.AdapterOrdinal, 0u);
  // The capability words are compared whole, so an added bit fails the test just as a lost one
  // does.
  EXPECT_EQ(caps.DevCaps, 0x114000u);
  EXPECT_EQ(caps.PrimitiveMiscCaps, 0x20u);
  EXPECT_EQ(caps.RasterCaps, 0x200000u);
  EXPECT_EQ(caps.SrcBlendCaps, 0x12u);
  EXPECT_EQ(caps.DestBlendCaps, 0x22u);
  EXPECT_EQ(caps.ShadeCaps, 8u);
  EXPECT_EQ(caps.TextureCaps, 0x4005u);
  EXPECT_EQ(caps.TextureFilterCaps, 0x30000u);
  EXPECT_EQ(caps.LineCaps, 2u);
  EXPECT_EQ(caps.VertexProcessingCaps, 0x10u);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  EXPECT_EQ(caps.Caps2, D3DCAPS2_CANRENDERWINDOWED);
  EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0101u);
  // llvmpipe is a software renderer.
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_SW);
  GLint units = 0;
  glGetIntegerv(0x84E2 /* GL_MAX_TEXTURE_UNITS */, &units);
  // The texture count is the driver's, capped at 8: 4 units give 4, 16 units give 8.
  EXPECT_EQ(caps.MaxSimultaneousTextures, static_cast<DWORD>(std::min(units, 8)));
  EXPECT_GT(caps.MaxUserClipPlanes, 0u);
  EXPECT_EQ(caps.TextureOpCaps, D3DTEXOPCAPS_DOTPRODUCT3 | D3DTEXOPCAPS_ADD);
  // Fields the query does not name stay 0.
  EXPECT_EQ(caps.MaxTextureWidth, 0u);
  EXPECT_EQ(caps.MaxStreams, 0u);
  EXPECT_EQ(caps.PixelShaderVersion, 0u);
  // The caller's context is current again.
  EXPECT_EQ(Quarn::GetCurrentContext(), dx8test::WindowHarness::get().pair());
}

TEST_F(GlDirect3D, PreferencesOverrideTexturesAndCubeMaps) {
  // Both preferences are written before the object exists; the texture count then replaces the
  // driver's own in the caps.
  ASSERT_EQ(Quarn::Prefs::instance()->set("debug", "MaxSimultaneousTextures", "2"), 1);
  ASSERT_EQ(Quarn::Prefs::instance()->set("debug", "CubeMapTextures", "0"), 1);
  d3d = Direct3DCreate8(220);
  D3DCAPS8 caps;
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), 0);
  EXPECT_EQ(caps.MaxSimultaneousTextures, 2u);

  // Starting from 1 shows that the format check itself writes this global: it must be 0 after the
  // refusal.
  Quarn::gSupportsCubeTextures = 1;
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_CUBETEXTURE,
                                   D3DFMT_A8R8G8B8),
            Quarn::kDxFail);
  EXPECT_EQ(Quarn::gSupportsCubeTextures, 0);

  // The same object gives a new answer after this change, so the preference is read again at the
  // check. With -1 the driver's ability decides, where 0 forced a refusal.
  ASSERT_EQ(Quarn::Prefs::instance()->set("debug", "CubeMapTextures", "-1"), 1);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_CUBETEXTURE,
                                   D3DFMT_A8R8G8B8),
            0);  // llvmpipe makes 512 x 512 cube maps
  EXPECT_EQ(Quarn::gSupportsCubeTextures, 1);
}

TEST_F(GlDirect3D, AdapterIdentifierCarriesTheRenderer) {
  d3d = Direct3DCreate8(220);
  D3DADAPTER_IDENTIFIER8 id;
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), 0);
  EXPECT_STREQ(id.Driver, "Quarn Default");
  // The expected text is read from the context that is current in the test, so the test does not
  // depend on one driver's name.
  EXPECT_STREQ(id.Description, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  EXPECT_EQ(id.DeviceId, 0u);
  EXPECT_EQ(id.VendorId, 1u);
  EXPECT_EQ(id.WHQLLevel, 1u);
  EXPECT_EQ(id.DriverVersion.LowPart, 1u);
}

TEST(Direct3D, AdapterIdentifierWithoutAContextKeepsTheBuiltinName) {
  // No video here: no context can be made for the display.
  if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "video is up in this process";
  IDirect3D8* d3d = Direct3DCreate8(220);
  D3DADAPTER_IDENTIFIER8 id;
  // The call succeeds even without a context and falls back to a fixed description. Asking for
  // adapter 3 shows that DeviceId follows the adapter number, which the test with adapter 0 could
  // not tell from a constant 0.
  ASSERT_EQ(d3d->GetAdapterIdentifier(3, 0, &id), 0);
  EXPECT_STREQ(id.Description, "Builtin adapter");
  EXPECT_EQ(id.DeviceId, 3u);
  d3d->Release();
}

}  // namespace
