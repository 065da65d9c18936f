// What a left click means in the combat phase: select, move, load, unload,
// re-load, fire, bomb with the selected plane, transfer planes between air
// bases, or open the passengers panel of a transport or a base.
#include <string>

#include "gamescreen/answers.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/textformat.h"
#include "gamescreen/waits/waits.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/firecmds.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/scenario.h"

namespace Windows {

using namespace screen;

// Packs the situation into two bits for the switch in HandlePhase_Combat: 1 for a unit under the
// click, 2 for a selected unit. Selected unit 12 and an empty hex give 2; both present give 3.
unsigned int XGameMain::GetLogicalNode(unsigned int selectedId, unsigned int clickedId) {
  return (clickedId ? 1u : 0u) + (selectedId ? 2u : 0u);
}

int XGameMain::ShowBaseOf(unsigned int countryId, XPOS hex) {
  return ShowPassangers(countryId, hex.x, hex.y);
}

// Moves the selected plane to another base, given as a city or carrier id. If the plane has
// already bombed this turn, the player must agree to take that back first. Returns 1 even when the
// player declines, since the click has been dealt with.
int XGameMain::TransferSelectedPlane(unsigned int destination) {
  const unsigned int base = mSelectedBase;
  const int n = mSelectedPlane;
  XHistory* turn = pGameData->turn_history;
  if (turn && turn->HasBombedThisPlane(base, pGameData->GetStripNo(base, n))) {
    if (MessageBoxA(STD_DIALOG_TYPE{14}, nullptr, nullptr) == kNotMove || QuitRequested()) return 1;
    RollbackFor(base, n);
  }
  // The free strip is looked up after any rollback, so it matches the board on which the order is
  // entered.
  AddToHistory(new XTransferCmd(base, destination, n, pGameData->GetFreeStrip(destination),
                                pGameData->player->color));
  return 1;
}

// Follows up a shot or a bomb, with target fetched again by the caller and hpBefore taken just
// before the order. Returns 0 when the scenario is won, else 1; a null target means there is
// nothing to check.
int XGameMain::KillCheck(XUnit* target, XPOS hex, int hpBefore, bool bombing) {
  if (!target) return 1;
  if (!pGameData->is_deathmatch && target->hp <= 0 && pGameData->scenario &&
      pGameData->scenario->CheckForVictory(bombing) != CHV_NONE) {
    mVictoryReached = 1;
    if (mRightPanel) FrontEnd().SetEndButtonState(mRightPanel, 3);
    // The end of the phase is requested after the wait, so the final animation plays out first.
    WaitFor(WaitKind::Animation);
    mEndPhaseRequest = 1;
    return 0;
  }
  XCountry* c = pGameData->GetCountry(hex);
  const COLOR me = pGameData->player->color;
  // Announces that the territory has fallen to the player although its capital still has the
  // opponent's colour. hpBefore > 0 limits this to a shot at a target that was still alive, so
  // hitting one already at zero does not repeat the message.
  if (c && hpBefore > 0 && c->GetTerrCtrl(pGameData->logic_map) == me &&
      c->colCapitalColor == pGameData->GetOpponentColor()) {
    QN_ASSERT(target->hp <= 0 && "!pClickedUnit->IsAlive()");
    const std::string text = FormatText("tip_041", "s", c->GetName());
    MessageBoxA(STD_DIALOG_TYPE{0}, text.c_str(), nullptr);
  }
  return 1;
}

// Gives the text for a shot that was not possible, taking the first reason that applies, or an
// empty string if none does. With a minimum range of 2 and a maximum of 4, distance 1 is too
// close, 5 too far, and 3 gives no text.
std::string XGameMain::FireRefusal(const XUnit* s, const XUnit* target) const {
  if (s->m_info->wd == 0)
    return XWin::GetString(s->IsCarrier() && pGameData->GetPlanesTotalForBase(s->id) > 0
                               ? "fire_refused_carrier"
                               : "fire_refused_unarmed");
  if (s->IsInside()) return XWin::GetString("fire_refused_aboard");
  const int d = XLogicMap::GetDistance(s->GetPos(), target->GetPos());
  if (d < s->m_info->wr_min) return FormatText("fire_refused_close", "d", s->m_info->wr_min);
  if (d > s->GetMaxWR()) return FormatText("fire_refused_far", "d", s->GetMaxWR());
  return "";
}

// Counterpart of FireRefusal for the selected plane. Range is measured from the plane's base, and
// a target at exactly the bombing range is not refused.
std::string XGameMain::BombRefusal(const XUnit* target) {
  if (SelectedPlaneActions() == kPlaneLanded) return XWin::GetString("plane_refused_landed");
  XHistory* turn = pGameData->turn_history;
  const int strip = pGameData->GetStripNo(mSelectedBase, mSelectedPlane);
  if (turn && turn->HasBombedThisPlane(mSelectedBase, strip))
    return XWin::GetString("bomb_refused_again");
  if (XLogicMap::GetDistance(target->GetPos(), pGameData->GetBasePos(mSelectedBase)) >
      XGameData::GetPlaneBombRange())
    return FormatText("bomb_refused_far", "d", XGameData::GetPlaneBombRange());
  return "";
}

// Explains why the selected plane cannot go to the destination: it has landed, the base has
// another colour, or it is too far away. An empty result means none of these holds.
std::string XGameMain::TransferRefusal(unsigned int destination) {
  if (SelectedPlaneActions() == kPlaneLanded) return XWin::GetString("plane_refused_landed");
  if (pGameData->GetBaseColor(destination) != pGameData->player->color)
    return XWin::GetString("plane_refused_foreign");
  if (XLogicMap::GetDistance(pGameData->GetBasePos(mSelectedBase),
                             pGameData->GetBasePos(destination)) >
      XGameData::GetPlaneTransferRange())
    return FormatText("plane_refused_far", "d", XGameData::GetPlaneTransferRange());
  return "";
}

// An empty reason stays silent, so callers can pass the result of a refusal method on without
// testing it.
void XGameMain::Refuse(const std::string& reason) {
  if (!reason.empty()) MessageBoxA(STD_DIALOG_TYPE{0}, reason.c_str(), nullptr);
}

// Sends the selected plane against the clicked unit. bombed holds the id of the unit this plane
// has already hit this turn, or 0. If that was 7, a click on 7 just gives a warning, while a click
// on 9 offers to take the first raid back and bomb 9 instead.
int XGameMain::BombClicked(XUnit* target, XPOS hex) {
  const unsigned int base = mSelectedBase;
  const int n = mSelectedPlane;
  const int strip = pGameData->GetStripNo(base, n);
  XHistory* turn = pGameData->turn_history;
  const unsigned int p = target->id;
  const uint32_t bombed = turn ? turn->HasBombedThisPlane(base, strip) : 0;
  if (bombed == p) {
    MessageBoxA(STD_DIALOG_TYPE{0}, XWin::GetString("warning_057"), nullptr);
    return 1;
  }
  if (!pGameData->CanBombOrRedirect(base, strip, p)) {
    // When bombing is not allowed, the click first tries to open the passengers panel; the reason
    // for the refusal appears when there is no panel to show.
    if (!ShowPassangers(hex.x, hex.y) && !pGameData->GOD_MODE) Refuse(BombRefusal(target));
    return 1;
  }
  if (!pGameData->GOD_MODE && bombed) {
    if (MessageBoxA(STD_DIALOG_TYPE{15}, nullptr, nullptr) == kCancel || QuitRequested()) return 1;
    UndoBomb(base, n);
    // Undoing a raid can change the units on the board, so the target is looked up again by the id
    // saved at the top.
    target = pGameData->GetUnit(p);
    if (!target) return 1;
  }
  // Taken after the undo, so KillCheck compares with the strength just before the new raid.
  const int hp = target->hp;
  AddToHistory(new XBombCmd(base, strip, p));
  return KillCheck(pGameData->GetUnit(p), hex, hp, true);
}

// Fires the selected weapon, first offering to take back an earlier shot of the same weapon. The
// ids are saved because both pointers may be out of date after UndoFire. Returns 0 if the shot was
// not made or won the game.
int XGameMain::FireAt(XUnit* s, XUnit* target, XPOS hex) {
  const unsigned int sid = s->id, p = target->id;
  XHistory* turn = pGameData->turn_history;
  const uint32_t fired = turn ? turn->HasFired(sid, mSelectedWeapon) : 0;
  if (!pGameData->GOD_MODE && fired) {
    if (MessageBoxA(STD_DIALOG_TYPE{15}, nullptr, nullptr) == kCancel || QuitRequested()) return 1;
    UndoFire(sid, mSelectedWeapon);
    target = pGameData->GetUnit(p);
    if (!target || !pGameData->GetUnit(sid)) return 1;
  }
  const int hp = target->hp;
  if (!Fire(sid, p, mSelectedWeapon)) return 0;
  // Marks the shooter as having just acted. With mLastUnloadedFrom at 0 the mark holds for every
  // transport, so the next click on one does not load the unit and thereby undo its shot.
  mLastUnloaded = sid;
  mLastUnloadedFrom = 0;
  return KillCheck(pGameData->GetUnit(p), hex, hp, false);
}

// Finds out what lies under the click, then branches on whether a unit is selected and whether one
// was clicked. Within each branch the first action the rules allow wins, so the order of the tests
// decides what an ambiguous click means. A click off the map counts as an empty hex with no
// country.
int XGameMain::HandlePhase_Combat(int x, int y, unsigned int modelId, bool altHeld) {
  const XPOS hex{x, y};
  const bool valid = pGameData->IsValidXY(x, y) != 0;
  XUnit* P = valid ? pGameData->GetUnit(hex) : nullptr;
  const unsigned int p = P ? P->id : 0;
  XUnit* S = mSelectedUnit ? pGameData->GetUnit(mSelectedUnit) : nullptr;
  const unsigned int t = valid ? pGameData->GetTerritoryID(x, y) : 0;
  XCountry* C = pGameData->GetCountry(t);
  const bool capitalHex = C && C->IsCapital(x, y);
  const COLOR me = pGameData->player->color;
  const bool god = pGameData->GOD_MODE != 0;
  // A city model can be clicked while the hex under the cursor is a different one, so the base is
  // also looked up by model id. It counts when it has planes and is the player's own, or in god
  // mode.
  XCountry* B = modelId ? pGameData->country_list->GetCountryByCityID(modelId) : nullptr;
  const bool baseClicked =
      B && pGameData->GetPlanesNumber(B->id) > 0 && (B->colCapitalColor == me || god);
  auto showClickedBase = [&] {
    if (baseClicked) ShowBaseOf(B->id, B->capital.capital_position[0]);
  };
  const unsigned int city = C ? XCountryList::GetCityID(C) : 0;
  const bool capitalPlanes = capitalHex && pGameData->GetPlanesNumber(t) > 0;

  // Alt turns the click into a plain selection, which lets the player pick a friendly unit that
  // would otherwise be loaded into.
  if (P && altHeld && P->IsAlly(pGameData->player) && p != mSelectedUnit) {
    SelectUnit(p);
    return 1;
  }
  // S is tested rather than mSelectedUnit, so an id whose unit no longer exists counts as no
  // selection.
  switch (GetLogicalNode(S ? mSelectedUnit : 0, p)) {
    case 0:
      if (!capitalHex) {
        showClickedBase();
        return 1;
      }
      if (mSelectedBase) {
        // The comma drops the panel's result and returns 1, because the click is handled whether
        // or not a panel opened.
        if (mSelectedBase == city) return ShowBaseOf(t, hex), 1;
        if (pGameData->CanTransferPlanes(mSelectedBase, city, mSelectedPlane, me) || god)
          return TransferSelectedPlane(city);
      }
      if (!capitalPlanes || (C->colCapitalColor != me && !god)) {
        if (mSelectedBase && !god) Refuse(TransferRefusal(city));
        return 1;
      }
      XSmartLog::WriteDebug("show passangers in a city\n");
      ShowBaseOf(t, hex);
      return 1;
    case 1: {
      bool friendly = P->IsAlly(pGameData->player);
      // In god mode sides are judged from the selected base: units of its colour are friendly,
      // others are targets. Without a selected base each unit counts as friendly and can be
      // selected.
      if (god) friendly = !mSelectedBase || pGameData->GetBaseColor(mSelectedBase) == P->color;
      if (!friendly) {
        if (!mSelectedBase) {
          ShowPassangers(x, y);
          return 1;
        }
        return BombClicked(P, hex);
      }
      if (!P->IsCarrier()) {
        // A unit standing on a capital hides the city from the click, so a selected plane is tried
        // against the city here before the unit is considered.
        if (mSelectedBase && capitalHex &&
            (pGameData->CanTransferPlanes(mSelectedBase, city, mSelectedPlane, me) || god))
          return TransferSelectedPlane(city);
        if (capitalPlanes) return ShowBaseOf(t, hex), 1;
        if (!ShowPassangers(x, y)) SelectUnit(p);
        return 1;
      }
      // A carrier is an air base too, addressed by its unit id. A selected plane goes to it if it
      // can; otherwise its planes are shown, and with none aboard it is selected as a plain unit.
      if (mSelectedBase &&
          (pGameData->CanTransferPlanes(mSelectedBase, p, mSelectedPlane, me) || god))
        return TransferSelectedPlane(p);
      if (pGameData->GetPlanesTotalForBase(p) > 0)
        ShowPassangers(P, x, y);
      else
        SelectUnit(p);
      return 1;
    }
    case 2: {
      QN_ASSERT(S->color == me && "pSelectedUnit->GetColor() == pGameData->player->color");
      if (!S->host) {
        // A hex out of reach orders no move. The click may still mean a base, so that panel is
        // tried before giving up.
        if (!CanReachWithFullMP(S, hex)) {
          if (capitalPlanes && C->colCapitalColor == me)
            ShowBaseOf(t, hex);
          else
            showClickedBase();
          return 1;
        }
        HideAvailRange();
        MoveUnit(S->id, hex);
        ShowAvailRange(S->id);
        return 1;
      }
      XUnit* transport = pGameData->GetUnit(S->host);
      QN_ASSERT(transport && "pTransport");
      if (transport && pGameData->CanThisUnitUnload(transport, S, x, y)) {
        // The player is asked before entering a country that is neither allied nor attacked yet,
        // and a refusal leaves the unit aboard.
        if (C && !C->WasAttacked() && !C->isAlly(me) && !AskToInvade(C)) return 1;
        const unsigned int sid = S->id, tid = transport->id;
        AddToHistory(new XUnloadCmd(sid, tid, hex));
        SelectUnit(sid);
        // Set after AddToHistory, which would clear it for the same unit. The transport is
        // recorded too, so a unit 5 put ashore from 8 is not loaded back by a click on 8 but may
        // still board 9.
        mLastUnloaded = sid;
        mLastUnloadedFrom = tid;
        return 1;
      }
      if (capitalPlanes)
        ShowBaseOf(t, hex);
      else
        showClickedBase();
      return 1;
    }
    case 3: {
      QN_ASSERT((S->color == me || god) &&
                "pSelectedUnit->GetColor() == pGameData->player->color || pGameData->GOD_MODE");
      QN_ASSERT(!mSelectedBase && "!IsAviationSelected()");
      XUnit* R = S->host ? pGameData->GetUnit(S->host) : nullptr;
      XHistory* turn = pGameData->turn_history;
      const uint32_t f = turn ? turn->HasFired(S->id, mSelectedWeapon) : 0;
      // f is the unit this weapon has already hit, so a second click on it warns instead of firing
      // again.
      if (f && f == p) {
        MessageBoxA(STD_DIALOG_TYPE{0}, XWin::GetString("warning_057"), nullptr);
        return 1;
      }
      // Firing is tried before any kind of loading, so a target that can be shot is shot.
      if (pGameData->CanOneShootAnother(S, P, mSelectedWeapon, true)) return FireAt(S, P, hex);
      if (R && pGameData->CanThisUnitBeReloaded(P, R, S)) {
        const unsigned int sid = S->id, rid = R->id;
        // Changing transports takes back the unit's earlier shots without asking, whereas the load
        // branch below asks first.
        if (turn && turn->HasFired(sid)) UndoFire(sid, -1);
        // The selection is dropped before the order is entered; the ids saved above are what the
        // order is built from.
        UnselectUnit();
        AddToHistory(new XReloadCmd(sid, p, rid));
        return 1;
      }
      const bool justActed =
          S->id == mLastUnloaded && (mLastUnloadedFrom == 0 || mLastUnloadedFrom == p);
      if (pGameData->CanOneTransportAnother(P, S) && !justActed) {
        const unsigned int sid = S->id;
        if (turn && turn->HasFired(sid)) {
          if (MessageBoxA(STD_DIALOG_TYPE{13}, nullptr, nullptr) == kNotMove || QuitRequested())
            return 1;
          UndoFire(sid, -1);
        }
        UnselectUnit();
        AddToHistory(new XLoadCmd(sid, p));
        return 1;
      }
      if (capitalHex && P->IsAlly(pGameData->player) && capitalPlanes) return ShowBaseOf(t, hex), 1;
      // A click on the selected unit itself opens its passengers panel and leaves the selection
      // alone.
      if (P == S) return ShowPassangers(x, y), 1;
      if (ShowPassangers(x, y)) return 1;
      if (P->color != me) {
        // Reached when neither an action nor a panel fitted the click; the reason is given for
        // enemies alone.
        if (!god && P->IsEnemy(pGameData->player)) Refuse(FireRefusal(S, P));
        return 1;
      }
      if (P->IsCarrier() && pGameData->GetPlanesTotalForBase(p) > 0)
        ShowPassangers(P, x, y);
      else
        SelectUnit(p);
      return 1;
    }
    default:
      QN_ASSERT(0 && "Internal error!");
      return 1;
  }
}

}  // namespace Windows
