// The first opponent's combat phase: transports, the moves and fires of
// every group, and the aircraft.
#include <algorithm>
#include <functional>

#include "ai/core/aitypes.h"
#include "ai/core/aiunit.h"
#include "ai/core/aiutil.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/forces/aiplane.h"
#include "ai/plans/aimanager.h"
#include "ai/plans/aimobilemanager.h"
#include "ai/plans/aiplan.h"
#include "ai/tactics/aifire.h"
#include "ai/tactics/aimoveoptimizer.h"
#include "ai/tactics/aitactic.h"
#include "ai/turn/aiexecutor.h"
#include "ai/turn/xai.h"
#include "ai2/core/hooks.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"

namespace Windows {

namespace {

// Without aiUtil::theUtil the table stays as the caller built it, so callers build their table
// first. With a null target no country is named as the one to invade.
void FillInvasion(myTable<bool>& table, const XCountry* target) {
  if (aiUtil::theUtil) aiUtil::theUtil->FillInvasionProhibitedTbl(table, target);
}

// Gives 0 when no typer is set, which turns the air part of GetOptimal's bonus into 0.
int Price(AI_UNIT_KIND kind) {
  return aiTyper::theTyper ? aiTyper::theTyper->GetValue(kind) : 0;
}

// The side's soft prohibition with the invasion prohibition for no target.
void BuildSoft(const XGameData& game, myTable<bool>& table) {
  game.BuildSoftProhibitedTbl(table, game.player->color);
  FillInvasion(table, nullptr);
}

}  // namespace

// Tells whether some listed enemy could get to the hex. A unit without slots is tested by its own
// path; a unit with slots counts only through passengers it could set down, not by arriving
// itself. The first hit ends the search.
bool CanReachNextTurn(const XPOS& hex, const myList<aiEnUnit*>& enemies, const XGameData* game,
                      const myTable<bool>& prohibited) {
  for (const aiEnUnit* e : enemies) {
    const XUnit* unit = e->pUnit;
    if (!unit || !unit->m_info) continue;
    if (unit->m_info->slots == 0) {
      myList<PandR> path;
      // The path itself is thrown away; only the returned cost decides.
      if (game->GetOptimalPathAndCost(path, unit, hex, e->GetMaxMP(), prohibited) < COST_IMPASSABLE)
        return true;
      continue;
    }
    myList<XUnit*> passengers;
    game->GetPassangers(passengers, unit);
    // A cheap test before the searches below: each hex counts as 5 points against the full
    // movement of transport and passenger together. A hex 6 away needs 30, so 20 and 10 pass while
    // 20 and 9 do not; if no passenger passes, the transport is skipped.
    const int near = 5 * HexDistance(unit->GetPos(), hex);
    const bool close = std::any_of(passengers.begin(), passengers.end(), [&](const XUnit* p) {
      return near <= unit->m_info->mp + p->m_info->mp;
    });
    if (!close) continue;
    myList<XPOS> stops;
    game->GetAvailMovement(stops, unit, prohibited, 0, false);
    for (const XUnit* p : passengers) {
      for (const XPOS& h : stops) {
        // The same scale for the passenger alone, measured from the stop, spares an area search:
        // with movement 10 only stops within 2 hexes go on.
        if (5 * HexDistance(h, hex) > p->m_info->mp) continue;
        myList<XPOS> reach;
        game->logic_map->GetNearestAreas(reach, p->m_info->ability, h, p->m_info->mp, p->GetMP(0),
                                         false, prohibited, true, false);
        if (std::find(reach.begin(), reach.end(), hex) != reach.end()) return true;
      }
    }
  }
  return false;
}

// Builds the danger table once, then runs each plan's transport groups in passes. A pass remans
// the groups, executes their maneuvers and separates them again, and another follows while some
// group made a maneuver.
void XAI::DragAndDrop() {
  static myTable<int> tblEnDmg;
  static myTable<bool> tblIsEnSoftProhibited;
  const XGameData& game = *pGameData;
  const COLOR side = game.player->color;
  game.BuildSoftProhibitedTbl(tblIsEnSoftProhibited, game.GetOpponentColor());
  myList<aiEnUnit*> enemies;
  pEnForces->GetUnits(enemies);

  const XLogicMap& map = *game.logic_map;
  if (tblEnDmg.GetWidth() != map.GetWidth() || tblEnDmg.GetHeight() != map.GetHeight())
    tblEnDmg.resize(map.GetWidth(), map.GetHeight());
  // The table is static, so the sums of the last call must go before new ones are added.
  tblEnDmg.fill(0);
  for (const aiEnUnit* e : enemies) {
    if (e->IsDead()) continue;
    myList<XPOS> hexes;
    game.GetAvailFire(hexes, e->pUnit, tblIsEnSoftProhibited, 0, false);
    // Threats add up: a hex within fire of two units with GetWD of 3 and 4 reads 7.
    for (const XPOS& h : hexes) tblEnDmg[h] += e->GetWD();
  }
  // Integer division: a fighter movement of 110 gives a radius of 5.
  const int airReach = XUnit::Get(U_FIGHTER)->mp / 20;
  const int airPower = aiTyper::theTyper ? aiTyper::theTyper->GetWD(UK_AVIA) : 0;
  for (unsigned id = 0; id < aiUtil::COUNTRY_SLOTS; ++id) {
    const XCountry* c = game.GetCountry(id);
    if (!c || c->colCapitalColor == side) continue;
    if (airPower * game.GetPlanesNumber(id) == 0) continue;
    myList<XPOS> ring;
    map.GetCircumferenceHexes(c->capital.capital_position[0], 1, airReach, ring);
    // Air danger is a flat 1 per country, whatever its number of planes, so a hex near two such
    // capitals gains 2.
    for (const XPOS& h : ring) tblEnDmg[h] += 1;
  }

  static myTable<bool> soft, hard;
  BuildSoft(game, soft);
  // Only the hard table is rebuilt as the board changes; the soft one keeps its state from the
  // start of the call. ExecuteManeuvers calls this after each maneuver, so the next is sought with
  // a current table.
  auto refill = [&] {
    game.BuildStdProhibitedTbl(hard, side);
    FillInvasion(hard, nullptr);
  };
  for (aiPlan* p : myList<aiPlan*>(pManager->GetPlans())) {
    int passes = 0;
    bool acted = true;
    while (acted) {
      acted = false;
      const int before = pExecutor->GetApplicable();
      refill();
      const aiMobileManager mobiles(game.logic_map, hard, soft);
      mobiles.RemanMobileGroups(p, 0.0);
      report("Mobile groups remaned");
      // Done before GetMyGroups fills the list, so that the loop below does not work on groups
      // removed here.
      pMyForces->RemoveDegenerateGroups();
      myList<aiMyMobileGroup*> transports;
      p->GetMyGroups(transports);
      size_t carried = 0;
      for (aiMyMobileGroup* g : transports) {
        carried += g->GetMembers().size();
        // The result also counts a maneuver that added no makeable command, so this flag alone
        // does not prove progress; the comparison with the earlier count does.
        if (pExecutor->ExecuteManeuvers(*g, refill, hard, soft, tblEnDmg) > 0) acted = true;
      }
      report("Transports Acted");
      p->SeparateMobileGroups();
      report("Units Dropped");
      // A pass whose commands the rules refuse changes nothing and would be
      // repeated alike.
      if (acted && pExecutor->GetApplicable() == before) {
        XSmartLog::WriteWarning(
            "Transports of plan %d: a pass added no command that could be made; they stop",
            p->GetID());
        acted = false;
      }
      // The limit grows with the load of this pass: 4 members allow 10 * 4 = 40 passes, and no
      // members still allow 10.
      if (acted && ++passes >= 10 * static_cast<int>(std::max<size_t>(carried, 1))) {
        XSmartLog::WriteWarning("Transports of plan %d: %d passes made; they stop", p->GetID(),
                                passes);
        acted = false;
      }
    }
    report("Transports Finished");
    p->JoinGroups(soft, nullptr, true);
  }
}

// Sets a bonus for the target country's capital from the group's plan and task, then lets aiTactic
// search with it. The caller owns the result and deletes it; null means the group has nothing to
// fire at and nowhere to go.
aiFire* XAI::GetOptimal(const aiMyGroup* group, bool) const {
  static myTable<bool> tblIsProhibited, tblIsProhibitedSoft, tblIsProhibitedForEnemy;
  static myTable<bool> tblIsEnProhibitedVerySoftFree, tblIsEnProhibitedVerySoftPlan;
  const XGameData& game = *pGameData;
  const COLOR side = game.player->color, enemy = game.GetOpponentColor();
  const aiPlan* plan = dynamic_cast<const aiPlan*>(group->GetPlan());
  const XCountry* target = group->GetTarget();
  game.BuildStdProhibitedTbl(tblIsProhibited, side);
  game.BuildVerySoftProhibitedTbl(tblIsProhibitedSoft, side);
  // The target is named only for a group with a plan and bInvasion set, so MoveAndFire must set
  // that flag before it calls this method.
  const XCountry* invaded = plan && group->bInvasion ? target : nullptr;
  FillInvasion(tblIsProhibited, invaded);
  FillInvasion(tblIsProhibitedSoft, invaded);
  game.BuildSoftProhibitedTbl(tblIsProhibitedForEnemy, enemy);

  double bonus = 0.0;
  if (target) {
    const XPOS capital = target->capital.capital_position[0];
    const int planes = game.GetPlanesNumber(target->id);
    // The added 0.2 keeps some air value when no planes are there: at a price of 100, no planes
    // give 20 and two give 220.
    const double air = Price(UK_AVIA) * (planes + 0.2);
    // A group without a plan, or one told to avoid, gets a bonus only when the capital has planes
    // and an enemy from the whole list can reach it.
    if (!plan || group->GetTask() == TSK_AVOID) {
      if (planes > 0) {
        game.BuildVerySoftProhibitedTbl(tblIsEnProhibitedVerySoftFree, enemy);
        myList<aiEnUnit*> all;
        pEnForces->GetUnits(all);
        if (CanReachNextTurn(capital, all, &game, tblIsEnProhibitedVerySoftFree)) bonus = air;
      }
    } else {
      myList<aiEnUnit*> theirs;
      plan->GetEnUnits(theirs);
      game.BuildVerySoftProhibitedTbl(tblIsEnProhibitedVerySoftPlan, enemy);
      const double r = plan->GetEstEnToMyLandRatio(false);
      const double revenue = target->am.amTotalRevenue;
      if (target->colCapitalColor == side) {
        // For a capital of the side's own colour, a ratio above 2.5 brings 0.3 of the revenue, so
        // 100 gives 30. The air value is added only if the plan's own enemies can reach the
        // capital.
        bonus = r > 2.5 ? 0.3 * revenue : 0.0;
        if (CanReachNextTurn(capital, theirs, &game, tblIsEnProhibitedVerySoftPlan)) bonus += air;
      } else {
        // For another colour the revenue part shrinks as the ratio grows: revenue 100 gives 100 at
        // ratio 1 and 40 at ratio 4. Adding 1 keeps the divisor from being 0 at ratio 0.
        bonus = 2.0 * revenue / (r + 1.0) + air;
      }
    }
  }

  const aiTactic tactic(game.logic_map, pGameData);
  aiFire* f = tactic.GetOptimal(group, bonus, tblIsProhibitedSoft, tblIsProhibited,
                                tblIsProhibitedForEnemy);
  if (!f) return nullptr;
  for (const aiEnUnit* t : f->vTargets)
    if (t) return f;
  if (f->pMove) {
    int i = 0;
    for (const aiMyUnit* u : group->GetMembers()) {
      // Without targets, the plan is kept only if some member ends on another hex. Positions
      // follow the order of the members, so the index moves along with the list.
      if (i < f->pMove->vPos.size() && !(f->pMove->vPos[i] == u->GetPos())) return f;
      ++i;
    }
  }
  delete f;
  return nullptr;
}

namespace {

// Carries out f and the group's next searches until one finds nothing, adds
// no command, or the group has searched 10 times per unit.
void ExecuteUntilDone(const XAI& ai, const aiExecutor& executor, aiMyGroup* g, aiFire* f) {
  // Taken once for all searches; the positions and targets of a plan are matched to units by their
  // index here.
  myVector<aiMyUnit*> members;
  ListToVector(members, g->GetMembers());
  const int cap = 10 * std::max(members.size(), 1);
  int made = 0;
  while (f) {
    const int before = executor.GetApplicable();
    executor.OptimizedExecute(members, *f);
    delete f;
    f = nullptr;
    ++made;
    // Refused commands enter the history too, so progress is read from the count of makeable ones.
    if (executor.GetApplicable() == before) {
      XSmartLog::WriteWarning(
          "Group %d: its moves and fires added no command that could be made; it stops",
          g->GetID());
      break;
    }
    if (made >= cap) {
      XSmartLog::WriteWarning("Group %d: %d searches made; it stops", g->GetID(), made);
      break;
    }
    // Searches again from the board as the commands just applied have left it.
    f = ai.GetOptimal(g);
  }
}

// Undoes the mark that aiExecutor::Fire sets, so that an earlier shot does not carry over into the
// group's new search.
void ClearStand(const aiMyGroup* g) {
  for (aiMyUnit* u : g->GetMembers()) u->bStand = 0;
}

}  // namespace

// Plans go first, each with its own enemies and bonuses, then the groups fetched as free, and last
// the movement left to the side's units is cut.
void XAI::MoveAndFire() {
  static myTable<bool> tblIsInvaderHere;
  static myTable<bool> soft;
  const XGameData& game = *pGameData;
  const bool simulation = XGameData::ai_simulation != 0;
  BuildSoft(game, soft);
  XAI2ProgressBar* bar = simulation ? nullptr : GetAI2ProgressBar();
  if (bar)
    bar->SetMax(3 * static_cast<int>(pMyForces->GetGroups().size()) +
                (pManager->HasAviation() ? 1 : 0));
  pManager->UpdateEnemies();

  const XLogicMap& map = *game.logic_map;
  for (aiPlan* p : myList<aiPlan*>(pManager->GetPlans())) {
    const XCountry* target = p->GetTarget();
    if (!target) continue;
    int invade = 1;
    if (target->isVirgin() && p->IsSupportNeeded(true)) {
      invade = 0;
      report("Not enough forces to invade C%d", target->id);
    }
    myList<aiEnUnit*> theirs, inside;
    p->GetEnUnits(theirs);
    tblIsInvaderHere.resize(map.GetWidth(), map.GetHeight());
    // Wipes the marks of the plan handled before, as the table is shared by all plans.
    tblIsInvaderHere.fill(false);
    for (aiEnUnit* e : theirs) {
      const XCountry* at = game.GetCountry(e->GetPos());
      if (!at || at->id != target->id) continue;
      inside.push_back(e);
      tblIsInvaderHere[e->GetPos()] = true;
    }
    myList<aiMyUnit*> mine;
    p->GetMyUnits(mine);
    int power = 0;
    for (const aiMyUnit* u : mine) {
      if (!u->pUnit) continue;
      myList<XPOS> hexes;
      game.GetAvailFire(hexes, u->pUnit, soft, 0, false);
      // A unit counts once with its full GetWD, however many marked hexes it can fire at.
      if (std::any_of(hexes.begin(), hexes.end(),
                      [&](const XPOS& h) { return tblIsInvaderHere[h]; }))
        power += u->GetWD();
    }
    const int holders = p->GetEnHoldersTotalHP();
    // The lower bound matters: with no holder HP, even a power of 0 would pass the second test.
    // With 8 HP a power of 8 earns the bonus and 7 does not.
    if (holders >= 1 && power >= holders)
      for (aiEnUnit* e : inside) e->nValueBonus = 3;

    for (aiMyGroup* g : myList<aiMyGroup*>(p->GetGroups())) {
      if (g->GetTask() == TSK_MOBILE) continue;
      g->bInvasion = invade;
      ClearStand(g);
      aiFire* f = GetOptimal(g);
      if (f && invade && target->isVirgin()) {
        const int hp = GetTotalHPOfStandingOn(g, f->pMove, target, game.logic_map);
        // An invasion that is too thin is searched again without invading: against amGuerilla of
        // 10, a total of 14 HP is too little and 15 is enough. A total of 0 leaves the plan as it
        // is.
        if (hp > 0 && hp < 1.5 * target->am.amGuerilla) {
          report("G%d can't invade good enough in C%d", g->GetID(), target->id);
          delete f;
          // Must be cleared before the second search, which reads it to choose the prohibited
          // tables.
          g->bInvasion = 0;
          f = GetOptimal(g);
        }
      }
      ExecuteUntilDone(*this, *pExecutor, g, f);
    }
    // The bonus belongs to this plan only and must not sway the searches of the next plan or of
    // the free groups.
    for (aiEnUnit* e : inside) e->nValueBonus = 0;
  }

  myList<aiMyGroup*> free;
  pMyForces->GetGroups(free, true, nullptr, nullptr, TSK_ANY, VGT_ANY, DT_ANY);
  for (aiMyGroup* g : free) {
    if (g->GetTask() == TSK_MOBILE) continue;
    ClearStand(g);
    ExecuteUntilDone(*this, *pExecutor, g, GetOptimal(g));
  }

  for (XUnit* u : game.all_units->units) {
    if (!u->m_info || game.IsEnemy(u)) continue;
    // Kept within 0 and the unit type's full movement: 10 less 4 leaves 6, while 3 less 4 leaves
    // 0. It runs after all groups have acted, since it takes movement away.
    u->mp = std::clamp(u->mp - u->GetMP(0), 0, u->m_info->mp);
  }
  if (bar) bar->SetMax(100);
}

// Planes fly to better places, bomb, and fly again. Danger and desirability are estimated before
// each round of flights, because the bombing between them may change the enemy's forces.
void XAI::AirManeuvers() {
  aiPlaneController planes(pGameData);
  planes.EstimateDanger(pEnForces);
  planes.EstimateDesirability();
  myList<aiPlaneTransfer> transfers;
  planes.FlyToBestPlaces(transfers, true);
  pExecutor->TransferPlanes(transfers);

  myList<aiMyUnit*> active;
  planes.GetActivePlanes(active);
  myList<aiEnUnit*> enemies;
  pEnForces->GetUnits(enemies);
  for (const aiPlan* p : myList<aiPlan*>(pManager->GetPlans())) {
    myList<aiEnUnit*> holders;
    p->GetEnHolders(holders);
    const int hp = p->GetEnHoldersTotalHP();
    if (hp <= 0) continue;
    // Few holder HP left make a large bonus: 5 HP give 2, 12 give 1 and 13 or more give 0. The
    // check above keeps the divisor from being 0.
    for (aiEnUnit* e : holders) e->nValueBonus = static_cast<int>(12.0 / hp);
  }
  if (!active.empty() && !enemies.empty()) {
    myVector<aiMyUnit*> flying;
    ListToVector(flying, active);
    myVector<aiEnUnit*> targets;
    ListToVector(targets, enemies);
    myVector<bool> every(targets.size());
    for (int i = 0; i < every.size(); ++i) every[i] = true;
    aiFireOptimizer optimizer(flying, targets, every);
    aiFire* fire = optimizer.GetBestFire(new aiMove(flying));
    pExecutor->BombByPlanes(flying, *fire);
    // Runs after BombByPlanes, which clears dead targets, so a target still set here means that
    // its plane was sent to bomb.
    for (int i = 0; i < flying.size() && i < fire->vTargets.size(); ++i)
      if (fire->vTargets[i]) planes.MarkActedPlane(flying[i]);
    delete fire;
  }
  planes.EstimateDanger(pEnForces);
  planes.EstimateDesirability();
  transfers.clear();
  planes.FlyToBestPlaces(transfers, false);
  pExecutor->TransferPlanes(transfers);
  for (aiEnUnit* e : enemies) e->nValueBonus = 0;
}

}  // namespace Windows
