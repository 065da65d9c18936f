// The lobby's list of messages, challenges and games, its items, and the
// information panel of the selected entry (map preview, race badge and
// shield, the entry's marked-up text).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "online/lobby/lobbylists.h"
#include "ui/controls/listctrl.h"
#include "ui/controls/scrollbar.h"
#include "ui/core/xwin.h"

namespace Windows {

class XMultiLineCtrl;
class XRaceLogoCtrl;
class XTextCtrl;
class XIcon;
struct XMap;

// What the list and its items ask of the screen that holds the list (the
// list's parent): opening the selected entry and showing a selection.
class XLobbyListOwner {
 public:
  virtual ~XLobbyListOwner() = default;
  virtual int onOpenGame() = 0;
  virtual int onItemSelected(XCtrlItem* item) = 0;
};

// One entry of the list: a copy of its record, a label, and for a change not
// yet sent an icon with a tooltip.
class XAvailGameCtrlItem : public XLocalCtrlItem {
 public:
  static constexpr const char* BUTTON_KEY = "lan_std_item";
  static constexpr const char* PENDING_ICON = "8409.tga";

  XAvailGameCtrlItem(MESSAGE2_RECORD* record, BATTLENET_MENU_STATE state);
  XAvailGameCtrlItem(CHALLENGE3_RECORD* record, BATTLENET_MENU_STATE state);
  // The record is read again from the game's folder when it can be.
  XAvailGameCtrlItem(GAME_RECORD* record, BATTLENET_MENU_STATE state);
  const char* GetWindowClassName() override { return "XAvailGameCtrlItem"; }

  // A click on the selected item asks the screen to open it; otherwise the
  // usual selection.
  int onLeftButtonDown(XPoint* p) override;

  const char* GetLabel() const;
  bool HasIcon() const { return mIcon != nullptr; }

  CHALLENGE3_RECORD challenge;
  GAME_RECORD game;
  MESSAGE2_RECORD message;
  int32_t kind = ITEM_MESSAGE;
  BATTLENET_MENU_STATE state = BMS_CURRENT;
  XTextCtrl* mLabel = nullptr;
  XIcon* mIcon = nullptr;

 private:
  void Build(const std::string& label, const char* tooltipKey);
};

// The scrolling list of entries; moving the selection by key shows the
// selected entry on the screen.
class XAvailGameCtrl : public XSimpleListCtrl {
 public:
  XAvailGameCtrl(int width, int height, bool scrollBar);
  const char* GetWindowClassName() override { return "XAvailGameCtrl"; }
  // The container's move, then the owner's onItemSelected with the selected
  // item; 0 when nothing is selected.
  int MoveSelection(int n) override;
};

// The panel of a selected entry.
class XGameInfoCtrl : public XWin {
 public:
  static constexpr int TEXT_WIDTH = 240;
  static constexpr int TEXT_HEIGHT = 130;

  XGameInfoCtrl(XAvailGameCtrlItem* item, BATTLENET_MENU_STATE state);
  ~XGameInfoCtrl() override;
  const char* GetWindowClassName() override { return "XGameInfoCtrl"; }
  // The map preview at the corner, the shield at (140, 82), then the text
  // and the badge.
  int onDraw() override;

  // The badge and shield images of a race value (0, 1, 2 random).
  static const char* ShieldImage(int race);

  bool HasPreview() const { return mMap != nullptr; }
  const std::string& Text() const { return mText; }

  CHALLENGE3_RECORD challenge;
  GAME_RECORD game;
  MESSAGE2_RECORD message;
  int32_t kind = ITEM_MESSAGE;
  int race = 1;
  std::unique_ptr<XMap> mMap;
  XRaceLogoCtrl* mBadge = nullptr;
  std::unique_ptr<XUiSprite> mShield;
  XMultiLineCtrl* mTextCtrl = nullptr;
  std::string mText;  // the text as handed to the markup parser
};

}  // namespace Windows
