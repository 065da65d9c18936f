// Sprites and the logo screens on the recording device: clipping, tiling,
// the quad cache and the vertex colour; the cursor drawn by the frame; the
// logo timeline with all pictures, with two missing and with none.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/timer.h"
#include "engine/core/logo.h"
#include "engine/device/buffers.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine_settings_env.h"
#include "lib/texturewriter.h"
#include "texture_env.h"

namespace {

using namespace Windows;

// An image file of the given size and colour.
std::string imageFile(uint32_t width, uint32_t height, Tools::TextureFileFormat format) {
  // Each pixel is the same opaque colour, so the tests that use these files can check size,
  // placement and opacity but not which texel lands where.
  Tools::TextureDescription d;
  d.image = Tools::ArgbImage{width, height, std::vector<uint32_t>(width * height, 0xFFC08040u)};
  d.format = format;
  const Tools::Bytes bytes = Tools::TextureFileBytes(d);
  // The string is built from the iterator range, not from a C string, so zero bytes inside the
  // image stay in the file.
  return std::string(bytes.begin(), bytes.end());
}

// Fixture that joins the texture cache of its base to a renderer on the recording device. Tests
// make sprites with sprite(), draw them, then read the written vertices through quad() or count
// the groups waiting in the renderer's lists.
class Sprites : public enginetest::TextureCacheTest {
 protected:
  // The base must run first, since the renderer is given its device. The logo counter and the
  // timer values are static and some tests change them, so each test starts from the same values:
  // a frame is 0.1 s, unscaled.
  void SetUp() override {
    TextureCacheTest::SetUp();
    mRenderer.setDevice(&mDevice);
    setEngineRenderer(&mRenderer);
    enLogo::skippedLogosCount = 0;
    enTimer::TimeScale = 1.0f;
    enTimer::m_lastFrameDelta = 0.1f;
  }
  // Sprites are released while the renderer is still registered and before the base takes the
  // device and cache down.
  void TearDown() override {
    held.clear();
    setEngineRenderer(nullptr);
    TextureCacheTest::TearDown();
  }
  // The global pointer is cleared first so that it never points at a destroyed cache. Afterwards
  // the cache member is null, and a test can open a new one over a changed data folder.
  void closeCache() {
    setEngineResources(nullptr);
    cache.reset();
    files.reset();
  }
  // A sprite over a new TGA image of the given size (held by the test).
  enComplexSprite* sprite(uint32_t width, uint32_t height) {
    // The name depends on the size alone, so two sprites of one size share a file name.
    const std::string name = "s" + std::to_string(width) + "x" + std::to_string(height) + ".tga";
    writeData(name, imageFile(width, height, Tools::TextureFileFormat::kTga));
    // On the first call the file is written before the cache opens; later calls keep the open
    // cache.
    if (!cache) open();
    enComplexSprite* s = nullptr;
    EXPECT_EQ(createSpriteFromFile(name.c_str(), &s), S_OK);
    // The false makes the pointer take over the reference that createSpriteFromFile handed out
    // instead of adding one, so clearing the list releases the sprite.
    held.emplace_back(s, false);
    return s;
  }
  // Reads the vertices from the buffer's memory copy, in the order top left, top right, bottom
  // left, bottom right. The pointer stays the sprite's and is valid only as long as its buffer.
  static const enSpriteVertex* quad(const enComplexSprite* s) {
    return reinterpret_cast<const enSpriteVertex*>(s->vertexBuffer()->mMemoryCopy);
  }
  // The count grows with every group handed over and falls only when the lists are emptied, so
  // callers compare it before and after a draw.
  uint32_t overlays() const { return mRenderer.list(RENDERLIST_OVERLAY).count; }

  enRenderer mRenderer;
  std::vector<boost::intrusive_ptr<RefCounted>> held;
};

TEST_F(Sprites, InitializeSizesFromTheTextureAndFillsTheGroup) {
  enComplexSprite* s = sprite(64, 32);
  EXPECT_FLOAT_EQ(s->width(), 64);
  EXPECT_FLOAT_EQ(s->height(), 32);
  const enShadingGroup& g = s->shadingGroup();
  EXPECT_EQ(g.textures[0], s->firstTexture());
  EXPECT_EQ(g.textures[1], nullptr);
  EXPECT_EQ(g.vertexShaderType, 2u);
  EXPECT_EQ(g.primitiveType, 5u);
  EXPECT_EQ(g.vertexCount, 4u);
  EXPECT_EQ(g.primitiveCount, 2u);
  EXPECT_EQ(s->vertexBuffer()->mType, 0u);
  EXPECT_EQ(s->vertexBuffer()->vertexCount(), 4u);
  // Four indices give two triangles because the second reuses two vertices of the first; the order
  // 0 to 3 therefore has to match the corner order that quad() describes.
  const auto* indices = reinterpret_cast<const uint16_t*>(g.indexBuffer->mMemoryCopy);
  EXPECT_EQ(std::vector<uint16_t>(indices, indices + 4), (std::vector<uint16_t>{0, 1, 2, 3}));
  EXPECT_EQ(s->firstTexture()->mRefCount, 2u);  // the cache's and the sprite's
}

// Clipping has to move the texture coordinates together with the corners, otherwise the picture
// would be squeezed into the smaller quad instead of cut.
TEST_F(Sprites, RectangleDrawClipsToTheDestination) {
  struct Case {
    const char* name;
    float x = 0, y = 0;
    enRect destination{0, 0, 800, 600};
    // When false, Draw gets a null source and uses the whole texture.
    bool withSource = false;
    enRect source{};
    enRect quad{};  // left, top, right, bottom on screen
    enRect uv{};    // of the first texture
  };
  // One texel covers one pixel. In the first case the sprite spans x 10 to 74 and the destination
  // 20 to 50, so 10 texels go on the left and u runs from 10/64 to 40/64. In the third it spans y
  // -8 to 24, cut to 0 and 20, so v runs from 8/32 to 28/32. The source part is 32 texels wide, so
  // it ends at 5 + 32 = 37.
  const Case cases[] = {
      {.name = "cut left and right",
       .x = 10,
       .y = 10,
       .destination = {20, 0, 50, 100},
       .quad = {20, 10, 50, 42},
       .uv = {10.0f / 64, 0, 40.0f / 64, 1}},
      {.name = "inside", .x = 30, .y = 20, .quad = {30, 20, 94, 52}, .uv = {0, 0, 1, 1}},
      {.name = "cut top and bottom",
       .x = 0,
       .y = -8,
       .destination = {0, 0, 100, 20},
       .quad = {0, 0, 64, 20},
       .uv = {0, 8.0f / 32, 1, 28.0f / 32}},
      {.name = "source part",
       .x = 5,
       .y = 5,
       .withSource = true,
       .source = {16, 0, 48, 32},
       .quad = {5, 5, 37, 37},
       .uv = {0.25f, 0, 0.75f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enComplexSprite* s = sprite(64, 32);
    s->Draw(c.x, c.y, &c.destination, c.withSource ? &c.source : nullptr);
    const enSpriteVertex* v = quad(s);
    EXPECT_FLOAT_EQ(v[0].x, c.quad.left);
    EXPECT_FLOAT_EQ(v[0].y, c.quad.top);
    EXPECT_FLOAT_EQ(v[3].x, c.quad.right);
    EXPECT_FLOAT_EQ(v[3].y, c.quad.bottom);
    EXPECT_FLOAT_EQ(v[1].x, c.quad.right);
    EXPECT_FLOAT_EQ(v[2].y, c.quad.bottom);
    EXPECT_FLOAT_EQ(v[0].u1, c.uv.left);
    EXPECT_FLOAT_EQ(v[0].v1, c.uv.top);
    EXPECT_FLOAT_EQ(v[3].u1, c.uv.right);
    EXPECT_FLOAT_EQ(v[3].v1, c.uv.bottom);
    EXPECT_FLOAT_EQ(v[3].u2, 1);  // the second texture whole
    EXPECT_FLOAT_EQ(v[3].v2, 1);
    EXPECT_FLOAT_EQ(v[0].z, 0.7f);
    EXPECT_FLOAT_EQ(v[0].rhw, 0.5f);
    EXPECT_FALSE(s->quadCached());
  }
  EXPECT_EQ(overlays(), 0u);  // preset 0 draws in the opaque list
  // One group for each case, as the lists are not emptied between them.
  EXPECT_EQ(mRenderer.list(RENDERLIST_OPAQUE).count, 4u);
}

// The sprite misses the destination once on each side: it spans x 100 to 164, then -100 to -36,
// against 0 to 50. No group may reach the renderer.
TEST_F(Sprites, APartClippedAwayDrawsNothing) {
  enComplexSprite* s = sprite(64, 32);
  const enRect destination{0, 0, 50, 50};
  s->Draw(100, 0, &destination, nullptr);
  s->Draw(-100, 0, &destination, nullptr);
  EXPECT_EQ(mRenderer.list(RENDERLIST_OPAQUE).count, 0u);
}

// The repeats are the rectangle's size over the texture's: 100 / 25 = 4 across and 50 / 25 = 2
// down. Both coordinate sets get them, even though the sprite has no second texture.
TEST_F(Sprites, TileRepeatsTheTextureOverTheRectangle) {
  enComplexSprite* s = sprite(25, 25);
  s->Tile(10, 20, 110, 70);
  const enSpriteVertex* v = quad(s);
  EXPECT_FLOAT_EQ(v[0].x, 10);
  EXPECT_FLOAT_EQ(v[0].y, 20);
  EXPECT_FLOAT_EQ(v[3].x, 110);
  EXPECT_FLOAT_EQ(v[3].y, 70);
  for (const auto& [u, vv] : {std::pair{v[3].u1, v[3].v1}, std::pair{v[3].u2, v[3].v2}}) {
    EXPECT_FLOAT_EQ(u, 4);
    EXPECT_FLOAT_EQ(vv, 2);
  }
  EXPECT_FLOAT_EQ(v[1].u1, 4);
  EXPECT_FLOAT_EQ(v[1].v1, 0);
  EXPECT_FLOAT_EQ(v[2].u1, 0);
  EXPECT_FLOAT_EQ(v[2].v1, 2);
  EXPECT_EQ(mRenderer.list(RENDERLIST_OPAQUE).count, 1u);
}

TEST_F(Sprites, QuadCacheRewritesOnlyForANewPlaceOrAlpha) {
  enComplexSprite* s = sprite(16, 16);
  s->setMaterialType(4);
  auto* v = reinterpret_cast<enSpriteVertex*>(s->vertexBuffer()->mMemoryCopy);
  // A marker in the memory copy survives as long as the quad is not written.
  auto drawnAgain = [&](float x, float y, float alpha) {
    D3DMATERIAL8 m{};
    m.Emissive.a = alpha;
    s->setMaterial(m);
    // Draw writes a positive rhw, so -1 can remain only if the vertices were left alone.
    v[0].rhw = -1;
    s->Draw(x, y);
    return v[0].rhw != -1;
  };
  EXPECT_TRUE(drawnAgain(5, 5, 1));
  EXPECT_TRUE(s->quadCached());
  EXPECT_FALSE(drawnAgain(5, 5, 1));
  EXPECT_TRUE(drawnAgain(5, 5, 0.5f));
  EXPECT_FALSE(drawnAgain(5, 5, 0.5f));
  EXPECT_TRUE(drawnAgain(6, 5, 0.5f));
  EXPECT_FLOAT_EQ(v[0].x, 6);
  // The alpha 0.5 becomes 127.5 and is cut to 0x7F; the colour channels are zero because the
  // material was cleared.
  EXPECT_EQ(v[0].colour, 0x7F000000u);
  EXPECT_EQ(overlays(), 5u);  // every draw hands the group over
  // Once valid, the other forms reuse the quad.
  s->Tile(0, 0, 100, 100);
  // The right edge is still 6 + 16 from the last Draw, not the 100 that Tile was asked for.
  EXPECT_FLOAT_EQ(v[3].x, 22);
  // A new texture keeps the cache.
  enComplexSprite* other = sprite(32, 32);
  s->Replace1stTexture(other->firstTexture());
  EXPECT_TRUE(s->quadCached());
  // The size follows the new texture at once, although the cached quad stays valid.
  EXPECT_FLOAT_EQ(s->width(), 32);
}

TEST_F(Sprites, VertexColourPacksTheEmissiveColour) {
  struct Case {
    D3DCOLORVALUE colour;
    uint32_t packed;
  };
  // Alpha is the top byte, then red, green and blue. Each channel is multiplied by 255 and cut,
  // not rounded: 0.5 gives 127 (7F) and 0.25 gives 63 (3F).
  const Case cases[] = {
      {{1, 0.5f, 0.25f, 1}, 0xFFFF7F3Fu},
      {{0, 0, 0, 0.5f}, 0x7F000000u},
      {{2, 0, 1, 0}, 0x00FE00FFu},  // red 510: only its low byte
  };
  for (const Case& c : cases) EXPECT_EQ(spriteColour(c.colour), c.packed);
}

TEST_F(Sprites, DrawnThroughTheDeviceWithStageOneEmpty) {
  enComplexSprite* s = sprite(16, 16);
  s->setMaterialType(4);
  s->Draw(0, 0);
  // Draw only queues the group; clearing here leaves just the calls made by apiDrawScene in the
  // record.
  mRecorder.clearCalls();
  mRenderer.apiDrawScene(0);
  ASSERT_EQ(mRecorder.count("DrawIndexedPrimitive"), 1);
  for (const testsupport::Call& c : mRecorder.calls)
    if (c.name == "DrawIndexedPrimitive") {
      // The first and last values are the group's primitive type and primitive count.
      EXPECT_EQ(c.args, (std::array<uint64_t, 4>{5, 0, 0, 2}));
    }
  EXPECT_NE(mRecorder.textures[0], nullptr);
  for (const testsupport::Call& c : mRecorder.calls) {
    if (c.name == "SetTexture") {
      EXPECT_EQ(c.args[0], 0u) << "a texture set on stage " << c.args[0];
    }
  }
  EXPECT_EQ(mDevice.stageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
  // Nine values of four bytes: x, y, z and rhw, the colour, and two pairs of texture coordinates.
  EXPECT_EQ(mRecorder.strides[0], 36u);
}

// With the option set to 2, a texture type that is not scalable reports half its size: 64 x 32
// becomes 32 x 16. Scalable types keep 64 x 32.
TEST_F(Sprites, ReplacedTextureSizeFollowsTheScalingOfItsType) {
  enComplexSprite* s = sprite(16, 16);
  enComplexSprite* big = sprite(64, 32);
  enTexture* t = big->firstTexture();
  enTexture::setTextureOptions(32, 2);
  const EN_TEXTURE_TYPE saved = t->mType;
  for (EN_TEXTURE_TYPE type = 0; type < EN_TEXTURE_TYPE_COUNT; ++type) {
    SCOPED_TRACE(type);
    t->mType = type;
    // The same texture returns on each pass, so it is taken off first to make the next call a real
    // change.
    s->Replace1stTexture(nullptr);
    s->Replace1stTexture(t);
    const float divisor = enTexture::UsageSpecifiers[type].scalable ? 1.0f : 2.0f;
    EXPECT_FLOAT_EQ(s->width(), 64 / divisor);
    EXPECT_FLOAT_EQ(s->height(), 32 / divisor);
  }
  // The texture is shared with the cache, so its own type is put back.
  t->mType = saved;
}

// A failed load returns a negative result but still hands out a sprite without a texture. The
// caller owns that sprite and must release it, and drawing it does nothing.
TEST_F(Sprites, WithoutAPictureNothingIsDrawn) {
  open();
  enComplexSprite* s = nullptr;
  EXPECT_LT(createSpriteFromFile("absent.tga", &s), 0);
  held.emplace_back(s, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->firstTexture(), nullptr);
  s->Draw(0, 0);
  s->Tile(0, 0, 10, 10);
  EXPECT_EQ(mRenderer.list(RENDERLIST_OPAQUE).count, 0u);
}

TEST_F(Sprites, LogoTimeline) {
  struct Case {
    const char* name;
    std::vector<const char*> present;
    float total;
    // The picture open at these elapsed times (0 none), and its opacity.
    std::vector<std::tuple<float, const char*, float>> frames;
  };
  // Each picture found takes 3 s: 2 s at full opacity and 1 s fading, hence 0.5 at 2.5 s. A
  // missing one takes no time, so with two missing the last picture starts at 3 s instead of 9 s.
  const Case cases[] = {
      {.name = "all four",
       .present = {"pellwick.jpg", "extra1.jpg", "extra2.jpg", "halvorn.jpg"},
       .total = 12,
       .frames = {{0.1f, "pellwick.jpg", 1},
                  {2.0f, "pellwick.jpg", 1},
                  {2.5f, "pellwick.jpg", 0.5f},
                  {3.1f, "extra1.jpg", 1},
                  {5.5f, "extra1.jpg", 0.5f},
                  {6.1f, "extra2.jpg", 1},
                  {9.2f, "halvorn.jpg", 1},
                  {11.5f, "halvorn.jpg", 0.5f},
                  {12.0f, nullptr, 0}}},
      {.name = "two missing",
       .present = {"pellwick.jpg", "halvorn.jpg"},
       .total = 6,
       .frames = {{0.1f, "pellwick.jpg", 1},
                  {2.5f, "pellwick.jpg", 0.5f},
                  {3.1f, "halvorn.jpg", 1},
                  {5.5f, "halvorn.jpg", 0.5f},
                  {6.0f, nullptr, 0}}},
      {.name = "none", .present = {}, .total = 0, .frames = {{0.0f, nullptr, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied so that pictures of the previous case cannot stand in for missing
    // ones.
    std::filesystem::remove_all(mWork / "data");
    std::filesystem::create_directories(mWork / "data");
    for (const char* p : c.present)
      writeData(p, imageFile(40, 30, Tools::TextureFileFormat::kJpeg));
    open();
    // The counter is static and would otherwise carry the skipped pictures of one case into the
    // next.
    enLogo::skippedLogosCount = 0;
    {
      enLogo logo;
      // The total still counts all four pictures here; missing ones are taken off only as drawing
      // reaches them.
      EXPECT_FLOAT_EQ(logo.totalTime(), 12);
      float at = 0;
      for (const auto& [time, picture, opacity] : c.frames) {
        // Frames of 0.1 s up to the time.
        while (at < time - 1e-4f) {
          // Until the logo is finished, every onDraw has to add a group to the overlay list. The
          // draw that finishes it leaves the loop before that check.
          const uint32_t before = overlays();
          logo.onDraw();
          at = logo.elapsed();
          if (logo.finished()) break;
          if (overlays() == before) ADD_FAILURE() << "not drawn at " << at;
        }
        EXPECT_NEAR(logo.elapsed(), time, 1e-3f);
        if (!picture) {
          // With no pictures the loop above does not run at all, so this is the first onDraw: it
          // has to skip all four and finish without drawing.
          const uint32_t before = overlays();
          logo.onDraw();
          EXPECT_EQ(overlays(), before) << "drawn after the end";
          EXPECT_TRUE(logo.finished());
          continue;
        }
        ASSERT_NE(logo.picture(), nullptr) << time;
        ASSERT_NE(logo.picture()->firstTexture(), nullptr);
        EXPECT_STREQ(logo.picture()->firstTexture()->mFileName, picture) << time;
        EXPECT_NEAR(logo.picture()->shadingGroup().material.Emissive.a, opacity, 1e-3f) << time;
        EXPECT_EQ(logo.picture()->shadingGroup().materialType, 39u);
      }
      EXPECT_FLOAT_EQ(logo.totalTime(), c.total);
      // The lists are emptied while the logo and its pictures still exist, before the scope ends.
      mRenderer.flushScene();
    }
    closeCache();
  }
}

// The scaled step is 0.15 x 4 = 0.6 s, but elapsed() moves by only 0.2 s, so a slow frame cannot
// jump over a picture. The file is 40 x 30, yet its corner is at x 0, so the place does not come
// from the file's size.
TEST_F(Sprites, LogoAdvancesALongFrameByTheStepLimitOnly) {
  for (const char* p : {"pellwick.jpg", "extra1.jpg", "extra2.jpg", "halvorn.jpg"})
    writeData(p, imageFile(40, 30, Tools::TextureFileFormat::kJpeg));
  open();
  enLogo logo;
  enTimer::m_lastFrameDelta = 0.15f;
  enTimer::TimeScale = 4.0f;  // a scaled step of 0.6 s
  logo.onDraw();
  EXPECT_FLOAT_EQ(logo.elapsed(), 0.2f);
  // Centred for 800 x 600: an 800 x 600 picture's corner at the origin.
  EXPECT_FLOAT_EQ(quad(logo.picture())[0].x, 0);
}

TEST(LogoTransparency, ShowsThenFades) {
  struct Case {
    float time, opacity;
  };
  // With these arguments the opacity is 0 before 3 s, 1 up to 5 s, and then falls to 0 at 6 s: at
  // 5.25 s a quarter of the fade has passed, leaving 0.75.
  for (const Case& c : {Case{2.9f, 0}, Case{3.0f, 1}, Case{5.0f, 1}, Case{5.25f, 0.75f},
                        Case{6.0f, 0}, Case{7.5f, 0}})
    EXPECT_NEAR(transparency(c.time, 1.0f, 2.0f, 3.0f), c.opacity, 1e-5f) << c.time;
}

class CursorFrame : public enginetest::EngineTest {};

TEST_F(CursorFrame, TheEngineDrawsItsCursorAtTheMouseOnlyWithTheSoftwareCursor) {
  startDevice();
  enRenderer renderer;
  renderer.setDevice(&mDevice);
  setEngineRenderer(&renderer);
  // No image is loaded; the width and height are enough for the sprite to take its size.
  auto* texture = new enTexture;
  texture->mDesc.Width = 32;
  texture->mDesc.Height = 32;
  mEngine.mCursor = new enComplexSprite;
  mEngine.mCursor->Initialize(texture, nullptr);
  mEngine.mCursor->setMaterialType(4);
  // Drops the test's own reference; the sprite keeps the texture alive with its own.
  texture->Release();
  mEngine.mInput = new enInput;
  mEngine.mInput->mMouse.mX = 123;
  mEngine.mInput->mMouse.mY = 45;
  // The pass without the software cursor must come first: once a draw has filled the quad cache it
  // stays valid, and the check for false would fail.
  for (int software : {0, 1}) {
    mEngine.mParams.SoftwareCursor = software;
    mRecorder.clearCalls();
    renderer.renderFrame();
    // The setting doubles as the expected number of draws, 0 or 1.
    EXPECT_EQ(mRecorder.count("DrawIndexedPrimitive"), software);
    EXPECT_EQ(mEngine.mCursor->quadCached(), software == 1);
  }
  const auto* v =
      reinterpret_cast<const enSpriteVertex*>(mEngine.mCursor->vertexBuffer()->mMemoryCopy);
  EXPECT_FLOAT_EQ(v[0].x, 123);
  EXPECT_FLOAT_EQ(v[0].y, 45);
  // The mouse x plus the texture's width, 123 + 32.
  EXPECT_FLOAT_EQ(v[3].x, 155);
  delete mEngine.mInput;
  mEngine.mInput = nullptr;
  SAFE_RELEASE(mEngine.mCursor);
  // The renderer is local to this test, so the global pointer must be cleared before it goes out
  // of scope.
  setEngineRenderer(nullptr);
}

}  // namespace
