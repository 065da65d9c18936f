// What a left click on the map means in the guerrilla, deployment and
// disclose phases: select a country, buy and place a unit, disclose a
// secret ally. Every order enters this turn's history through AddToHistory;
// a click that the rules' queries refuse records nothing.
#include <string>

#include "gamescreen/answers.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/textformat.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/command.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/setupcmds.h"
#include "scene/view/x3dviewport.h"
#include "ui/dialogs/dialogbox.h"

namespace Windows {

using namespace screen;

namespace {

// Accepts null and answers false for it, so a missing purchase choice counts as no plane.
bool IsPlane(const UNIT* type) {
  return type && type->ability == kPlaneAbility;
}

}  // namespace

// The unit types of the two sides start at different indices: colour 1 begins at 13, the other at
// 0. Game data must be present.
UNIT_TYPE XGameMain::FirstTypeOfRace() const {
  return UNIT_TYPE{pGameData->player->color == 1 ? 13 : 0};
}

// Picks a free strip on the country's airfield, then asks the player to confirm. strip is filled
// in even when the answer is no, so callers must go by the result. The panel's choice goes back to
// the side's first type either way, which is why callers keep the UNIT pointer they read before
// asking.
int XGameMain::AskPlanePurchase(unsigned int countryId, int& strip) {
  strip = pGameData->GetFreeStrip(XCountryList::GetCityID(countryId));
  const int answer = MessageBoxA(STD_DIALOG_TYPE{37}, nullptr, nullptr);
  if (mPurchase) FrontEnd().SelectUnit(mPurchase, FirstTypeOfRace());
  return answer != kCancel && !QuitRequested();
}

// Takes ownership of cmd in all cases: it goes to this turn's history or, if there is none, is
// deleted. Returns 1 when the order was entered and 0 otherwise. Callers should not use cmd after
// the call.
int XGameMain::AddToHistory(XBasicCmd* cmd) {
  if (!cmd) return 0;
  XHistory* turn = pGameData ? pGameData->turn_history : nullptr;
  if (!turn) {
    XSmartLog::WriteWarning("AddToHistory: no history; order of type %u dropped",
                            static_cast<unsigned>(cmd->GetType()));
    delete cmd;
    return 0;
  }
  // Read before Add, while the order still belongs to this method.
  const uint32_t actor = cmd->GetActiveUnit();
  turn->Add(cmd, true, true);
  // A new order by the unit that was last unloaded lifts the block on loading it again. Code that
  // wants to set mLastUnloaded must therefore do so after its own AddToHistory call, or it would
  // be wiped here.
  if (mLastUnloaded && actor == mLastUnloaded) mLastUnloaded = mLastUnloadedFrom = 0;
  if (X3DViewport::World) X3DViewport::World->ForceMouseMove();
  // The rollback button follows the selection, not the order just entered. A selected unit comes
  // before a selected plane, and a strip number below 0 counts as no recent order.
  if (mRightPanel) {
    bool recent = false;
    if (mSelectedUnit) {
      recent = turn->HasRecentCommand(mSelectedUnit);
    } else if (mSelectedBase) {
      const int strip = pGameData->GetStripNo(mSelectedBase, mSelectedPlane);
      recent = strip >= 0 && turn->HasRecentCommand(mSelectedBase, strip);
    }
    FrontEnd().ShowRollBack(mRightPanel, recent);
  }
  return 1;
}

// A click in the chosen country buys and places a unit, a click in another country that owes
// guerrillas chooses that one, and a click elsewhere just shows its data. Returns 0 when a
// purchase is refused or cancelled, otherwise 1.
int XGameMain::HandlePhase_Guerilla(int x, int y, unsigned int) {
  const unsigned int t = pGameData->GetTerritoryID(x, y);
  XCountry* c = pGameData->GetCountry(t);
  XFrontEndSeam& fe = FrontEnd();
  const unsigned int k = mPurchase ? fe.PurchaseCountry(mPurchase) : 0;
  const UNIT* u = mPurchase ? fe.PurchaseUnit(mPurchase) : nullptr;
  if (k && k == t) {
    if (!u || !pGameData->CanSetupGuerillaHere(x, y, u)) return 0;
    int strip = -1;
    if (IsPlane(u) && !AskPlanePurchase(t, strip)) return 0;
    AddToHistory(new XSetupGuerillaCmd(u->type, t, x, y, strip));
    GetAvailSetup(c, u->type, 1, true);
    DisplayCountryInfo(t, 1);
    UpdateCityMoney();
    // Checked after the order is entered. A country with no guerrilla money left gives up the
    // choice, so the next click can choose another.
    if (c && c->am.amGuerilla == 0) SelectCountry(0);
    myList<XCountry*> left;
    pGameData->GetGuerillaList(left);
    // Reached with an empty list once no country has guerrillas left to place. Answer 0 ends the
    // phase, unless the game is being quit while the dialog is open.
    if (left.empty() && MessageBoxA(STD_DIALOG_TYPE{19}, nullptr, nullptr) == 0 && !QuitRequested())
      onEndGuerilla();
    return 1;
  }
  if (c && c->isMustSetupGuerilla(pGameData->player->color)) {
    SelectCountry(t);
    if (mPurchase) fe.UpdateInfo(mPurchase, GPH_GUERILLA, t);
    return 1;
  }
  DisplayCountryInfo(t, 1);
  return 1;
}

// Serves both phases, with disclose marking the differences. The first half decides whether the
// click chooses a country, the second places the unit. Returns 2 when the click ended the phase,
// so callers can tell that from a handled click (1).
int XGameMain::HandlePhase_DeployDisclose(int x, int y, unsigned int) {
  const GAME_PHASE phase = pGameData->game_phase;
  const bool disclose = phase == GPH_DISCLOSE;
  QN_ASSERT((disclose || phase == GPH_DEPLOYMENT) && "pGameData->game_phase == GPH_DEPLOYMENT");
  const COLOR me = pGameData->player->color;
  const bool god = pGameData->GOD_MODE != 0;
  const unsigned int t = pGameData->GetTerritoryID(x, y);
  XCountry* c = pGameData->GetCountry(t);
  XFrontEndSeam& fe = FrontEnd();
  const unsigned int k = mPurchase ? fe.PurchaseCountry(mPurchase) : 0;
  const UNIT* u = mPurchase ? fe.PurchaseUnit(mPurchase) : nullptr;

  // An ally disclosed in an earlier turn has no disclosure money to place now, so the click is
  // consumed without effect.
  if (disclose && c && c->isDisclosed() && !c->bDisclosedThisTurn) return 1;
  if (!disclose && (!c || !c->isTotalControl(me, pGameData->logic_map))) return 0;

  // Nothing is chosen yet, or the click fell in another country. With country 5 chosen, a click in
  // 7 ends in this branch, but in god mode it goes on to place the unit in 7.
  if (k == 0 || (k != t && !god)) {
    if (!disclose) {
      if (c && ((pGameData->GetAvailPhaseMoney(c, GPH_NONE) >= 1 &&
                 c->isTotalControl(me, pGameData->logic_map)) ||
                god)) {
        SelectCountry(t);
        UpdateCityMoney();
      } else {
        DisplayCountryInfo(t, 1);
      }
      return 0;
    }
    // During disclosure a click elsewhere does not switch allies. The camera goes back to the
    // chosen one and a text explains why, as long as that dialog is still wanted.
    if (k != 0) {
      if (XOriginalDialogBox::CheckIfNeedShow("ExplainWrongDsclClicks")) {
        XCountry* chosen = pGameData->GetCountry(k);
        MoveCameraTo(chosen);
        const char* name = chosen ? chosen->GetName() : "";
        // Money that buys only a plane lights no hex.
        const char* key = BuysOnlyPlanes(chosen) ? "warning_056a" : "warning_056";
        const std::string text = FormatText(key, "ss", name, name);
        MessageBoxA(STD_DIALOG_TYPE{39}, text.c_str(), nullptr);
      }
      return 1;
    }
    if (!c) return 0;
    // An ally whose money buys nothing placeable is not chosen: its clicks
    // would light no hex.
    if ((pGameData->IsDisclosedAlly(c) && CanPlaceWithMoneyOf(c)) || god) {
      SelectCountry(t);
      SettleDiscloseChoice();
    }
    return 0;
  }

  if (!u || !pGameData->CanSetupNewUnitHere(x, y, u, me, GPH_NONE)) return 1;
  int strip = -1;
  if (IsPlane(u) && !AskPlanePurchase(t, strip)) return 1;
  // Both flags stay false in god mode, so placing units there raises no question about ending the
  // phase. They are worked out right after the order but asked about at the end, when panel and
  // labels are up to date.
  bool askDisclose = false;
  bool revenueSpent = false;
  if (!god) {
    AddToHistory(new XSetupCmd(u->type, t, x, y, phase, strip));
    if (disclose) {
      // Asked without choosing: the choice settles below.
      askDisclose = DisclosePhaseMayEnd();
    } else {
      myList<XCountry*> left;
      pGameData->GetAvailRevenueList(left);
      revenueSpent = left.empty();
    }
  } else {
    AddToHistory(new XDumbSetupCmd(u->type, t, x, y, strip));
  }
  GetAvailSetup(c, u->type, 0, true);
  DisplayCountryInfo(t, 1);
  if (c) {
    const int money = pGameData->GetAvailPhaseMoney(c, GPH_NONE);
    QN_ASSERT(money >= 0 && "pGameData->GetAvailPhaseMoney(country) >= 0");
    if (money == 0 || (disclose && !god && !CanPlaceWithMoneyOf(c))) {
      SelectCountry(0);
      DisplayCountryInfo(t, 1);
    } else {
      UpdateCityMoney();
    }
  }
  // The ally keeps the choice while its money can be placed, with a type it
  // buys; else another ally's money comes next.
  if (disclose) SettleDiscloseChoice();
  if (askDisclose) {
    // The wording differs between turn 0 and later turns. The phase ends on kDontFire alone; other
    // answers let the player go on.
    const int type = pGameData->GetTurnNumber() == 0 ? 20 : 21;
    if (MessageBoxA(STD_DIALOG_TYPE{type}, nullptr, nullptr) == kDontFire) {
      onEndDisclose();
      return 2;
    }
  } else if (revenueSpent) {
    if (MessageBoxA(STD_DIALOG_TYPE{22}, nullptr, nullptr) == kDontFire) {
      onEndDeployment();
      return 2;
    }
  }
  return 1;
}

// Chooses or discloses an ally. If a country is already chosen, the click just moves the choice,
// and a click off the map, where t is 0, clears it. Otherwise the country must be a hidden ally
// and the limit on disclosures must not be reached; god mode skips both tests but still asks for
// confirmation.
int XGameMain::HandlePhase_Disclose(int x, int y, unsigned int) {
  const unsigned int t = pGameData->IsValidXY(x, y) ? pGameData->GetTerritoryID(x, y) : 0;
  XCountry* c = pGameData->GetCountry(t);
  if (mPurchase && FrontEnd().PurchaseCountry(mPurchase)) {
    SelectCountry(t);
    return 1;
  }
  const bool god = pGameData->GOD_MODE != 0;
  if (!c) return 0;
  if (!c->isHiddenAlly(pGameData->player->color) && !god) return 0;
  if (!pGameData->CanDiscloseMore() && !god) {
    MessageBoxA(STD_DIALOG_TYPE{0}, XWin::GetString("warning_017"), nullptr);
    return 0;
  }
  const std::string more = FormatText("tip_029", "d", c->am.amContribution);
  if (MessageBoxA(STD_DIALOG_TYPE{27}, nullptr, more.c_str()) != kDisclose) return 0;
  pGameData->DiscloseCountry(t);
  // Money that buys nothing placeable does not choose the ally: its clicks
  // would light no hex.
  if (god || CanPlaceWithMoneyOf(pGameData->GetCountry(t))) SelectCountry(t);
  SettleDiscloseChoice();
  return 1;
}

}  // namespace Windows
