// The strategic manager: the pass in its fixed order, the plans' creation,
// the enemy's prohibited hexes, the saved block and the debug labels.
#include "ai2/strategy/ai2manager.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ai2/core/ai2parallel.h"
#include "ai2/core/hooks.h"
#include "ai2/precalc/ai2precalculator.h"
#include "ai2/strategy/ai2aviaplan.h"
#include "ai2/strategy/ai2navalplan.h"
#include "ai2/strategy/ai2plan.h"
#include "ai2/strategy/ai2purchaser.h"
#include "ai2/strategy/ai2resource.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Country ids a plan may target; more plans than that cannot be saved.
constexpr int kMaxPlanId = 254;

}  // namespace

ai2Manager::ai2Manager(XGameData* game, ai2Util* util, ai2Typer* typer,
                       ai2Precalculator* precalculator)
    : pGameData(game), pUtil(util), pTyper(typer), pPrecalculator(precalculator) {
  // The table takes its size from the logic map, so the game must have its map before a manager is
  // made.
  tblVUnits.resize(game->logic_map->GetWidth(), game->logic_map->GetHeight());
}

ai2Manager::~ai2Manager() {
  Clear();
}

void ai2Manager::Clear() {
  // Planned units and money records go with the plans that own them. tblVUnits is not touched
  // here, so whoever goes on to use it has to empty it, as Proceed does.
  delete_all_from_stlc(plans);
  plans.clear();
  delete_all_from_stlc(navalPlans);
  navalPlans.clear();
  delete_all_from_stlc(aviaPlans);
  aviaPlans.clear();
}

uint32_t ai2Manager::GetRememberedPlan(uint32_t unitId) const {
  const auto it = unitPlans.find(unitId);
  return it == unitPlans.end() ? 0 : it->second;
}

void ai2Manager::CreatePlans(myList<ai2Plan*>& out) const {
  for (unsigned int id = 1; id <= kMaxPlanId; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    // Ids may have gaps, and disabled countries get no plan, so a plan's index in the list is not
    // its country id.
    if (!c || c->bDisabled == 1) continue;
    out.push_back(new ai2Plan(c, pGameData, pUtil, pTyper, pPrecalculator));
  }
}

void ai2Manager::GetMyVUnits(myList<ai2MyVirtualUnit*>& out) const {
  for (const ai2Plan* plan : plans) plan->GetMyVUnits(out, AMP_ALL);
}

void ai2Manager::Proceed() {
  ai2Precalculator& P = *pPrecalculator;
  // 1. The memory of membership was taken when the plans were made (or
  // loaded): members may have died since, and a dead unit is not read.
  // 2-3. The old plans go, with the tables of their planned units.
  Clear();
  P.ForgetVUnits();
  // The table holds bare pointers to planned units that Clear may just have deleted, so it is
  // emptied before the purchaser gets it.
  tblVUnits.fill(nullptr);
  // 4. Tables.
  P.PrecalculateBestGuerillaPosesForCountries();
  P.PrecalculateTargetsForCountries();
  // The limited tables are first built with nobody disclosed, as a basis for the choice in step 6,
  // and built again below once the choice is known.
  P.BuildTblsLimitedCountries({});
  P.PrecalculateTurnsForCountries();
  P.PrecalculateTurnsForUnits();
  P.PrecalculateMyTurnsBetweenBases();
  P.PrecalculateBomdersPotentialTargets();
  // 5. Plans.
  CreatePlans(plans);
  // 6. Countries to disclose; the units' usability shares its runs keep
  // serve the distribution (12) too.
  lstToDisclose.clear();
  // The flag carries the usability shares of the trial runs over to
  // PreliminaryDistributeResources, so nothing between the two may change a unit or its turn
  // tables.
  GetCountriesToDisclose(lstToDisclose, true);
  P.BuildTblsLimitedCountries(lstToDisclose);
  // 7. Money of both sides.
  myList<ai2Resource*> resources;
  GetAllResources(resources, lstToDisclose);
  // 8.
  P.PrecalculatePossibleBorderViolationsTbl(lstToDisclose);
  // 9-11. Border cover; the records it consumed go at once.
  ai2Purchaser purchaser(pGameData, tblVUnits, pUtil, pTyper, pPrecalculator);
  myList<ai2MyVirtualUnit*> borderUnits;
  myList<ai2Resource*> left, consumed;
  // The records are split into left and consumed. Deleting the consumed ones and emptying
  // resources leaves the surviving records reachable through left alone until the plans take them.
  purchaser.CoverBorders(borderUnits, left, consumed, resources);
  delete_all_from_stlc(consumed);
  resources.clear();
  // The distribution rates the border units too, so their turns have to be known before it runs.
  P.PrecalculateTurnsForVUnits(borderUnits);
  // 12. Distribution; what no plan took is freed (a border bot nobody took
  // leaves its hex free again).
  PreliminaryDistributeResources(plans, navalPlans, aviaPlans, left, borderUnits);
  report("PreliminaryDistributeResources Is Done");
  FreeUnowned(left, plans, navalPlans, aviaPlans);
  {
    // The set is only searched, not walked, so its ordering by address cannot influence the
    // result.
    std::set<const ai2MyVirtualUnit*> taken;
    for (const ai2Plan* plan : plans)
      taken.insert(plan->GetMyVUnitList().begin(), plan->GetMyVUnitList().end());
    for (ai2MyVirtualUnit* v : borderUnits) {
      if (taken.contains(v)) continue;
      // The hex is freed only if it still points to this very unit, since another may be entered
      // there. This has to happen before the delete, or the table would keep a dangling pointer.
      if (tblVUnits.IsValid(v->pos.x, v->pos.y) && tblVUnits[v->pos] == v)
        tblVUnits[v->pos] = nullptr;
      delete v;
    }
    borderUnits.clear();
  }
  // 13-15. Purchase scheduling, each schedule spending what the earlier
  // ones left.
  purchaser.ScheduleGuerillaTowersPurchases(plans);
  // The order of these calls is the order of preference for the money: what an earlier schedule
  // spends is gone for the later ones. Tanks and heavy orders with 1, 4 therefore wait until the
  // surplus purchases have had their turn.
  purchaser.ScheduleCombatPurchases(plans, UK_LBOT);
  myList<ai2MyVirtualUnit*> planned;
  GetMyVUnits(planned);
  // Enemy fire is worked out for the units planned so far, ahead of the promotion of bots to
  // tanks.
  P.PrecalculateEnemyFire(planned);
  purchaser.PromoteBotsToTanksWhenNeeded(plans);
  purchaser.ScheduleCombatPurchases(plans, UK_MORTAR);
  purchaser.ScheduleCombatPurchases(plans, UK_ARTILLERY);
  purchaser.ScheduleDistantPurchases(plans, UK_TANK, 0, 1);
  purchaser.ScheduleDistantPurchases(plans, UK_HBOT, 0, 1);
  purchaser.ScheduleSurplusPurchases(plans, UK_TANK);
  purchaser.ScheduleSurplusPurchases(plans, UK_LBOT);
  purchaser.ScheduleDistantPurchases(plans, UK_TANK, 1, 4);
  purchaser.ScheduleDistantPurchases(plans, UK_HBOT, 1, 4);
  purchaser.ScheduleNavalDistantPurchases(navalPlans, UK_DESTROYER);
  purchaser.ScheduleAviaPurchases(aviaPlans);
  report("Scheduling Purchases Is Done");
  // 16.
  {
    // The copy lets the parallel jobs pick a plan by index. Each job builds the tables of its own
    // plan, and transport acceptance is updated only after all of them.
    const std::vector<ai2Plan*> list(plans.begin(), plans.end());
    ai2ParallelFor(list.size(), [&](size_t j) { list[j]->BuildTblsMPsToTarget(); });
  }
  for (ai2Plan* plan : plans) plan->UpdateTransportAcceptance();
  // 17.
  if (bUseTransports) {
    // GetMyVUnits appends, so the list is emptied first to avoid duplicates and to drop units the
    // schedules since may have replaced.
    planned.clear();
    GetMyVUnits(planned);
    P.PrecalculateTurnsForVUnits(planned);
    P.PrecalculateMPsForMyTransports();
    P.PrecalculateMPsToLoadForMyUnits();
    // The guarantees without transports are the baseline and are taken before any transport is
    // handed out.
    for (ai2Plan* plan : plans) plan->UpdateGuaranteedAbsUsabilityWithoutTransports();
    DistributeTransports();
    report("Distributing Transports Is Done");
    // The trial transports' gains are kept through the twelve calls.
    keptTransportGains.clear();
    // Stamps and kept gains are keyed by a plan's index, so the plan list must keep its order and
    // size until they are cleared below.
    transportPlanStamps.assign(plans.size(), 0);
    bKeepTransportGains = true;
    // Turn is the outer loop: all three phases of turn 0 are served before any of turn 1, which
    // makes the twelve calls.
    for (int turn = 0; turn < 4; ++turn)
      for (int phase = AMP_GUERILLA; phase <= AMP_DISCLOSE; ++phase)
        DistributeNewTransports(turn, static_cast<AI2_MONEY_PHASE>(phase));
    bKeepTransportGains = false;
    keptTransportGains.clear();
    transportPlanStamps.clear();
    report("Distributing New Transports Is Done");
  }
  // 18-19.
  for (ai2Plan* plan : plans) plan->UpdateInvasionPermission();
  ShowInfo();
  // Comes last, when the plans are complete and their members are alive; the next pass clears the
  // plans but still finds this memory.
  RememberMembers();
}

void ai2Manager::ResetMembershipMemory() {
  // Without this, units that have left every plan would keep their old entries, and a running game
  // would differ from a reloaded one.
  unitPlans.clear();
  RememberMembers();
}

void ai2Manager::RememberMembers() {
  // Entries are added or overwritten, not removed, so a unit no plan holds now keeps the plan it
  // served earlier.
  for (const ai2Plan* plan : plans)
    for (const XUnit* u : plan->GetMyUnits()) unitPlans[u->id] = plan->GetID();
}

void ai2Manager::BuildEnProhibitionTable(myTable<bool>& tbl) const {
  const XLogicMap& map = *pGameData->logic_map;
  const int width = map.GetWidth();
  const int height = map.GetHeight();
  if (tbl.GetWidth() != width || tbl.GetHeight() != height) tbl.resize(width, height);
  tbl.fill(false);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      const XUnit* u = pGameData->GetUnit(XPOS(x, y));
      // Either test alone prohibits a hex, and nothing sets it back to false after the fill.
      if (u && pGameData->IsEnemy(u) && u->m_info->mp == 0) tbl(x, y) = true;
      const XCountry* c = map.IsValid(x, y) ? pGameData->GetCountry(XPOS(x, y)) : nullptr;
      if (c && (c->bDisabled == 1 || c->isVirgin())) tbl(x, y) = true;
    }
}

void ai2Manager::DisableBusyHexes(ai2MyVirtualUnit* unit) const {
  unit->places.remove_if([&](const XPOS& h) {
    if (!tblVUnits.IsValid(h.x, h.y)) return false;
    const ai2MyVirtualUnit* other = tblVUnits[h];
    // For a unit of turn 2, a hex taken in turn 1 or 2 is erased and one taken in turn 3 stays. A
    // unit already in the table would match itself, so its own hex would go too.
    return other && other->nTurn <= unit->nTurn;
  });
}

// ---- Saved block ---------------------------------------------------------------------

bool ai2Manager::Save(XStream& stream) const {
  // The count comes first because Load has no other way to know where the plans end. Membership is
  // not written; Load derives it from the plans.
  if (!WriteLE(&stream, static_cast<int32_t>(plans.size()))) return false;
  for (const ai2Plan* plan : plans) {
    if (!WriteLE(&stream, static_cast<int32_t>(plan->GetID()))) return false;
    if (!plan->Save(stream)) return false;
  }
  return true;
}

bool ai2Manager::Load(XStream& stream, const char** error) {
  Clear();
  unitPlans.clear();
  // Clear also destroys the plans read so far, so a block is taken whole or not at all.
  const auto fail = [&](const char* why) {
    if (error) *error = why;
    Clear();
    return false;
  };
  int32_t count = 0;
  if (!ReadLE(&stream, &count)) return fail("the plan count is cut short");
  if (count < 0) return fail("the plan count is negative");
  // Together with the test for a negative count this bounds the loop before any plan is allocated.
  if (count > kMaxPlanId) return fail("more plans than countries");
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    if (!ReadLE(&stream, &id)) return fail("a plan id is cut short");
    if (id < 1 || id > kMaxPlanId) return fail("a plan id is out of range");
    const XCountry* c = pGameData->GetCountry(static_cast<unsigned int>(id));
    // The same condition as in CreatePlans, so a loaded plan always has a country that could have
    // been given one.
    if (!c || c->bDisabled == 1) return fail("a plan names no country in play");
    auto* plan = new ai2Plan(c, pGameData, pUtil, pTyper, pPrecalculator);
    // The plan joins the list before it is read, so that a failure frees it through Clear.
    plans.push_back(plan);
    // The plan's own message is passed on when the caller gave a place for it; the fixed text
    // covers a null error.
    if (!plan->Load(stream, error)) return fail(error ? *error : "a plan cannot be read");
  }
  ResetMembershipMemory();
  return true;
}

// ---- Debug labels --------------------------------------------------------------------

void ai2Manager::ShowInfo() const {
  if (XGameData::ai_simulation != 0) return;
  char text[256];
  for (const ai2Plan* plan : plans) {
    const int id = static_cast<int>(plan->GetID());
    const int mp = static_cast<int>(plan->GetMyPriority());
    const int ep = static_cast<int>(plan->GetEnPriority());
    const double r = plan->GetMyRealizationRatio();
    const int mf = static_cast<int>(plan->GetEstMyForces());
    const int ef = static_cast<int>(plan->GetEstEnForces());
    // The forces were cut to whole numbers, so 0.4 against 0.3 counts as none and gets the short
    // label.
    if (mf + ef == 0)
      std::snprintf(text, sizeof text, "C%d(%d-%d) %f", id, mp, ep, r);
    else
      std::snprintf(text, sizeof text, "C%d(%d-%d) %f : %d vs %d", id, mp, ep, r, mf, ef);
    report(text);
    COMMAND_DATA thought;
    thought.code = 164;
    thought.id = XCountryList::GetCityID(static_cast<unsigned int>(id));
    thought.id2 = 1;
    thought.amount = 1.0f;
    std::snprintf(thought.text, sizeof thought.text, "%s", text);
    ai2ExecuteCommand(&thought);

    std::snprintf(text, sizeof text, "%d", id);
    for (XUnit* u : plan->GetEnUnits())
      if (!u->IsInside()) u->ChangeThoughts(text, false);
    for (XUnit* u : plan->GetMyUnits())
      if (!u->IsInside()) u->ChangeThoughts(text, true);
    myList<ai2TransportGroup> groups;
    plan->GetMyTransportGroups(groups);
    for (const ai2TransportGroup& g : groups) {
      // Plan 7 with passengers 12 and 15 gives "7 : 12 15".
      std::string label = std::to_string(id);
      label += " :";
      for (const XUnit* p : g.lstPassengers) {
        label += ' ';
        label += std::to_string(p->id);
      }
      g.pTransport->ChangeThoughts(label.c_str(), true);
    }
  }
}

}  // namespace Windows
