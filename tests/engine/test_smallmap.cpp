// The small map on the recording device with a fake game: the target and
// its clearing, highlighted countries (an empty one among them), border
// runs and their colours, dot sizes on a 64 x 64 map, a unit on a capital
// under the capital's dot, and the camera's frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/viewsource.h"
#include "engine/device/texture.h"
#include "engine/render/renderer.h"
#include "engine/render/smallmapsource.h"
#include "engine_settings_env.h"
#include "logcapture.h"

namespace {

using namespace Windows;

struct FakeCountry {
  std::vector<enSmallMapHex> hexes = {};
  int border = 0;
  std::vector<enSmallMapBorderPoint> borderRuns = {};
  enSmallMapHex capital = {};
  int side = 0;
};

XCountry* handle(FakeCountry* c) {
  return reinterpret_cast<XCountry*>(c);
}
FakeCountry* fake(XCountry* c) {
  return reinterpret_cast<FakeCountry*>(c);
}

// A game of countries by id and units, on a logic map and a 3D map of the
// given sizes; rays meet the land straight below the eye plus their x and
// z, a point's hex is its x and z divided by 10.
class FakeGame : public enSmallMapSource {
 public:
  bool logicMapSize(XLogicMap*, int* w, int* h) override {
    *w = logicW;
    *h = logicH;
    return true;
  }
  bool mapCells(enMap*, int* w, int* h) override {
    *w = cells;
    *h = cells;
    return true;
  }
  XCountry* country(XCountryList*, int id) override {
    return id < static_cast<int>(countries.size()) && countries[id].side >= -1
               ? handle(&countries[id])
               : nullptr;
  }
  void countryHexes(XCountry* c, std::vector<enSmallMapHex>* out) override {
    *out = fake(c)->hexes;
  }
  int borderColor(XCountry* c, XLogicMap*) override { return fake(c)->border; }
  void borderPoints(XLogicMap*, XCountry* c, std::vector<enSmallMapBorderPoint>* out) override {
    *out = fake(c)->borderRuns;
  }
  enSmallMapHex capital(XCountry* c) override { return fake(c)->capital; }
  int side(XCountry* c) override { return fake(c)->side; }
  void units(XUnitList*, std::vector<enSmallMapUnit>* out) override { *out = unitList; }
  D3DXVECTOR3 landIntersection(enMap*, const D3DXVECTOR3& d, const D3DXVECTOR3& o) override {
    return {o.x + d.x, 0, o.z + d.z};
  }
  enSmallMapHex worldToLogic(enMap*, const D3DXVECTOR3& p) override {
    return {static_cast<int32_t>(p.x / 10), static_cast<int32_t>(-p.z / 10)};
  }

  int logicW = 64, logicH = 64, cells = 64;
  // Slot 0 and slots with side -2 are no country.
  std::vector<FakeCountry> countries = std::vector<FakeCountry>(4, FakeCountry{.side = -2});
  std::vector<enSmallMapUnit> unitList;
};

// A camera whose corner rays point 10 x the corner's pixel to the side.
class FrameView : public enViewSource {
 public:
  bool cameraViewport(D3DVIEWPORT8* out) override {
    *out = D3DVIEWPORT8{2, 3, 4, 5, 0, 1};
    return true;
  }
  D3DXVECTOR3 cameraPosition() override { return {100, 500, -100}; }
  D3DXVECTOR3 cameraClickDirection(int x, int y) override {
    return {static_cast<float>(x) * 10, -1, -static_cast<float>(y) * 10};
  }
};

struct Vertex {
  float x, y, z, rhw;
  uint32_t colour;
};

std::vector<Vertex> vertices(const std::vector<uint8_t>& bytes) {
  std::vector<Vertex> out(bytes.size() / sizeof(Vertex));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Vertex));
  return out;
}

float asFloat(uint64_t bits) {
  const auto b = static_cast<uint32_t>(bits);
  float f = 0;
  std::memcpy(&f, &b, 4);
  return f;
}

class SmallMap : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startDevice();
    enTexture::setTextureOptions(32, 1);
    enTexture::InitializeUsageSpecifiers();
    renderer.setDevice(&mDevice);
    renderer.Initialize();
    changeHooks([&](EngineHooks& hooks) {
      hooks.smallMap = Quarn::hookTo<enSmallMapSource>(&game);
      hooks.view = Quarn::hookTo<enViewSource>(&view);
    });
  }
  // The draws of the recorded calls: (primitive type, count).
  std::vector<std::pair<uint64_t, uint64_t>> draws() const {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    for (const auto& c : mRecorder.calls)
      if (c.name == "DrawPrimitiveUP") out.emplace_back(c.args[0], c.args[1]);
    return out;
  }
  // The point size in effect at each point-list draw.
  std::vector<float> pointSizes() const {
    std::vector<float> out;
    float size = 0;
    for (const auto& c : mRecorder.calls) {
      if (c.name == "SetRenderState" && c.args[0] == 154) size = asFloat(c.args[1]);
      if (c.name == "DrawPrimitiveUP" && c.args[0] == 1) out.push_back(size);
    }
    return out;
  }

  FakeGame game;
  FrameView view;
  enRenderer renderer;
};

TEST_F(SmallMap, TexturesAndColourTableAtInitialisation) {
  for (EN_SMALL_MAP_TEX_TYPE t = 0; t < 3; ++t) {
    enTexture* texture = renderer.smallMapTexture(t);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mType, kSmallMapTextureType);
    EXPECT_EQ(texture->mDesc.Width, 128u);
    EXPECT_EQ(texture->mDesc.Height, 128u);
  }
  EXPECT_EQ(renderer.smallMapTexture(3), nullptr);
  EXPECT_EQ(renderer.smallMapColour(0), 0xFFA000u);
  EXPECT_EQ(renderer.smallMapColour(6), 0xA0A0A0u);
}

TEST_F(SmallMap, FirstCallTargetsTheTextureAndTheLastRestoresTheTarget) {
  mRecorder.clearCalls();
  renderer.DrawOriginalSmallMap(0, nullptr);
  ASSERT_GE(mRecorder.count("SetRenderTarget"), 1);
  EXPECT_EQ(mRecorder.count("Clear"), 1);
  // The preview: one strip of two triangles over the whole texture.
  ASSERT_EQ(draws().size(), 1u);
  EXPECT_EQ(draws()[0], std::make_pair(uint64_t{5}, uint64_t{2}));
  struct Textured {
    float x, y, z, rhw, u, v;
  };
  std::vector<Textured> quad(4);
  std::memcpy(quad.data(), mRecorder.upVertices[0].data(), 4 * sizeof(Textured));
  EXPECT_EQ(quad[3].x, 128.0f);
  EXPECT_EQ(quad[3].y, 128.0f);
  EXPECT_EQ(quad[1].v, 1.0f);
  EXPECT_EQ(quad[0].rhw, 0.5f);
  const int targets = mRecorder.count("SetRenderTarget");
  renderer.DrawFeaturesOnSmallMap(0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(mRecorder.count("SetRenderTarget"), targets + 1);
  // Nothing is left open: a second finish restores nothing more.
  renderer.DrawFeaturesOnSmallMap(0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(mRecorder.count("SetRenderTarget"), targets + 1);
}

TEST_F(SmallMap, HighlightedCountriesAreOneDotPerHexAndEmptyOnesDrawNothing) {
  FakeCountry a{.hexes = {{0, 0}, {2, 4}}}, empty, b{.hexes = {{63, 63}}};
  mRecorder.clearCalls();
  renderer.DrawHighlightedCountriesOnSmallMap(0, {handle(&a), handle(&empty), handle(&b)}, nullptr);
  ASSERT_EQ(draws().size(), 2u);
  EXPECT_EQ(draws()[0], std::make_pair(uint64_t{1}, uint64_t{2}));
  EXPECT_EQ(draws()[1], std::make_pair(uint64_t{1}, uint64_t{1}));
  // 128 / 64 = 2 texels a cell: (x 2 + 4/3 - 1, y 2 + 2 - 1).
  const auto dots = vertices(mRecorder.upVertices[0]);
  EXPECT_FLOAT_EQ(dots[1].x, 4 + 4.0f / 3 - 1);
  EXPECT_FLOAT_EQ(dots[1].y, 8 + 2 - 1);
  EXPECT_EQ(dots[1].colour, 0xFFE0E000u);
  EXPECT_EQ(dots[1].z, 1.0f);
}

TEST_F(SmallMap, BorderRunsAreLineStripsInTheBorderColour) {
  struct Case {
    int border = 0;
    std::vector<enSmallMapBorderPoint> runs = {};
    std::vector<uint64_t> segments = {};  // of each strip drawn
    uint32_t colour = 0;
    bool assertion = false;
  };
  const enSmallMapBorderPoint end{-10, -10, kBorderRunEnd};
  const std::vector<Case> cases = {
      {.border = 1,
       .runs = {{2, 2, 0}, {2, 2, 1}, {2, 2, 2}, end},
       .segments = {2},
       .colour = 0xFFFF8080u},
      {.border = 2, .runs = {{2, 2, 0}, {2, 2, 1}, end}, .segments = {1}, .colour = 0xFF80FF80u},
      {.border = -1, .runs = {{2, 2, 0}, {2, 2, 1}, end}, .segments = {1}, .colour = 0xFF808080u},
      // A single point, and points after the last end, draw nothing.
      {.border = 0, .runs = {{2, 2, 0}, end, {2, 2, 1}, {2, 2, 2}}},
      {.border = 3, .runs = {{2, 2, 0}, {2, 2, 1}, end}, .assertion = true},
  };
  for (const Case& c : cases) {
    game.countries[1] = FakeCountry{.border = c.border, .borderRuns = c.runs, .side = 0};
    mRecorder.clearCalls();
    LogCapture log;
    renderer.DrawBordersOnSmallMap(0, nullptr, nullptr);
    std::vector<uint64_t> segments;
    for (const auto& d : draws()) {
      EXPECT_EQ(d.first, 3u);
      segments.push_back(d.second);
    }
    EXPECT_EQ(segments, c.segments) << c.border;
    if (!c.segments.empty()) {
      const auto line = vertices(mRecorder.upVertices[0]);
      EXPECT_EQ(line[0].colour, c.colour);
      // Corner 0 of hex (2, 2): centre (4 + 4/3, 6) + (a/2 - 1, 1 - 2).
      EXPECT_FLOAT_EQ(line[0].x, 4 + 4.0f / 3 + 2.0f / 3 - 1);
      EXPECT_FLOAT_EQ(line[0].y, 6 - 1);
    }
    EXPECT_EQ(log.Has("myVector: Out of range"), c.assertion) << c.border;
  }
}

TEST_F(SmallMap, DotSizesAndAUnitUnderItsCapital) {
  game.countries[2] = FakeCountry{.capital = {10, 20}, .side = 2};
  game.unitList = {{.hex = {10, 20}, .side = 1}, {.hex = {1, 1}, .side = 0}};
  mRecorder.clearCalls();
  renderer.DrawFeaturesOnSmallMap(0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(pointSizes(), (std::vector<float>{2.5f, 1.5f}));
  const auto d = draws();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0], std::make_pair(uint64_t{1}, uint64_t{1}));  // grey capitals
  EXPECT_EQ(d[1], std::make_pair(uint64_t{1}, uint64_t{3}));  // units, then capitals
  EXPECT_EQ(d[2], std::make_pair(uint64_t{3}, uint64_t{4}));  // the frame
  const auto grey = vertices(mRecorder.upVertices[0]);
  EXPECT_EQ(grey[0].colour, 0xFFA0A0A0u);
  const auto dots = vertices(mRecorder.upVertices[1]);
  EXPECT_EQ(dots[0].colour, 0xFFFF0000u);
  EXPECT_EQ(dots[1].colour, 0xFF000000u);
  EXPECT_EQ(dots[2].colour, 0xFF00FF00u);
  // The unit's dot and the capital's share the hex centre; the capital's comes after.
  EXPECT_EQ(dots[0].x, dots[2].x);
  EXPECT_EQ(dots[0].y, dots[2].y);
  EXPECT_FLOAT_EQ(dots[0].x, 20 + 4.0f / 3);
  EXPECT_FLOAT_EQ(dots[0].y, 40 + 2);
}

TEST_F(SmallMap, CameraFrameJoinsTheViewportsCornersOnTheLand) {
  mRecorder.clearCalls();
  renderer.DrawFeaturesOnSmallMap(0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(draws().size(), 1u);
  const auto frame = vertices(mRecorder.upVertices[0]);
  ASSERT_EQ(frame.size(), 5u);
  // Corners (2, 3), (6, 3), (6, 8), (2, 8): rays land at (100 + 10 x, -100 - 10 y).
  const enSmallMapHex hexes[4] = {{12, 13}, {16, 13}, {16, 18}, {12, 18}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(frame[i].x, static_cast<float>(hexes[i].x) * 2 + 4.0f / 3) << i;
    EXPECT_FLOAT_EQ(frame[i].y, static_cast<float>(hexes[i].y) * 2 + 2) << i;
    EXPECT_EQ(frame[i].colour, 0xFF000000u);
  }
  EXPECT_EQ(frame[4].x, frame[0].x);
  EXPECT_EQ(frame[4].y, frame[0].y);
}

}  // namespace
