// The unit information box, its holder and the mini card.
#include "frontend/panels/unitctrl.h"

#include <cstdio>

#include "gamescreen/gamemain.h"
#include "rules/board/unit.h"
#include "ui/controls/icon.h"
#include "ui/controls/textctrl.h"

namespace Windows {

// Shows the five rules values of a unit in two forms: a small box refilled by its holder, and a
// labelled table filled once from a unit type's record. Both forms take their icons and text keys
// from one table, so its row order is also the order of the value texts and of the cases in
// UnitRowValue. The holder reads a unit on the map or the selected plane and hands plain numbers
// to the box. The box writes them as text and loads the type's picture.
const UnitValueRow kUnitValueRows[UNIT_VALUE_ROWS] = {
    {"8401.tga", "tt_01"},  // hit points
    {"8402.tga", "tt_02"},  // movement
    {"8400.tga", "tt_03"},  // fire power
    {"8403.tga", "tt_04"},  // range
    {"8404.tga", "tt_05"},  // price
};

namespace {

void setNumber(XTextCtrl* text, int value) {
  char s[16];
  std::snprintf(s, sizeof s, "%d", value);
  text->SetText(s);
}

}  // namespace

// The cases follow kUnitValueRows row by row. Movement is kept in tenths, so an mp of 45 gives 4.
// A row outside 0 to 3 falls through to the price.
int UnitRowValue(const UNIT& record, int row) {
  switch (row) {
    case 0:
      return record.hp;
    case 1:
      return record.mp / 10;
    case 2:
      return record.wd;
    case 3:
      return record.wr;
    default:
      return record.price;
  }
}

// ---- The box.

XUnitInfoCtrl::XUnitInfoCtrl() {
  MoveTo(0, 0);
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  for (int i = 0; i < UNIT_VALUE_ROWS; ++i) {
    mIcons[i] = new XIcon(kUnitValueRows[i].icon, GetString(kUnitValueRows[i].key));
    mValues[i] = new XTextCtrl("", UNIT_VALUE_COLOUR, font13);
  }
  mName = new XTextCtrlEx("", 0, kUnitNameBox.width, kUnitNameBox.height, font10,
                          XTextCtrlEx::ALIGN_CENTER_X);
  Add(mName, false);
  mName->MoveTo(mLeft + kUnitNameBox.x, mTop + kUnitNameBox.y);
  for (int i = 0; i < UNIT_VALUE_ROWS; ++i) {
    Add(mValues[i], false);
    mValues[i]->MoveTo(mLeft + 32, mTop + 16 + 18 * i);
  }
  for (int i = 0; i < UNIT_VALUE_ROWS; ++i) {
    Add(mIcons[i], false);
    mIcons[i]->MoveTo(mLeft + 7, mTop + 9 + 18 * i);
  }
  mBackground = CreateAlphaSprite("822B.tga");
}

void XUnitInfoCtrl::SetupInfo(int hitPoints, int movement, int firePower, int range,
                              UNIT_TYPE type) {
  // A destroyed unit's hit points lie below zero: it shows none left.
  setNumber(mValues[0], hitPoints < 0 ? 0 : hitPoints);
  setNumber(mValues[1], movement / 10);
  setNumber(mValues[2], firePower);
  setNumber(mValues[3], range);
  // The old picture goes before the early returns below, so the empty type or a type without a
  // record never shows the previous unit's picture. Price and name are written only after those
  // returns and keep their old texts.
  mPicture.reset();
  if (type == EMPTY_UNIT_TYPE) return;
  const UNIT* record = XUnit::Get(type);
  if (!record) return;
  setNumber(mValues[4], record->price);
  mName->SetText(XUnit::GetUnitName(type), 0, -1);
  mPicture = CreateAlphaSprite(record->picture.c_str());
}

const char* XUnitInfoCtrl::Value(int row) const {
  return row >= 0 && row < UNIT_VALUE_ROWS ? mValues[row]->GetText() : "";
}

int XUnitInfoCtrl::onDraw() {
  // Background and picture are drawn before the base class draws, so the child texts and icons
  // come out on top of them.
  if (mBackground) mBackground->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  if (mPicture) mPicture->draw(static_cast<float>(mLeft + 50), static_cast<float>(mTop + 13));
  return XWin::onDraw();
}

// ---- The holder.

XUnitCtrl::XUnitCtrl() {
  mInfo = new XUnitInfoCtrl;
  // The empty type fills the first four rows with 0 and leaves the price and name as the blank
  // texts they were created with.
  mInfo->SetupInfo(0, 0, 0, 0, static_cast<UNIT_TYPE>(EMPTY_UNIT_TYPE));
  Add(mInfo, false);
  mInfo->MoveTo(mLeft + 4, mTop);
}

void XUnitCtrl::Setup(XUnit* unit) {
  if (unit) {
    const UNIT* record = XUnit::Get(unit->GetType());
    // Hit points, movement and range come from the unit itself, while fire power comes from its
    // type's record, or is 0 without one.
    mInfo->SetupInfo(unit->hp, unit->GetMP(0), record ? record->wd : 0, unit->GetMaxWR(),
                     unit->GetType());
    return;
  }
  XGameMain* screen = XGameMain::theGameMain;
  // Without a selected plane the box is left alone and keeps the values it showed last.
  if (!screen || !screen->IsAviationSelected()) return;
  UNIT plane;
  if (!screen->GetSelectedPlaneProps(&plane)) return;
  mInfo->SetupInfo(plane.hp, plane.mp, plane.wd, plane.wr, plane.type);
}

// ---- The mini card.

XMiniInfoCard::XMiniInfoCard(UNIT_TYPE type) {
  const UNIT* record = XUnit::Get(type);
  for (int i = 0; i < UNIT_VALUE_ROWS; ++i) {
    const int y = 20 * i;
    auto* icon = new XIcon(kUnitValueRows[i].icon, nullptr);
    Add(icon, false);
    icon->MoveTo(mLeft, mTop + y);
    auto* label = new XTextCtrl(GetString(kUnitValueRows[i].key), 0, font13);
    Add(label, false);
    label->MoveTo(mLeft + 30, mTop + y + 7);
    auto* value = new XTextCtrl("", UNIT_VALUE_COLOUR, font13);
    setNumber(value, record ? UnitRowValue(*record, i) : 0);
    Add(value, false);
    value->MoveTo(mLeft + 165, mTop + y + 7);
  }
}

}  // namespace Windows
