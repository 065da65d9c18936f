// The first opponent spends its money: guerrilla setup around the invaders,
// purchases of the deployment and disclosure phases, and the setup commands
// that set each unit down.
#include "ai/turn/aiguerilla.h"

#include "ai/core/aiutil.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/plans/aiplan.h"
#include "ai/plans/aipurchaser.h"
#include "ai/turn/xai.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/player.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/setupcmds.h"

namespace Windows {

namespace {

// Search limit of GetFreeFarest.
constexpr int kFarestLimit = 200;

// Gives 0 while no kind table is published, so a caller that divides by the price has to test it
// first, as PurchaseUnits does for aircraft.
int PriceOf(AI_UNIT_KIND kind) {
  return aiTyper::theTyper ? aiTyper::theTyper->GetValue(kind) : 0;
}

// Passable means any cost other than COST_IMPASSABLE, however high. Without a kind table the test
// falls back to UA_LIGHT.
bool InfantryCanEnter(const XLogicMap& map, const XPOS& h) {
  const UNIT_ABILITY a = aiTyper::theTyper ? aiTyper::theTyper->GetAbility(UK_INFA) : UA_LIGHT;
  return map.GetCostOfMoving(h, a) != COST_IMPASSABLE;
}

}  // namespace

XPOS GetFreeFarest(const XCountry* country, const myList<XPOS>& sources, AI_UNIT_KIND kind,
                   const XLogicMap* map, const myTable<bool>& prohibited) {
  // The table is static and shared by all calls; it is read only after GetNearestAreas has filled
  // it for the current sources.
  static myTable<int> tblDistance;
  if (!country || !map || !aiTyper::theTyper) return NO_XPOS;
  map->GetNearestAreas(tblDistance, aiTyper::theTyper->GetAbility(kind), sources,
                       aiTyper::theTyper->GetMP(kind), kFarestLimit, false, prohibited,
                       COST_IMPASSABLE);
  int best = 0;
  XPOS farest = NO_XPOS;
  for (const XPOS& h : country->land_hexes) {
    if (prohibited[h]) continue;
    // The strict comparison keeps the earlier hex on a tie: costs 4, 9, 9, 6 in the order of
    // land_hexes give the second hex. Starting from 0 also leaves out a source's own hex at cost
    // 0.
    if (tblDistance[h] > best) {
      best = tblDistance[h];
      farest = h;
    }
  }
  return farest;
}

// Only ever sets cells to true, so it has to run after the table is built; run before, its marks
// could be overwritten. A null country marks the whole table.
void DisableAllExcept(myTable<bool>& table, const XCountry* country, const XGameData* game) {
  for (int x = 0; x < table.GetWidth(); ++x)
    for (int y = 0; y < table.GetHeight(); ++y) {
      const XCountry* c = game->GetCountry(XPOS(x, y));
      if (!c || !country || c->id != country->id) table(x, y) = true;
    }
}

// Builds the command that suits the phase the history is in, not one the caller names, so callers
// must enter the right phase first. The country must not be null. A result of 0 can go straight to
// Enlist, which ignores an id it cannot find.
uint32_t XAI::SetUnit(AI_UNIT_KIND kind, const XCountry* country, const XPOS& pos) {
  XHistory* history = pGameData->turn_history;
  const UNIT_TYPE type = pTyper->GetRealUnit(kind);
  const auto id = static_cast<unsigned int>(country->id);
  const int phase = history->GetGamePhase();
  XUnitSetupCmd* cmd = nullptr;
  if (phase == GPH_GUERILLA)
    cmd = new XSetupGuerillaCmd(type, id, pos.x, pos.y, -1);
  else
    cmd = new XSetupCmd(type, id, pos.x, pos.y, phase, -1);
  // The purchaser's hexes are not all checked against the unit's terrain:
  // what the rules refuse is not added, or both sides would apply a set-up
  // that cannot stand.
  cmd->game = pGameData;
  // The check comes after the game pointer is set, because the command judges itself against that
  // game.
  if (!cmd->CanBeMade()) {
    ++mRefusedSetups;
    // The history has not taken the command yet, so it is freed here; after Add it is no longer
    // this method's to delete.
    delete cmd;
    return 0;
  }
  history->Add(cmd, false, false);
  return cmd->uid;
}

namespace {

// The unit with the id joins the group; an id of no unit adds nothing.
void Enlist(const XGameData* game, aiMyGroup* group, uint32_t id) {
  // The unit is looked up in the game's own list, so this works only once the command that creates
  // it has been carried out.
  if (XUnit* unit = game->all_units->Find(id)) group->Add(unit);
}

}  // namespace

// Works through the guerrilla virtual groups that have both a base country and a plan. The
// country's guerrilla money goes first to infantry beside the invaders, then to mortars, and what
// remains to the purchaser; these units all join one new combat group. Groups passed over here
// stay for MakeMove to clear with RemoveNotUsedVirtualGroups.
void XAI::SetupGuerilla() {
  // These tables outlive the call and still hold the last country's marks, so each is rebuilt
  // before it is read.
  static myTable<bool> tblIsProhibited;
  static myTable<bool> tblIsSoftProhibited;
  static myTable<bool> tblIsProhibitedForEnemy;   // the lone infantry unit
  static myTable<bool> tblIsProhibitedForEnemy2;  // the purchaser
  const XLogicMap& map = *pGameData->logic_map;
  const COLOR own = pGameData->player->color;
  const COLOR enemy = pGameData->GetOpponentColor();
  const int infantry = PriceOf(UK_INFA);
  const int mortar = PriceOf(UK_MORT);

  myList<aiMyGroup*> virtuals;
  pMyForces->GetVirtualGroups(virtuals, VGT_GUERILLA);
  for (aiMyGroup* vg : virtuals) {
    XCountry* c =
        pGameData->GetCountry(vg->GetBase() ? static_cast<unsigned>(vg->GetBase()->id) : 0);
    aiPlan* plan = static_cast<aiPlan*>(vg->GetPlan());
    // A virtual group the manager gave no plan, or one whose base yields no country, spends
    // nothing.
    if (!c || !plan) continue;
    myList<aiEnGroup*> invaders;
    pEnForces->GetInvaders(invaders, c);

    // A lone infantry unit far from the enemy holds a lost country.
    if (static_cast<int>(pGameData->game_type) == GT_DEATHMATCH &&
        plan->GetType() == PLN_DEFENSIVE &&
        plan->GetEnHoldersTotalHP() > plan->GetEstMyForces(true)) {
      // Reached only when the enemy holders' hit points exceed the own estimate: 30 against 20
      // qualifies, 20 against 20 does not.
      myList<aiEnUnit*> units;
      plan->GetEnUnits(units);
      myList<XPOS> from;
      for (const aiEnUnit* u : units) from.push_back(u->GetPos());
      pGameData->BuildSoftProhibitedTbl(tblIsProhibitedForEnemy, enemy);
      // Distance is measured with a tank's ability and movement from the plan's enemy units,
      // although the unit set down is infantry: what counts is how far the enemy has to come.
      const XPOS hex = GetFreeFarest(c, from, UK_TANK, &map, tblIsProhibitedForEnemy);
      if (hex != NO_XPOS) {
        aiMyGroup* lone = pMyForces->CreateGroup(TSK_READY, c, c);
        plan->Add(lone);
        // The lone unit has a group of its own because its task, TSK_AVOID, differs from the
        // TSK_COMBAT of the main group below.
        lone->SetTask(TSK_AVOID);
        Enlist(pGameData, lone, SetUnit(UK_INFA, c, hex));
      }
    }

    aiMyGroup* main = pMyForces->CreateGroup(TSK_READY, c, c);
    plan->Add(main);
    main->SetTask(TSK_COMBAT);
    myList<XPOS> sources;
    for (const aiEnGroup* g : invaders)
      for (const aiEnUnit* u : g->GetMembers()) sources.push_back(u->GetPos());

    // Infantry on the hexes next to the invaders.
    pGameData->BuildStdProhibitedTbl(tblIsProhibited, own);
    // Closes the hexes of neighbouring countries, since the search around the invaders would
    // otherwise run across the border.
    DisableAllExcept(tblIsProhibited, c, pGameData);
    myList<XPOS> ring;
    // Searching with UA_FLY ignores what infantry can cross, so the loop has to test the terrain
    // of each hex itself.
    map.GetNearestAreas(ring, UA_FLY, sources, 10, 10, true, tblIsProhibited, false, false);
    // The money is read again before each hex, so the loop ends once the rest no longer pays for
    // one more unit.
    for (; !ring.empty() && c->am.amGuerilla >= infantry; ring.pop_front()) {
      const XPOS h = ring.front();
      if (!InfantryCanEnter(map, h)) continue;
      Enlist(pGameData, main, SetUnit(UK_INFA, c, h));
      // The mark is set even when the set-up was refused, and the mortar loop below reads it.
      tblIsProhibited[h] = true;
    }

    // Mortars up to two hexes from them.
    pGameData->BuildSoftProhibitedTbl(tblIsSoftProhibited, own);
    DisableAllExcept(tblIsSoftProhibited, c, pGameData);
    ring.clear();
    // A limit of 20 at 10 a hex reaches 20 / 10 = 2 hexes; the infantry search stopped at 10,
    // which is one.
    map.GetNearestAreas(ring, UA_FLY, sources, 10, 20, true, tblIsSoftProhibited, false, false);
    for (; !ring.empty() && c->am.amGuerilla >= mortar; ring.pop_front()) {
      const XPOS h = ring.front();
      // The ring was searched with the soft table alone, so the infantry's marks in the other
      // table have to be tested here.
      if (tblIsProhibited[h] || !InfantryCanEnter(map, h)) continue;
      Enlist(pGameData, main, SetUnit(UK_MORT, c, h));
      tblIsProhibited[h] = true;
    }

    // The rest of the money as the purchaser plans it.
    pGameData->BuildStdProhibitedTbl(tblIsProhibited, own);
    // Both tables were built afresh, which drops the one-country mask; the purchaser gets the
    // limits of an invasion of this country instead.
    pUtil->FillInvasionProhibitedTbl(tblIsProhibited, c);
    pGameData->BuildSoftProhibitedTbl(tblIsSoftProhibited, own);
    pUtil->FillInvasionProhibitedTbl(tblIsSoftProhibited, c);
    pGameData->BuildSoftProhibitedTbl(tblIsProhibitedForEnemy2, enemy);
    aiPurchaser purchaser(pGameData, pEnForces);
    const myList<AI_PURCHASE>& planned =
        purchaser.Proceed(c, main, c->am.amGuerilla, true, tblIsProhibited, tblIsSoftProhibited,
                          tblIsProhibitedForEnemy2);
    for (const AI_PURCHASE& p : planned) {
      Enlist(pGameData, main, SetUnit(p.kind, c, p.pos));
      plan->JoinGroups(tblIsSoftProhibited, main, true);
    }
    // The loop runs over its own list of pointers, so taking the group out of the plan does not
    // disturb it.
    plan->Remove(vg);
  }
}

// Spends each virtual group in one of three ways: aircraft for a plan without a target, the
// purchaser's choice for a group without listed purchases, or else exactly the purchases listed.
// SetUnit takes the phase from the history, so the caller must have entered the phase that belongs
// to the type.
void XAI::PurchaseUnits(AI_VIRTUAL_GROUP_TYPE type) {
  static myTable<bool> tblIsMyProhibited;
  static myTable<bool> tblIsMySoftProhibited;
  static myTable<bool> tblIsProhibitedForEnemy;
  const COLOR own = pGameData->player->color;
  const COLOR enemy = pGameData->GetOpponentColor();
  aiPurchaser purchaser(pGameData, pEnForces);

  myList<aiMyGroup*> virtuals;
  pMyForces->GetVirtualGroups(virtuals, type);
  for (aiMyGroup* g : virtuals) {
    auto* vg = static_cast<aiMyVirtualGroup*>(g);
    XCountry* c =
        pGameData->GetCountry(vg->GetBase() ? static_cast<unsigned>(vg->GetBase()->id) : 0);
    aiPlan* plan = static_cast<aiPlan*>(vg->GetPlan());
    if (!c || !plan) continue;
    if (type == VGT_DISCLOSURE && !c->isDisclosed()) {
      // Past the side's quota the ally stays hidden and buys nothing; its
      // group leaves the plan as a served one does.
      if (!pGameData->CanDiscloseMore()) {
        plan->Remove(vg);
        continue;
      }
      // The country is disclosed before any of its units are set down below.
      pGameData->DiscloseCountry(static_cast<unsigned>(c->id));
    }

    if (!plan->GetTarget()) {
      // The aviation plan: aircraft only, all on the capital.
      const int price = PriceOf(UK_AVIA);
      // Whole aircraft only: a value of 250 at a price of 100 gives 2, and the remaining 50 is not
      // spent. A price of 0 gives none instead of a division by zero.
      const int n = price > 0 ? vg->GetValue() / price : 0;
      // The returned ids are dropped, so these aircraft join no group here.
      for (int i = 0; i < n; ++i) SetUnit(UK_AVIA, c, c->capital.capital_position[0]);
    } else if (vg->GetPurchases().empty()) {
      pGameData->BuildStdProhibitedTbl(tblIsMyProhibited, own);
      pUtil->FillInvasionProhibitedTbl(tblIsMyProhibited, plan->GetTarget());
      pGameData->BuildSoftProhibitedTbl(tblIsMySoftProhibited, own);
      pUtil->FillInvasionProhibitedTbl(tblIsMySoftProhibited, plan->GetTarget());
      pGameData->BuildSoftProhibitedTbl(tblIsProhibitedForEnemy, enemy);
      // Joining first means GetGroupToSupport chooses among groups that are already merged.
      plan->JoinGroups(tblIsMySoftProhibited, nullptr, true);
      // Only a land group may reinforce an existing group; any other duty always gets a new one,
      // which takes over that duty below.
      aiMyGroup* receiver =
          vg->GetDuty() == DT_LAND ? plan->GetGroupToSupport(c, tblIsMyProhibited) : nullptr;
      if (!receiver) {
        receiver = pMyForces->CreateGroup(TSK_READY, vg->GetTarget(), c);
        plan->Add(receiver);
        receiver->ChangeDuty(vg->GetDuty());
      }
      const myList<AI_PURCHASE>& planned =
          purchaser.Proceed(c, receiver, vg->GetValue(), type == VGT_DISCLOSURE, tblIsMyProhibited,
                            tblIsMySoftProhibited, tblIsProhibitedForEnemy);
      for (const AI_PURCHASE& p : planned) Enlist(pGameData, receiver, SetUnit(p.kind, c, p.pos));
      // Joins again because the new units may have brought groups within reach of each other.
      plan->JoinGroups(tblIsMySoftProhibited, nullptr, true);
    } else {
      // Purchases the transport support planned: one group each.
      for (const AI_PURCHASE* p : vg->GetPurchases()) {
        aiMyGroup* group =
            pMyForces->CreateGroup(p->kind == UK_LTRN ? TSK_MOBILE : TSK_READY, vg->GetTarget(), c);
        group->ChangeDuty(vg->GetDuty());
        Enlist(pGameData, group, SetUnit(p->kind, c, p->pos));
        plan->Add(group);
      }
    }
    plan->Remove(vg);
  }
  // Also clears the groups skipped above for want of a country or plan, so none of this type is
  // left for a later pass.
  pMyForces->RemoveVirtualGroups(type);
}

}  // namespace Windows
