// The front end's vertical menu of buttons: entries stacked at fixed offsets
// over a background of up to three images chosen by the menu type, chosen by
// a left press or by the arrows with auto-repeat and Enter or Space.
#pragma once

#include <list>
#include <memory>
#include <optional>

#include "ui/controls/listctrl.h"
#include "ui/core/functor.h"

namespace Windows {

enum MENU_TYPE : int32_t { MENU_TYPE_0 = 0, MENU_TYPE_1 = 1, MENU_TYPE_2 = 2 };
inline constexpr int MENU_TYPES = 3;

// One row of the layout table; a null name is no image.
struct MENU_DATA {
  int32_t width = 0;
  int32_t topHeight = 0;  // where the middle pieces start
  const char* top = nullptr;
  int32_t bottomHeight = 0;
  const char* bottom = nullptr;
  const char* middle = nullptr;  // one piece per entry after the first
  int32_t firstY = 0;            // the first entry's offset from the top
  int32_t entryX = 0;            // every entry's offset from the left
};

extern const MENU_DATA _MENU_DATA[MENU_TYPES];

// An entry and the action it calls when chosen.
struct MENU_REC {
  unsigned int id = 0;
  Functor0<int> action;
};

class XUniversalMenu : public XSimpleContainer {
 public:
  // Key codes of the menu's keys.
  static constexpr int KEY_UP = 200, KEY_DOWN = 208, KEY_LALT = 56, KEY_RALT = 184;
  // The first repeat of a held arrow waits this much longer than the others.
  static constexpr float FIRST_REPEAT = -0.3f;
  static constexpr float REPEAT = 0.1f;
  // The label colour of the entries.
  static constexpr int TEXT_COLOUR = 0xF9C26B;

  // Empty, at (0, 0) with no size, taking the focus; the top and bottom
  // images of the type's row loaded. A type outside 0..2 reports and is 0.
  explicit XUniversalMenu(MENU_TYPE type);
  const char* GetWindowClassName() override { return "XUniversalMenu"; }

  // An entry with the images of the button-table key and the key's text from
  // the text tables written on them, calling the action when chosen. Where
  // the key's images carry its word (XLocalButton::PicturesCarryWord) the
  // text is written on the blank entry's ("igm_empty") instead, so that
  // every entry looks alike; the entry still logs as the key's.
  void AddButton(Functor0<int> action, const char* key);
  // An entry of a plain text whose choice calls the callback with the entry;
  // the callback replaces the menu's common callback.
  void AddButton(const char* text, Functor1<int, XCtrlItem*> callback);
  // An entry of a plain text with an action of its own.
  void AddButton(const char* text, Functor0<int> action);
  // Places the new entry below the others and grows the background.
  void AddMenuItem(XCtrlItem* item);

  // The entry's action (its result), else the common callback with the
  // entry (0).
  int onItemSelected(XCtrlItem* item) override;
  // The highlight returns to the entry highlighted last. Returns 0.
  int onGetFocus() override;
  int onLostFocus() override;
  // Entries handle their own clicks; the menu keeps them. Return 0.
  int onLeftButtonDown(XPoint*) override { return 0; }
  int onLeftButtonUp(XPoint*) override { return 0; }
  // Up and Down move the highlight (wrapping); Enter, or Space on a
  // highlighted entry, chooses it unless an Alt key is held. Everything else
  // goes on to XWin.
  int onAnyKeyDown() override;
  // The key repeat of held arrows while the menu has the focus. Returns 0.
  int Run() override;
  int onDraw() override;

  MENU_TYPE Type() const { return mType; }
  const MENU_DATA& Row() const { return _MENU_DATA[mType]; }

  std::unique_ptr<XUiSprite> mTopSprite;
  std::unique_ptr<XUiSprite> mBottomSprite;
  std::list<std::unique_ptr<XUiSprite>> mMiddle;
  std::list<MENU_REC> mActions;
  MENU_TYPE mType = MENU_TYPE_0;
  std::optional<Functor1<int, XCtrlItem*>> mCommon;  // empty: none

  // The key-repeat timer of every menu, in seconds.
  static float unit_menu_time;
};

}  // namespace Windows
