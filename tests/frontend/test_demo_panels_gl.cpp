// The game screen's unit boxes and passengers pop-up over the built demo data
// on the display's OpenGL (llvmpipe under Xvfb): every unit type's name in
// the demo's fonts fits its box (a row of the purchase list, the right
// panel's box) beside the picture and the values; the pop-up's background
// holds its cells for every load of a transport, a carrier and a capital.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/panels/passengers.h"
#include "frontend/panels/selectunitctrl.h"
#include "frontend/panels/unitctrl.h"
#include "frontend_gl_env.h"
#include "gamescreen_fixture.h"
#include "lib/gamebuilder.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/game/gamedata.h"
#include "ui/controls/textctrl.h"

namespace {

using namespace Windows;
// 512: the harness window's 600 rows hold the whole frame.
using GlDemoPanels = frontendtest::GlFrontEndTest<512>;
using Rgb = frontendtest::FrameRgb;

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  static Box of(const XWin* w) { return {w->mLeft, w->mTop, w->mRight, w->mBottom}; }
  static Box at(const XWin* w, int x, int y, int width, int height) {
    return {w->mLeft + x, w->mTop + y, w->mLeft + x + width, w->mTop + y + height};
  }
  bool within(const Box& o) const {
    return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom;
  }
  bool meets(const Box& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

// A name written into its box: the whole name in lines, each line inside the
// card and clear of the picture and of every value.
void expectNameFits(const XTextCtrlEx& name, const char* expected, const Box& card,
                    const Box& picture, const std::vector<Box>& values) {
  EXPECT_EQ(gamescreentest::joinedLines(name), expected);
  for (const TEXT_CTRL_REC& line : name.mLines) {
    const Box b = Box::of(line.label);
    SCOPED_TRACE(std::string(line.label->GetText()));
    EXPECT_TRUE(b.within(card)) << b << " in " << card;
    EXPECT_FALSE(b.meets(picture)) << b << " over the picture " << picture;
    for (const Box& v : values) EXPECT_FALSE(b.meets(v)) << b << " over a value " << v;
  }
}

class GlDemoPanelsTest : public GlDemoPanels {
 public:
  // The rows' callbacks: nothing to do.
  int select(UNIT_TYPE) { return 0; }

 protected:
  void SetUp() override {
    GlDemoPanels::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    openDemoData();
    RulesHooks rules;
    provideGameScreenHooks(rules);
    mRulesHooks.emplace(std::move(rules));
  }
  void TearDown() override {
    mRulesHooks.reset();
    GlDemoPanels::TearDown();
  }
  // A plain window as large as the frame, holding what the test draws.
  XWin* root() {
    auto* w = new XWin;
    w->MoveTo(0, 0);
    w->mRight = kSize;
    w->mBottom = kSize;
    return w;
  }
  std::optional<ScopedRulesHooks> mRulesHooks;
};

TEST_F(GlDemoPanelsTest, EveryUnitNameFitsItsBox) {
  // One line of values in the 13-point font is as high as this.
  XPtr<XTextCtrl> digit(new XTextCtrl("0", 0, XWin::font13));
  const int valueHeight = digit->height();
  digit->Invalidate();
  for (RACE race : {HUMANS, ALIENS}) {
    SCOPED_TRACE(race == HUMANS ? "humans" : "aliens");
    XWin* frame = root();
    mMain = frame;
    int shown = 0;
    for (int t = 0; t < LOADABLE_TYPES; ++t) {
      const auto type = static_cast<UNIT_TYPE>(t);
      const UNIT* record = XUnit::Get(type);
      ASSERT_NE(record, nullptr);
      if (record->race != race) continue;
      const char* name = XUnit::GetUnitName(type);
      SCOPED_TRACE(name);
      ASSERT_STRNE(name, record->name.c_str()) << "no text for the type";
      // A row of the purchase list, 122 x 108.
      auto* row = new XUnitInfoCtrlItem(type, makeFunctor(*this, &GlDemoPanelsTest::select),
                                        makeFunctor(*this, &GlDemoPanelsTest::select));
      frame->Add(row, false);
      row->MoveTo((shown % 4) * 126, (shown / 4) * 112);
      ASSERT_NE(row->mPicture, nullptr);
      std::vector<Box> values;
      for (int i = 0; i < XUnitInfoCtrlItem::VALUES; ++i)
        values.push_back(Box::at(row, 32, 16 + 18 * i, row->mValues[i]->textWidth(), valueHeight));
      const Box picture = Box::at(row, 114 - row->mPicture->width(), 14, row->mPicture->width(),
                                  row->mPicture->height());
      const XTextCtrlEx* rowName = nullptr;
      for (auto& c : row->mChildren)
        if (auto* block = dynamic_cast<XTextCtrlEx*>(c.get())) rowName = block;
      ASSERT_NE(rowName, nullptr);
      {
        SCOPED_TRACE("purchase row");
        expectNameFits(*rowName, name, Box::of(row), picture, values);
      }

      // The right panel's box, its background as large as the row's.
      XPtr<XUnitInfoCtrl> info(new XUnitInfoCtrl);
      info->SetupInfo(record->hp, record->mp, record->wd, record->wr, type);
      ASSERT_NE(info->mBackground, nullptr);
      ASSERT_NE(info->mPicture, nullptr);
      values.clear();
      for (XTextCtrl* v : info->mValues) values.push_back(Box::of(v));
      {
        SCOPED_TRACE("unit box");
        expectNameFits(
            *info->mName, name,
            Box::at(info.get(), 0, 0, info->mBackground->width(), info->mBackground->height()),
            Box::at(info.get(), 50, 13, info->mPicture->width(), info->mPicture->height()), values);
      }
      info->Invalidate();
      ++shown;
    }
    EXPECT_EQ(shown, 13);
    draw(frame, race == HUMANS ? "unit_names_humans" : "unit_names_aliens");
    frame->Invalidate();
    mMain = nullptr;
  }
}

// The pop-up's background covers it, and its cells lie inside it, for every
// load of every kind of base: each race's transports with no passenger up to
// a full load, carriers with none to four planes, a capital with one to
// three planes, with a unit on its hex and without.
TEST_F(GlDemoPanelsTest, ThePassengersPanelHoldsItsCellsForEveryLoad) {
  ScopedGameScreenHooks screenHooks({});
  installFrontEnd();
  std::string error;
  auto built = Tools::GameBuilder().TextMap(gamescreentest::kTwoLands).Side(HUMANS).Build(&error);
  ASSERT_TRUE(built) << error;
  auto* screen = new XGameMain;
  mMain = screen;
  screen->pGameData = built.release();
  XGameData& gd = *screen->pGameData;
  struct Sink {
    int unload(int) { return 0; }
  } sink;
  auto unload = makeFunctor(sink, &Sink::unload);
  auto* panel = dynamic_cast<XPassangersInfoCtrl*>(FrontEnd().CreatePassengersPanel(&gd, unload));
  ASSERT_NE(panel, nullptr);
  screen->Add(panel, true);

  int shown = 0;
  std::vector<int> cellCounts;
  const auto check = [&](const std::string& what) {
    SCOPED_TRACE(what);
    ++shown;
    cellCounts.push_back(panel->mCells);
    panel->MoveTo(20, 20);
    const Box box = Box::of(panel);
    XUiSprite* background =
        panel->mBackgrounds[panel->mCells - XPassangersInfoCtrl::MIN_CELLS].get();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->width(), box.right - box.left);
    EXPECT_EQ(background->height(), box.bottom - box.top);
    ASSERT_EQ(static_cast<int>(panel->mButtons.size()), panel->mCells);
    for (XSelectDesantButton* b : panel->mButtons)
      EXPECT_TRUE(Box::of(b).within(box)) << Box::of(b) << " in " << box;
    draw(panel, "passengers_demo");
    SCOPED_TRACE(mSaved);
    const Rgb clear = pixel(kSize - 1, kSize - 1);  // the frame's clear colour
    // Nothing drawn around the panel; its background in every corner.
    for (int x = box.left - 2; x < box.right + 2; ++x) {
      EXPECT_EQ(pixel(x, box.top - 2), clear) << x;
      EXPECT_EQ(pixel(x, box.bottom + 1), clear) << x;
    }
    for (int y = box.top - 2; y < box.bottom + 2; ++y) {
      EXPECT_EQ(pixel(box.left - 2, y), clear) << y;
      EXPECT_EQ(pixel(box.right + 1, y), clear) << y;
    }
    for (const auto& [x, y] :
         {std::pair{box.left + 3, box.top + 3}, std::pair{box.right - 4, box.top + 3},
          std::pair{box.left + 3, box.bottom - 4}, std::pair{box.right - 4, box.bottom - 4}})
      EXPECT_NE(pixel(x, y), clear) << x << "," << y;
  };

  for (UNIT_TYPE kind : {U_LTRANSP, U_NTRANSP, U_LTRANSP_A, U_NTRANSP_A}) {
    auto* transport = new XUnit(XUnit::Get(kind), &gd, false);
    gd.all_units->Add(transport);
    const int slots = XUnit::Get(kind)->slots;
    ASSERT_GT(slots, 0);
    for (int load = 0; load <= slots; ++load) {
      if (load > 0) {
        auto* passenger = new XUnit(XUnit::Get(U_LBOT), &gd, false);
        gd.all_units->Add(passenger);
        transport->passengers[load - 1] = passenger->id;
      }
      ASSERT_TRUE(panel->Show(transport));
      check(std::string(XUnit::GetUnitName(kind)) + " with " + std::to_string(load));
    }
  }
  for (UNIT_TYPE kind : {U_CARRIER, U_CARRIER_A}) {
    auto* carrier = new XUnit(XUnit::Get(kind), &gd, false);
    gd.all_units->Add(carrier);
    for (int planes = 0; planes <= XUnit::STRIPS; ++planes) {
      for (int s = 0; s < XUnit::STRIPS; ++s) carrier->bStrip[s] = s < planes;
      ASSERT_TRUE(panel->Show(carrier));
      check(std::string(XUnit::GetUnitName(kind)) + " with " + std::to_string(planes));
    }
  }
  XCountry* arcadia = gd.GetCountry(1u);
  ASSERT_NE(arcadia, nullptr);
  arcadia->colCapitalColor = gd.player->color;
  const XPOS hex = arcadia->capital.capital_position[0];
  auto* guard = new XUnit(XUnit::Get(U_TANK), &gd, false);
  gd.all_units->Add(guard);
  guard->pos = hex;
  for (bool onHex : {false, true}) {
    gd.logic_map->SetUnit(hex.x, hex.y, onHex ? guard : nullptr);
    for (int planes = 1; planes <= 3; ++planes) {
      for (int s = 0; s < CAPITAL::STRIPS; ++s) arcadia->capital.bStrip[s] = s < planes;
      ASSERT_TRUE(panel->Show(1u));
      check(std::string("capital with ") + std::to_string(planes) + (onHex ? " and a unit" : ""));
    }
  }
  gd.logic_map->SetUnit(hex.x, hex.y, nullptr);
  // Every cell count the pop-up has.
  for (int cells : {3, 4, 5})
    EXPECT_NE(std::find(cellCounts.begin(), cellCounts.end(), cells), cellCounts.end()) << cells;
  panel->Remove();
  panel->Invalidate();
}

}  // namespace
