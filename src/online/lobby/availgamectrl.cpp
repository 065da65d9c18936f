// The lobby's list, its items and the information panel.
#include "online/lobby/availgamectrl.h"

#include <string>

#include "engine/render/sprite.h"
#include "frontend/controls/racelogo.h"
#include "online/base/session.h"
#include "online/lobby/lobbytexts.h"
#include "online/store/clientstorage.h"
#include "platform/base/files.h"
#include "rules/board/mapfile.h"
#include "ui/controls/helpctrl.h"
#include "ui/controls/icon.h"
#include "ui/controls/textctrl.h"

namespace Windows {
namespace {

using Store = Online::XClientStorage;

// Null when the list has no parent or the parent is not an XLobbyListOwner. Callers test the
// result and then go without the notice.
XLobbyListOwner* OwnerOf(XWin* list) {
  return list && list->mParent ? dynamic_cast<XLobbyListOwner*>(list->mParent.get()) : nullptr;
}

}  // namespace

XAvailGameCtrlItem::XAvailGameCtrlItem(MESSAGE2_RECORD* record, BATTLENET_MENU_STATE state)
    : XLocalCtrlItem(BUTTON_KEY), kind(ITEM_MESSAGE), state(state) {
  if (record) message = *record;
  Build(MessageItemLabel(message), nullptr);
}

XAvailGameCtrlItem::XAvailGameCtrlItem(CHALLENGE3_RECORD* record, BATTLENET_MENU_STATE state)
    : XLocalCtrlItem(BUTTON_KEY), kind(ITEM_CHALLENGE), state(state) {
  if (record) challenge = *record;
  Build(ChallengeItemLabel(challenge), ChallengeMarkedForSending(challenge) ? "ni_022" : nullptr);
}

XAvailGameCtrlItem::XAvailGameCtrlItem(GAME_RECORD* record, BATTLENET_MENU_STATE state)
    : XLocalCtrlItem(BUTTON_KEY), kind(ITEM_GAME), state(state) {
  if (record) game = *record;
  GAME_RECORD stored;
  // The stored record replaces the passed one only when it can be restored. This must come before
  // GameItemLabel, so that the label matches the record the item keeps.
  if (Store::RestoreGR(game.game_id, stored)) game = stored;
  const bool outPack = Store::GetOutPack(static_cast<int>(game.game_id), nullptr) == 1;
  Build(GameItemLabel(game), outPack ? "ni_023" : nullptr);
}

// Positions are taken from the item's own corner. With a null tooltipKey mIcon stays null, which
// is what HasIcon reports.
void XAvailGameCtrlItem::Build(const std::string& label, const char* tooltipKey) {
  mLabel = new XTextCtrl(label.c_str(), 0, XWin::font13);
  Add(mLabel, false);
  mLabel->MoveTo(mLeft + 10, mTop + 11);
  if (!tooltipKey) return;
  mIcon = new XIcon(PENDING_ICON, Online::LookupText(tooltipKey));
  Add(mIcon, false);
  mIcon->MoveTo(mLeft + 370, mTop + 7);
}

const char* XAvailGameCtrlItem::GetLabel() const {
  return mLabel ? mLabel->GetText() : "";
}

int XAvailGameCtrlItem::onLeftButtonDown(XPoint* p) {
  if (isSelected()) {
    // The item's parent is taken as the list, and the list's parent as the owner. A click on an
    // unselected item goes to the base class instead.
    if (XLobbyListOwner* owner = OwnerOf(mParent.get())) return owner->onOpenGame();
    return 0;
  }
  return XCtrlItem::onLeftButtonDown(p);
}

XAvailGameCtrl::XAvailGameCtrl(int width, int height, bool scrollBar)
    : XSimpleListCtrl(width, height, scrollBar) {}

int XAvailGameCtrl::MoveSelection(int n) {
  const int moved = XSimpleContainer::MoveSelection(n);
  // The container's result is dropped when nothing is selected, so the owner is told only of a
  // real item.
  if (!mSelectedItem) return 0;
  if (XLobbyListOwner* owner = OwnerOf(this)) owner->onItemSelected(mSelectedItem);
  return moved;
}

XGameInfoCtrl::XGameInfoCtrl(XAvailGameCtrlItem* item, BATTLENET_MENU_STATE state) {
  if (item) {
    challenge = item->challenge;
    game = item->game;
    message = item->message;
    kind = item->kind;
  }
  mTextCtrl = new XMultiLineCtrl(TEXT_WIDTH, TEXT_HEIGHT);
  Add(mTextCtrl, false);
  mTextCtrl->MoveTo(mLeft + 8, mTop + 150);

  std::string body;
  std::string mapName;
  if (kind == ITEM_MESSAGE) {
    body = MessageInfoText(message);
    // A message leaves mapName empty and race at 1, so the panel gets no preview and shows the
    // shadow shield.
    race = 1;
  } else if (kind == ITEM_GAME) {
    LOBBY_GAME_FACTS facts = ReadGameFacts(game, BMS_CURRENT);
    body = GameInfoText(game, state, facts);
    race = GameInfoRace(game);
    mapName = game.scenario;
  } else {
    body = ChallengeInfoText(challenge, state);
    race = ChallengeInfoRace(challenge);
    mapName = challenge.scenario;
  }
  // The section name written here and the one given to ParseData must stay the same, as it picks
  // the text to lay out.
  mText = "[chapter xxx]" + body + "[/chapter]";
  XTextProc proc("", TEXT_PROC_TEXT);
  proc.ChangeText(mText.c_str());
  proc.ParseData("xxx", mTextCtrl);

  mBadge = new XRaceLogoCtrl();
  Add(mBadge, false);
  mBadge->SetRace(static_cast<RACE>(race));
  mBadge->MoveTo(mLeft + 154, mTop + 2);
  mShield = CreateAlphaSprite(ShieldImage(race));

  // The name comes from a record, so it becomes part of a file name only after isSafeDataName
  // accepts it. When Assign fails the local map is dropped and mMap stays null, which onDraw
  // allows for.
  if (kind != ITEM_MESSAGE && Quarn::isSafeDataName(mapName.c_str())) {
    auto map = std::make_unique<XMap>();
    if (map->Assign((mapName + ".map").c_str())) mMap = std::move(map);
  }
}

XGameInfoCtrl::~XGameInfoCtrl() {
  // Release runs while mMap still owns the map; the unique_ptr deletes it after this body.
  if (mMap) mMap->Release();
}

const char* XGameInfoCtrl::ShieldImage(int race) {
  switch (race) {
    case 0:
      return "LAN_gemt_axis_shield.tga";
    case 1:
      return "LAN_gemt_shadow_shield.tga";
    default:
      return "LAN_gemt_random_shield.tga";
  }
}

int XGameInfoCtrl::onDraw() {
  if (mMap)
    if (enComplexSprite* sprite = mMap->GetSprite()) sprite->Draw(float(mLeft), float(mTop));
  if (mShield) mShield->draw(float(mLeft + 140), float(mTop + 82));
  return XWin::onDraw();
}

}  // namespace Windows
