// The passengers panel: a pop-up near the mouse showing what a transport
// carries, the planes of a carrier, or the planes on a capital (and the unit
// on its hex), one picture button each. Pointing shows a unit's values in
// the right panel, a click picks it (the game screen unloads it or selects
// the plane), a right click cancels the selection, a click elsewhere closes.
#pragma once

#include <list>
#include <memory>

#include "rules/board/unittype.h"
#include "ui/core/functor.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XCountry;
class XGameData;
class XUnit;

class XSelectDesantButton : public XWin {
 public:
  enum STATE : int32_t { NORMAL = 0, PRESSED = 1, HOVER = 2, RIGHT_PRESSED = 3 };
  static constexpr int EMPTY_BIT = 0x800, RIGHT_BIT = 0x400;

  XSelectDesantButton(const UNIT* type, int index, Functor1<int, int> select,
                      Functor1<int, int> mouseIn, Functor1<int, int> mouseOut, bool ready,
                      int planeAction, bool empty);
  const char* GetWindowClassName() override { return "XSelectDesantButton"; }
  int onDraw() override;
  int onLeftButtonDown(XPoint* p) override;
  int onLeftButtonUp(XPoint* p) override;
  int onRightButtonDown(XPoint* p) override;
  int onRightButtonUp(XPoint* p) override;
  int onMouseIn() override;
  int onMouseOut() override;

  // The marker drawn (0..2 for "8126.tga" ... "8128.tga"), or -1.
  int Marker() const;

  std::unique_ptr<XUiSprite> mPicture;
  std::unique_ptr<XUiSprite> mMarkers[3];
  int32_t mState = NORMAL;
  Functor1<int, int> mSelect, mMouseIn, mMouseOut;
  const UNIT* mType = nullptr;
  int32_t mIndex = 0;
  bool mReady = false;
  int32_t mPlaneAction = 0;
  bool mEmpty = false;
};

// Where the pop-up goes: near the mouse, off the right panel's column above
// its bottom 130 pixels and off the unit box at its bottom.
struct PopupPlacement {
  int mouseX, mouseY, width, height, screenWidth, screenHeight, panelWidth, unitBoxX;
};
XPoint PlacePopup(const PopupPlacement& p);

class XPassangersInfoCtrl : public XDialog {
 public:
  static constexpr int HEIGHT = 105;
  static constexpr int CELL_STEP = 78, CELL_X = 14, CELL_Y = 25;
  static constexpr int MIN_CELLS = 3, MAX_CELLS = 5;

  XPassangersInfoCtrl(XGameData* game, Functor1<int, int> unload);
  const char* GetWindowClassName() override { return "XPassangersInfoCtrl"; }

  // A transport's cargo or a carrier's planes; 1, 0 for no transport.
  int Show(XUnit* transport);
  // The planes of the country's capital and the unit on its hex; 0 when
  // the country is missing.
  int Show(unsigned int countryId);
  // Places the panel near the mouse and adds the buttons.
  void ShowButtons();
  void ClearButtons();
  // The unit id of a button's code (0 or less: no unit).
  int IdOfCode(int code) const;
  int OnSelectItem(int code);
  int OnUnitMouseIn(int index);
  int OnUnitMouseOut(int index);
  void Exit();
  int onDraw() override;
  int onRightButtonDown(XPoint* p) override;
  int Run() override;

  std::list<XSelectDesantButton*> mButtons;
  XUnit* mTransport = nullptr;
  int32_t mFilled = 0;
  int32_t mMode = 0;  // 0 transport or carrier, 1 capital
  int32_t mUnitOnBase = 0;
  int32_t mPlanesOnBase = 0;
  Functor1<int, int> mUnload;
  int32_t mCells = MIN_CELLS;
  std::unique_ptr<XUiSprite> mBackgrounds[3];
  bool mCloseRequest = false;
  int32_t mClickX = 0, mClickY = 0;
  XCountry* mCountry = nullptr;
  unsigned int mCountryId = 0;
  unsigned int mBaseUnit = 0;  // id of the unit on the capital's hex

 private:
  static XGameData* Game();
  // Sets the cell count (a bad one is reported and kept within 3..5) and
  // the size.
  void SetCells(int cells);
  void AddButton(const UNIT* type, int index, bool ready, int action, bool empty);
};

}  // namespace Windows
