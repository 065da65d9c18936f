// Undo and rollback: no command is inverted. The game is rebuilt from the
// begin-of-turn snapshot (countries, then units), the remaining commands of
// this turn are applied again silently, and only the units and capitals
// whose scene-relevant state changed are set up again in the 3D view.
#include <iterator>
#include <list>
#include <unordered_map>

#include "gamescreen/gamemain.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/waits/waits.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"
#include "rules/game/command.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"
#include "scene/view/x3dviewport.h"
#include "scene/world/world.h"

namespace Windows {

namespace {

constexpr int kUndoPauseMs = 150;

// Callers also use the null answer as a test: an id without a country here is not a capital's, and
// is then looked up among the units.
XCountry* countryOfCity(XGameData& gd, unsigned int cityId) {
  return gd.country_list ? gd.country_list->GetCountryByCityID(cityId) : nullptr;
}

// The targets of the base's bombings this turn, by slot; a slot outside the
// record's four is logged and skipped.
void bombTargets(const XHistory& turn, unsigned int base, int32_t (&out)[UNDO_DATA::SLOTS]) {
  // The history gives one flat list of slot and target in turn: 0, 17, 2, 40 sets out[0] to 17 and
  // out[2] to 40.
  std::list<short> pairs;
  turn.GetAllVictims(base, &pairs);
  while (pairs.size() >= 2) {
    const int slot = pairs.front();
    pairs.pop_front();
    // Ids travel as signed shorts; the cast brings those above 32767 back, so -25536 is read as
    // 40000 again.
    const int target = static_cast<unsigned short>(pairs.front());
    pairs.pop_front();
    if (slot < 0 || slot >= UNDO_DATA::SLOTS) {
      XSmartLog::WriteError("Undo: bombing of base %u from slot %d refused", base, slot);
      // Both numbers of the pair have been taken by now, so skipping keeps the rest of the list in
      // step.
      continue;
    }
    out[slot] = target;
  }
  // One number left over means a slot without its target.
  if (!pairs.empty()) QN_assert_failed("victims_list.empty()", __FILE__, __LINE__);
}

void removeTargetting(unsigned int victim) {
  X3DViewport* view = X3DViewport::World;
  if (view && view->getWorld() && victim) view->getWorld()->removeTargettingEffects(victim);
}

bool visible(unsigned int id) {
  X3DViewport* view = X3DViewport::World;
  // Without a view everything counts as visible, so callers don't try to move the camera.
  return !view || view->isTransformVisible(id) != 0;
}

void forceMouseMove() {
  if (X3DViewport::World) X3DViewport::World->ForceMouseMove();
}

// Countries from the snapshot's start, initialised for the game state.
bool restoreSnapshotCountries(XGameData& gd, XMemoryStream* snapshot) {
  // Rewinding lets one snapshot serve any number of undos in the turn. Restoring the countries
  // leaves the stream at the start of the units, where restoreSnapshotUnits goes on reading; it
  // does no seek of its own, so the two must run in this order with nothing else moving the stream
  // between them.
  if (!snapshot || !gd.country_list || snapshot->Seek(0, XSEEK_BEGIN) != 0) return false;
  if (!gd.country_list->Restore(snapshot)) {
    XSmartLog::WriteError("Undo: the begin-of-turn countries could not be restored");
    return false;
  }
  if (gd.logic_map)
    gd.country_list->Init(*gd.logic_map, [&gd](int x, int y) { return gd.GetTerritoryID(x, y); });
  return true;
}

// Units from the snapshot (after its countries): every unit deleted and every
// hex cleared first, since a restore refuses a unit on a taken hex.
bool restoreSnapshotUnits(XGameData& gd, XMemoryStream* snapshot) {
  if (!snapshot || !gd.all_units) return false;
  // From here on each XUnit pointer taken earlier is dead. Code that spans a rebuild must keep ids
  // and look the units up again, as the UNDO_DATA records do.
  gd.all_units->Destroy();
  if (XLogicMap* map = gd.logic_map)
    for (int y = 0; y < map->GetHeight(); ++y)
      for (int x = 0; x < map->GetWidth(); ++x) map->SetUnit(x, y, nullptr);
  if (!gd.all_units->Restore(snapshot)) {
    XSmartLog::WriteError("Undo: the begin-of-turn units were refused");
    return false;
  }
  return true;
}

// The acting id in view: a capital, the transport of a unit inside one, or a
// unit off screen brings the camera; returns whether it moved.
bool bringIntoView(XGameMain& screen, XGameData& gd, unsigned int id) {
  // A capital brings the camera even when it is on screen already; only a unit standing on the map
  // is tested for visibility.
  if (XCountry* c = countryOfCity(gd, id)) {
    screen.MoveCameraTo(c);
    return true;
  }
  XUnit* u = gd.all_units ? gd.all_units->Find(id) : nullptr;
  if (!u) return false;
  if (u->inside) {
    // A unit inside a transport shares its position, so the unit the map holds on that hex is the
    // transport. If the map has none there, the camera goes to the unit's own position.
    XUnit* host = gd.logic_map && gd.logic_map->IsValid(u->pos)
                      ? gd.logic_map->GetUnit(u->pos.x, u->pos.y)
                      : nullptr;
    screen.MoveCameraTo(host ? host : u);
    return true;
  }
  if (visible(id)) return false;
  screen.MoveCameraTo(u);
  return true;
}

// The victim of each unit's first fire order before the history's position
// (what XHistory::GetVictim answers), for every unit at once: the records
// of a thousand units would each walk the whole turn otherwise.
class FirstVictims {
 public:
  // One walk over the turn fills the table. try_emplace keeps the entry already there, so a unit
  // that fires at 9 and then at 12 is recorded with 9.
  explicit FirstVictims(const XHistory& turn) {
    for (auto it = turn.hlist.begin(); it != XHistory::List::const_iterator(turn.next); ++it)
      if ((*it)->GetType() == CMD_FIRE)
        mVictims.try_emplace((*it)->GetActiveUnit(), (*it)->GetPassiveUnit());
  }
  // 0 means that the unit has no fire order.
  uint32_t of(unsigned int id) const {
    const auto it = mVictims.find(id);
    return it == mVictims.end() ? 0 : it->second;
  }

 private:
  std::unordered_map<unsigned int, uint32_t> mVictims;
};

// The units by id, for the records' look-ups.
std::unordered_map<unsigned int, XUnit*> unitsById(const XUnitList& units) {
  // Units with id 0 are left out, and of two units with the same id the first in the list wins.
  // The pointers hold only until the next restore of the units.
  std::unordered_map<unsigned int, XUnit*> out;
  out.reserve(units.units.size());
  for (XUnit* u : units.units)
    if (u && u->id) out.try_emplace(u->id, u);
  return out;
}

// Whether the unit differs from its record, its fire order told by `victim`
// (the history's answer for the unit now).
bool unitDiffers(XGameData& gd, const XUnit& unit, const UNDO_DATA& r, uint32_t victim) {
  if (unit.pos.x != r.x || unit.pos.y != r.y || unit.GetMP(0) != r.mp || unit.hp != r.hp ||
      (unit.inside ? 1u : 0u) != r.inside)
    return true;
  // Only whether the unit has fired is compared, not at whom.
  if ((victim ? 1u : 0u) != r.fired) return true;
  // Strips and plane actions are filled in the records for carriers only, so only carriers are
  // compared on them.
  if (unit.IsCarrier()) {
    if (gd.GetPlanesTotalForBase(unit.id) != r.planes) return true;
    for (int i = 0; i < UNDO_DATA::SLOTS; ++i)
      if (static_cast<uint32_t>(unit.bStrip[i]) != r.present[i] ||
          unit.nPlanesAction[i] != r.actions[i])
        return true;
  }
  return false;
}

}  // namespace

// The three game pointers may share an object, and the checks see to it that each object is
// deleted once. If pAI_GameData equals mHotSeatOther, the first delete is skipped and the second
// frees it; if all three are equal, only the last delete runs. Setting them to null at the end
// makes a second call harmless.
void XGameMain::DropGame() {
  delete pAI;
  pAI = nullptr;
  if (pAI_GameData != mHotSeatOther && pAI_GameData != pGameData) delete pAI_GameData;
  if (mHotSeatOther != pGameData) delete mHotSeatOther;
  delete pGameData;
  pGameData = pAI_GameData = mHotSeatOther = nullptr;
}

// ---- The snapshot ---------------------------------------------------------------

void XGameMain::SaveBeginOfTurnState() {
  if (!pGameData || !pGameData->country_list || !pGameData->all_units) return;
  if (!mSnapshot) mSnapshot = new XMemoryStream;
  // The stream object is kept from turn to turn, so the old content must go first. Countries are
  // stored before units, and the restore functions read them in that same order; changing one side
  // means changing the other.
  mSnapshot->Clear();
  if (!pGameData->country_list->Store(mSnapshot) || !pGameData->all_units->Store(mSnapshot))
    XSmartLog::WriteError("Begin-of-turn state: the game could not be stored");
}

// ---- The records ----------------------------------------------------------------

void XGameMain::CreateUndoList(std::list<UNDO_DATA>* list) {
  // Records how the game stands before a rebuild, units first and then capitals, for the Resetup
  // methods to compare with afterwards. It must run before the snapshot is restored. To have the
  // fire order or bombing being taken back on record, it must also run while that command is still
  // in the history.
  if (!list || !pGameData || !pGameData->turn_history) return;
  XGameData& gd = *pGameData;
  const XHistory& turn = *gd.turn_history;
  if (gd.all_units) {
    const FirstVictims victims(turn);
    for (XUnit* u : gd.all_units->units) {
      UNDO_DATA r;
      r.kind = 0;
      r.id = u->id;
      r.mp = u->GetMP(0);
      r.hp = u->hp;
      r.x = u->pos.x;
      r.y = u->pos.y;
      // The target is kept as well as the flag: after the rebuild the history may no longer know
      // it, and ResetupUnits needs it to remove the old targeting effects.
      r.victim = victims.of(u->id);
      r.fired = r.victim ? 1 : 0;
      r.inside = u->inside ? 1 : 0;
      r.planes = gd.GetPlanesTotalForBase(u->id);
      if (u->IsCarrier()) {
        for (int i = 0; i < UNDO_DATA::SLOTS; ++i) {
          r.actions[i] = u->nPlanesAction[i];
          r.present[i] = static_cast<uint32_t>(u->bStrip[i]);
        }
        bombTargets(turn, u->id, r.bombed);
      }
      list->push_back(r);
    }
  }
  if (!gd.country_list) return;
  for (unsigned int id = 1; id < XCountryList::SLOTS; ++id) {
    XCountry* c = gd.country_list->Get(id);
    if (!c) continue;
    UNDO_DATA r;
    r.kind = 1;
    // The record holds the city's id and not the country's, since that is what countryOfCity,
    // GetAllVictims and SetupCapital are given.
    r.id = XCountryList::GetCityID(c);
    r.planes = gd.GetPlanesTotalForBase(r.id);
    for (int i = 0; i < UNDO_DATA::SLOTS; ++i) {
      r.actions[i] = c->capital.nPlanesAction[i];
      r.present[i] = c->capital.bStrip[i] ? 1 : 0;
    }
    bombTargets(turn, r.id, r.bombed);
    // A missing map or an invalid position counts as a free hex. AreAnyDifferences works this out
    // in the same way; if the two parted, unchanged capitals would be set up again.
    const XPOS hex = c->capital.capital_position[0];
    r.hexFree =
        !gd.logic_map || !gd.logic_map->IsValid(hex) || !gd.logic_map->GetUnit(hex.x, hex.y);
    r.indemnity = gd.CanTakeIndemnityRightNow(id) ? 1 : 0;
    r.disclosed = c->isDisclosed() ? 1 : 0;
    list->push_back(r);
  }
}

int XGameMain::AreAnyDifferences(XUnit* unit, UNDO_DATA* r) {
  if (!unit || !r || !pGameData || !pGameData->turn_history) return 0;
  // HasFired's answer stands in for the victim, as unitDiffers only asks whether it is zero.
  return unitDiffers(*pGameData, *unit, *r, pGameData->turn_history->HasFired(r->id)) ? 1 : 0;
}

// The version for capitals: the record's id must be a city's. Bombing targets are not compared;
// ResetupCapitals deals with them on its own.
int XGameMain::AreAnyDifferences(UNDO_DATA* r) {
  if (!r || !pGameData) return 0;
  XGameData& gd = *pGameData;
  XCountry* c = countryOfCity(gd, r->id);
  if (!c) {
    QN_assert_failed("pCountry", __FILE__, __LINE__);
    return 0;
  }
  for (int i = 0; i < UNDO_DATA::SLOTS; ++i)
    if (c->capital.nPlanesAction[i] != r->actions[i] ||
        (c->capital.bStrip[i] ? 1u : 0u) != r->present[i])
      return 1;
  const XPOS hex = c->capital.capital_position[0];
  const uint32_t hexFree =
      !gd.logic_map || !gd.logic_map->IsValid(hex) || !gd.logic_map->GetUnit(hex.x, hex.y);
  return gd.GetPlanesTotalForBase(r->id) != r->planes || hexFree != r->hexFree ||
         (gd.CanTakeIndemnityRightNow(static_cast<unsigned>(c->id)) ? 1u : 0u) != r->indemnity ||
         (c->isDisclosed() ? 1u : 0u) != r->disclosed;
}

// ---- Re-set-up in the 3D view -------------------------------------------------------

void XGameMain::ResetupDeadUnits() {
  if (!pGameData || !pGameData->all_units) return;
  for (XUnit* u : pGameData->all_units->units) {
    // These units have no hit points left in the rebuilt game. One on the player's own side raises
    // an assertion but is set up all the same.
    if (u->hp >= 1) continue;
    if (u->IsAlly(pGameData->player))
      QN_assert_failed("!unit->IsAlly(pGameData->player)", __FILE__, __LINE__);
    SetupUnit(u, false);
  }
}

// Expects the records from before the rebuild and a game already restored and replayed. Units that
// match their record are left alone in the view.
void XGameMain::ResetupUnits(std::list<UNDO_DATA>* list) {
  if (!list || !pGameData || !pGameData->all_units || !pGameData->turn_history) return;
  XGameData& gd = *pGameData;
  XHistory& turn = *gd.turn_history;
  const bool combat = gd.game_phase == GPH_COMBAT;
  std::list<int> active;
  if (X3DViewport::World) X3DViewport::World->getActiveUnitsList(&active);
  // Neither the unit list nor the history changes below: the look-ups are
  // made once.
  const std::unordered_map<unsigned int, XUnit*> byId = unitsById(*gd.all_units);
  const auto find = [&byId](unsigned int id) -> XUnit* {
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  };
  const FirstVictims victims(turn);
  for (UNDO_DATA& r : *list) {
    XUnit* u = find(r.id);
    if (!u) {
      // The unit existed before the rebuild and is gone now, for example because its set-up was
      // taken back, so its model must go. A unit inside a transport had no model. Capitals come
      // through here too, as their ids are not in the unit table, and the check on kind keeps them
      // from being removed.
      if (r.kind == 0 && !r.inside) RemoveUnit(r.id);
      continue;
    }
    if (!unitDiffers(gd, *u, r, victims.of(r.id))) continue;
    // The effects hang on the old target, which only the record is sure to know.
    if (r.fired && combat) removeTargetting(r.victim);
    if (!r.inside && u->inside) RemoveUnit(u);
    SetupUnit(u, false);
    // Active units whose first fire order is aimed at the unit just set up are set up again as
    // well, with their arrows, even if their own records show no change.
    for (int other : active) {
      const auto oid = static_cast<unsigned int>(other);
      if (victims.of(oid) != u->id || !victims.of(oid)) continue;
      if (XUnit* attacker = find(oid)) {
        SetupUnit(attacker, false);
        turn.ShowArrows(oid);
      }
    }
  }
  // The arrows of the changed units come in a second pass, when all the models have been set up
  // again. Outside combat there are none to draw.
  if (!combat) return;
  for (UNDO_DATA& r : *list) {
    XUnit* u = r.kind == 0 ? find(r.id) : nullptr;
    if (u && unitDiffers(gd, *u, r, victims.of(r.id))) turn.ShowArrows(r.id);
  }
}

void XGameMain::ResetupCapitals(std::list<UNDO_DATA>* list, bool showMoney) {
  if (!list || !pGameData || !pGameData->turn_history) return;
  XGameData& gd = *pGameData;
  XHistory& turn = *gd.turn_history;
  const bool combat = gd.game_phase == GPH_COMBAT;
  for (UNDO_DATA& r : *list) {
    // The list holds units and capitals together; kind 1 marks the capitals.
    if (r.kind != 1) continue;
    if (!countryOfCity(gd, r.id)) {
      QN_assert_failed("pCountry", __FILE__, __LINE__);
      continue;
    }
    std::list<short> bombs;
    // Runs only if the capital still has bombings in the rebuilt history. The recorded targets
    // lose their targeting effects and are set up again, whether or not they changed themselves.
    if (combat && turn.GetAllVictims(r.id, &bombs) && !bombs.empty()) {
      for (int i = 0; i < UNDO_DATA::SLOTS; ++i) {
        if (!r.present[i] || !r.bombed[i]) continue;
        removeTargetting(static_cast<unsigned>(r.bombed[i]));
        if (XUnit* target = gd.all_units ? gd.all_units->Find(r.bombed[i]) : nullptr)
          SetupUnit(target, false);
      }
    }
    if (AreAnyDifferences(&r)) {
      SetupCapital(static_cast<int>(r.id), showMoney);
      // A capital set up here is struck off dropped_capitals, so that the loop at the end does not
      // set it up a second time.
      auto& changed = turn.dropped_capitals;
      for (auto it = changed.begin(); it != changed.end(); ++it)
        if (*it == r.id) {
          changed.erase(it);
          break;
        }
      if (combat) turn.ShowArrows(r.id);
    }
  }
  // What remains are dropped capitals whose records show no difference; they need setting up all
  // the same.
  for (uint32_t id : turn.dropped_capitals) SetupCapital(static_cast<int>(id), showMoney);
}

// ---- Undo ---------------------------------------------------------------------------

int XGameMain::Undo() {
  if (!pGameData || !pGameData->turn_history) return 0;
  XGameData& gd = *pGameData;
  XHistory& turn = *gd.turn_history;
  XFrontEndSeam& fe = FrontEnd();
  std::list<UNDO_DATA> list;

  // Two kinds of undo part here. When no single command can be taken back, the step to undo may be
  // the end of a phase, and this branch handles it completely; otherwise the code after it takes
  // back the last command.
  if (!turn.CanBack()) {
    if (!turn.CanUndoPhase() || turn.IsAtBegin()) return 0;
    // turn.next points one past the last command in force, so the command to undo is the one
    // before it. The IsAtBegin test above must come first, since there is nothing before the first
    // element.
    auto* end = dynamic_cast<XEndPhaseCmd*>(*std::prev(turn.next));
    if (!end) return 0;
    // Read before Back moves the history's position; UpdatePhase needs it once the game has been
    // rebuilt.
    const auto oldPhase = static_cast<GAME_PHASE>(end->ended_phase);
    mUndoInProgress = 1;
    turn.Back();
    HideCityMoney();
    mCountryEvents.clear();
    gd.disclosed_this_turn = 0;
    CreateUndoList(&list);
    restoreSnapshotCountries(gd, mSnapshot);
    restoreSnapshotUnits(gd, mSnapshot);
    // The snapshot holds the start of the turn, so the commands before the new position must be
    // replayed to reach the state being gone back to.
    turn.RedoTillNext(false);
    // Here the unit records are not used: besides the dead units, only the capitals are compared
    // with the list.
    ResetupDeadUnits();
    ResetupCapitals(&list, true);
    UpdatePhase(oldPhase, false);
    mLastUnloaded = mLastUnloadedFrom = 0;
    HideDeployCtrl();
    ShowSelectionIfPossible();
    RefreshColors(true);
    // Back in combat, arrows are shown again for every capital and unit. Back in another phase,
    // the money of the countries in the turn's history is shown instead and the purchase panel is
    // brought up to date.
    if (gd.game_phase == GPH_COMBAT) {
      HideCityMoney();
      if (gd.country_list)
        for (unsigned int id = 1; id < XCountryList::SLOTS; ++id)
          if (gd.country_list->Get(id)) turn.ShowArrows(XCountryList::GetCityID(id));
      if (gd.all_units)
        for (XUnit* u : gd.all_units->units) turn.ShowArrows(u->id);
    } else {
      std::list<unsigned int> paying;
      turn.GetAllCountries(&paying);
      ShowCityMoney(&paying);
      SelectCountry(0);
      if (mPurchase) fe.UpdateInfo(mPurchase, gd.game_phase, 0);
      SettleDiscloseChoice();
    }
    // The line of the phase gone back to, for its selection.
    UpdateHelpMessage();
    forceMouseMove();
    mUndoInProgress = 0;
    return 0;
  }

  // There is no early return between here and the reset at the end; one added later would have to
  // clear the flag too.
  mUndoInProgress = 1;
  if (mRightPanel) {
    fe.ShowUndo(mRightPanel, false);
    fe.ShowRollBack(mRightPanel, false);
  }
  XBasicCmd* last = *std::prev(turn.next);
  const uint32_t actor = last->GetActiveUnit();
  const bool known = countryOfCity(gd, actor) || (gd.all_units && gd.all_units->Find(actor));
  // The camera goes to the actor while it still stands where the command left it, so the change is
  // seen. The wait also takes place when the actor is neither a capital nor a unit, although
  // nothing has moved the camera then.
  if (bringIntoView(*this, gd, actor) || !known) WaitFor(WaitKind::Camera);

  mCountryEvents.clear();
  gd.disclosed_this_turn = 0;
  // Unlike in the phase branch, the records are taken before Back, so the fire order or bombing
  // being undone is still in them.
  CreateUndoList(&list);
  restoreSnapshotCountries(gd, mSnapshot);
  // Type and country are copied before Back; after the rebuild only these copies and the actor's
  // id are used, not the command.
  const uint32_t type = last->GetType();
  uint32_t country = 0;
  if (auto* setup = dynamic_cast<XUnitSetupCmd*>(last)) country = setup->cid;
  turn.Back();
  // Continues in the stream where the countries ended, so nothing between the two restores may
  // touch mSnapshot.
  restoreSnapshotUnits(gd, mSnapshot);
  turn.RedoTillNext(false);
  ResetupUnits(&list);
  ResetupCapitals(&list, true);

  const bool deploy = gd.game_phase == GPH_DEPLOYMENT;
  if (type == CMD_DISCLOSE_COUNTRY) {
    SelectCountry(0);
  } else if (type == CMD_SETUP && !deploy) {
    SelectCountry(country);
    DisplayCountryInfo(country, 1);
  } else if (type == CMD_SETUP_GUERILLA || type == CMD_SETUP) {
    // CanBack is asked after the step back: the country stays selected as long as another command
    // can be undone, and is unselected with the last one.
    SelectCountry(turn.CanBack() ? country : 0);
    DisplayCountryInfo(country, 1);
  }
  mLastUnloaded = mLastUnloadedFrom = 0;
  SettleDiscloseChoice();
  ShowSelectionIfPossible();
  if (gd.game_phase == GPH_DISCLOSE || deploy || gd.game_phase == GPH_GUERILLA) {
    if (gd.game_phase != GPH_GUERILLA) UpdateCityMoney();
    // The rebuild can change where the chosen unit type may be set up, so the panel's country and
    // type are asked for again and the hexes shown anew.
    const unsigned int cid = mPurchase ? fe.PurchaseCountry(mPurchase) : 0;
    const UNIT* unitType = mPurchase ? fe.PurchaseUnit(mPurchase) : nullptr;
    if (cid && unitType && gd.country_list)
      GetAvailSetup(gd.country_list->Get(cid), unitType->type,
                    gd.game_phase == GPH_GUERILLA ? 1 : 0, true);
  }
  RefreshColors(true);
  UpdateHelpMessage();
  if (type == CMD_MOVE) {
    // The unit has jumped back to its earlier hex. After a short pause the camera follows if that
    // hex is off screen.
    WaitDelay(kUndoPauseMs);
    if (!visible(actor)) MoveCameraTo(actor);
  }
  forceMouseMove();
  mUndoInProgress = 0;
  return 0;
}

// ---- Rollback -----------------------------------------------------------------------

int XGameMain::RollbackFor(unsigned int id, XBasicCmd* first, XBasicCmd* second) {
  XSmartLog::WriteDebug("Rollback for unit %d", static_cast<int>(id));
  if (!pGameData || !pGameData->turn_history || !pGameData->all_units) return 0;
  XGameData& gd = *pGameData;
  XHistory& turn = *gd.turn_history;
  if (!gd.all_units->Find(id)) {
    QN_assert_failed("pUnit", __FILE__, __LINE__);
    return 0;
  }
  XFrontEndSeam& fe = FrontEnd();
  if (mRightPanel) {
    fe.ShowUndo(mRightPanel, false);
    fe.ShowRollBack(mRightPanel, false);
  }
  // Asked before anything is changed: without a command to take back, the method leaves the game
  // as it is.
  const auto found = turn.FindLastCommandFor(id);
  if (found == turn.hlist.end()) {
    QN_assert_failed("cmd", __FILE__, __LINE__);
    return 0;
  }
  const uint32_t type = (*found)->GetType();
  mRollbackInProgress = 1;
  if (bringIntoView(*this, gd, id)) WaitFor(WaitKind::Camera);

  std::list<UNDO_DATA> list;
  CreateUndoList(&list);
  gd.disclosed_this_turn = 0;
  restoreSnapshotCountries(gd, mSnapshot);
  mCountryEvents.clear();
  // Without given commands the unit's last one goes, whatever its type; UndoFire names the fire
  // orders to remove instead.
  if (!first && !second) {
    turn.RemoveLastCommand(id);
  } else {
    turn.ClearTillTheEnd();
    if (first) turn.RemoveCommand(first);
    if (second) turn.RemoveCommand(second);
  }
  restoreSnapshotUnits(gd, mSnapshot);
  // Undo takes the last command, but this one may come from the middle of the turn, so the later
  // commands are replayed without it.
  turn.RedoTillNextIfPossible(false);
  ResetupUnits(&list);
  const GAME_PHASE phase = gd.game_phase;
  // Money is shown at the capitals only in these three phases; in the others the colours are
  // refreshed instead.
  const bool spending = phase == GPH_GUERILLA || phase == GPH_DISCLOSE || phase == GPH_DEPLOYMENT;
  ResetupCapitals(&list, spending);
  if (!spending) RefreshColors(true);
  if (type == CMD_MOVE) {
    WaitDelay(kUndoPauseMs);
    if (!visible(id)) MoveCameraTo(id);
  }
  mRollbackInProgress = 0;
  ShowSelectionIfPossible();
  return 0;
}

// The version for a plane: n is its number on the base, which GetStripNo turns into the strip that
// the history's commands are looked up by.
int XGameMain::RollbackFor(unsigned int base, int n) {
  if (!pGameData || !pGameData->turn_history) return 0;
  XGameData& gd = *pGameData;
  XHistory& turn = *gd.turn_history;
  XFrontEndSeam& fe = FrontEnd();
  if (mRightPanel) {
    fe.ShowUndo(mRightPanel, false);
    fe.ShowRollBack(mRightPanel, false);
  }
  const int strip = gd.GetStripNo(base, n);
  // A negative strip means there is no such plane; it takes the same way out as a missing command.
  const auto found = strip >= 0 ? turn.FindLastCommandFor(base, strip) : turn.hlist.end();
  if (found == turn.hlist.end()) {
    QN_assert_failed("cmd", __FILE__, __LINE__);
    return 0;
  }
  mRollbackInProgress = 1;
  MoveCameraTo(base);
  unsigned int destination = 0;
  // Read before RemoveLastCommand takes the command away. It stays 0 for anything but a transfer,
  // and so tells further down whether the plane had left for another base.
  if (auto* transfer = dynamic_cast<XTransferCmd*>(*found)) destination = transfer->destination;
  WaitFor(WaitKind::Camera);

  gd.disclosed_this_turn = 0;
  std::list<UNDO_DATA> list;
  // Must come before RemoveLastCommand, so that the bombing about to go is still recorded with its
  // target.
  CreateUndoList(&list);
  mCountryEvents.clear();
  turn.RemoveLastCommand(base, strip);
  restoreSnapshotCountries(gd, mSnapshot);
  restoreSnapshotUnits(gd, mSnapshot);
  turn.RedoTillNextIfPossible(false);
  ResetupUnits(&list);
  ResetupCapitals(&list, false);
  RefreshColors(true);
  if (!destination) {
    ShowSelectionIfPossible();
  } else {
    // The plane has flown back: its strip on this base is empty now.
    UnselectAviation(true);
    WaitDelay(kUndoPauseMs);
    if (!visible(destination)) MoveCameraTo(base);
  }
  mRollbackInProgress = 0;
  return 0;
}

int XGameMain::Rollback() {
  if (!pGameData || !pGameData->turn_history) return 0;
  XFrontEndSeam& fe = FrontEnd();
  if (mSelectedUnit) {
    RollbackFor(mSelectedUnit, nullptr, nullptr);
    mLastUnloaded = mLastUnloadedFrom = 0;
    forceMouseMove();
    // mSelectedUnit is tested again because RollbackFor ends in ShowSelectionIfPossible, which
    // unselects a unit that no longer exists. The button stays only while the selected unit has
    // another recent command.
    if (mRightPanel && !(mSelectedUnit && pGameData->turn_history->HasRecentCommand(mSelectedUnit)))
      fe.ShowRollBack(mRightPanel, false);
  } else if (mSelectedBase) {
    RollbackFor(mSelectedBase, mSelectedPlane);
    forceMouseMove();
    if (mRightPanel) fe.ShowRollBack(mRightPanel, false);
  } else {
    QN_assert_failed("IsAviationSelected()", __FILE__, __LINE__);
  }
  UpdateHelpMessage();
  return 0;
}

int XGameMain::UndoFire(unsigned int id, int weapon) {
  // RollbackFor deletes and restores the units, so this pointer must not be used after either of
  // the calls below.
  XUnit* u = pGameData && pGameData->all_units ? pGameData->all_units->Find(id) : nullptr;
  if (!u) {
    QN_assert_failed("unit", __FILE__, __LINE__);
    return 0;
  }
  // A unit without a second weapon has one fire order at most, so its last command is taken back
  // and weapon is expected to be -1.
  if (u->m_info->wd2 == 0) {
    if (weapon != -1) QN_assert_failed("nWeapons == -1", __FILE__, __LINE__);
    RollbackFor(id, nullptr, nullptr);
  } else {
    XHistory& turn = *pGameData->turn_history;
    // -1 stands for both weapons: first is then the order of weapon 0 and second that of weapon 1.
    // With weapon 1 given, only its own order is removed and the other stays.
    XBasicCmd* first = turn.GetFireCmdFor(id, weapon == -1 ? 0 : weapon);
    XBasicCmd* second = weapon == -1 ? turn.GetFireCmdFor(id, 1) : nullptr;
    RollbackFor(id, first, second);
  }
  UpdateHelpMessage();
  return 0;
}

int XGameMain::UndoBomb(unsigned int base, int n) {
  RollbackFor(base, n);
  UpdateHelpMessage();
  return 0;
}

}  // namespace Windows
