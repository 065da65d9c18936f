// The universal menu.
#include "frontend/controls/universalmenu.h"

#include <cstdlib>

#include "platform/base/logging.h"
#include "ui/controls/button.h"
#include "ui/core/uiengine.h"

namespace Windows {

// clang-format off
const MENU_DATA _MENU_DATA[MENU_TYPES] = {
    {192,   0, nullptr,     0, nullptr,    nullptr,      0,  0},
    {256, 128, "8300.tga", 40, "8301.tga", "8302.tga", 117, 21},
    {256,  64, "8304.tga", 40, "8301.tga", "8302.tga",  40, 21},
};
// clang-format on

float XUniversalMenu::unit_menu_time = 0.0f;

XUniversalMenu::XUniversalMenu(MENU_TYPE type) : mType(type) {
  // The type must be put in range before the first call of Row, which uses mType as an index into
  // the layout table.
  if (type < 0 || type >= MENU_TYPES) {
    QN_assert_failed("type < MENU_TYPES", __FILE__, __LINE__);
    mType = MENU_TYPE_0;
  }
  mSelectedItem = nullptr;
  mSelectedIndex = 0;
  MoveTo(0, 0);
  mRight = mLeft;
  mBottom = mTop;
  mFlags = WIN_FLAG_FOCUS;
  if (Row().top) mTopSprite = CreateAlphaSprite(Row().top);
  if (Row().bottom) mBottomSprite = CreateAlphaSprite(Row().bottom);
}

void XUniversalMenu::AddButton(Functor0<int> action, const char* key) {
  // Pictures that carry the key's word are a picture-only button's: the
  // entry writes its word on the blank entry's instead, as every entry does,
  // and logs as the key's.
  auto* item = new XLocalTextCtrlItem(
      GetString(key), XLocalButton::PicturesCarryWord(key) ? "igm_empty" : key, TEXT_COLOUR);
  item->mRectLog = XButtonRectLog(key);
  // The entry's id ties it to its action; onItemSelected looks the action up by that id.
  mActions.push_back(MENU_REC{item->mId, action});
  AddMenuItem(item);
}

void XUniversalMenu::AddButton(const char* text, Functor1<int, XCtrlItem*> callback) {
  auto* item = new XLocalTextCtrlItem(text, "igm_empty", TEXT_COLOUR);
  // No record is stored for this entry, so its choice falls through to the common callback.
  // Entries added this way earlier also get the new callback.
  mCommon = callback;
  AddMenuItem(item);
}

void XUniversalMenu::AddButton(const char* text, Functor0<int> action) {
  auto* item = new XLocalTextCtrlItem(text, "igm_empty", TEXT_COLOUR);
  mActions.push_back(MENU_REC{item->mId, action});
  AddMenuItem(item);
}

void XUniversalMenu::AddMenuItem(XCtrlItem* item) {
  if (!item) {
    QN_assert_failed("item", __FILE__, __LINE__);
    return;
  }
  const MENU_DATA& row = Row();
  // The offset is this entry's own height times the number of entries before it, so the entries
  // line up only when they share one height.
  const int h = std::abs(item->mTop - item->mBottom);
  // Counted before the entry is added, so that the first one gets 0. In a type 1 menu with entries
  // 30 pixels high, the third lies at 117 + 2 x 30 = 177 below the top.
  const int n = Count();
  AddItem(item);
  Add(item, true);
  item->MoveTo(mLeft + row.entryX, mTop + row.firstY + h * n);
  if (Count() > 1 && row.middle) mMiddle.push_back(CreateAlphaSprite(row.middle));
  int middle = 0;
  // Pieces without an image add no height, just as onDraw skips them, so the menu's rectangle
  // agrees with the drawn background. Two pieces of 32 in a type 1 menu give 128 + 40 + 64 = 232.
  for (const auto& piece : mMiddle) middle += piece ? piece->height() : 0;
  mRight = mLeft + row.width;
  mBottom = mTop + row.topHeight + row.bottomHeight + middle;
}

int XUniversalMenu::onItemSelected(XCtrlItem* item) {
  if (!item) return 0;
  // The method returns straight from the action, so the list is not walked any further after an
  // action that may have ended the menu.
  for (const MENU_REC& rec : mActions)
    if (rec.id == item->mId) return rec.action();
  if (mCommon) (*mCommon)(item);
  return 0;
}

int XUniversalMenu::onGetFocus() {
  UnselectAll();
  SelectItem(mSelectedIndex);
  return 0;
}

int XUniversalMenu::onLostFocus() {
  UnselectAll();
  return 0;
}

int XUniversalMenu::onAnyKeyDown() {
  XPtr<XWin> hold(this);  // an entry's action may end the menu
  if (isKeyDown(KEY_DOWN)) {
    MoveSelection(mSelectedIndex + 1);
    // Starting at -0.3, the timer must pass 0.1 before Run repeats the move: about 0.4 seconds
    // after the press, then about every 0.1 seconds.
    unit_menu_time = FIRST_REPEAT;
  }
  if (isKeyDown(KEY_UP)) {
    MoveSelection(mSelectedIndex - 1);
    unit_menu_time = FIRST_REPEAT;
  }
  const bool choose = isKeyDown(KEY_RETURN) || (isKeyDown(KEY_SPACE) && mSelectedItem);
  // With Alt held, Enter and Space are not taken here and go on to XWin.
  if (choose && mSelectedItem && !isKeyDown(KEY_LALT) && !isKeyDown(KEY_RALT))
    return onItemSelected(mSelectedItem);
  return XWin::onAnyKeyDown();
}

int XUniversalMenu::Run() {
  // The timer is shared, so each menu that runs adds to it, focused or not, but only the focused
  // one acts on it and resets it.
  unit_menu_time += uiFrameStep();
  if (unit_menu_time > REPEAT && isFocused()) {
    unit_menu_time = 0.0f;
    if (isKeyDown(KEY_DOWN)) MoveSelection(mSelectedIndex + 1);
    if (isKeyDown(KEY_UP)) MoveSelection(mSelectedIndex - 1);
  }
  return 0;
}

int XUniversalMenu::onDraw() {
  const auto x = static_cast<float>(mLeft);
  if (mTopSprite) mTopSprite->draw(x, static_cast<float>(mTop));
  // The middle pieces start at the row's topHeight, not at the top image's real height, and the
  // bottom image follows the last piece drawn.
  int y = Row().topHeight;
  for (const auto& piece : mMiddle) {
    if (!piece) continue;
    piece->draw(x, static_cast<float>(mTop + y));
    y += piece->height();
  }
  if (mBottomSprite) mBottomSprite->draw(x, static_cast<float>(mTop + y));
  return XWin::onDraw();
}

}  // namespace Windows
