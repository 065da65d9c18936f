// The 3D map: loading the physical section (from mkmap's maps and from
// sections built field by field), refreshing it, refusing bad sections, the
// land patches, and the map container's preview and list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "engine/device/buffers.h"
#include "engine/render/sprite.h"
#include "lib/mapgen.h"
#include "lib/mapscenewriter.h"
#include "lib/mapwriter.h"
#include "logcapture.h"
#include "map_fixture.h"
#include "rules/board/logicmap.h"
#include "rules/board/mapfile.h"
#include "rules/data/hooks.h"
#include "rules/scratch_dir.h"
#include "scene/map/mapfilehooks.h"
#include "scene/node/boundingbox.h"
#include "scene/node/scenehooks.h"

using namespace Windows;
using maptest::Bytes;
using maptest::MapDeviceTest;
using maptest::Section;

namespace {

RulesHooks mapFileHooks() {
  RulesHooks rules;
  provideMapFileHooks(rules);
  return rules;
}

class MapTest : public MapDeviceTest {
 protected:
  ScopedRulesHooks mHooks{mapFileHooks()};
};

bool isForest(uint32_t t) {
  return std::find(std::begin(Tools::kForestTerrains), std::end(Tools::kForestTerrains), t) !=
         std::end(Tools::kForestTerrains);
}

TEST_F(MapTest, GeneratedMapLoadsThroughTheContainer) {
  Tools::MapGenParams params;
  params.width = params.height = 128;
  params.seed = 7;
  Tools::MapDesc desc;
  std::string error;
  ASSERT_TRUE(Tools::GenerateMap(params, &desc, &error)) << error;
  ScratchDir dir;
  InFolder in(dir.path());
  ASSERT_TRUE(Tools::WriteMapFile(desc, "maps/gen.map", &error, true)) << error;

  XMap file;
  ASSERT_EQ(file.Assign("gen.map"), 1);
  XLogicMap logic(1, 1);
  enMap map;
  ASSERT_TRUE(file.Load(&logic, &map));
  EXPECT_EQ(logic.GetWidth(), 128);

  // 130 hex steps need 17 patches of 8: padded to 32 x 32.
  EXPECT_EQ(map.patchColumns(), 32);
  EXPECT_EQ(map.patchRows(), 32);
  EXPECT_EQ(map.mGridWidth, 256u);
  EXPECT_FLOAT_EQ(map.mColumnSpacing, Tools::kMapColumnSpacing);
  EXPECT_FLOAT_EQ(map.mRowSpacing, Tools::kMapRowSpacing);
  ASSERT_NE(map.mHeightField, nullptr);
  EXPECT_EQ(map.mHeightField->width(), 512);
  EXPECT_FLOAT_EQ(map.mHeightField->mCellSpacingX, 2 * map.extentX() / 512);
  for (enTexture* t :
       {map.mWaterTexture, map.mOuterWaterTexture, map.mSkyTexture, map.mDetailTexture})
    EXPECT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(map.mLightDirection[1], -1.0f);
  EXPECT_FLOAT_EQ(map.mWaterMaterial.Power, 40.0f);
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 32; ++y) {
      enMapPatch* p = map.patch(x, y);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->map(), &map);
      EXPECT_NE(p->ShadingGroup.textures[0], nullptr);
      EXPECT_EQ(p->ShadingGroup.textures[2], map.mDetailTexture);
      EXPECT_EQ(p->ShadingGroup.material.Ambient.r, map.mLandMaterial.Ambient.r);
      EXPECT_EQ(p->ShadingGroup.patchX, x);
      EXPECT_GT(p->ShadingGroup.primitiveCount, 0u);
    }

  // Every patch is one strip whose triangles are either degenerate (the row
  // joins) or clockwise seen from above, and together cover the patch once.
  const float patchArea = map.extentX() / 32 * map.extentZ() / 32;
  for (int x : {0, 13, 31})
    for (int y : {0, 7, 31}) {
      enMapPatch* p = map.patch(x, y);
      unsigned char* vertices = nullptr;
      unsigned char* indices = nullptr;
      ASSERT_EQ(p->vertexBuffer()->apiLock(&vertices), S_OK);
      ASSERT_EQ(p->indexBuffer()->apiLock(&indices), S_OK);
      auto corner = [&](uint32_t k) {
        uint16_t i;
        std::memcpy(&i, indices + 2 * k, 2);
        EXPECT_LT(i, p->vertexBuffer()->vertexCount());
        float xyz[3];
        std::memcpy(xyz, vertices + 24 * size_t{i}, sizeof xyz);
        return D3DXVECTOR3(xyz[0], xyz[1], xyz[2]);
      };
      double area = 0;
      for (uint32_t t = 0; t < p->ShadingGroup.primitiveCount; ++t) {
        D3DXVECTOR3 a = corner(t), b = corner(t + 1), c = corner(t + 2);
        if (t & 1) std::swap(a, b);  // a strip's odd triangles run the other way
        // Seen from above (x right, z up), clockwise is a negative cross.
        const double cross = double(b.x - a.x) * (c.z - a.z) - double(b.z - a.z) * (c.x - a.x);
        EXPECT_LE(cross, 1e-3) << "patch " << x << "," << y << " triangle " << t;
        area += -cross / 2;
      }
      EXPECT_NEAR(area, patchArea, patchArea * 1e-4);
    }

  // The land stands above the sea at every land hex, the sea hexes lie
  // under it, and every hex is found again from its centre.
  int forest = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = y & 1; x < 128; x += 2) {
      D3DXVECTOR3 c;
      map.LogicToWorld(c, XPOS(x, y));
      XPOS back;
      map.WorldToLogic(back, c);
      ASSERT_EQ(back, XPOS(x, y));
      const uint32_t t = logic.GetTerrain(x, y);
      if (t == T_SEA) {
        EXPECT_LT(map.getLandGeometryLevel(c.x, c.z), map.mSeaLevel) << x << "," << y;
        EXPECT_FLOAT_EQ(c.y, map.mSeaLevel + 0.2f);
      } else {
        EXPECT_GT(map.getLandGeometryLevel(c.x, c.z), map.mSeaLevel + 0.2f) << x << "," << y;
      }
      forest += isForest(t);
    }
  ASSERT_GT(forest, 0);
  EXPECT_GE(map.mVegetation.size(), 2u * forest);
  EXPECT_LE(map.mVegetation.size(), 4u * forest);
  for (const enEffectPersistentInstance& v : map.mVegetation) {
    EXPECT_GE(v.type, Tools::kFirstVegetationType);
    EXPECT_LT(v.type, Tools::kFirstVegetationType + Tools::kVegetationTypes);
    XPOS h;
    map.WorldToLogic(h, v.position);
    EXPECT_TRUE(isForest(logic.GetTerrain(h.x, h.y)));
  }
  // Coast lines run between land and sea, on the land level.
  ASSERT_FALSE(map.mSeaCoast.empty());
  for (const enMapLine& line : map.mSeaCoast) {
    ASSERT_GE(line.size(), 2u);
    for (const D3DXVECTOR3& p : line) {
      EXPECT_FLOAT_EQ(p.y, map.getLandLevel(p.x, p.z));
      EXPECT_GE(p.x, 0.0f);
      EXPECT_LE(p.z, 0.0f);
    }
  }
  EXPECT_TRUE(map.mRivers.empty());

  // The 3D view's way in: the physical stream, then reLoad on it.
  std::unique_ptr<MyFileStream> stream(file.GetPhysicMapStream());
  enTexture* sky = map.mSkyTexture;
  const size_t reads = testsupport::imageReads.size();
  ASSERT_TRUE(map.reLoad(stream.get()));
  EXPECT_EQ(map.mSkyTexture, sky);
  EXPECT_EQ(testsupport::imageReads.size(), reads + 32 * 32 + 3);
  file.Release();
}

TEST_F(MapTest, EveryDemoMapBuildsIntoACompleteMap) {
  ScratchDir dir;
  InFolder in(dir.path());
  int maps = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TESSARCH_DEMO_DIR "/maps")) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().string());
    const std::string name = entry.path().stem().string() + ".map";
    std::string error;
    ASSERT_TRUE(Tools::MakeMapFromTextFile(entry.path().string(), "maps/" + name, &error)) << error;
    XMap file;
    ASSERT_EQ(file.Assign(name.c_str()), 1);
    XLogicMap logic(1, 1);
    enMap map;
    ASSERT_TRUE(file.Load(&logic, &map));
    EXPECT_GT(map.patchColumns(), 0);
    EXPECT_FALSE(map.mSeaCoast.empty());
    EXPECT_NE(file.GetTexture(), nullptr);
    file.Release();
    ++maps;
  }
  EXPECT_GE(maps, 2);
}

TEST_F(MapDeviceTest, SectionFieldsAsWritten) {
  Section s;
  s.patchTextures = 3;
  enMap map;
  XMemoryStream stream;
  maptest::fill(stream, s.bytes());
  ASSERT_TRUE(map.LoadFrom(&stream, stream.Size()));
  // Every blob was read or skipped: the stream stands at the section's end.
  EXPECT_EQ(stream.Position(), stream.Size());
  // Only the first of three patch textures is made.
  EXPECT_EQ(testsupport::imageReads.size(), 4u + 4u);
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y) {
      enMapPatch* p = map.patch(x, y);
      ASSERT_EQ(p->textures().size(), 3u);
      EXPECT_NE(p->textures()[0], nullptr);
      EXPECT_EQ(p->textures()[1], nullptr);
      EXPECT_EQ(p->textures()[2], nullptr);
      EXPECT_EQ(p->ShadingGroup.material.Diffuse.r, 0.75f);
      EXPECT_EQ(p->ShadingGroup.textures[2], map.mDetailTexture);
    }
  // The coast point (0.5, -, -0.25) on a land of 40 x 10 by 60 x 8.
  ASSERT_EQ(map.mSeaCoast.size(), 1u);
  const D3DXVECTOR3 p = map.mSeaCoast.front().front();
  EXPECT_FLOAT_EQ(p.x, 200);
  EXPECT_FLOAT_EQ(p.z, -120);
  EXPECT_FLOAT_EQ(p.y, map.getLandLevel(200, -120));
  EXPECT_FLOAT_EQ(p.y, 5.2f);
  // Parameters word by word, vegetation record by record.
  EXPECT_FLOAT_EQ(map.mLightColour[1], 0.01f);
  EXPECT_FLOAT_EQ(map.mLightDirection[0], 0.04f);
  EXPECT_FLOAT_EQ(map.mLightColours.Diffuse.r, 0.07f);
  EXPECT_FLOAT_EQ(map.mLightColours.Power, 0.23f);
  EXPECT_FLOAT_EQ(map.mWaterMaterial.Specular.g, (164 + 32 + 4) / 400.0f);
  EXPECT_FLOAT_EQ(map.mBackground[3], 0.61f);
  ASSERT_EQ(map.mVegetation.size(), 2u);
  EXPECT_EQ(map.mVegetation[1].type, 305u);
  EXPECT_FLOAT_EQ(map.mVegetation[1].position.x, 101);
  EXPECT_EQ(map.mVegetation[1].words[0], 4u);
  EXPECT_EQ(map.mVegetation[1].words[32], 36u);
}

TEST_F(MapDeviceTest, ReloadRefreshesTexturesInPlaceOverTheLoadedTable) {
  Section s;
  enMap map;
  ASSERT_TRUE(load(map, s.bytes()));
  enTexture* first = map.patch(1, 1)->textures()[0];
  enTexture* water = map.mWaterTexture;
  enTexture* detail = map.mDetailTexture;
  const float vegetation = map.mVegetation[0].position.x;
  // The stream names another grid and patch grid: the loaded table decides.
  Section other = s;
  other.columns = other.rows = 4;
  Bytes bytes = other.bytes();
  Bytes reloaded = s.bytes();
  std::copy(bytes.begin(), bytes.begin() + 28, reloaded.begin());  // the other head
  maptest::put32(reloaded, 0);  // trailing bytes after the textures are never read
  testsupport::imageReads.clear();
  ASSERT_TRUE(reload(map, reloaded));
  EXPECT_EQ(testsupport::imageReads.size(), 4u + 3u);  // patch textures, water, outer, sky
  EXPECT_EQ(map.patch(1, 1)->textures()[0], first);
  EXPECT_EQ(map.mWaterTexture, water);
  EXPECT_EQ(map.mDetailTexture, detail);
  EXPECT_EQ(map.mVegetation[0].position.x, vegetation);
  EXPECT_EQ(map.patchColumns(), 2);

  // A short section rebuilds nothing.
  testsupport::imageReads.clear();
  LogCapture log;
  const Bytes good = s.bytes();
  EXPECT_FALSE(reload(map, Bytes(good.begin(), good.begin() + 300)));
  EXPECT_TRUE(testsupport::imageReads.empty());
  EXPECT_TRUE(log.Has("not reloaded"));
}

// The offset of the first patch's vertex blob size word.
constexpr size_t kFirstBlob = kMapHeadSize;

TEST_F(MapDeviceTest, BadSectionsAreRefusedAndChangeNothing) {
  const Section good;
  const Bytes goodBytes = good.bytes();
  auto with = [&](auto change) {
    Section s;
    change(s);
    return s.bytes();
  };
  auto patched = [&](std::initializer_list<std::pair<size_t, uint32_t>> words) {
    Bytes b = goodBytes;
    for (auto [at, value] : words)
      for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  Section noTail;
  noTail.trees = 0;
  noTail.coast.clear();
  const Bytes tail = noTail.bytes();  // ends with the tree count, then the line count 0
  auto tailPatched = [&](size_t fromEnd, uint32_t value) {
    Bytes b = tail;
    for (int i = 0; i < 4; ++i) b[b.size() - fromEnd + i] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  // Whether reLoad, which reads only the head, the blob sizes and the
  // textures, must refuse the section too.
  struct Case {
    const char* name;
    Bytes bytes;
    const char* why;
    bool reloadFails = false;
  };
  // clang-format off
  const Case cases[] = {
      {"patch grid 3 x 3", with([](Section& s) { s.columns = s.rows = 3; }), "power-of-two"},
      {"patch grid 2 x 1", with([](Section& s) { s.rows = 1; }), "power-of-two"},
      {"patch grid 0", with([](Section& s) { s.columns = s.rows = 0; }), "power-of-two"},
      {"patch grid 512", with([](Section& s) { s.columns = s.rows = 512; }), "power-of-two"},
      {"patch grid beyond the bytes", patched({{20, 128}, {24, 128}}), "does not fit"},
      {"no patch texture", with([](Section& s) { s.patchTextures = 0; }), "texture count", true},
      {"grid width 0", with([](Section& s) { s.gridWidth = 0; }), "grid size", true},
      {"column spacing 0", with([](Section& s) { s.columnSpacing = 0; }), "spacings", true},
      {"sea level NaN", with([](Section& s) { s.seaLevel = NAN; }), "sea level", true},
      {"height field of width 0",
       with([](Section& s) { s.heightField = maptest::heightBlob(0, 8, [](int, int) { return 1.0f; }); }),
       "height field"},
      {"height field short", with([](Section& s) { s.heightField.pop_back(); }), "height field"},
      {"blob above the buffer", patched({{kFirstBlob, kMapReadBufferSize + 1}}), "read buffer", true},
      {"blob beyond the bytes", patched({{kFirstBlob, 1000000}}), "cut short", true},
      {"vertex blob not a chunk", patched({{kFirstBlob + 4, 0x31304256}}), "vertex buffer"},
      {"tree count beyond the bytes", tailPatched(8, 0xFFFFFFFF), "vegetation count"},
      {"line count beyond the bytes", tailPatched(4, 0x40000000), "line count"},
      {"cut in the middle", Bytes(goodBytes.begin(), goodBytes.begin() + goodBytes.size() / 2),
       "cut short", true},
  };
  // clang-format on
  enMap map;
  ASSERT_TRUE(load(map, goodBytes));
  enMapPatch* patch = map.patch(0, 0);
  enHMap* field = map.mHeightField;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(load(map, c.bytes));
    EXPECT_TRUE(log.Has(c.why)) << (log.Lines().empty() ? "" : log.Lines().back());
    EXPECT_EQ(map.patch(0, 0), patch);
    EXPECT_EQ(map.mHeightField, field);
    EXPECT_EQ(map.mGridWidth, 40u);
    EXPECT_EQ(map.mSeaCoast.size(), 1u);
    if (c.reloadFails) {
      EXPECT_FALSE(reload(map, c.bytes));
    }
  }
  // Cut anywhere, the section is refused; nothing is read past the bytes.
  LogCapture quiet;
  for (size_t cut = 0; cut < goodBytes.size(); cut += 3) {
    enMap fresh;
    EXPECT_FALSE(load(fresh, Bytes(goodBytes.begin(), goodBytes.begin() + cut))) << cut;
    EXPECT_EQ(fresh.patchColumns(), 0);
    EXPECT_EQ(fresh.mHeightField, nullptr);
  }
}

TEST_F(MapDeviceTest, PatchGroupBuffersAndTextures) {
  auto buffers = [](uint32_t vertices, uint32_t indices, enVertexBuffer** vb, enIndexBuffer** ib) {
    Bytes v = maptest::vertexChunk(vertices, 3.0f), i = maptest::indexChunk(indices);
    unsigned char* at = v.data();
    *vb = CreateResourceVBFromMemory(&at, v.size());
    at = i.data();
    *ib = CreateResourceIBFromMemory(&at, i.size());
  };
  Bytes image = maptest::tinyImage(0xFF336699);
  unsigned char* at = image.data();
  enTexture* texture = CreateResourceTextureFromMemory(0, &at, image.size());
  ASSERT_NE(texture, nullptr);
  texture->AddRef();  // the test's own
  enTexture* detail = CreateResourceTextureFromMemory(0, &at, image.size());

  enVertexBuffer* vb = nullptr;
  enIndexBuffer* ib = nullptr;
  buffers(5, 2, &vb, &ib);
  {
    enMapPatch patch(vb, ib, {texture, nullptr, nullptr}, 3, 1, nullptr);
    patch.setDetailTexture(detail);
    const enShadingGroup& g = patch.ShadingGroup;
    EXPECT_EQ(g.primitiveCount, 0u);  // two indices: nothing to draw
    EXPECT_EQ(g.vertexCount, 5u);
    EXPECT_EQ(g.textures[0], texture);
    EXPECT_EQ(g.textures[2], detail);
    EXPECT_EQ(g.materialType, kLandMaterialDetail);  // eight texture stages
    EXPECT_EQ(g.primitiveType, kLandPrimitive);
    EXPECT_EQ(g.vertexShaderType, kLandShader);
    EXPECT_EQ(g.patchX, 3);
    EXPECT_EQ(g.patchY, 1);
    EXPECT_FLOAT_EQ(g.material.Ambient.r, 0.1f);
    ASSERT_NE(patch.BoundingBox, nullptr);
    EXPECT_FLOAT_EQ(patch.BoundingBox->Maximum.x, 40);
    EXPECT_FLOAT_EQ(patch.BoundingBox->Minimum.z, -20);
    EXPECT_FLOAT_EQ(patch.BoundingBox->Minimum.y, 3);
    EXPECT_EQ(texture->mRefCount, 2u);
  }
  // The patch dropped its reference of the first texture and the detail
  // texture, and touched no null entry.
  EXPECT_EQ(texture->mRefCount, 1u);

  // Two texture stages: the two-stage land material.
  mDevice.currentDevice().caps.MaxSimultaneousTextures = 2;
  buffers(4, 6, &vb, &ib);
  texture->AddRef();
  enMapPatch two(vb, ib, {texture}, 0, 0, nullptr);
  EXPECT_EQ(two.ShadingGroup.materialType, kLandMaterialTwoStages);
  EXPECT_EQ(two.ShadingGroup.primitiveCount, 4u);
  // No texture at all: a patch without one.
  buffers(4, 4, &vb, &ib);
  enMapPatch bare(vb, ib, {}, 0, 0, nullptr);
  EXPECT_EQ(bare.ShadingGroup.textures[0], nullptr);
  texture->Release();
  detail->Release();
}

// Records the groups queued and gives fixed camera matrices.
class QueueHooks : public enSceneHooks {
 public:
  int addShadingGroup(enShadingGroup* group, int queue, int renderEffects) override {
    queued.push_back({group, queue, renderEffects});
    return 0;
  }
  void viewMatrix(D3DXMATRIX* out) override { D3DXMatrixTranslation(out, 1, 2, 3); }
  void projectionMatrix(D3DXMATRIX* out) override { D3DXMatrixScaling(out, 2, 4, 8); }
  struct Queued {
    enShadingGroup* group;
    int queue, effects;
  };
  std::vector<Queued> queued;
};

TEST_F(MapDeviceTest, PatchDrawQueuesTheLandList) {
  Section s;
  enMap map;
  ASSERT_TRUE(load(map, s.bytes()));
  QueueHooks hooks;
  setSceneHooks(&hooks);
  map.Draw();
  setSceneHooks(nullptr);
  ASSERT_EQ(hooks.queued.size(), 4u);
  // Column by column.
  EXPECT_EQ(hooks.queued[1].group, &map.patch(0, 1)->ShadingGroup);
  EXPECT_EQ(hooks.queued[2].group, &map.patch(1, 0)->ShadingGroup);
  // View times projection, untransposed: the device transposes the group's
  // matrices into the constants.
  D3DXMATRIX view, projection, expected;
  hooks.viewMatrix(&view);
  hooks.projectionMatrix(&projection);
  D3DXMatrixMultiply(&expected, &view, &projection);
  for (const auto& q : hooks.queued) {
    EXPECT_EQ(q.queue, kLandRenderList);
    EXPECT_EQ(q.effects, 0);
    EXPECT_EQ(std::memcmp(&q.group->projectionMatrix, &expected, sizeof expected), 0);
    EXPECT_FLOAT_EQ(q.group->worldMatrix._11, 1);
    EXPECT_FLOAT_EQ(q.group->worldMatrix._41, 0);
  }
}

// A map file of header, preview and nothing more.
void writeMap(const std::string& path, const Bytes& preview, uint32_t claimedSize) {
  Bytes b;
  maptest::put32(b, 0);
  maptest::put32(b, 16);
  maptest::put32(b, 16 + claimedSize);
  maptest::put32(b, 16 + claimedSize);
  b.insert(b.end(), preview.begin(), preview.end());
  ScratchDir::WriteAll(path, b);
}

TEST_F(MapTest, PreviewTextureAndSprite) {
  ScratchDir dir;
  InFolder in(dir.path());
  const Bytes image = maptest::tinyImage(0xFF204060);
  writeMap("maps/a.map", image, static_cast<uint32_t>(image.size()));
  // The container opens the file read-only.
  chmod("maps/a.map", 0444);

  XMap a;
  ASSERT_EQ(a.Assign("a.map"), 1);
  enComplexSprite* sprite = a.GetSprite();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->shadingGroup().materialType, kPreviewSpriteMaterial);
  enTexture* texture = a.GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(a.GetTexture(), texture);
  EXPECT_EQ(a.GetSprite(), sprite);
  ASSERT_EQ(testsupport::imageReads.size(), 1u);  // the file was read once
  texture->AddRef();
  a.Release();
  EXPECT_EQ(a.pTexture, nullptr);
  EXPECT_EQ(a.pSprite, nullptr);
  EXPECT_EQ(texture->mRefCount, 1u);  // the record's reference is gone
  texture->Release();

  struct Case {
    const char* name;
    uint32_t claimed;
    Bytes preview;
  };
  const Case cases[] = {
      {.name = "empty", .claimed = 0, .preview = {}},
      {.name = "above 4,000,000 bytes", .claimed = XMap::MAX_PREVIEW_SIZE + 1, .preview = image},
      {.name = "beyond the file", .claimed = 5000, .preview = image},
      {.name = "not an image", .claimed = 20, .preview = Bytes(20, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeMap("maps/b.map", c.preview, c.claimed);
    XMap b;
    ASSERT_EQ(b.Assign("b.map"), 1);
    LogCapture log;
    EXPECT_EQ(b.GetTexture(), nullptr);
    EXPECT_EQ(b.GetSprite(), nullptr);
    EXPECT_FALSE(log.Lines().empty());
  }
  XMap big;
  writeMap("maps/big.map", image, XMap::MAX_PREVIEW_SIZE + 1);
  ASSERT_EQ(big.Assign("big.map"), 1);
  LogCapture log;
  EXPECT_EQ(big.GetTexture(), nullptr);
  EXPECT_TRUE(log.Has("img_size <= buf.size()"));
}

TEST_F(MapTest, MapListAndLoadWithoutTheScene) {
  ScratchDir dir;
  InFolder in(dir.path());
  {
    XMapList empty;
    EXPECT_TRUE(empty.maps.empty());
  }
  const Bytes image = maptest::tinyImage(0xFF204060);
  writeMap("maps/one.map", image, static_cast<uint32_t>(image.size()));
  writeMap("maps/two.map", image, static_cast<uint32_t>(image.size()));
  ScratchDir::WriteAll(dir.file("maps/short.map"), Bytes(5, 1));
  ScratchDir::WriteAll(dir.file("maps/notes.txt"), Bytes(20, 1));
  {
    // The list releases its previews through the scene's hooks: end it first.
    XMapList list;
    ASSERT_EQ(list.maps.size(), 3u);
    std::set<std::string> names;
    for (XMap* m : list.maps) {
      names.insert(m->GetFileName());
      if (std::string(m->GetFileName()) == "short.map")
        EXPECT_EQ(m->header[XMap::H_LOGIC], 0u);
      else
        EXPECT_EQ(m->header[XMap::H_LOGIC], 16u + image.size());
      m->GetTexture();
    }
    EXPECT_EQ(names, (std::set<std::string>{"one.map", "two.map", "short.map"}));
  }

  // Without the scene there is no preview and no 3D part.
  ScopedRulesHooks noScene({});
  XMap one;
  ASSERT_EQ(one.Assign("one.map"), 1);
  EXPECT_EQ(one.GetTexture(), nullptr);
}

}  // namespace
