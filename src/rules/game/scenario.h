// A scenario's victory rules, its disclosure quota and the data a campaign
// mission passes from one step to the next. The victory checks come with the
// victory rules; the game state reads the quota.
#pragma once

#include <cstdint>

#include "rules/data/basetypes.h"

namespace Windows {

class XGameData;
class XPlayer;

// Turns RED must have ended before lost allies decide a game.
inline constexpr int MIN_TURN_TO_CHECK_VICTORY = 4;
// Room of a reason text.
inline constexpr int REASON_TEXT_SIZE = 128;

enum CHV_RESULT : int32_t { CHV_NONE = 0, CHV_VICTORY = 1, CHV_LOOSE = 2 };

// Why the last victory was won.
enum CHV_REASON : int32_t {
  CHV_ALL_UNITS_DESTROYED = 0,
  CHV_ALL_ALLIES_CAPTURED = 1,
  CHV_BALANCE_REACHED = 3,
};

class XScenario {
 public:
  explicit XScenario(XGameData* game) : pGameData(game) {}
  virtual ~XScenario() = default;

  // The game state's own side: CHV_VICTORY when it has met its conditions
  // (saving the mission state for the next step when asked and the script
  // has SAVE), CHV_LOOSE when the opponent has, else CHV_NONE.
  // A failed save of the mission state is logged and shows in
  // MissionStateSaveFailed() until the next check.
  CHV_RESULT CheckForVictory(bool saveMissionState);
  bool MissionStateSaveFailed() const { return mMissionStateSaveFailed; }
  // 1 when the side has met its victory conditions, else 0.
  virtual int CheckForVictory(XPlayer* side);
  // 1 when the opponent of c has no living unit and no plane left.
  int HasEnemyLostAllUnits(COLOR c) const;
  // 1 when side c still has a way to get new units.
  int CanRecruitNewUnits(COLOR c) const;
  // 1 when every disclosed ally of the opponent of c is held by c.
  int HasEnemyLostAllAllies(COLOR c) const;
  // 1 when nStep is the number of steps of the mission file
  // ("./scenarios/campaign/<name>").
  int IsThisScenarioLastInMission(const char* missionFile) const;
  void SetReason(CHV_REASON r) { reason = r; }
  CHV_REASON GetReason() const { return reason; }
  // The reason text of a victory or loss into out (REASON_TEXT_SIZE bytes).
  void GetReasonString(char* out, CHV_RESULT result, CHV_REASON why) const;

  XGameData* pGameData = nullptr;  // the game state it judges (not owned)
  int nDiscloseFirst = 2;          // allies a side may disclose in its first turn
  int nDiscloseFurther = 1;        // ... and in each later turn
  int bSaveCountryList = 0;
  int bSaveMissionState = 0;
  char chMissionFile[256] = {};
  int nStep = 0;
  CHV_REASON reason = CHV_ALL_UNITS_DESTROYED;
  int nMyCC = 0;
  int nEnemyCC = 0;
  int bDiscloseObligatory = 1;  // disclosing is obligatory in the first turn

 private:
  bool mMissionStateSaveFailed = false;
};

}  // namespace Windows
