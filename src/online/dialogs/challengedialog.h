// The challenge dialog: the registered players (from the server, kept 7 days
// in the local store) with a country filter, a recent-login filter and three
// orders; a map from the online scenarios, a race and the time per turn; the
// challenge is stored with pending 2 for the next refresh to send. Also the
// selected player's information and a message to that player.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/dialogs/playerlist.h"
#include "online/records/records.h"
#include "rules/board/unittype.h"
#include "rules/data/helpers.h"
#include "ui/core/xwin.h"

namespace Windows {

struct XMap;
class XCheckBox;
class XCountrySelectCtrl;
class XLocalButton;
class XMultiLineCtrl;
class XRaceLogoCtrl;
class XScenarioList;
class XSimpleSelectBox;

class XChallengeDialog : public XWin {
 public:
  static constexpr int WIDTH = 794;
  static constexpr int HEIGHT = 600;
  static constexpr int MAP_NAME_SIZE = 256;
  static constexpr int MESSAGE_LIMIT = 250;
  // Lobby opening modes: the stored lists; ask, then refresh.
  static constexpr int LOBBY_STORED = 0;
  static constexpr int LOBBY_ASK_AFTER_CHALLENGE = 4;

  XChallengeDialog();
  // Prefilled for a return game: the race, the map (by file name, else the
  // first) and the opponent at the top of the list, selected.
  XChallengeDialog(const char* opponent, RACE race, const char* map);
  ~XChallengeDialog() override;
  const char* GetWindowClassName() override { return "XChallengeDialog"; }

  int onDraw() override;
  // Switches the info, message and send buttons on and off.
  int Run() override;
  int onResize() override;

  void Init();
  // The stored list when it is younger than 7 days and not empty, else the
  // server's (stored again).
  void LoadPlayersList();
  // Appends the players of request 55 (as many as could be read).
  void GetAvailPlayersList();
  int RefreshPlayersList();
  // Sorts the players and shows those that pass the filters.
  void FillPlayersList();

  int onNameSort();
  int onWinsSort();
  int onRankSort();
  int onCountryFilter(XCtrlItem* item);
  int onFilterChanged();
  int onSelectMap(XCtrlItem* item);
  int onChooseRace();
  int onInfo();
  int onMessage();
  int onSend();
  int onBack();

  // Days of the turn-time box's current state.
  int TurnDays();
  // The map name of a challenge: the file name cut before its first "." in
  // lower case, at most 31 characters.
  static std::string ChallengeMapName(const char* fileName);

  std::unique_ptr<XUiSprite> mBack[4];
  std::unique_ptr<XUiSprite> mShieldAliens, mShieldHumans, mShieldRandom;
  XSimpleSelectBox* mTurnTime = nullptr;
  XRaceLogoCtrl* mRaceLogo = nullptr;
  XScenarioList* mMaps = nullptr;
  char mMapName[MAP_NAME_SIZE] = {};
  std::unique_ptr<XMap> mPreview;
  XMultiLineCtrl* mDescription = nullptr;
  myList<PLAYER6_RECORD> mPlayers;
  XSuperList* mList = nullptr;
  char mCountryFilter[256] = {};
  XCountrySelectCtrl* mCountry = nullptr;
  XCheckBox* mRecent = nullptr;
  XLocalButton* mInfoButton = nullptr;
  XLocalButton* mMessageButton = nullptr;
  XLocalButton* mSendButton = nullptr;

 private:
  void ReplaceWithLobby(int mode);
  void ReleasePreview();
};

}  // namespace Windows
