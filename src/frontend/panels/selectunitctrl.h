// The unit purchase panel: the strip along the left edge of the game screen
// listing the local race's unit types (picture, name, hit points, movement,
// damage, range, price), grouped by movement kind and sorted by price. Rows
// the chosen country cannot buy now are marked; a left click chooses a type
// and asks the game screen where it may be set up, a right click opens the
// type's unit card. It reads the game screen's game state.
#pragma once

#include <memory>

#include "rules/board/player.h"
#include "rules/board/unittype.h"
#include "ui/controls/listctrl.h"
#include "ui/core/functor.h"
#include "ui/core/xwin.h"

namespace Windows {

class XGameData;
class XIcon;

using UnitTypeCallback = Functor1<int, UNIT_TYPE>;

// One row: 122 x 108 pixels.
class XUnitInfoCtrlItem : public XCtrlItem {
 public:
  static constexpr int WIDTH = 122;
  static constexpr int HEIGHT = 108;
  static constexpr int VALUES = 5;
  // Row states.
  static constexpr int32_t PLAIN = 0, PRESSED = 1, HOVER = 2;

  // The selected type; outlives panels, every new panel overwrites it.
  static UNIT_TYPE ut_selected;

  // select is called with the type when the row is pressed; canPurchase is
  // kept and never called (the panel sets the disabled flag).
  XUnitInfoCtrlItem(UNIT_TYPE type, UnitTypeCallback select, UnitTypeCallback canPurchase);
  const char* GetWindowClassName() override { return "XUnitInfoCtrlItem"; }

  int onDraw() override;
  // Ignored while pressed or disabled; else pressed and the select callback.
  int onLeftButtonDown(XPoint* p) override;
  int onLeftButtonUp(XPoint* p) override;
  // The game screen's unit card of the type, disabled or not.
  int onRightButtonDown(XPoint* p) override;
  int onMouseIn() override;
  int onMouseOut() override;
  void UpdateState(int) {}
  // The list item's selection: the select callback with the row's type.
  int onUnitSelected(XCtrlItem* item);

  // The values in line order: hit points, movement, damage, range, price.
  std::unique_ptr<XUiString> mValues[VALUES];
  XIcon* mIcons[VALUES] = {};
  std::unique_ptr<XUiSprite> mPicture;
  UnitTypeCallback mSelect;
  UnitTypeCallback mCanPurchase;
  std::unique_ptr<XUiSprite> mPlain, mSelectedImage, mHoverImage, mCannotBuy;
  int32_t mRowState = PLAIN;
  int32_t mDisabled = 0;
  UNIT_TYPE mType = U_LBOT;
};

class XSelectNewUnitCtrl : public XWin {
 public:
  static constexpr int WIDTH = 140;
  static constexpr int LIST_WIDTH = 144;

  // Builds the rows of the game screen's game (none without a screen or a
  // game) at the screen's top-left corner, the first row selected.
  XSelectNewUnitCtrl();
  const char* GetWindowClassName() override { return "XSelectNewUnitCtrl"; }

  int onDraw() override;
  // A click outside the rows is consumed.
  int onLeftButtonDown(XPoint*) override { return 0; }
  // Scrolls the rows.
  int onMouseWheel(XPoint* p) override;
  // 140 x screen height; the rows stretched so that a whole number of them
  // fills it (unchanged when none was built or one does not fit).
  int onResize() override;

  // The money and the disabled flags for the country (the game state's
  // phase decides the money; in combat it is kept). No country: nothing.
  void UpdateInfo(GAME_PHASE phase, unsigned int country);
  // UpdateInfo, records the country, selects the selected type again;
  // returns what the game screen's onChangeUnit returns.
  int SelectCountry(GAME_PHASE phase, unsigned int country);
  // As a click on the type's row; a type without a row changes nothing.
  int SelectUnit(UNIT_TYPE type);
  // The rows' select callback: SelectUnit, returning 0.
  int onSelectItem(UNIT_TYPE type);
  // 1 when the price is within the money or free placement is on.
  int isCanPurchase(UNIT_TYPE type);
  void UnselectAll() {}

  unsigned int Country() const { return mCountry; }
  const UNIT* SelectedUnit() const { return selected_unit; }
  XUnitInfoCtrlItem* Row(UNIT_TYPE type) const;

  XSimpleListCtrl* mList = nullptr;
  std::unique_ptr<XUiSprite> mBackground;
  XUnitInfoCtrlItem* items[LOADABLE_TYPES] = {};
  unsigned int mCountry = 0;
  int32_t mMoney = 0;
  int32_t nUnitsTotalCount = 0;
  int32_t mRowHeight = 0;
  UNIT* selected_unit = nullptr;

 private:
  static XGameData* Game();
};

}  // namespace Windows
