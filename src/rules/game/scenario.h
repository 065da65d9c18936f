// A scenario's victory rules, its disclosure quota and the data a campaign
// mission passes from one step to the next. The victory checks come with the
// victory rules; the game state reads the quota.
#pragma once

#include <cstdint>

namespace Windows {

class XGameData;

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
};

}  // namespace Windows
