// Textures on the recording device: format choice, types from descriptors,
// the size divisor, atlas frames, frame lists, skins, the placeholder, and
// device loss of default-pool textures and surfaces, and textures, surfaces
// and shader set-ups made outside the cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include "engine/device/shadinggroup.h"
#include "engine/device/texture.h"
#include "engine/device/vertexshader.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"
#include "engine_env.h"
#include "lib/ddswriter.h"
#include "lib/screendescriptors.h"
#include "lib/texturewriter.h"
#include "texture_env.h"

namespace {

using namespace Windows;
using testsupport::imageReads;

// The image is one opaque colour throughout, since the tests here look at its size and how it is
// read, not at its picture. The bytes are copied into a std::string because that is what the tests
// hand to writeData, and the copy goes by iterators, so zero bytes inside the file survive.
std::string ddsImage(uint32_t width, uint32_t height) {
  Tools::ArgbImage image{width, height, std::vector<uint32_t>(width * height, 0xFF336699u)};
  const Tools::Bytes bytes = Tools::DdsBytes(image, Tools::DdsFormat::kARGB, false, false);
  return std::string(bytes.begin(), bytes.end());
}

class Textures : public enginetest::TextureCacheTest {
 protected:
  void SetUp() override {
    TextureCacheTest::SetUp();
    // The list of reads is a global record that outlives each test. Without this, reads left by an
    // earlier test would enter the counts taken here.
    imageReads.clear();
  }
};

// Checks how each usage row settles on a format when the device refuses some. Each row has two
// candidate lists, and chosen[0] and chosen[1] hold the first accepted entry of each, or
// D3DFMT_UNKNOWN when a list yields nothing.
TEST_F(Textures, FormatsAreTheFirstOfEachListTheDeviceTakes) {
  mD3D.refusedFormats = {D3DFMT_DXT1, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A8R3G3B2};
  // SetUp has already filled the table once, before these formats were refused, so the choice must
  // be made again. The table is static, and the next test's SetUp fills it afresh.
  enTexture::InitializeUsageSpecifiers();
  struct Case {
    EN_TEXTURE_TYPE type;
    D3DFORMAT list0, list1;
  } cases[] = {
      {.type = 0, .list0 = D3DFMT_R5G6B5, .list1 = D3DFMT_R8G8B8},
      {.type = 1,
       .list0 = D3DFMT_UNKNOWN,
       .list1 = D3DFMT_A8R8G8B8},  // nothing taken: the image's own
      {.type = 3, .list0 = D3DFMT_X1R5G5B5, .list1 = D3DFMT_X8R8G8B8},
      {.type = 4, .list0 = D3DFMT_D16, .list1 = D3DFMT_UNKNOWN},  // the device has no D32 or D24X8
      {.type = 6, .list0 = D3DFMT_UNKNOWN, .list1 = D3DFMT_UNKNOWN},
      {.type = 7, .list0 = D3DFMT_A8R8G8B8, .list1 = D3DFMT_A8R8G8B8},
      {.type = 9, .list0 = D3DFMT_R5G6B5, .list1 = D3DFMT_R8G8B8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(enTexture::UsageSpecifiers[c.type].chosen[0], c.list0) << c.type;
    EXPECT_EQ(enTexture::UsageSpecifiers[c.type].chosen[1], c.list1) << c.type;
  }
  EXPECT_EQ(enTexture::TextureOptions[2], 1);
  // The tables as stated: the cube row, the colour-keyed rows, the pools.
  for (EN_TEXTURE_TYPE t = 0; t < EN_TEXTURE_TYPE_COUNT; ++t) {
    const enTextureUsage& row = enTexture::UsageSpecifiers[t];
    EXPECT_EQ(row.kind, t == 9 ? 1u : 0u) << t;
    EXPECT_EQ(row.colourKey, t == 2 || t == 7 ? kTextureColourKey : 0u) << t;
    // Direct3D keeps managed textures through a device reset, but default-pool ones must be
    // released first and made again. This column therefore decides which types the device-loss
    // test sees emptied.
    EXPECT_EQ(row.pool, t == 3 || t == 4 || t == 5 || t == 8 ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED)
        << t;
  }
}

// A valid UsageType in resources.ini wins over the type asked for: keyed.dds is asked as 0 and
// becomes 2. Without a section the asked type stands, as for plain.dds, and so it does for
// odd.dds, whose UsageType of 12 is not taken.
TEST_F(Textures, TypeFromDescriptorOrRequestAndSizeDivisor) {
  writeData("plain.dds", ddsImage(512, 256));
  writeData("keyed.dds", ddsImage(512, 256));
  writeData("wide.dds", ddsImage(512, 256));
  writeData("odd.dds", ddsImage(64, 64));
  writeData("resources.ini", "[keyed.dds]\r\nUsageType = 2\r\n[odd.dds]\r\nUsageType = 12\r\n");
  // The second option divides the size of some types only. Types 0 and 1 are halved, so 512 x 256
  // becomes 256 x 128 and 64 x 64 becomes 32 x 32, while types 2 and 6 keep their full size. The
  // options are static; TearDown puts back 32 and 1.
  enTexture::setTextureOptions(32, 2);
  open();
  struct Case {
    const char* name;
    unsigned long asked;
    EN_TEXTURE_TYPE type;
    UINT width, height;
    // Images that keep their size are read once, scaled ones twice, so the count also shows
    // whether the divisor was applied.
    size_t reads;
  } cases[] = {
      {.name = "plain.dds", .asked = 6, .type = 6, .width = 512, .height = 256, .reads = 1},
      {.name = "keyed.dds", .asked = 0, .type = 2, .width = 512, .height = 256, .reads = 1},
      {.name = "wide.dds", .asked = 0, .type = 0, .width = 256, .height = 128, .reads = 2},
      {.name = "odd.dds", .asked = 1, .type = 1, .width = 32, .height = 32, .reads = 2},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the count and the first entry belong to this texture alone.
    imageReads.clear();
    auto* t = get<enTexture>(c.name, c.asked);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->mType, c.type) << c.name;
    EXPECT_EQ(t->mDesc.Width, c.width) << c.name;
    EXPECT_EQ(t->mDesc.Height, c.height) << c.name;
    ASSERT_EQ(imageReads.size(), c.reads) << c.name;
    // The last read is the one that makes the final texture, so the row's format, pool and colour
    // key are checked on it. On a scaled image the first read is checked only for its special
    // levels value, further down.
    const testsupport::ImageRead& last = imageReads.back();
    const enTextureUsage& row = enTexture::UsageSpecifiers[c.type];
    EXPECT_EQ(last.format, row.chosen[1]) << c.name;
    EXPECT_EQ(last.pool, row.pool) << c.name;
    EXPECT_EQ(last.colourKey, row.colourKey) << c.name;
    EXPECT_EQ(last.levels, 0u) << c.name;
    EXPECT_EQ(last.filter, 4u) << c.name;
    EXPECT_EQ(last.mipFilter, 5u) << c.name;
    if (c.reads == 2) {
      EXPECT_EQ(imageReads[0].levels, 0xFFFFFFFEu) << c.name;
    }
  }
}

// The demo's shared descriptor: the pictures the screen shows keep their
// size at the lowest texture detail, those of the 3D scene are scaled down,
// and the hand-written sections stay as they were.
TEST_F(Textures, ScreenPicturesKeepTheirSizeAtEveryDetail) {
  // Listed as the data names it; found by the lower-cased name.
  for (const char* name : {"button_normal.dds", "systemfont13.dds", "ground.dds", "fire.dds"})
    writeData(name, ddsImage(256, 128));
  std::string descriptor;
  std::string error;
  // The first argument is the hand-written text, which must come through intact, and the list
  // names the pictures that each get a section with the screen type. The asserts on fire.dds below
  // show that its own UsageType of 2 is still in force.
  ASSERT_TRUE(Tools::ScreenPictureDescriptors("; hand-written\r\n[fire.dds]\r\nUsageType = 2\r\n",
                                              {"Button_Normal.dds", "systemfont13.dds"},
                                              &descriptor, &error))
      << error;
  writeData("resources.ini", descriptor);
  // With a divisor of 4 a scaled 256 x 128 picture comes out as 64 x 32. Only ground.dds, which
  // has no section and falls to type 0, shrinks.
  enTexture::setTextureOptions(16, 4);
  open();
  struct Case {
    const char* name;
    // systemfont13.dds is asked for as type 1, a type the divisor shrinks, so its full size proves
    // that the descriptor overrides the request.
    unsigned long asked;  // as the interface and the fonts ask
    EN_TEXTURE_TYPE type;
    bool scaled = false;  // to a quarter
  } cases[] = {
      {.name = "Button_Normal.dds", .asked = 0, .type = kScreenTextureType},
      {.name = "systemfont13.dds", .asked = 1, .type = kScreenTextureType},
      {.name = "ground.dds", .asked = 0, .type = 0, .scaled = true},
      {.name = "fire.dds", .asked = 0, .type = 2},
  };
  for (const Case& c : cases) {
    auto* t = get<enTexture>(c.name, c.asked);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->mType, c.type) << c.name;
    EXPECT_EQ(t->mDesc.Width, c.scaled ? 64u : 256u) << c.name;
    EXPECT_EQ(t->mDesc.Height, c.scaled ? 32u : 128u) << c.name;
  }

  // Each list breaks one rule: names that differ only in case count as the same, a name with a
  // hand-written section may not be listed again, and a name that is empty or holds a space or
  // brackets cannot head a section.
  struct Refused {
    std::vector<std::string> names;
    const char* why;
  } refused[] = {
      {.names = {"a.tga", "A.TGA"}, .why = "listed twice"},
      {.names = {"fire.dds"}, .why = "already has a section"},
      {.names = {"two words.tga"}, .why = "cannot name"},
      {.names = {"[x].tga"}, .why = "cannot name"},
      {.names = {""}, .why = "cannot name"},
  };
  for (const Refused& r : refused) {
    // A marker text, to show that a refused call leaves the output string as it was and reports
    // only through the error.
    std::string out = "unchanged";
    EXPECT_FALSE(Tools::ScreenPictureDescriptors("[fire.dds]\r\n", r.names, &out, &error)) << r.why;
    EXPECT_NE(error.find(r.why), std::string::npos) << error;
    EXPECT_EQ(out, "unchanged");
  }
}

TEST_F(Textures, AtlasFramesFollowTime) {
  writeData("fire.dds", ddsImage(64, 32));
  writeData("bad.dds", ddsImage(64, 32));
  writeData("resources.ini",
            "[fire.dds]\r\nFrameRate = 10\r\nFramesCount = 8\r\nHorizontalFramesCount = 4\r\n"
            "VerticalFramesCount = 2\r\n[bad.dds]\r\nFrameRate = 10\r\nFramesCount = 8\r\n"
            "HorizontalFramesCount = 0\r\nVerticalFramesCount = 2\r\n");
  open();
  auto* fire = get<enTexture>("fire.dds", 0);
  ASSERT_NE(fire, nullptr);
  // The frame is time times FrameRate, wrapped at FramesCount, and counted along the rows. At 0.55
  // s it is frame 5, which in 4 columns is column 1 of row 1, so u = 1/4 and v = 1/2. At 0.8 s
  // frame 8 wraps to 0, and at 0.31 s frame 3 is the last column of row 0.
  struct Case {
    float time;
    float u, v;
  } cases[] = {{.time = 0.55f, .u = 0.25f, .v = 0.5f},
               {.time = 0.8f, .u = 0.0f, .v = 0.0f},
               {.time = 0.31f, .u = 0.75f, .v = 0.0f}};
  for (const Case& c : cases) {
    enShadingGroup group;
    // Stage 1 is used rather than 0, so a call that ignored the stage index would fail here.
    fire->FillAnimationInfo(&group, 1, c.time);
    EXPECT_EQ(group.textures[1], fire);
    EXPECT_FLOAT_EQ(group.uOffset[1], c.u) << c.time;
    EXPECT_FLOAT_EQ(group.vOffset[1], c.v) << c.time;
    EXPECT_FLOAT_EQ(group.uScale[1], 0.25f);
    EXPECT_FLOAT_EQ(group.vScale[1], 0.5f);
    // The second overload writes the same cell as four u, v pairs, going round from the top left:
    // top right, bottom right, bottom left.
    float corners[8];
    fire->FillAnimationInfo(corners, c.time);
    const float expected[8] = {c.u,         c.v,        c.u + 0.25f, c.v,
                               c.u + 0.25f, c.v + 0.5f, c.u,         c.v + 0.5f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(corners[i], expected[i]) << c.time << " " << i;
  }
  // Zero columns: refused as an atlas, drawn whole.
  auto* bad = get<enTexture>("bad.dds", 0);
  ASSERT_NE(bad, nullptr);
  // A frame count of 0 marks the texture as not animated. Both overloads then give the full image
  // whatever the time is, and no division by the zero column count may take place.
  EXPECT_EQ(bad->mFrameCount, 0u);
  enShadingGroup group;
  bad->FillAnimationInfo(&group, 0, 0.55f);
  EXPECT_EQ(group.textures[0], bad);
  EXPECT_EQ(group.uScale[0], 1.0f);
  float corners[8];
  bad->FillAnimationInfo(corners, 0.55f);
  const float whole[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], whole[i]);
}

TEST_F(Textures, FrameListNamesSkipEmptyLines) {
  // The text mixes CR LF, a lone CR and a lone LF, and each of them ends a name. The pair CR LF
  // makes an empty line between its two characters, which is dropped like the truly empty ones.
  const std::string text = "one.dds\r\n\r\ntwo.dds\rthree.dds\n\r\n";
  const auto names =
      frameListNames(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  EXPECT_EQ(names, (std::vector<std::string>{"one.dds", "two.dds", "three.dds"}));
}

// A list is loaded by fetching each named frame through the cache. A list is refused as a whole
// when it has no names, when a frame is missing, or when it leads back to itself, directly as
// self.fat does in another letter case, or by way of a second list as a.fat and b.fat do.
TEST_F(Textures, FrameListsLoadTheirFramesAndRefuseBadLists) {
  writeData("w0.dds", ddsImage(8, 8));
  writeData("w1.dds", ddsImage(8, 8));
  writeData("water.fat", "w0.dds\r\nw1.dds\r\n");
  writeData("empty.fat", "\r\n\r\n");
  writeData("self.fat", "w0.dds\r\nSELF.fat\r\n");
  writeData("a.fat", "b.fat\r\n");
  writeData("b.fat", "w1.dds\r\na.fat\r\n");
  writeData("gap.fat", "w0.dds\r\nmissing.dds\r\nw1.dds\r\n");
  open();
  auto* water = get<enFrameAnimatedTexture>("water.fat", 0);
  ASSERT_NE(water, nullptr);
  ASSERT_EQ(water->mFrames, 2u);
  EXPECT_FLOAT_EQ(water->mFrameTime, 0.05f);
  auto* w1 = get<enTexture>("w1.dds", 0);
  // The same pointer shows that the list shares the cached texture with other users instead of
  // loading a copy of its own.
  EXPECT_EQ(water->mFrameTextures[1], w1);
  enShadingGroup group;
  // At 0.05 s a frame, 0.06 s falls in frame 1, and 0.12 s falls in frame 2, which wraps to 0 in a
  // list of two.
  water->FillAnimationInfo(&group, 0, 0.06f);
  EXPECT_EQ(group.textures[0], w1);
  water->FillAnimationInfo(&group, 0, 0.12f);
  EXPECT_EQ(group.textures[0], water->mFrameTextures[0]);

  for (const char* name : {"empty.fat", "self.fat", "a.fat", "gap.fat"}) {
    // Starts as a success code, so the negative value expected below must have been written by the
    // failing request.
    HRESULT hr = S_OK;
    EXPECT_EQ(get<enFrameAnimatedTexture>(name, 0, &hr), nullptr) << name;
    EXPECT_LT(hr, 0) << name;
  }
  // The frame before the gap was loaded and stays cached.
  EXPECT_EQ(cache->sharedList().count("w0.dds"), 1u);
}

TEST_F(Textures, SkinsByNationalityAndDamage) {
  writeData("tank_red.dds", ddsImage(8, 8));
  writeData("tank_green.dds", ddsImage(8, 8));
  writeData("low_damaged.dds", ddsImage(8, 8));
  writeData("tank.txs",
            "[skin]\r\n[[Nation0]]\r\nNotDamaged = tank_red.dds\r\n[[Nation1]]\r\n"
            "NotDamaged = tank_green.dds\r\n[[Neutral]]\r\n");
  open();
  auto* skin = get<enTextureSkin2>("tank.txs", 0);
  ASSERT_NE(skin, nullptr);
  enTexture* texture = nullptr;
  enTexture* damage = nullptr;
  // The skin file names no damage textures, so low_damaged.dds comes from the skin's own table of
  // names, picked by the fourth argument.
  ASSERT_EQ(skin->GetTexture(&texture, &damage, EN_TEXTURESKIN_NATION0, 1, 0), S_OK);
  ASSERT_NE(texture, nullptr);
  EXPECT_STREQ(texture->mFileName, "tank_red.dds");
  ASSERT_NE(damage, nullptr);
  EXPECT_STREQ(damage->mFileName, "low_damaged.dds");
  // Asking again for the same nation must give the same texture without another image read. The
  // damage pointer may be null when the caller does not want that texture.
  const size_t reads = imageReads.size();
  enTexture* again = nullptr;
  ASSERT_EQ(skin->GetTexture(&again, nullptr, EN_TEXTURESKIN_NATION0, 0, 0), S_OK);
  EXPECT_EQ(again, texture);
  EXPECT_EQ(imageReads.size(), reads);
  ASSERT_EQ(skin->GetTexture(&texture, nullptr, EN_TEXTURESKIN_NATION1, 0, 0), S_OK);
  EXPECT_STREQ(texture->mFileName, "tank_green.dds");
  // Neutral has a section without the key; 3 is never named.
  EXPECT_EQ(skin->GetTexture(&texture, nullptr, EN_TEXTURESKIN_NEUTRAL, 0, 0), E_FAIL);
  EXPECT_EQ(skin->GetTexture(&texture, nullptr, EN_TEXTURESKIN_NATION_UNNAMED, 0, 0), E_FAIL);
  // This test writes no destroyed.dds, so only the stored name is checked and the texture is not
  // asked for.
  EXPECT_STREQ(skin->mDamageNames[4], "destroyed.dds");
}

TEST_F(Textures, UnreadableImageHandsOutThePlaceholder) {
  writeData("scene_missing.tga", ddsImage(16, 16));  // any readable image will do
  writeData("broken.dds", "DDS not really");
  open();
  HRESULT hr = S_OK;
  // A failed load gives both a failure code and a usable texture. Callers that care whether the
  // image was read must therefore test the code, not the pointer.
  auto* t = get<enTexture>("broken.dds", 0, &hr);
  EXPECT_LT(hr, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(static_cast<enResource*>(t), cache->missingTexture());
  EXPECT_EQ(t->mType, 6u);
  // The placeholder is not entered under the name that failed, so the shared list never shows
  // broken.dds as loaded.
  EXPECT_EQ(cache->sharedList().count("broken.dds"), 0u);
}

// Type 3 lives in the default pool and type 0 in the managed one. Release must drop the first and
// leave the second alone, and restore must make again only what was dropped, at its old size.
TEST_F(Textures, DeviceLossEmptiesOnlyDefaultPoolTextures) {
  enTexture target;
  ASSERT_EQ(target.Create(3, 128, 64), S_OK);
  enTexture managed;
  ASSERT_EQ(managed.Create(0, 32, 32), S_OK);
  EXPECT_EQ(target.mLevels, 1u);
  EXPECT_EQ(target.mDesc.Usage, D3DUSAGE_RENDERTARGET);
  // A full mip chain for 32 x 32 has six levels: 32, 16, 8, 4, 2 and 1. The render target has just
  // one.
  EXPECT_EQ(managed.mLevels, 6u);
  IDirect3DBaseTexture8* kept = managed.mTexture;
  target.grReleaseDeviceObjects();
  managed.grReleaseDeviceObjects();
  EXPECT_EQ(target.mTexture, nullptr);
  EXPECT_EQ(managed.mTexture, kept);
  mRecorder.clearCalls();
  target.grRestoreDeviceObjects();
  managed.grRestoreDeviceObjects();
  ASSERT_NE(target.mTexture, nullptr);
  // Both textures were told to restore, so a single creation proves that the managed one was
  // skipped. The width of 128 in that call comes from what the object remembered through the
  // release.
  EXPECT_EQ(mRecorder.count("CreateTexture"), 1);
  EXPECT_EQ(mRecorder.calls.back().args[0], 128u);
  EXPECT_EQ(target.ReCreate(), E_FAIL);

  // A failed default-pool creation discards managed resources and tries once more.
  mRecorder.clearCalls();
  // Only the first creation is made to fail, and the second falls back to the recorder's normal
  // success. Discarding managed resources between the two frees video memory that the default pool
  // can use.
  mRecorder.createTextureResults = {E_FAIL};
  enTexture retried;
  EXPECT_EQ(retried.Create(8, 16, 16), S_OK);
  EXPECT_EQ(mRecorder.count("CreateTexture"), 2);
  EXPECT_EQ(mRecorder.count("ResourceManagerDiscardBytes"), 1);
}

TEST_F(Textures, SurfacesByType) {
  mD3D.refusedFormats = {D3DFMT_A8R8G8B8};
  // The shared SetUp fills only the texture table, so each test that makes surfaces has to fill
  // this one itself, after setting the refused formats.
  enSurface::InitializeUsageSpecifiers();
  enSurface colour, depth;
  ASSERT_EQ(colour.Create(0, 64, 32), S_OK);
  ASSERT_EQ(depth.Create(1, 64, 32), S_OK);
  ASSERT_NE(colour.mSurface, nullptr);
  EXPECT_EQ(colour.mDesc.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(depth.mDesc.Format, D3DFMT_D24S8);  // the device has neither D32 nor D24X8
  // The type decides which device call is used: type 0 makes an image surface and type 1 a
  // depth-stencil surface, hence one call of each.
  EXPECT_EQ(mRecorder.count("CreateImageSurface"), 1);
  EXPECT_EQ(mRecorder.count("CreateDepthStencilSurface"), 1);
  depth.grReleaseDeviceObjects();
  EXPECT_EQ(depth.mSurface, nullptr);
  EXPECT_EQ(depth.grRestoreDeviceObjects(), S_OK);
  EXPECT_EQ(depth.mDesc.Width, 64u);
  EXPECT_EQ(depth.grCreateDeviceObjects(0), E_FAIL);
}

// Textures, surfaces and shader set-ups made outside the cache: one
// reference for the caller, the type's row, and null with the device's code
// when the device refuses.
TEST_F(Textures, MadeOutsideTheCache) {
  // Starts as a failure, so that S_OK below must have been written by the call.
  HRESULT hr = E_FAIL;
  enTexture* target = CreateResourceTexture(3, 128, 64, &hr);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(target->mRefCount, 1u);
  // An id of -1 and a reference count of 1 mean that no cache holds the object, so the caller's
  // Release is the last one.
  EXPECT_EQ(target->mId, -1);
  EXPECT_EQ(target->mKind, EN_RESOURCE_TEXTURE);
  EXPECT_EQ(target->mType, 3u);
  EXPECT_EQ(target->mDesc.Usage, D3DUSAGE_RENDERTARGET);
  EXPECT_EQ(target->mDesc.Width, 128u);
  target->Release();

  // Two failures are needed because a default-pool type such as 8 is tried twice. With one failure
  // the second try would succeed and hide the refusal.
  mRecorder.createTextureResults = {E_OUTOFMEMORY, E_OUTOFMEMORY};
  EXPECT_EQ(CreateResourceTexture(8, 16, 16, &hr), nullptr);
  EXPECT_EQ(hr, E_OUTOFMEMORY);

  enSurface::InitializeUsageSpecifiers();
  enSurface* depth = CreateResourceSurface(1, 64, 32, &hr);
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(depth->mRefCount, 1u);
  EXPECT_EQ(depth->mType, 1u);
  EXPECT_NE(depth->mSurface, nullptr);
  EXPECT_EQ(mRecorder.count("CreateDepthStencilSurface"), 1);
  depth->Release();

  for (EN_VERTEXSHADER_TYPE type : {EN_VERTEXSHADER_TYPE{0}, EN_VERTEXSHADER_TYPE{5}}) {
    enVertexShader* shader = CreateResourceVertexShader(&mDevice, type, &hr);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(shader->mRefCount, 1u);
    EXPECT_EQ(shader->mType, type);
    // A shader set up by hand serves as the reference: the maker must leave the same constant
    // registers as Initialize does for that type.
    enVertexShader byHand;
    byHand.Initialize(&mDevice, type);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shader->mConstants[i].reg, byHand.mConstants[i].reg);
    shader->Release();
  }
}

}  // namespace

namespace {

// --- The texture writer: descriptions, and files that read back as drawn.

TEST(TextureWriter, FilesReadBackAsDescribed) {
  // The corners are made to differ so that a file written upside down or mirrored is noticed. The
  // gradient runs from black at the left to red at the right, a single green pixel sits at column
  // 0 of row 3, and the last line sets every alpha to 128, which reads back as 0x80.
  const std::string text =
      "# corners differ\r\nsize 8 4\r\ngradient FF000000 FFFF0000 h\r\nrect 0 3 1 1 FF00FF00\r\n"
      "alpha 128\r\n";
  Tools::TextureDescription d;
  std::string error;
  ASSERT_TRUE(Tools::ParseTextureDescription(text, &d, &error)) << error;
  const std::string folder = ::testing::TempDir();
  for (auto format : {Tools::TextureFileFormat::kTga, Tools::TextureFileFormat::kBmp}) {
    d.format = format;
    const std::string path =
        folder + (format == Tools::TextureFileFormat::kTga ? "w.tga" : "w.bmp");
    ASSERT_TRUE(Tools::WriteFileBytes(path, Tools::TextureFileBytes(d), &error)) << error;
    Tools::ArgbImage back;
    ASSERT_TRUE(Tools::ReadArgbImage(path, &back, &error)) << error;
    ASSERT_EQ(back.width, 8u);
    ASSERT_EQ(back.height, 4u);
    EXPECT_EQ(back.pixels[0], 0x80000000u) << path;          // top left
    EXPECT_EQ(back.pixels[7], 0x80FF0000u) << path;          // top right
    EXPECT_EQ(back.pixels[3 * 8], 0x8000FF00u) << path;      // bottom left
    EXPECT_EQ(back.pixels[3 * 8 + 7], 0x80FF0000u) << path;  // bottom right
  }
}

TEST(TextureWriter, JpegReadsBackOpaqueAndClose) {
  Tools::TextureFileFormat format{};
  // The format follows the extension in any letter case, with both spellings of it.
  for (const char* name : {"logo.jpg", "LOGO.JPEG"}) {
    ASSERT_TRUE(Tools::TextureFormatForName(name, &format)) << name;
    EXPECT_EQ(format, Tools::TextureFileFormat::kJpeg) << name;
  }
  Tools::TextureDescription d;
  std::string error;
  ASSERT_TRUE(Tools::ParseTextureDescription(
      "size 40 30\nfill 80204080\nrect 20 0 20 30 FFE0C040\nformat jpg\n", &d, &error))
      << error;
  EXPECT_EQ(d.format, Tools::TextureFileFormat::kJpeg);
  const std::string path = ::testing::TempDir() + "w.jpg";
  ASSERT_TRUE(Tools::WriteFileBytes(path, Tools::TextureFileBytes(d), &error)) << error;
  Tools::ArgbImage back;
  ASSERT_TRUE(Tools::ReadArgbImage(path, &back, &error)) << error;
  ASSERT_EQ(back.width, 40u);
  ASSERT_EQ(back.height, 30u);
  // Alpha is dropped; the colours come back within the encoder's loss.
  for (const auto& [x, y, want] : {std::tuple{5, 15, 0x204080u}, std::tuple{35, 15, 0xE0C040u}}) {
    // The rectangle begins at column 20, so columns 5 and 35 lie well inside the two flat halves,
    // where the blur that JPEG leaves along an edge does not reach.
    const uint32_t got = back.pixels[static_cast<size_t>(y) * 40 + x];
    EXPECT_EQ(got >> 24, 0xFFu);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF),
                  6)
          << x;
  }
}

TEST(TextureWriter, FramesTintEachCellAndBadLinesAreNamed) {
  Tools::TextureDescription d;
  std::string error;
  ASSERT_TRUE(Tools::ParseTextureDescription("size 8 8\nfill FF000000\nframes 2 2\n", &d, &error));
  const auto& p = d.image.pixels;
  EXPECT_EQ(p[0], 0xFFFFFFFFu);  // cell frame line
  // Two by two frames on 8 x 8 pixels give cells of 4 x 4. The pixels at (1, 1), (5, 1) and (1, 5)
  // lie just inside three different cells, clear of the frame lines, and neighbouring tints must
  // differ.
  EXPECT_NE(p[1 * 8 + 1], p[1 * 8 + 5]);
  EXPECT_NE(p[1 * 8 + 5], p[5 * 8 + 1]);
  // Each message is looked for as a part of the error, so a case may give only its beginning.
  // Lines count from 1, and a text without any size has no line to blame.
  struct Bad {
    const char* text;
    const char* message;
  } cases[] = {
      {.text = "fill FF000000\n", .message = "line 1: 'fill' before size"},
      {.text = "size 0 4\n", .message = "line 1: size needs a width and height of 1 to 4096"},
      {.text = "size 4 4\nframes 0 1\n", .message = "line 2: frames needs columns and rows"},
      {.text = "size 4 4\nfill red\n", .message = "line 2: fill needs a colour"},
      {.text = "size 4 4\nsparkle\n", .message = "line 2: unknown instruction 'sparkle'"},
      {.text = "# nothing\n", .message = "no size given"},
      {.text = "size 4 4\ntext 0 2 12 FFFFFFFF A\n", .message = "line 2: text before font"},
      {.text = "size 4 4\ntext 0 2 12 FFFFFFFF\n", .message = "line 2: text needs x, y"},
      {.text = "size 4 4\nspot 2 2 0 2 FFFFFFFF\n", .message = "line 2: spot needs a centre"},
      {.text = "size 4 4\nspot 2 2 2 2 FFFFFFFF 2\n", .message = "line 2: spot needs"},
      {.text = "size 4 4\nspot 2 2 2 2 FFFFFFFF soft\n", .message = "line 2: spot needs"},
      {.text = "size 4 4\nstripe z 2 2 FFFFFFFF\n", .message = "line 2: stripe needs x or y"},
      {.text = "size 4 4\nring 2 2 1 FFFFFFFF\n", .message = "line 2: ring needs a centre"},
  };
  for (const Bad& c : cases) {
    EXPECT_FALSE(Tools::ParseTextureDescription(c.text, &d, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
  }
}

// A soft shape moves pixels towards its colour: fully inside its hard part,
// less and less out to its rim, not at all beyond; stripes and rings measure
// from their line and their circle.
TEST(TextureWriter, SoftShapesFadeFromTheirMiddleToTheirRim) {
  // The spot's optional last number is the share of the radius that fades. With 0 a radius of 8 is
  // full at column 22 and gone at 24; with 0.5 it is still full at 18; without it the fade starts
  // in the middle and is about half at 19. With radii 8 and 4, row 20 is already outside while
  // column 21 is not.
  struct Case {
    const char* shape;
    int x = 0, y = 0;    // a pixel
    uint32_t alpha = 0;  // its alpha, over a clear fill
    uint32_t tolerance = 0;
  } cases[] = {
      {.shape = "spot 16 16 8 8 FFFFFFFF", .x = 15, .y = 15, .alpha = 255, .tolerance = 8},
      {.shape = "spot 16 16 8 8 FFFFFFFF", .x = 19, .y = 15, .alpha = 128, .tolerance = 30},
      {.shape = "spot 16 16 8 8 FFFFFFFF", .x = 24, .y = 15, .alpha = 0},
      {.shape = "spot 16 16 8 8 FFFFFFFF", .x = 15, .y = 24, .alpha = 0},
      {.shape = "spot 16 16 8 4 FFFFFFFF", .x = 15, .y = 20, .alpha = 0},
      {.shape = "spot 16 16 8 4 FFFFFFFF", .x = 21, .y = 15, .alpha = 55, .tolerance = 15},
      {.shape = "spot 16 16 8 8 FFFFFFFF 0", .x = 22, .y = 15, .alpha = 255},
      {.shape = "spot 16 16 8 8 FFFFFFFF 0", .x = 24, .y = 15, .alpha = 0},
      {.shape = "spot 16 16 8 8 FFFFFFFF 0.5", .x = 18, .y = 15, .alpha = 255},
      {.shape = "spot 16 16 8 8 80FFFFFF", .x = 15, .y = 15, .alpha = 128, .tolerance = 5},
      {.shape = "stripe x 16 4 FFFFFFFF", .x = 15, .y = 0, .alpha = 255, .tolerance = 30},
      {.shape = "stripe x 16 4 FFFFFFFF", .x = 15, .y = 31, .alpha = 255, .tolerance = 30},
      {.shape = "stripe x 16 4 FFFFFFFF", .x = 20, .y = 5, .alpha = 0},
      {.shape = "stripe y 16 4 FFFFFFFF", .x = 31, .y = 16, .alpha = 255, .tolerance = 30},
      {.shape = "stripe y 16 4 FFFFFFFF", .x = 5, .y = 25, .alpha = 0},
      {.shape = "ring 16 16 10 3 FFFFFFFF", .x = 15, .y = 15, .alpha = 0},
      {.shape = "ring 16 16 10 3 FFFFFFFF", .x = 26, .y = 15, .alpha = 255, .tolerance = 40},
      {.shape = "ring 16 16 10 3 FFFFFFFF", .x = 31, .y = 15, .alpha = 0},
  };
  for (const Case& c : cases) {
    Tools::TextureDescription d;
    std::string error;
    ASSERT_TRUE(Tools::ParseTextureDescription(
        std::string("size 32 32\nfill 00FFFFFF\n") + c.shape + "\n", &d, &error))
        << c.shape << ": " << error;
    const uint32_t p = d.image.pixels[static_cast<size_t>(c.y) * 32 + c.x];
    EXPECT_NEAR(static_cast<int>(p >> 24), static_cast<int>(c.alpha), static_cast<int>(c.tolerance))
        << c.shape << " at " << c.x << ", " << c.y;
    // The fill is a clear white and every shape is white too, so only the alpha may change. The
    // colour bits would show any darkening at a soft rim.
    EXPECT_EQ(p & 0x00FFFFFFu, 0x00FFFFFFu) << c.shape;
  }
  // All four channels move: towards black from a clear white, the colour
  // falls with the alpha.
  Tools::TextureDescription d;
  std::string error;
  ASSERT_TRUE(Tools::ParseTextureDescription("size 8 8\nfill 00000000\nspot 4 4 4 4 FFFF8000\n", &d,
                                             &error));
  // The spot is centred on (4, 4) with radius 4, so (3, 3) is next to its middle and (0, 3) near
  // its rim. Over the all-zero fill, red and alpha both grow towards the middle, and blue stays 0
  // because the spot's colour has none.
  const uint32_t middle = d.image.pixels[3 * 8 + 3], edge = d.image.pixels[3 * 8 + 0];
  EXPECT_GT((middle >> 16) & 0xFF, (edge >> 16) & 0xFF);
  EXPECT_GT(middle >> 24, edge >> 24);
  EXPECT_EQ(middle & 0xFF, 0u);
}

// A caption stands with its left edge at x and its letters about the row y.
TEST(TextureWriter, TextStandsWhereItIsPlaced) {
  Tools::TextureDescription d;
  std::string error;
  ASSERT_TRUE(Tools::ParseTextureDescription("size 80 40\nfill FF000000\nfont " TESSARCH_DEMO_FACE
                                             "\ntext 30 24 12 FFFFFFFF Ab\n",
                                             &d, &error))
      << error;
  // The box starts inside out, so the first bright pixel sets all four sides. If nothing was
  // drawn, right stays at -1, which is caught before the other checks.
  int left = 80, right = -1, top = 40, bottom = -1;
  // Ink is judged by the blue channel, 0 in the black fill and 255 in the white letters. Asking
  // for more than half leaves out the faint pixels of smoothed edges.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x)
      if ((d.image.pixels[static_cast<size_t>(y) * 80 + x] & 0xFF) > 0x80) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "no ink";
  // Up to two columns are allowed for the blank margin a letter may have at its left. Up and down,
  // the ink must take in row 24 and stay within 10 rows of it, so a caption hung from that row or
  // standing on it far above would fail.
  EXPECT_GE(left, 30);
  EXPECT_LE(left, 32);
  EXPECT_GT(right, left + 8);
  EXPECT_LE(top, 24);
  EXPECT_GE(bottom, 24);
  EXPECT_GE(top, 24 - 10);
  EXPECT_LE(bottom, 24 + 10);
}

}  // namespace
