// The lobby screen: the messages, challenges and games of the logged-in
// player in three states (current, waiting, finished), the information panel
// and action buttons of the selected entry, the refresh with the lobby
// server by hand and on a timer, the new-turn notice, and the actions that
// accept, reject and withdraw challenges, answer and discard messages, open,
// claim and repair games and save replays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "online/lobby/availgamectrl.h"
#include "ui/core/xwin.h"

namespace Windows {

class XLocalButton;
class XPlayerStatus;
class XRadioGroupCtrl;

class XBattlenetMenu : public XWin, public XLobbyListOwner {
 public:
  static constexpr int WIDTH = 750;
  static constexpr int HEIGHT = 600;
  static constexpr const char* NEW_TURN_SOUND = "./data/new_turn.wav";

  // Opening mode: 0 the stored lists; 1 refresh at once; 2, 3, 4 ask
  // "ni_025", "ni_026" or "ni_031" first and refresh on "mt_connectnow".
  explicit XBattlenetMenu(int mode);
  ~XBattlenetMenu() override;
  const char* GetWindowClassName() override { return "XBattlenetMenu"; }
  void Invalidate() override;

  int onDraw() override;
  // A tab (y 16..63): state 0, 1 or 2; 1 when a tab was hit.
  int onLeftButtonDown(XPoint* p) override;
  int onAnyKeyDown() override;
  int Run() override;
  int onIdle() override;
  int onResize() override;

  // Switches the listing state and refills; 0 when it is already current.
  int SetState(int state);
  // Rebuilds the list of the current state; 0 with no player logged in.
  int FillAvailGameList();
  int onChangeSortMode(int choice);
  int onItemSelected(XCtrlItem* item) override;
  // Selects the listed challenge with the id, as a click would.
  void SelectItem(int id, bool challenge);
  void ResetInfo();
  // The refresh exchange and a new list; ignored inside a running refresh.
  int onRefresh();
  // The automatic refresh and the new-turn notice.
  void CheckForUpdate();
  int onBack();
  int onMyProfile();

  // ---- Actions on the selected entry.
  int onAcceptChallenge();
  int onRejectChallenge();
  int onDeleteChallenge();
  int onReplyMessage();
  int onDiscardMessage();
  int onOpenGame() override;
  int onFinishGame();
  int onRepairGame();
  int onCreateReplay();
  int onChallenge();

  // The whole refresh through one connection dialog (a profile login); 1
  // when every step completed. A changed score or rank is then shown in a
  // message box.
  static int onRefreshGameStatus();
  // The default file name of a replay of the game, with the aliases made
  // safe for a file name (no separators, "..", control characters).
  static std::string ReplayName(const GAME_RECORD& game, const char* shortMapName);
  // The question of the opening modes and the actions: 1 for "mt_connectnow"
  // (never once the engine is quitting).
  static bool AskConnectNow(const char* key);

  BATTLENET_MENU_STATE mState = BMS_CURRENT;
  XAvailGameCtrl* mList = nullptr;
  XAvailGameCtrlItem* mSelected = nullptr;
  XGameInfoCtrl* mInfo = nullptr;
  XLocalButton* mButtons[LOBBY_BUTTON_SLOTS] = {};
  const char* mButtonKeys[LOBBY_BUTTON_SLOTS] = {};  // the button-table key per slot
  XPlayerStatus* mStatus = nullptr;
  XPtr<XRadioGroupCtrl> mSort;
  std::unique_ptr<XUiSprite> mTitle, mRightUp, mLeftDown, mRightDown, mCornerLeft, mCornerRight;
  uint32_t mLastRefresh = 0;
  uint32_t mPeriod = 0;

  // A refresh is under way (shared by every lobby screen).
  static inline bool refreshing = false;
  // The refresh exchange and the message boxes of the lobby, for tests:
  // empty, onRefreshGameStatus and a modal XMessageBox (its result).
  static inline std::function<int()> exchange;
  static inline std::function<int(const char* text, unsigned buttons)> messageBox;

 private:
  int CornerX() const;
  int CornerY() const;
  void LoadTitle();
  void AddButton(const LOBBY_BUTTON& b);
};

}  // namespace Windows
