// Borders, territory markers, surf, highlights and arrows of the 3D view,
// built through the recording geometry builders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "map_fixture.h"
#include "onepatch_fake.h"
#include "rules/data/hooks.h"
#include "rules/data/xpos.h"
#include "scene/map/map.h"
#include "scene/view/x3dviewport.h"
#include "scene/world/world.h"
#include "scene_fakes.h"
#include "shapes_fake.h"
#include "viewgamescreen_fake.h"

using namespace Windows;
using scenetest::RecordingShapes;

namespace {

// This is the one effect type the factory below describes; for other types it answers false and
// leaves the output alone.
constexpr int kArrow = 383;
class ArrowFactory : public scenetest::FakeFactory {
 public:
  bool getEffectDescription(EN_EFFECT_TYPE type, enEffectsCreationParameters* out) override {
    if (type != kArrow) return false;
    *out = enEffectsCreationParameters{};
    return true;
  }
};

// The counter is global because the hook that raises it captures nothing. The fixture's
// constructor sets it back to 0 for each test.
int gSmallMapRedraws = 0;

class ViewBorders : public ::testing::Test {
 protected:
  // The view gets a bare map and world by hand and loads no file, so each test decides what they
  // hold. The border offsets live outside the fixture, so they are cleared both here and in the
  // destructor.
  ViewBorders() {
    gSmallMapRedraws = 0;
    view = new X3DViewport;
    view->mMap = new enMap;
    view->mMap->mColumnSpacing = 12.0f;
    view->mMap->mRowSpacing = 9.0f;
    view->mWorld = new enWorld;
    view->mWorld->initializeTree(&patch);
    clearBorderOffsets();
  }
  ~ViewBorders() override {
    // The view is released in the destructor's body, while the members are still alive. It holds
    // pointers to the logic map, the countries and the patch, so these must outlast it.
    view->Release();
    clearBorderOffsets();
  }
  // Nodes are found by id in the whole tree, and the result is null when no node has that id.
  enTransform* node(unsigned long id) { return view->mWorld->root()->findTransform(id); }
  size_t countOfType(int type) {
    std::list<enTransform*> found;
    view->mWorld->root()->findEffects(&found, EN_EFFECT_TYPE{type});
    return found.size();
  }
  // The view is pointed at the fixture's own logic map and country list. A test that skips this
  // call runs without countries.
  void connectTwoCountries() {
    maptest::loadLogic(maptest::twoCountries(), logic, countries);
    view->mLogicMap = &logic;
    view->mCountries = &countries;
  }

  ScopedRulesHooks rulesHooks{{.borderColorChanged = [] { ++gSmallMapRedraws; }}};
  ArrowFactory factory;
  // This is declared after the factory whose address it takes, so it is also destroyed before it.
  ScopedSceneHooks installedScene{{.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory)}};
  RecordingShapes shapes;
  scenetest::OnePatch patch;
  X3DViewport* view = nullptr;
  XLogicMap logic;
  XCountryList countries;
};

TEST_F(ViewBorders, SurfChunksOverlapByOnePoint) {
  // The points lie 10 apart along x, so the number of points is what tells one line from another.
  auto line = [](size_t n) {
    enMapLine l;
    for (size_t k = 0; k < n; ++k) l.push_back(D3DXVECTOR3(10.0f * k, 0, -10));
    return l;
  };
  view->mMap->mSeaCoast = {line(13), line(6), line(10)};
  scenetest::ScriptedRandom draws({1 << 30});  // r = 0.5 x 11 for the first chunk
  view->InitializeSurfs();
  const auto surfs = shapes.of("surf");
  std::vector<size_t> sizes;
  // Each chunk gives three strips of the same length, so the first of every three is enough to
  // read the chunk sizes.
  for (size_t k = 0; k < surfs.size(); k += 3) sizes.push_back(surfs[k].lineSizes.at(0));
  // Neighbouring chunks share a point, so 13 points give 5 + 5 + 5 with two shared. A single
  // leftover point joins the last chunk: 6 points stay one chunk of 6, and 10 give 5 and 6 with
  // one shared.
  EXPECT_EQ(sizes, (std::vector<size_t>{5, 5, 5, 6, 5, 6}));
  ASSERT_EQ(surfs.size(), 18u);
  // Three strips per chunk, phases r, r + 3 and r + 5.5.
  EXPECT_FLOAT_EQ(surfs[0].values.back(), 5.5f);
  EXPECT_FLOAT_EQ(surfs[1].values.back(), 8.5f);
  EXPECT_FLOAT_EQ(surfs[2].values.back(), 11.0f);
  EXPECT_EQ(surfs[0].skin, "surf.txs");
  EXPECT_EQ(surfs[0].effect->getType(), 303);
  EXPECT_EQ(surfs[0].effect->ShadingGroup.materialType, 21u);
  // The coast lines are used up by the call, so a second call would find none.
  EXPECT_TRUE(view->mMap->mSeaCoast.empty());
  EXPECT_EQ(countOfType(303), 18u);
}

TEST_F(ViewBorders, BordersAndHiddenMarkersPerCountry) {
  connectTwoCountries();
  scenetest::RecordingViewScreen game;
  view->InitializeBorders();
  // A country's nodes are found by adding its id to a fixed base, one base for borders and one for
  // markers.
  for (unsigned long id : {1ul, 2ul}) {
    enTransform* border = node(kBorderNodeId + id);
    enTransform* marker = node(kTerritoryMarkerNodeId + id);
    ASSERT_NE(border, nullptr) << id;
    ASSERT_NE(marker, nullptr) << id;
    EXPECT_EQ(border->ShadingGroup.materialType, 17u);
    EXPECT_EQ(border->ActivityType, 2);
    // The lowest bit of the flags is the node's visibility, and the other bits are left out of the
    // check.
    EXPECT_EQ(marker->Flags & 1, 0) << "markers start hidden";
  }
  const auto borders = shapes.of("border");
  ASSERT_EQ(borders.size(), 2u);
  EXPECT_EQ(borders[0].skin, "border.txs");
  EXPECT_EQ(borders[0].values, (std::vector<float>{1.0f, 3.0f, 0.0f, 2.5f}));
  const auto markers = shapes.of("marker");
  ASSERT_EQ(markers.size(), 2u);
  // A marker gets one point for each land hex of its country.
  EXPECT_EQ(markers[0].lineSizes[0], countries.Get(1)->land_hexes.size());
  EXPECT_EQ(markers[0].values, (std::vector<float>{20.0f, 1.0f, 1.5f}));
  // Each border is coloured once as it is built; the small map hears it.
  ASSERT_EQ(shapes.recolours.size(), 2u);
  EXPECT_EQ(shapes.recolours[0].second, COLOR_NONE);
  // Building two borders reports two colour changes, one per country.
  EXPECT_EQ(gSmallMapRedraws, 2);

  view->ChangeTerritoryColor(1, RED, GREEN);
  // The territory colour goes to the marker node, not to the border node of the same country.
  EXPECT_EQ(shapes.recolours.back().effect, node(kTerritoryMarkerNodeId + 1));
  view->SetTerritoryMarkerVisibility(1, 1);
  EXPECT_EQ(node(kTerritoryMarkerNodeId + 1)->Flags & 1, 1);
  view->SetTerritoryMarkerVisibility(1, 0);
  EXPECT_EQ(node(kTerritoryMarkerNodeId + 1)->Flags & 1, 0);
  // Unknown countries change nothing but still tell the small map.
  const size_t before = shapes.recolours.size();
  view->BorderColorChanged(77, RED, COLOR_NONE);
  view->SetTerritoryMarkerVisibility(77, 1);
  view->animateBorder(1, 77);
  // A missing country has no nodes, so all three calls must do without them and record no
  // recolouring.
  EXPECT_EQ(shapes.recolours.size(), before);
}

TEST_F(ViewBorders, BlinkingAttachesThreeCurvesPerStart) {
  connectTwoCountries();
  view->InitializeBorders();
  enTransform* border = node(kBorderNodeId + 1);
  // The channels differ so that a restored colour can be told from a default and from one with its
  // channels mixed up.
  border->ShadingGroup.material.Emissive = {0.25f, 0.5f, 0.75f, 1.0f};
  view->animateBorder(1, 1);
  view->animateBorder(1, 1);
  // A second start adds its curves to the first one's: 2 x 3 = 6.
  EXPECT_EQ(border->Interpolators.size(), 6u);
  border->apiUpdate(0.2f);  // the middle key: no emission
  EXPECT_FLOAT_EQ(border->ShadingGroup.material.Emissive.r, 0.0f);
  // One stop takes off the curves of both starts. The emission returns to its value from before
  // the blinking, 0.25 in red, although the update had just set it to 0.
  view->animateBorder(0, 1);
  EXPECT_TRUE(border->Interpolators.empty());
  EXPECT_FLOAT_EQ(border->ShadingGroup.material.Emissive.r, 0.25f);
  EXPECT_FLOAT_EQ(border->ShadingGroup.material.Emissive.b, 0.75f);
}

TEST_F(ViewBorders, HighlightsStackUntilAnEmptyListRemovesThem) {
  // The three entries keep their default values; what matters here is that the list is not empty.
  std::list<enSimpleEffectsContainerData> hexes(3);
  view->setMoveHighLight(&hexes);
  view->setMoveHighLight(&hexes);
  // The second call adds a highlight and leaves the first in place.
  EXPECT_EQ(countOfType(409), 2u);
  const auto built = shapes.of("marker");
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built[0].skin, "movement_highlight.txs");
  EXPECT_EQ(built[0].values, (std::vector<float>{20.0f, 1.0f, 2.0f}));
  EXPECT_FLOAT_EQ(built[0].effect->ShadingGroup.material.Emissive.g, 1.0f);
  EXPECT_FLOAT_EQ(built[0].effect->ShadingGroup.material.Diffuse.g, 0.0f);
  std::list<enSimpleEffectsContainerData> none;
  // An empty list works as the command to clear, and it takes away both highlights at once.
  view->setMoveHighLight(&none);
  EXPECT_EQ(countOfType(409), 0u);
}

TEST_F(ViewBorders, StrategicArrowColourIsByteOver256) {
  // The two points differ by 30 along negative z, which gives the length of 30 and the unit
  // direction with z = -1 expected below.
  D3DXVECTOR3 points[2] = {D3DXVECTOR3(10, 0, -10), D3DXVECTOR3(10, 0, -40)};
  view->addStrategicArrow(points, 7.0f, 0xFFFFFF, 5150);
  enTransform* arrow = node(5150);
  ASSERT_NE(arrow, nullptr);
  // A full byte gives 255 / 256, about 0.996, and so stays just under 1.
  EXPECT_FLOAT_EQ(arrow->ShadingGroup.material.Emissive.r, 255.0f / 256.0f);
  EXPECT_FLOAT_EQ(arrow->ShadingGroup.material.Emissive.b, 255.0f / 256.0f);
  EXPECT_FLOAT_EQ(arrow->ShadingGroup.material.Ambient.r, 0.0f);
  EXPECT_FLOAT_EQ(factory.lastDescription.arrowLength, 30.0f);
  EXPECT_FLOAT_EQ(factory.lastDescription.arrowDirection.z, -1.0f);
  EXPECT_FLOAT_EQ(factory.lastDescription.arrowValue, 7.0f);
}

TEST_F(ViewBorders, VegetationSwitchSetsTheEngineFlagWithoutACountry) {
  enEngine engine;
  // The country list was not connected, so country 200 cannot be found, yet the flag must still
  // follow. It is the inverse of the argument: transparency 1 makes opaque 0.
  view->switchVegetationTransparency(200, 1);
  EXPECT_EQ(engine.mParams.VegetationOpaque, 0);
  view->switchVegetationTransparency(200, 0);
  EXPECT_EQ(engine.mParams.VegetationOpaque, 1);
}

}  // namespace
