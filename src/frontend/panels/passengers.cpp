// The passengers panel and its buttons.
#include "frontend/panels/passengers.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "frontend/panels/layout.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"

namespace Windows {

namespace {

// Builds a pop-up of picture buttons for a transport, a carrier or a capital, and turns clicks on
// them into unit ids or plane numbers. A successful Show clears the old buttons, records its
// subject in mMode and the fields beside it, sets the cell count, adds buttons and ends in
// ShowButtons, which places everything. A button reports its index through its functors, with a
// bit added for an empty cell or a right click, and IdOfCode decodes that against the fields the
// last Show set. Exit ends the loop and restores the right panel.
constexpr int kWidths[3] = {245, 327, 404};
constexpr int kCarrierPlaneSlots = XUnit::STRIPS;

// A mouse button (0 left, 1 right) went down in this frame.
bool buttonWentDown(int button) {
  const enEngine* e = enEngine::theEngine;
  if (!e || !e->mInput) return false;
  // Bit 0x80 means down. It must be set now and clear in the previous state, so a button that is
  // held counts once.
  return (e->mInput->mMouse.mButtons[button] & 0x80) &&
         !(e->mInput->mMouse.mPrevButtons[button] & 0x80);
}

}  // namespace

// ---- A button.

XSelectDesantButton::XSelectDesantButton(const UNIT* type, int index, Functor1<int, int> select,
                                         Functor1<int, int> mouseIn, Functor1<int, int> mouseOut,
                                         bool ready, int planeAction, bool empty)
    : mSelect(select),
      mMouseIn(mouseIn),
      mMouseOut(mouseOut),
      mType(type),
      mIndex(index),
      mReady(ready),
      mPlaneAction(planeAction),
      mEmpty(empty) {
  if (type) mPicture = CreateAlphaSprite(type->picture.c_str());
  const char* markers[3] = {"8126.tga", "8127.tga", "8128.tga"};
  for (int i = 0; i < 3; ++i) mMarkers[i] = CreateAlphaSprite(markers[i]);
  // The button takes its size from the picture, so even an empty cell needs a type with a picture
  // to have an area for the mouse.
  if (mPicture) {
    mRight = mLeft + mPicture->width();
    mBottom = mTop + mPicture->height();
  }
}

// Actions 1 and 2 choose their marker whatever mReady says. Marker 0 needs action 0 and a button
// that is not ready; another action, such as 3, draws none.
int XSelectDesantButton::Marker() const {
  if (mPlaneAction == 1) return 1;
  if (mPlaneAction == 2) return 2;
  return !mReady && mPlaneAction == 0 ? 0 : -1;
}

int XSelectDesantButton::onDraw() {
  if (!mEmpty && mPicture) {
    mPicture->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
    const int m = Marker();
    if (m >= 0 && mMarkers[m] && mMarkers[0]) {
      // Marker 0 sets the position for all three markers, so they share one corner: a picture 70
      // wide and a marker 16 wide give 70 - 16 - 10 = 44.
      const int x = mPicture->width() - mMarkers[0]->width() - 10;
      const int y = mPicture->height() - mMarkers[0]->height() - 12;
      mMarkers[m]->draw(static_cast<float>(mLeft + x), static_cast<float>(mTop + y));
    }
  }
  return XWin::onDraw();
}

int XSelectDesantButton::onLeftButtonDown(XPoint*) {
  if (mState == NORMAL || mState == HOVER) mState = PRESSED;
  return 0;
}

int XSelectDesantButton::onRightButtonDown(XPoint*) {
  if (mState == NORMAL || mState == HOVER) mState = RIGHT_PRESSED;
  return 0;
}

int XSelectDesantButton::onLeftButtonUp(XPoint*) {
  if (mState == PRESSED) {
    // The state is reset before the call because the handler can reach Show, whose ClearButtons
    // disposes of this button. No member may be touched after mSelect returns.
    mState = NORMAL;
    mSelect(mIndex | (mEmpty ? EMPTY_BIT : 0));
  }
  return 1;
}

int XSelectDesantButton::onRightButtonUp(XPoint*) {
  if (mState == RIGHT_PRESSED) {
    mState = NORMAL;
    // The empty bit is left out, so a right click cancels the selection on an empty cell too.
    mSelect(mIndex | RIGHT_BIT);
  }
  return 1;
}

int XSelectDesantButton::onMouseIn() {
  if (mState == NORMAL) mState = HOVER;
  // An empty cell has no unit to show, so it acts as if the mouse had left and the selected unit's
  // values come back.
  mEmpty ? mMouseOut(mIndex) : mMouseIn(mIndex);
  return 0;
}

int XSelectDesantButton::onMouseOut() {
  mState = NORMAL;
  mMouseOut(mIndex);
  return 0;
}

// ---- Placement.

XPoint PlacePopup(const PopupPlacement& p) {
  // The pop-up goes up and left of the mouse by 40 pixels, and flips to the other side where that
  // would be negative. With the mouse at x 500 and a width of 245, x is 215; with the mouse at 100
  // it would be -185, so it becomes 140.
  int x = p.mouseX - p.width - 40;
  if (x < 0) x = p.mouseX + 40;
  int y = p.mouseY - p.height - 40;
  if (y < 0) y = p.mouseY + 40;
  // Each limit depends on the other axis. A pop-up ending above the last 130 rows may reach the
  // panel's column; one that goes lower has its right limit shifted by unitBoxX.
  const int right = y + p.height < p.screenHeight - 130 ? p.screenWidth - p.panelWidth
                                                        : p.screenWidth - p.panelWidth + p.unitBoxX;
  const int bottom = x + p.width < p.screenWidth - p.panelWidth + p.unitBoxX ? p.screenHeight
                                                                             : p.screenHeight - 130;
  if (x + p.width > right)
    x = right - p.width - 40;
  else if (y + p.height > bottom)
    y = bottom - p.height - 40;
  return XPoint{x, y};
}

// ---- The panel.

XPassangersInfoCtrl::XPassangersInfoCtrl(XGameData*, Functor1<int, int> unload) : mUnload(unload) {
  mBackgrounds[0] = CreateAlphaSprite("8021.tga");
  mBackgrounds[1] = CreateAlphaSprite("8022.tga");
  mBackgrounds[2] = CreateAlphaSprite("8023.tga");
}

XGameData* XPassangersInfoCtrl::Game() {
  // Looked up on each call, not kept from the constructor; it is null while there is no game
  // screen, and callers test for that.
  return XGameMain::theGameMain ? XGameMain::theGameMain->gameData() : nullptr;
}

void XPassangersInfoCtrl::SetCells(int cells) {
  if (cells < MIN_CELLS || cells > MAX_CELLS) {
    QN_assert_failed("nCells >= nMinCells && nCells < 6", __FILE__, __LINE__);
    // A transport of one passenger slot gets the smallest panel.
    cells = cells < MIN_CELLS ? MIN_CELLS : MAX_CELLS;
  }
  mCells = cells;
  // Three cells give width 245 and five give 404. Keeping the count within 3 to 5 also keeps the
  // background index in onDraw within 0 to 2.
  mRight = mLeft + kWidths[cells - MIN_CELLS];
  mBottom = mTop + HEIGHT;
}

void XPassangersInfoCtrl::AddButton(const UNIT* type, int index, bool ready, int action,
                                    bool empty) {
  // Until ShowButtons adds it as a child, the button is held only by mButtons, so a batch of these
  // calls must end in ShowButtons before ClearButtons may run.
  mButtons.push_back(new XSelectDesantButton(
      type, index, makeFunctor(*this, &XPassangersInfoCtrl::OnSelectItem),
      makeFunctor(*this, &XPassangersInfoCtrl::OnUnitMouseIn),
      makeFunctor(*this, &XPassangersInfoCtrl::OnUnitMouseOut), ready, action, empty));
}

int XPassangersInfoCtrl::Show(XUnit* transport) {
  if (!transport) {
    QN_assert_failed("transport", __FILE__, __LINE__);
    return 0;
  }
  XGameData* game = Game();
  mCountry = nullptr;
  mCountryId = 0;
  mUnitOnBase = mPlanesOnBase = 0;
  mBaseUnit = 0;
  mMode = 0;
  ClearButtons();
  mTransport = transport;
  const UNIT* own = XUnit::Get(transport->GetType());
  if (transport->IsCarrier()) {
    const int planes = game ? game->GetPlanesTotalForBase(transport->id) : 0;
    mFilled = planes + 1;
    SetCells(MAX_CELLS);
    AddButton(own, 0, true, 0, false);
    const UNIT* plane = XUnit::Get(transport->color == RED ? U_FIGHTER_A : U_FIGHTER);
    std::vector<int> actions;
    // Packs the actions of the occupied strips to the front, so cells follow the order of planes,
    // not strip numbers: with only strips 1 and 3 in use, cells 1 and 2 take their actions.
    for (int s = 0; s < XUnit::STRIPS; ++s)
      if (transport->bStrip[s]) actions.push_back(transport->nPlanesAction[s]);
    for (int i = 1; i <= kCarrierPlaneSlots; ++i) {
      const int action = i - 1 < static_cast<int>(actions.size()) ? actions[i - 1] : 0;
      AddButton(plane, i, action == 0, action, i - 1 >= planes);
    }
  } else {
    // The transport itself takes cell 0, hence the added one. With two units loaded, mFilled is 3,
    // cells 1 and 2 show GetLoaded(0) and GetLoaded(1), and later cells are empty.
    mFilled = transport->GetLoadedUnitCount() + 1;
    SetCells((own ? own->slots : 0) + 1);
    AddButton(own, 0, true, 0, false);
    for (int i = 1; i < mCells; ++i) {
      XUnit* passenger = game && i < mFilled ? game->GetUnit(transport->GetLoaded(i - 1)) : nullptr;
      const UNIT* type = passenger ? XUnit::Get(passenger->GetType()) : XUnit::Get(U_LBOT);
      AddButton(type, i, passenger && passenger->GetMP(0) > 9, 0, i >= mFilled);
    }
  }
  ShowButtons();
  return 1;
}

int XPassangersInfoCtrl::Show(unsigned int countryId) {
  XGameData* game = Game();
  XCountry* country = game ? game->GetCountry(countryId) : nullptr;
  if (!country) {
    QN_assert_failed("country", __FILE__, __LINE__);
    return 0;
  }
  if (country->capital.capital_size != 1)
    QN_assert_failed("country->capital.capital_size == 1", __FILE__, __LINE__);
  ClearButtons();
  mTransport = nullptr;
  mCountry = country;
  mCountryId = countryId;
  mPlanesOnBase = game->GetPlanesNumber(countryId);
  if (!mPlanesOnBase) QN_assert_failed("nPlanes", __FILE__, __LINE__);
  XUnit* onHex = game->GetUnit(country->capital.capital_position[0]);
  mUnitOnBase = onHex ? 1 : 0;
  mBaseUnit = onHex ? onHex->id : 0;
  // Three cells for the planes, and a fourth when a unit stands on the hex.
  SetCells(MIN_CELLS + mUnitOnBase);
  mFilled = mPlanesOnBase + mUnitOnBase;
  mMode = 1;
  if (onHex) AddButton(XUnit::Get(onHex->GetType()), 0, onHex->GetMP(0) > 9, 0, false);
  const UNIT* plane = XUnit::Get(country->colCapitalColor == RED ? U_FIGHTER_A : U_FIGHTER);
  std::vector<int> actions;
  for (int s = 0; s < CAPITAL::STRIPS; ++s)
    if (country->capital.bStrip[s]) actions.push_back(country->capital.nPlanesAction[s]);
  // A unit on the hex holds index 0 and moves the planes to 1 and up; without one they start at 0.
  // IdOfCode undoes this shift.
  for (int k = mUnitOnBase; k < mCells; ++k) {
    const int slot = k - mUnitOnBase;
    const int action = slot < static_cast<int>(actions.size()) ? actions[slot] : 0;
    AddButton(plane, k, action == 0, action, slot >= mPlanesOnBase);
  }
  ShowButtons();
  return 1;
}

void XPassangersInfoCtrl::ShowButtons() {
  // Drops a close request left from an earlier click, which would otherwise shut the new panel at
  // the next Run.
  mCloseRequest = false;
  const XScrData* screen = XScrData::GetScreenData();
  // Zeroed first because a missing record leaves the array as it was; the unit box offset is then
  // 0.
  int32_t unitInfo[2] = {};
  ReadLayoutRecord("unit_info_data", unitInfo, 2);
  const XPoint mouse = uiMousePosition();
  const XPoint at = PlacePopup({mouse.x, mouse.y, width(), height(), screen->screenWidth,
                                screen->screenHeight, XScrData::PANEL_WIDTH, unitInfo[0]});
  if (height() >= 250) QN_assert_failed("GetHeight() < 250", __FILE__, __LINE__);
  MoveTo(at.x, at.y);
  int k = 0;
  for (XSelectDesantButton* b : mButtons) {
    Add(b, false);
    b->MoveTo(at.x + CELL_X + CELL_STEP * k, at.y + CELL_Y);
    ++k;
  }
}

void XPassangersInfoCtrl::ClearButtons() {
  // Every button is a child from ShowButtons on; its removal disposes of it.
  for (XSelectDesantButton* b : mButtons) b->Remove();
  mButtons.clear();
}

int XPassangersInfoCtrl::IdOfCode(int code) const {
  // Strips the empty and right-click bits. Positive results are unit ids, the rest plane numbers:
  // carrier cell 2 gives -2, while a capital's first plane gives 0 with or without a unit on the
  // hex (1 - 1 or -0).
  const int k = code & 0x7f;
  if (mMode == 0) {
    if (k == 0) return mTransport ? static_cast<int>(mTransport->id) : 0;
    if (mTransport && mTransport->IsCarrier()) return -k;
    return mTransport ? static_cast<int>(mTransport->GetLoaded(k - 1)) : 0;
  }
  if (mUnitOnBase) return k == 0 ? static_cast<int>(mBaseUnit) : 1 - k;
  return -k;
}

int XPassangersInfoCtrl::OnSelectItem(int code) {
  // Decoded before anything else, since Show replaces the fields that IdOfCode reads.
  const int id = IdOfCode(code);
  XGameData* game = Game();
  XUnit* unit = id > 0 && game ? game->GetUnit(static_cast<unsigned int>(id)) : nullptr;
  if (code & XSelectDesantButton::EMPTY_BIT) {
    Exit();
  } else if (code & XSelectDesantButton::RIGHT_BIT) {
    if (XGameMain* screen = XGameMain::theGameMain) {
      screen->UnselectAviation(true);
      screen->UnselectUnit();
    }
    Exit();
  } else if (mMode == 1 && unit && unit->m_info && unit->m_info->slots > 0 &&
             unit->GetLoadedUnitCount() >= 1) {
    // A loaded transport on the capital's hex is opened instead of picked: the same panel now
    // lists its cargo, and mMode becomes 0, so the next click on it picks it.
    Show(unit);
  } else {
    Exit();
    // A unit of the other side only closes the panel. Planes have no unit here, so they pass this
    // test and reach mUnload with an id of 0 or less.
    if (unit && game && game->player && unit->color != game->player->color) return 1;
    mUnload(id);
  }
  return 1;
}

int XPassangersInfoCtrl::OnUnitMouseIn(int index) {
  const int id = IdOfCode(index);
  XGameData* game = Game();
  XUnit* unit = id > 0 && game ? game->GetUnit(static_cast<unsigned int>(id)) : nullptr;
  if (XGameMain* screen = XGameMain::theGameMain)
    FrontEnd().ShowUnitInfo(screen->mRightPanel, unit);
  return 1;
}

int XPassangersInfoCtrl::OnUnitMouseOut(int) {
  XGameMain* screen = XGameMain::theGameMain;
  XGameData* game = Game();
  if (screen && game)
    FrontEnd().ShowUnitInfo(screen->mRightPanel,
                            screen->mSelectedUnit ? game->GetUnit(screen->mSelectedUnit) : nullptr);
  return 0;
}

void XPassangersInfoCtrl::Exit() {
  BreakLoop();
  if (mParent) Remove();
  // Puts the selected unit's values back in the right panel, which may still show the unit last
  // pointed at.
  OnUnitMouseOut(0);
}

int XPassangersInfoCtrl::onDraw() {
  if (XUiSprite* background = mBackgrounds[mCells - MIN_CELLS].get())
    background->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  // The mouse is polled here so that clicks outside the panel are noticed. The request is only
  // recorded, because Exit would take the panel out of the tree in the middle of drawing; Run acts
  // on it.
  if (buttonWentDown(0) || buttonWentDown(1)) {
    const XPoint p = uiMousePosition();
    mClickX = p.x;
    mClickY = p.y;
    if (p.x < mLeft || p.x >= mRight || p.y < mTop || p.y >= mBottom) mCloseRequest = true;
  }
  return XWin::onDraw();
}

int XPassangersInfoCtrl::onRightButtonDown(XPoint*) {
  Exit();
  return 0;
}

int XPassangersInfoCtrl::Run() {
  if (mCloseRequest) {
    mCloseRequest = false;
    Exit();
    return 0;
  }
  return XWin::Run();
}

}  // namespace Windows
