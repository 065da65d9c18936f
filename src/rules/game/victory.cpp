// A scenario's victory and defeat checks and their reason texts.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/game/gamedata.h"
#include "rules/game/scenario.h"

namespace Windows {

namespace {

// Balance of country values a deathmatch side must reach.
constexpr int kDeathmatchBalance = 3;

// "./scenarios/campaign/<name>", or empty for a name that fails the shared
// name check.
std::string MissionPath(const char* name) {
  if (!name || !Quarn::isSafeDataName(name)) return {};
  return std::string("./scenarios/campaign/") + name;
}

}  // namespace

// The player's side is tested before the opponent's, so when both meet their conditions in the
// same check the result is a victory. The per-side check overwrites reason, nMyCC and nEnemyCC,
// which therefore describe the side tested last.
CHV_RESULT XScenario::CheckForVictory(bool saveMissionState) {
  mMissionStateSaveFailed = false;
  if (CheckForVictory(pGameData->player) == 1) {
    if (bSaveMissionState && saveMissionState) {
      const std::string path = MissionPath(chMissionFile);
      const auto& save = installedRulesHooks().saveMissionState;
      // Saving needs an accepted name, an installed hook and the hook's own success. A failure
      // only sets the flag and logs; the victory is still returned.
      const bool saved = !path.empty() && save && save(path.c_str(), nStep);
      if (!saved) {
        mMissionStateSaveFailed = true;
        QN_assert_failed("nResult", __FILE__, __LINE__);
        XSmartLog::WriteError("Can't save the mission state \"%s\" for step %d", chMissionFile,
                              nStep);
      }
    }
    return CHV_VICTORY;
  }
  const int r = CheckForVictory(pGameData->opponent);
  if (r == 1) return CHV_LOOSE;
  if (r == CHV_LOOSE) QN_assert_failed("res != CHV_LOOSE", __FILE__, __LINE__);
  if (r != CHV_NONE) QN_assert_failed("res == CHV_NONE", __FILE__, __LINE__);
  return CHV_NONE;
}

// Returns 1 when the given side has won, else 0. The rules depend on the game: country balance in
// a deathmatch, otherwise listed countries or a percentage of countries for victory type 0, and
// listed units for the other types. Nothing is decided until RED's turn number reaches the side's
// first_check_turn.
int XScenario::CheckForVictory(XPlayer* side) {
  XGameData& g = *pGameData;
  const COLOR c = side->color;
  const COLOR e = GetOpponentColor(c);
  if (g.GetTurnNumber(RED) < side->first_check_turn) return 0;

  if (g.is_deathmatch) {
    // Hidden allies and contested borders count here. The two values stay in the scenario, because
    // GetReasonString computes its percentage from them. Against an enemy value of 7 the side
    // needs at least 21.
    g.GetCCs(c, nMyCC, nEnemyCC, true);
    if (HasEnemyLostAllUnits(c)) {
      reason = CHV_ALL_UNITS_DESTROYED;
      return 1;
    }
    // An enemy without country value has lost the balance outright; a side
    // without any has not reached it.
    if (nEnemyCC <= 0) {
      QN_assert_failed("nEnemyCC > 0", __FILE__, __LINE__);
      if (nMyCC <= 0) return 0;
    } else if (nMyCC < kDeathmatchBalance * nEnemyCC) {
      return 0;
    }
    reason = CHV_BALANCE_REACHED;
    return 1;
  }

  // Outside a deathmatch, destroying every unit is not enough while the enemy can still raise new
  // ones.
  const bool unitsGone = HasEnemyLostAllUnits(c) && !CanRecruitNewUnits(e);
  if (side->nVictoryType == 0 && !side->victory_list.empty()) {
    if (unitsGone) return 1;
    for (unsigned id : side->victory_list) {
      const XCountry* k = g.GetCountry(id);
      if (!k) {
        QN_assert_failed("country", __FILE__, __LINE__);
        continue;
      }
      // A disabled country cannot hold up the victory; each remaining one must be under total
      // control with no enemy guerrilla set-up due.
      if (k->bDisabled) continue;
      if (!k->isTotalControl(c, g.logic_map) || k->isMustSetupGuerilla(e)) return 0;
    }
    return 1;
  }
  if (side->nVictoryType == 0) {
    if (side->GetPercentage() == 0)
      QN_assert_failed("0 != player->GetPercentage()", __FILE__, __LINE__);
    // Cross-multiplying avoids a rounded division: for 60% of 7 countries, 4 held give 400 < 420
    // and fail, while 5 give 500 and win. Disabled countries are in neither count.
    int n = 0, held = 0;
    for (int i = 1; i < XCountryList::SLOTS; ++i) {
      const XCountry* k = g.GetCountry(static_cast<unsigned>(i));
      if (!k || k->bDisabled) continue;
      ++n;
      if (k->isTotalControl(c, g.logic_map) && !k->isMustSetupGuerilla(e)) ++held;
    }
    // With no country in the game only the units decide.
    if (n == 0 || held * 100 < side->GetPercentage() * n) return unitsGone ? 1 : 0;
    return 1;
  }
  if (side->victory_list.empty())
    QN_assert_failed("player->victory_list.size() != 0", __FILE__, __LINE__);
  // Here the list holds unit ids, not country ids, and one listed unit still found in the unit
  // list is enough to deny the victory.
  for (unsigned id : side->victory_list)
    if (g.all_units->Find(id)) return 0;
  return 1;
}

// The argument is the side that would win; the units examined are its opponent's. Planes are asked
// for separately because they are not in the unit list.
int XScenario::HasEnemyLostAllUnits(COLOR c) const {
  const COLOR e = GetOpponentColor(c);
  for (const XUnit* u : pGameData->all_units->units)
    if (u->color == e && u->hp > 0) return 0;
  return pGameData->GetPlayersPlanesTotal(e) == 0 ? 1 : 0;
}

// Unlike in HasEnemyLostAllUnits, the argument is the recruiting side itself. One suitable country
// is enough: a controlled one that still yields money, or one outside total control where a
// guerrilla is due or that is an untouched true neutral.
int XScenario::CanRecruitNewUnits(COLOR c) const {
  const XGameData& g = *pGameData;
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    const XCountry* k = g.GetCountry(static_cast<unsigned>(i));
    if (!k || k->bDisabled) continue;
    if (!k->isTotalControl(c, g.logic_map)) {
      if (k->isMustSetupGuerilla(c) || (k->isVirgin() && k->isTrueNeutral())) return 1;
    } else if (k->am.amTotalRevenue != 0 ||
               (k->isDisclosedEnemy(c) && !k->isTrueNeutral() && k->am.amContribution != 0)) {
      return 1;
    }
  }
  return 0;
}

// Only the enemy's disclosed allies matter: each must lie inside c's border with no enemy
// guerrilla set-up due. With no disclosed ally the loop finds nothing against it and the result is
// 1.
int XScenario::HasEnemyLostAllAllies(COLOR c) const {
  const XGameData& g = *pGameData;
  const COLOR e = GetOpponentColor(c);
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    const XCountry* k = g.GetCountry(static_cast<unsigned>(i));
    if (!k || k->colSecretAlly != e || !k->isDisclosed()) continue;
    if (k->GetBorderColor(g.logic_map) != c || k->isMustSetupGuerilla(e)) return 0;
  }
  if (g.GetTurnNumber() < MIN_TURN_TO_CHECK_VICTORY)
    QN_assert_failed("pGameData->GetTurnNumber() >= MIN_TURN_TO_CHECK_VICTORY", __FILE__, __LINE__);
  return 1;
}

int XScenario::IsThisScenarioLastInMission(const char* missionFile) const {
  const std::string path = MissionPath(missionFile);
  const auto& missionSteps = installedRulesHooks().missionSteps;
  // A rejected name or a missing hook gives 0 steps, which ends in the assert below and the answer
  // 0.
  const int steps = !path.empty() && missionSteps ? missionSteps(path.c_str()) : 0;
  ;
  if (steps < 1) {
    QN_assert_failed("nSteps > 0", __FILE__, __LINE__);
    return 0;
  }
  // Steps are compared as numbers starting from 1: in a mission of 3 steps, the last is step 3.
  return steps == nStep ? 1 : 0;
}

// The out buffer must hold REASON_TEXT_SIZE characters. The balance text relies on the values left
// by the last deathmatch check, so it has to be asked for before another check replaces them.
void XScenario::GetReasonString(char* out, CHV_RESULT result, CHV_REASON why) const {
  if (result != CHV_VICTORY && result != CHV_LOOSE)
    QN_assert_failed("result == CHV_VICTORY || result == CHV_LOOSE", __FILE__, __LINE__);
  const bool won = result == CHV_VICTORY;
  switch (why) {
    case CHV_ALL_UNITS_DESTROYED:
      std::snprintf(out, REASON_TEXT_SIZE, "%s",
                    won ? "[br][br]You have destroyed all enemy units"
                        : "[br][br]You have lost all your units");
      return;
    case CHV_ALL_ALLIES_CAPTURED:
      std::snprintf(out, REASON_TEXT_SIZE, "%s",
                    won ? "[br][br]You have captured all enemy disclosed Allies"
                        : "[br][br]The enemy has captured all your disclosed Allies");
      return;
    case CHV_BALANCE_REACHED:
      // The test keeps the division from meeting zero, and the wider type keeps the product from
      // overflowing. Values 22 and 7 show as 314%, the fraction being dropped.
      if (nEnemyCC > 0)
        std::snprintf(out, REASON_TEXT_SIZE, "[br][br]The Balance has reached %d%%",
                      static_cast<int>(static_cast<long long>(nMyCC) * 100 / nEnemyCC));
      else
        std::snprintf(out, REASON_TEXT_SIZE, "%s", "[br][br]The enemy holds no country");
      return;
  }
  std::snprintf(out, REASON_TEXT_SIZE, "%s", "[br][br]Bad Victory Condition!");
}

}  // namespace Windows
