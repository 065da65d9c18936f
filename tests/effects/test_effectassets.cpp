// The effects' resource list and its placeholders: the names the table and
// the code use, and placeholder files of every kind that the engine's
// loaders take (a unit model with bones of every kind the scripts address).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/texture.h"
#include "engine/mesh/mesh.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/iniparser.h"
#include "engine/resource/resourcemanager.h"
#include "lib/effectassets.h"

namespace {

using namespace Windows;

TEST(EffectAssets, TheListHoldsTheNamesOfEveryKindOfDescription) {
  enEffectDescriptionTable table;
  table.InitializeEffectsDescriptions();
  const std::vector<std::string> names = Tools::EffectDescriptionResources(table);
  for (const char* expected :
       {"smoke.dds", "select.txs", "air.rmd", "vegetation_palm.smd", "smallrocketwithwings.fmd",
        "help_changed_mind.wav", "duzozirizir.ogg", "water_explosion_shockwave.tga"})
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), expected)) << expected;
  EXPECT_EQ(std::count(names.begin(), names.end(), "help_changed_mind.wav"), 1);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

class EffectPlaceholderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("tessarch_effectassets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    registerTextureLoaders();
    registerMeshLoaders();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(EffectPlaceholderTest, EveryKindIsWrittenAndLoads) {
  const std::vector<std::string> names = {"a.tga", "b.dds", "c.bmp", "d.txs", "e.smd",
                                          "f.fmd", "g.rmd", "h.wav", "i.ogg", "systemfont10.fnt"};
  std::vector<std::string> written, needs;
  std::string error;
  for (const std::string& n : names)
    ASSERT_TRUE(Tools::WriteEffectPlaceholder(dir.string(), n, &written, &needs, &error))
        << n << ": " << error;
  for (const std::string& n : needs)
    ASSERT_TRUE(Tools::WriteEffectPlaceholder(dir.string(), n, &written, &needs, &error)) << error;
  for (const std::string& w : written) EXPECT_TRUE(std::filesystem::exists(dir / w)) << w;
  EXPECT_NE(std::find(written.begin(), written.end(), "systemfont10.tga"), written.end());

  enFileSystemManager files((dir.string() + "\\*.dat").c_str());
  auto cache = std::make_unique<enResourceManager>(&files);
  // Textures need a device: the texture writer's own tests load them.
  for (const char* n : {"d.txs", "e.smd", "f.fmd", "g.rmd", "h.wav", "i.ogg"}) {
    enResource* r = nullptr;
    EXPECT_EQ(cache->GetResource(n, &r, 0, false), 0) << n;
    ASSERT_NE(r, nullptr) << n;
    if (auto* model = dynamic_cast<enRigidSkinnedMesh*>(r)) {
      for (uint32_t kind : {3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
        uint32_t found[64];
        uint32_t count = 0;
        model->FindBones(0, EN_BONE_TYPE{kind}, found, &count);
        EXPECT_GE(count, kind == 3 || kind == 4 || kind == 7 || kind == 10 ? 1u : 2u) << kind;
      }
    }
    r->Release();
  }
  std::vector<std::string> more;
  EXPECT_FALSE(Tools::WriteEffectPlaceholder(dir.string(), "x.lua", &more, &needs, &error));
  EXPECT_FALSE(
      Tools::WriteEffectPlaceholder(dir.string(), "systemfontx.fnt", &more, &needs, &error));
  EXPECT_TRUE(more.empty());
}

// A skin wears the effects' picture of its own name where there is one, the
// placeholder else; an effect picture in a file that may lose its alpha
// comes with a descriptor that gives it the texture type keeping it.
TEST_F(EffectPlaceholderTest, SkinsWearTheirOwnPicturesWhichKeepTheirAlpha) {
  struct Case {
    const char* name;
    std::vector<std::string> written;
    std::vector<std::string> needs;
  } cases[] = {
      {.name = "explosion_mark.txs",
       .written = {"explosion_mark.txs"},
       .needs = {"explosion_mark.tga"}},
      {.name = "unknown.txs", .written = {"unknown.txs"}, .needs = {"effect_placeholder.tga"}},
      {.name = "explosion_mark.tga", .written = {"explosion_mark.tga", "explosion_mark.tga.ini"}},
      {.name = "smoke.dds", .written = {"smoke.dds"}},  // 32-bit pixels keep their alpha
      {.name = "unknown.tga", .written = {"unknown.tga"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> written, needs;
    std::string error;
    ASSERT_TRUE(Tools::WriteEffectPlaceholder(dir.string(), c.name, &written, &needs, &error))
        << c.name << ": " << error;
    EXPECT_EQ(written, c.written) << c.name;
    EXPECT_EQ(needs, c.needs) << c.name;
  }
  enFileSystemManager files((dir.string() + "\\*.dat").c_str());
  auto cache = std::make_unique<enResourceManager>(&files);
  enIniFileParser* ini = cache->FindIniFileForResource("explosion_mark.tga");
  ASSERT_NE(ini, nullptr);
  enTexture texture;
  texture.setFileName("explosion_mark.tga");
  texture.InitializeINIParams(ini);
  if (ini != cache->sharedDescriptor()) ini->Release();
  ASSERT_LT(texture.mType, EN_TEXTURE_TYPE_COUNT);
  EXPECT_EQ(enTexture::UsageSpecifiersVariants[texture.mType][1].formats[0], D3DFMT_A8R8G8B8);
}

}  // namespace
