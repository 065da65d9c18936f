// The rules values of a unit or a unit type: the small box of the right
// panel (XUnitInfoCtrl, filled by its holder XUnitCtrl from a unit on the
// map or the selected plane) and the table of the same five values with
// labels (XMiniInfoCard).
#pragma once

#include <memory>

#include "rules/board/unittype.h"
#include "ui/core/xwin.h"

namespace Windows {

class XIcon;
class XTextCtrl;
class XTextCtrlEx;
class XUnit;

// The five values' presentation: icon picture, tooltip or label key.
struct UnitValueRow {
  const char* icon;
  const char* key;
};
inline constexpr int UNIT_VALUE_ROWS = 5;
// Hit points, movement (hexes), fire power, range, price.
extern const UnitValueRow kUnitValueRows[UNIT_VALUE_ROWS];
inline constexpr unsigned long UNIT_VALUE_COLOUR = 0x00800000;
// The empty row of the unit-type table.
inline constexpr int EMPTY_UNIT_TYPE = 26;
// Where a unit box (the right panel's, a row of the purchase list) writes
// the type's name, centred, in the 10-point font: under the picture and
// right of the column of values, two lines high, within the box's 122 x 108
// picture.
struct UnitNameBox {
  int x, y, width, height;
};
inline constexpr UnitNameBox kUnitNameBox{44, 78, 76, 30};

class XUnitInfoCtrl : public XWin {
 public:
  static constexpr int WIDTH = 100, HEIGHT = 70;

  XUnitInfoCtrl();
  const char* GetWindowClassName() override { return "XUnitInfoCtrl"; }
  // Movement in tenths of a hex; hit points below zero (a destroyed unit)
  // show 0. Type 26 keeps the price and the name.
  void SetupInfo(int hitPoints, int movement, int firePower, int range, UNIT_TYPE type);
  int onDraw() override;

  // The value text of row 0..4.
  const char* Value(int row) const;

  XTextCtrl* mValues[UNIT_VALUE_ROWS] = {};
  XTextCtrlEx* mName = nullptr;
  XIcon* mIcons[UNIT_VALUE_ROWS] = {};
  std::unique_ptr<XUiSprite> mPicture;
  std::unique_ptr<XUiSprite> mBackground;
};

class XUnitCtrl : public XWin {
 public:
  XUnitCtrl();
  const char* GetWindowClassName() override { return "XUnitCtrl"; }
  // The unit's values; null: the plane selected at an air base, if any.
  void Setup(XUnit* unit);

  XUnitInfoCtrl* mInfo = nullptr;
};

class XMiniInfoCard : public XWin {
 public:
  explicit XMiniInfoCard(UNIT_TYPE type);
  const char* GetWindowClassName() override { return "XMiniInfoCard"; }
};

// The value of row 0..4 of a unit-type record, as shown.
int UnitRowValue(const UNIT& record, int row);

}  // namespace Windows
