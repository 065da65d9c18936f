// The purchase panel's choice of a unit type: where the type may be set up
// in the panel's country, or, for a plane, its purchase at the capital.
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/game/gamedata.h"

namespace Windows {

int XGameMain::onChangeUnit(UNIT* type, bool highlight) {
  if (!pGameData || !type) return 0;
  const unsigned int cid = mPurchase ? FrontEnd().PurchaseCountry(mPurchase) : 0;
  XCountry* country = cid ? pGameData->GetCountry(cid) : nullptr;
  if (type->ability == UA_FLY && highlight) {
    // Choosing a plane buys it at once, at the capital.
    HideAvailSetup();
    if (!cid) {
      QN_assert_failed("cid", __FILE__, __LINE__);
      return 0;
    }
    if (!country) {
      QN_assert_failed("pCountry", __FILE__, __LINE__);
      return 0;
    }
    const XPOS capital = country->capital.capital_position[0];
    HandlePhase_DeployDisclose(capital.x, capital.y, 0);
    // The purchase changed the money: the line tells what is left to do.
    if (!isExitingFromGame) UpdateHelpMessage();
    return 0;
  }
  return GetAvailSetup(country, type->type, pGameData->game_phase == GPH_GUERILLA, highlight);
}

}  // namespace Windows
