// The unit purchase panel and its rows.
#include "frontend/panels/selectunitctrl.h"

#include <algorithm>
#include <cstdio>
#include <list>
#include <vector>

#include "frontend/panels/unitctrl.h"
#include "gamescreen/gamemain.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"
#include "ui/controls/icon.h"
#include "ui/controls/textctrl.h"
#include "ui/core/scrdata.h"

namespace Windows {

namespace {

// One value line of a row: tool tip key, icon, icon y, value y.
struct ValueLine {
  const char* tooltip;
  const char* icon;
  int iconY;
  int valueY;
};
// Indexed by the same line number as valueOf, mIcons and mValues, so the order here must match the
// cases in valueOf.
constexpr ValueLine kLines[XUnitInfoCtrlItem::VALUES] = {
    {"tt_01", "8401.tga", 10, 16},  // hit points
    {"tt_02", "8402.tga", 28, 34},  // movement in hexes
    {"tt_03", "8400.tga", 46, 52},  // weapon damage
    {"tt_04", "8403.tga", 64, 70},  // weapon range
    {"tt_05", "8404.tga", 82, 88},  // price
};
constexpr int kIconX = 7;
constexpr int kValueX = 32;
constexpr DWORD kValueColour = 0xFF800000;
constexpr int kPictureRight = 114;
constexpr int kPictureTop = 14;
constexpr int kCannotBuyAt = 6;
constexpr int kMovementKinds = 8;

int valueOf(const UNIT& row, int line) {
  switch (line) {
    case 0:
      return row.hp;
    case 1:
      // Integer division drops the fraction: a stored 35 shows as 3.
      return row.mp / 10;  // stored in tenths of a hex
    case 2:
      return row.wd;
    case 3:
      return row.wr;
    default:
      return row.price;
  }
}

bool isRowType(int type) {
  return type >= 0 && type < LOADABLE_TYPES;
}

// The sorting record of the panel's build: ordered by price alone.
struct UNIT_SORT {
  int32_t type = 0;
  int32_t hp = 0;
  int32_t price = 0;
  int32_t ability = 0;
  bool operator<(const UNIT_SORT& other) const { return price < other.price; }
};

// Kinds 0 and 1 form one group, taken at g = 0.
bool inGroup(int32_t ability, int g) {
  // Taking g = 0 collects abilities 0 and 1 together. The caller removes what it collects, so the
  // pass for g = 1 finds nothing left and the later kinds each form their own group.
  return ability == g || (g == 1 && ability == 0) || (g == 0 && ability == 1);
}

}  // namespace

// ---- A row.

UNIT_TYPE XUnitInfoCtrlItem::ut_selected = U_LBOT;

XUnitInfoCtrlItem::XUnitInfoCtrlItem(UNIT_TYPE type, UnitTypeCallback select,
                                     UnitTypeCallback canPurchase)
    : mSelect(select), mCanPurchase(canPurchase), mType(type) {
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  // Selection through the list item ends in the same select callback as a mouse press, by way of
  // onUnitSelected.
  mOnSelect = makeFunctor(*this, &XUnitInfoCtrlItem::onUnitSelected);
  const UNIT* row = XUnit::Get(type);
  for (int i = 0; i < VALUES; ++i) {
    const ValueLine& line = kLines[i];
    mIcons[i] = new XIcon(line.icon, GetString(line.tooltip));
    Add(mIcons[i], false);
    mIcons[i]->MoveTo(mLeft + kIconX, mTop + line.iconY);
    char text[16];
    // A type without a unit row still gets its five lines, each showing 0, and has no picture.
    std::snprintf(text, sizeof text, "%d", row ? valueOf(*row, i) : 0);
    mValues[i] = CreateString(text, font13);
  }
  if (row) mPicture = CreateAlphaSprite(row->picture.c_str());
  auto* name = new XTextCtrlEx(XUnit::GetUnitName(type), 0, kUnitNameBox.width, kUnitNameBox.height,
                               font10, XTextCtrlEx::ALIGN_CENTER_X);
  Add(name, false);
  name->MoveTo(mLeft + kUnitNameBox.x, mTop + kUnitNameBox.y);
  mPlain = CreateAlphaSprite("822B.tga");
  mSelectedImage = CreateAlphaSprite("822C.tga");
  mHoverImage = CreateAlphaSprite("822D.tga");
  mCannotBuy = CreateAlphaSprite("822E.tga");
}

// The order of the tests matters: a disabled row looks plain even when it is the selected one, and
// selection wins over hover. A pressed row is expected to be the selected one, because the press
// runs the select callback that updates ut_selected; a row that is pressed but not selected
// reaches the assertion.
int XUnitInfoCtrlItem::onDraw() {
  XUiSprite* background = nullptr;
  if (mDisabled) {
    background = mPlain.get();
  } else if (mType == ut_selected) {
    background = mSelectedImage.get();
  } else if (mRowState == PLAIN) {
    background = mPlain.get();
  } else if (mRowState == HOVER) {
    background = mHoverImage.get();
  } else {
    QN_assert_failed("0", __FILE__, __LINE__);
  }
  if (background) background->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  if (mPicture)
    mPicture->draw(static_cast<float>(mLeft + kPictureRight - mPicture->width()),
                   static_cast<float>(mTop + kPictureTop));
  for (int i = 0; i < VALUES; ++i)
    if (mValues[i]) DrawStringRel(kValueX, kLines[i].valueY, mValues[i].get(), kValueColour);
  // Drawn after the picture and values so that the mark lies over them.
  if (mDisabled && mCannotBuy)
    mCannotBuy->draw(static_cast<float>(mLeft + kCannotBuyAt),
                     static_cast<float>(mTop + kCannotBuyAt));
  return XWin::onDraw();
}

int XUnitInfoCtrlItem::onLeftButtonDown(XPoint*) {
  if (mRowState == PRESSED || mDisabled) return 0;
  // Set before the callback, because SelectUnit may reset it: pressing the row that is already
  // selected makes it the "previous" row, and it returns to PLAIN at once.
  mRowState = PRESSED;
  mSelect(mType);
  return 0;
}

int XUnitInfoCtrlItem::onLeftButtonUp(XPoint*) {
  if (mRowState == PRESSED) mRowState = PLAIN;
  return 1;
}

int XUnitInfoCtrlItem::onRightButtonDown(XPoint*) {
  if (XGameMain::theGameMain) XGameMain::theGameMain->ShowUnitCard(mType);
  return 0;
}

int XUnitInfoCtrlItem::onMouseIn() {
  if (mRowState == PLAIN) mRowState = HOVER;
  return 0;
}

int XUnitInfoCtrlItem::onMouseOut() {
  // Leaving the row also ends a press, so it does not stay pressed if the button is released
  // elsewhere.
  if (mRowState == PRESSED || mRowState == HOVER) mRowState = PLAIN;
  return 0;
}

int XUnitInfoCtrlItem::onUnitSelected(XCtrlItem*) {
  return mSelect(mType);
}

// ---- The panel.

XGameData* XSelectNewUnitCtrl::Game() {
  return XGameMain::theGameMain ? XGameMain::theGameMain->pGameData : nullptr;
}

// Collects the offered types, orders them and creates one row for each ordered record. Without a
// game nothing is offered, so the list stays empty and selected_unit stays null. Later calls reach
// the rows through items, which is indexed by type and holds null for types without a row.
XSelectNewUnitCtrl::XSelectNewUnitCtrl() {
  const int screenHeight = XScrData::GetScreenData()->screenHeight;
  mRight = mLeft + WIDTH;
  mBottom = mTop + screenHeight;

  XGameData* game = Game();
  const auto offered = [game](const UNIT& row) {
    // In GOD_MODE the units of all races are offered; otherwise only those of the local player's
    // race, and none while there is no player.
    return game && (game->GOD_MODE || (game->player && row.race == game->player->race));
  };
  if (!game) XSmartLog::WriteError("Unit purchase panel: no game to offer units of");

  std::list<UNIT_SORT> work;
  for (int t = 0; t < LOADABLE_TYPES; ++t) {
    const UNIT* row = XUnit::Get(static_cast<UNIT_TYPE>(t));
    if (!row || !offered(*row)) continue;
    ++nUnitsTotalCount;
    work.push_back({.type = t, .hp = row->hp, .price = row->price, .ability = row->ability});
  }
  std::vector<UNIT_SORT> sorted;
  // Each pass moves one group out of work, sorts it and appends it. For example, prices 300
  // (ability 1), 200 (ability 0) and 50 (ability 2) end up as 200, 300, 50: price orders types
  // within a group, not across groups. Only abilities 0 to 7 match a pass, so others get no row
  // although nUnitsTotalCount has counted them.
  for (int g = 0; g < kMovementKinds; ++g) {
    std::vector<UNIT_SORT> group;
    for (auto i = work.begin(); i != work.end();) {
      if (inGroup(i->ability, g)) {
        group.push_back(*i);
        i = work.erase(i);
      } else {
        ++i;
      }
    }
    // The stable sort keeps types of equal price in ascending type order, the order in which work
    // was filled.
    std::stable_sort(group.begin(), group.end());
    sorted.insert(sorted.end(), group.begin(), group.end());
  }

  mList = new XSimpleListCtrl(LIST_WIDTH, screenHeight, true);
  Add(mList, false);
  mList->MoveTo(mLeft, mTop);

  for (const UNIT_SORT& record : sorted) {
    const auto type = static_cast<UNIT_TYPE>(record.type);
    UNIT* row = XUnit::Get(type);
    if (!row || !offered(*row)) continue;
    auto* item = new XUnitInfoCtrlItem(type, makeFunctor(*this, &XSelectNewUnitCtrl::onSelectItem),
                                       makeFunctor(*this, &XSelectNewUnitCtrl::isCanPurchase));
    items[type] = item;
    // Records the height before any stretching. onResize computes from this value, so repeated
    // resizes do not build on an earlier stretched height.
    mRowHeight = std::abs(item->mBottom - item->mTop);
    mList->AddItem(item);
    // The first row added becomes the selection, which is the cheapest type of the first group
    // that has any. This also replaces the static ut_selected left by an earlier panel.
    if (!selected_unit) {
      selected_unit = row;
      XUnitInfoCtrlItem::ut_selected = type;
    }
  }
  mList->CreateChilds();

  mBackground = CreateAlphaSprite("822f.tga");
  MoveTo(0, 0);
  onResize();
}

XUnitInfoCtrlItem* XSelectNewUnitCtrl::Row(UNIT_TYPE type) const {
  return isRowType(type) ? items[type] : nullptr;
}

int XSelectNewUnitCtrl::onDraw() {
  if (mBackground) mBackground->tile(mLeft, mTop, mLeft + mBackground->width(), mBottom);
  return XWin::onDraw();
}

int XSelectNewUnitCtrl::onMouseWheel(XPoint* p) {
  return mList ? mList->onMouseWheel(p) : 0;
}

int XSelectNewUnitCtrl::onResize() {
  const int screenHeight = XScrData::GetScreenData()->screenHeight;
  mRight = mLeft + WIDTH;
  mBottom = mTop + screenHeight;
  // No row, or not even one fits: the rows keep their height and scroll.
  if (mRowHeight > 0 && screenHeight >= mRowHeight) {
    // Fits as many unstretched rows as possible and shares the height among them: for 768 pixels
    // and rows of 108, 768 / 108 gives 7 rows, and 768 / 7 makes each 109 high, leaving 5 pixels
    // over.
    const int rowHeight = screenHeight / (screenHeight / mRowHeight);
    for (XUnitInfoCtrlItem* item : items)
      if (item) item->mBottom = item->mTop + rowHeight;
  }
  if (mList) {
    mList->mBottom = mList->mTop + screenHeight;
    // Called after the row and list heights have changed, so that it works from the new ones.
    mList->CreateChilds();
  }
  return 0;
}

// The money must be refreshed before the loop, because isCanPurchase compares prices with mMoney.
// An unknown country returns early and leaves both the money and the flags as they were.
void XSelectNewUnitCtrl::UpdateInfo(GAME_PHASE, unsigned int countryId) {
  XGameData* game = Game();
  XCountry* country = game ? game->GetCountry(countryId) : nullptr;
  if (!country) return;
  switch (game->game_phase) {
    case GPH_GUERILLA:
    case GPH_DISCLOSE:
    case GPH_DEPLOYMENT:
      mMoney = game->GetAvailPhaseMoney(country, game->game_phase);
      break;
    default:
      break;
  }
  XGameMain* screen = XGameMain::theGameMain;
  for (int t = 0; t < LOADABLE_TYPES; ++t) {
    XUnitInfoCtrlItem* item = items[t];
    if (!item) continue;
    const auto type = static_cast<UNIT_TYPE>(t);
    // Asks the game screen about every row's type, passing false; SelectUnit passes true for the
    // type actually chosen. A result of 0 disables the row even when the money suffices.
    const int hexes = screen ? screen->onChangeUnit(XUnit::Get(type), false) : 0;
    item->mDisabled = !isCanPurchase(type) || hexes == 0 ? 1 : 0;
  }
}

// UpdateInfo runs first so that the rows are marked for the new country before the selection is
// repeated. The country is recorded even if UpdateInfo did not find it. selected_unit is null only
// when the panel has no rows.
int XSelectNewUnitCtrl::SelectCountry(GAME_PHASE phase, unsigned int country) {
  UpdateInfo(phase, country);
  mCountry = country;
  if (!selected_unit) {
    QN_assert_failed("selected_unit", __FILE__, __LINE__);
    return 0;
  }
  return SelectUnit(selected_unit->type);
}

// Does not look at mDisabled; the row's click handler does that. SelectCountry can therefore
// repeat a selection that the new country cannot afford.
int XSelectNewUnitCtrl::SelectUnit(UNIT_TYPE type) {
  if (!Row(type)) {
    // The selection stays on a type that has a row.
    QN_assert_failed("items[ut]", __FILE__, __LINE__);
    return 0;
  }
  // The old row is reset before ut_selected moves on; otherwise it would remain pressed without
  // being selected, the combination onDraw asserts against.
  if (XUnitInfoCtrlItem* previous = Row(XUnitInfoCtrlItem::ut_selected))
    previous->mRowState = XUnitInfoCtrlItem::PLAIN;
  selected_unit = XUnit::Get(type);
  XUnitInfoCtrlItem::ut_selected = type;
  return XGameMain::theGameMain ? XGameMain::theGameMain->onChangeUnit(selected_unit, true) : 0;
}

int XSelectNewUnitCtrl::onSelectItem(UNIT_TYPE type) {
  SelectUnit(type);
  return 0;
}

// Uses the money stored by the last UpdateInfo, which is 0 until then. A price equal to the money
// is affordable.
int XSelectNewUnitCtrl::isCanPurchase(UNIT_TYPE type) {
  XGameData* game = Game();
  if (game && game->GOD_MODE) return 1;
  const UNIT* row = XUnit::Get(type);
  return row && row->price <= mMoney ? 1 : 0;
}

}  // namespace Windows
