// The assignment of passengers to transport groups, the estimates of what a
// ride saves, and the choice of a hex for a new land transport.
#include "ai/plans/aimobilemanager.h"

#include <cmath>

#include "ai/core/aitypes.h"
#include "ai/core/aiunit.h"
#include "ai/forces/aimyforces.h"
#include "ai/plans/aiplan.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"

namespace Windows {

namespace {

// Weighs what a transport ride saves a unit against walking to its plan's goal, then uses the
// result to fill transport groups and to choose a hex for a new land transport. The group estimate
// works with a real transport and its one or two passengers; the plan estimates imagine a land
// transport and get their turns from RideTurns. RemanMobileGroups and GetPosForNewTransport act on
// these figures, while aiTransportManager makes a plainer comparison of turns. Many searches fill
// static tables, whose contents last only until the next call of the same method.
constexpr const char* kManagerSource = "Original_Source/cpp/aiMobileManager";
// Upper limit of the k tried by the stop searches. The searches also return this value for "no
// stop found", so callers must compare with it before using k.
constexpr int kManagerTurnSteps = 15;
// The approach search's bound and the older manager's.
constexpr int kFar = 0x808080;

// The land transport's row: ability, movement per turn and price.
struct LandTransport {
  UNIT_ABILITY ability = UA_HEAVY;
  int perTurn = 0;
  int price = 0;
};

// Fails without a typer or when the movement per turn is not above 0, so after success callers can
// divide by perTurn.
bool GetLandTransport(LandTransport& out) {
  const aiTyper* typer = aiTyper::theTyper;
  if (!typer) return false;
  out.ability = typer->GetAbility(UK_LTRN);
  out.perTurn = typer->GetMP(UK_LTRN);
  out.price = typer->GetValue(UK_LTRN);
  return out.perTurn > 0;
}

// Null when the group has no plan or its plan is not an aiPlan.
const aiPlan* ConstPlanOf(const aiMyGroup* group) {
  return dynamic_cast<const aiPlan*>(group->GetPlan());
}

void Goal(myTable<bool>& out, const aiPlan* plan, const aiMyUnit* unit, int k, bool ring,
          const myTable<bool>& hard, const myTable<bool>& soft) {
  BuildToTblOf(plan, out, unit, k, ring, hard, soft);
}

}  // namespace

void MarkLand(myTable<bool>& out, const XLogicMap& map, const myList<const XCountry*>& countries) {
  // The tables passed in are reused between calls: they are resized only when the map's size
  // differs, and the fill below wipes the marks of the previous call.
  if (out.GetWidth() != map.GetWidth() || out.GetHeight() != map.GetHeight())
    out.resize(map.GetWidth(), map.GetHeight());
  out.fill(false);
  for (const XCountry* c : countries)
    if (c)
      for (const XPOS& h : c->land_hexes)
        if (map.IsValid(h)) out[h] = true;
}

// Appends to the list without clearing it. Members of mobile groups are left out, so a unit
// already assigned to a transport is not offered to another one.
void aiMobileManager::GetCandidates(const aiPlan* plan, myList<aiMyUnit*>& out) {
  if (!plan) return;
  for (const aiMyGroup* g : plan->GetGroups())
    if (g->GetTask() != TSK_MOBILE)
      out.insert(out.end(), g->GetMembers().begin(), g->GetMembers().end());
}

// Each passenger counts its value over k + 1, times walking turns over trip turns minus 1. A lone
// passenger of value 12 with k = 2, 6 turns of walking and a trip of 2 turns gives 12 / 3 * (6 / 2
// - 1) = 8. The result is 0 without a transport, passengers or a usable route, and negative when
// the trip takes longer than walking.
double aiMobileManager::GetEst(const aiMyMobileGroup* group, aiMyUnit* extra) const {
  static myTable<bool> tblIsToForUnit, tblIsToForTransport, tbl2IsTo;
  static myTable<bool> tblIsToForUnit2, tblIsToForTransport2, tbl2IsTo2;
  const aiMyUnit* t = group->GetTransport();
  if (!t || !pMap) return 0.0;
  const aiPlan* plan = ConstPlanOf(group);
  const myTable<bool>& hard = *pHard;
  const myTable<bool>& soft = *pSoft;
  myList<aiMyUnit*> list;
  if (!group->GetMembers().empty()) group->GetPassangers(list);
  if (extra) list.push_back(extra);
  if (list.empty()) return 0.0;
  const int perTurn = t->GetMaxMP();
  const aiMyUnit* p1 = list.front();
  myList<PandR> path;

  const int c0 = pMap->GetOptimalPathAndCost(path, t->pUnit, p1->GetPos(), t->GetMP(20), hard, 1);
  if (c0 > 500) return 0.0;
  // The pick-up hex is where the approach path ends; an empty path means the transport picks up
  // from where it stands.
  const XPOS m1 = path.empty() ? t->GetPos() : path.back().pos;
  // Once aboard, the passenger no longer blocks its hex. The change is made in a copy because the
  // table behind pHard is shared.
  myTable<bool> h = hard;
  h[p1->GetPos()] = false;

  // The first k from which riding further saves no turn (kTurnSteps when
  // none), with the walking cost w to the k-turn goal and the ride r to it
  // from `from` (the values of the last k tried when none stops).
  auto Stop = [&](const aiMyUnit* p, XPOS from, bool walkRing, myTable<bool>& walkGoal,
                  myTable<bool>& rideGoal, myTable<bool>& furtherGoal, int& w, int& r) {
    for (int k = 0; k < kManagerTurnSteps; ++k) {
      Goal(walkGoal, plan, p, k, walkRing, hard, soft);
      w = pMap->GetOptimalPathAndCost(path, p->pUnit, walkGoal, COST_IMPASSABLE, soft);
      Goal(rideGoal, plan, p, k, true, hard, soft);
      r = pMap->GetOptimalPathAndCost(path, t->pUnit, from, rideGoal, COST_IMPASSABLE, h);
      // A sum this large means that walking or riding finds no way to the goal for this k, so a
      // later k is tried.
      if (w + r > 10000) continue;
      Goal(furtherGoal, plan, p, k + 1, true, hard, soft);
      // Riding on pays only if it shortens the remaining ride by at least one turn of movement.
      // With perTurn 10 and r = 24, a further goal at 15 stops here (24 < 25), while one at 12
      // goes on (24 is not below 22).
      if (r < pMap->GetOptimalPathAndCost(path, t->pUnit, from, furtherGoal, COST_IMPASSABLE, h) +
                  perTurn)
        return k;
    }
    return kManagerTurnSteps;
  };
  int w1 = 0, r1 = 0;
  const int k1 = Stop(p1, m1, false, tblIsToForUnit, tblIsToForTransport, tbl2IsTo, w1, r1);
  if (k1 == kManagerTurnSteps) return 0.0;
  const double e1 = static_cast<double>(p1->GetValue()) / (k1 + 1);

  if (list.size() == 1) {
    // A walk costing 20 or less is not worth a ride, unless the unit is inside something.
    if (w1 <= 20 && !p1->IsInside()) return 0.0;
    const double turns = t->GetTurnsNeeded(c0 + r1);
    // For a trip under one turn a flat factor replaces the ratio, which would grow without limit
    // as the turns approach 0.
    if (turns < 1.0) return e1 * 3.0;
    return e1 * (p1->GetTurnsNeeded(w1) / turns - 1.0);
  }
  if (list.size() != 2) QN_assert_failed("lstPassangers.size() == 2", kManagerSource, __LINE__);
  const aiMyUnit* p2 = list.back();
  const int c02 =
      pMap->GetOptimalPathAndCost(path, t->pUnit, p2->GetPos(), COST_IMPASSABLE, hard, 1);
  if (c02 > 500) return 0.0;
  // The leg between the two pick-ups starts at the first pick-up hex, with the first passenger's
  // own hex already free.
  const int c12 =
      pMap->GetOptimalPathAndCost(path, t->pUnit, m1, p2->GetPos(), COST_IMPASSABLE, h, 1);
  const XPOS m2 = path.empty() ? m1 : path.back().pos;
  h[p2->GetPos()] = false;

  int w2 = 0, r2 = 0;
  const int k2 = Stop(p2, m2, true, tblIsToForUnit2, tblIsToForTransport2, tbl2IsTo2, w2, r2);
  if (k2 == kManagerTurnSteps && k1 == 1) return 0.0;
  const double e2 = static_cast<double>(p2->GetValue()) / (k2 + 1);
  // The passenger with the shorter ride to its goal is fetched last. With c0 = 10, c02 = 12, c12 =
  // 5, r1 = 30 and r2 = 20 the trip is 10 + 5 + 20 = 35; with r1 = 15 it is 12 + 5 + 15 = 32, the
  // second passenger being fetched first.
  const int trip = r2 < r1 ? c0 + c12 + r2 : c02 + c12 + r1;
  const double turns = t->GetTurnsNeeded(trip);
  // Both passengers must need the ride; if either can walk cheaply, the pair is worth 0.
  if ((w1 > 20 || p1->IsInside()) && (w2 > 20 || p2->IsInside())) {
    if (turns < 1.0 && k1 == 1 && k2 == 1) return (e1 + e2) * 10.0;
    return e2 * (p2->GetTurnsNeeded(w2) / turns - 1.0) +
           e1 * (p1->GetTurnsNeeded(w1) / turns - 1.0);
  }
  return 0.0;
}

// The bar starts at the group's worth without a newcomer and must be strictly beaten. Null
// therefore means that nobody improves the group, and the earlier of two equal candidates wins.
aiMyUnit* aiMobileManager::GetBestPassanger(const aiMyMobileGroup* group,
                                            const myList<aiMyUnit*>& candidates) const {
  aiMyUnit* best = nullptr;
  double bestEst = GetEst(group, nullptr);
  for (aiMyUnit* u : candidates) {
    const double e = GetEst(group, u);
    if (e > bestEst) {
      bestEst = e;
      best = u;
    }
  }
  return best;
}

// The best worth after adding one candidate, never below 0. It is not compared with what the group
// is worth already.
double aiMobileManager::GetEst(const aiPlan* plan, const aiMyMobileGroup* group) const {
  myList<aiMyUnit*> candidates;
  GetCandidates(plan, candidates);
  double best = 0.0;
  for (aiMyUnit* u : candidates) best = std::max(best, GetEst(group, u));
  return best;
}

// Greedy: each round finds the incomplete group that gains the highest estimate from one more
// passenger, gives it that passenger and estimates everything anew, since a filled seat changes
// the group's later figures. It ends when no group qualifies.
void aiMobileManager::RemanMobileGroups(aiPlan* plan, double threshold) const {
  if (!plan) return;
  myList<aiMyUnit*> candidates;
  GetCandidates(plan, candidates);
  myList<aiMyMobileGroup*> groups;
  plan->GetMyGroups(groups);
  // Every round takes one candidate out, so at most one round per candidate.
  const size_t rounds = candidates.size();
  for (size_t round = 0; round < rounds; ++round) {
    aiMyMobileGroup* taken = nullptr;
    double takenEst = 0.0;
    for (aiMyMobileGroup* g : groups) {
      if (g->IsComplete()) continue;
      double m = 0.0;
      for (aiMyUnit* u : candidates) m = std::max(m, GetEst(g, u));
      // A group qualifies only if some candidate improves on its present load and the improved
      // estimate also exceeds the threshold.
      if (!(GetEst(g, nullptr) < m) || !(m > threshold)) continue;
      if (!taken || m > takenEst) {
        taken = g;
        takenEst = m;
      }
    }
    if (!taken) return;
    aiMyUnit* p = GetBestPassanger(taken, candidates);
    // The group was taken because a candidate beats its present estimate, the same test
    // GetBestPassanger makes, so null here is an inconsistency that is reported and ends the work.
    if (!p) {
      QN_assert_failed("pBestPassanger", kManagerSource, __LINE__);
      return;
    }
    // The unit leaves its old group before joining the new one, so it is not listed in both.
    if (aiMyGroup* from = p->GetGroup()) from->Remove(p);
    taken->Add(p);
    candidates.remove_if([p](const aiMyUnit* u) { return u->GetID() == p->GetID(); });
  }
}

// The stop rule of the group estimate, applied to a land transport that need not exist and
// reckoned in turns instead of movement cost. walk and ride belong to the returned k and mean
// nothing when kManagerTurnSteps is returned.
int aiMobileManager::RideTurns(const aiPlan* plan, const aiMyUnit* unit, XPOS from,
                               const myTable<bool>& prohibited, double& walk, double& ride) const {
  static myTable<bool> tblIsTo, tbl2IsTo;
  LandTransport lt;
  if (!GetLandTransport(lt)) return kManagerTurnSteps;
  myList<PandR> path;
  auto Ride = [&](const myTable<bool>& goal) {
    const int cost =
        pMap->GetOptimalPathAndCost(path, lt.ability, from, goal, lt.perTurn, COST_IMPASSABLE,
                                    prohibited, false, COST_IMPASSABLE);
    return static_cast<double>(cost) / lt.perTurn;
  };
  for (int k = 0; k < kManagerTurnSteps; ++k) {
    Goal(tblIsTo, plan, unit, k, true, *pHard, *pSoft);
    walk = unit->GetTurnsNeeded(
        pMap->GetOptimalPathAndCost(path, unit->pUnit, tblIsTo, COST_IMPASSABLE, *pSoft));
    ride = Ride(tblIsTo);
    if (walk + ride > 1000.0) continue;
    Goal(tbl2IsTo, plan, unit, k + 1, true, *pHard, *pSoft);
    // One turn is the least that riding on must save: a ride of 2.4 turns against 1.5 to the
    // further goal stops here, as 2.4 < 2.5.
    if (ride < Ride(tbl2IsTo) + 1.0) return k;
  }
  return kManagerTurnSteps;
}

// Imagines the transport already standing at the unit's hex, so no approach is counted.
double aiMobileManager::GetEst(const aiPlan* plan, aiMyUnit* unit, double threshold) const {
  if (!pMap) return 0.0;
  double walk = 0.0, ride = 0.0;
  const int k = RideTurns(plan, unit, unit->GetPos(), *pHard, walk, ride);
  // Walking must take more turns than the threshold and also cost more than 20 movement points: 5
  // turns at 4 points a turn make exactly 20 and are not enough.
  if (k == kManagerTurnSteps || walk <= threshold || walk * unit->GetMaxMP() <= 20.0) return 0.0;
  const double factor = ride < 1.0 && k == 1 ? 3.0 : walk / ride - 1.0;
  return static_cast<double>(unit->GetValue()) / (k + 1) * factor;
}

// Unlike the estimate above, this one adds the turns the transport needs between the start hexes
// and the unit.
double aiMobileManager::GetEst(const aiPlan* plan, const myTable<bool>& start, aiMyUnit* unit,
                               double threshold) const {
  LandTransport lt;
  if (!pMap || !GetLandTransport(lt)) return 0.0;
  myList<PandR> approach;
  const int cost =
      pMap->GetOptimalPathAndCost(approach, lt.ability, unit->GetPos(), start, lt.perTurn,
                                  COST_IMPASSABLE, *pHard, true, COST_IMPASSABLE);
  const double toUnit = static_cast<double>(cost) / lt.perTurn;
  // Without an approach path there is no pick-up hex to ride from, and an approach of more than 50
  // turns counts as none.
  if (toUnit > 50.0 || approach.empty()) return 0.0;
  myTable<bool> h = *pHard;
  h[unit->GetPos()] = false;
  double walk = 0.0, ride = 0.0;
  // The approach was searched from the unit outward, so its front is the hex at the unit's end,
  // where the ride begins.
  const int k = RideTurns(plan, unit, approach.front().pos, h, walk, ride);
  if (k == kManagerTurnSteps || walk <= threshold || walk * unit->GetMaxMP() <= 20.0) return 0.0;
  // With 1 turn of approach, 2 of riding and 9 of walking the factor is 9 / 3 - 1 = 2.
  const double trip = toUnit + ride;
  const double factor = trip < 1.0 && k == 1 ? 3.0 : walk / trip - 1.0;
  return static_cast<double>(unit->GetValue()) / (k + 1) * factor;
}

// One unit that would gain from a ride is enough for false; a plan without candidates is
// saturated.
bool aiMobileManager::IsMobileSaturated(const aiPlan* plan, double threshold) const {
  myList<aiMyUnit*> candidates;
  GetCandidates(plan, candidates);
  for (aiMyUnit* u : candidates)
    if (GetEst(plan, u, threshold) > 0.0) return false;
  return true;
}

XPOS aiMobileManager::GetPosForNewTransport(const aiPlan* plan,
                                            const myList<const XCountry*>& countries,
                                            const aiEnForces* /*enemies*/,
                                            const myTable<bool>& /*unused*/) const {
  static myTable<bool> tblSupporters;
  LandTransport lt;
  if (!pMap || !GetLandTransport(lt)) return NO_XPOS;
  MarkLand(tblSupporters, *pMap, countries);
  myList<aiMyUnit*> candidates;
  GetCandidates(plan, candidates);
  // The bar is twice the transport's price, so at a price of 9 the bar is 18. Units that walk 7
  // turns or less score 0.
  const aiMyUnit* best = ChooseAboveBar(
      candidates, 2.0 * lt.price, [&](aiMyUnit* u) { return GetEst(plan, tblSupporters, u, 7.0); });
  if (!best) return NO_XPOS;
  myList<PandR> path;
  // Only the chosen unit is known here, not its path, so the search is repeated; the path's far
  // end lies in the marked land and is where the transport should appear.
  pMap->GetOptimalPathAndCost(path, lt.ability, best->GetPos(), tblSupporters, lt.perTurn,
                              COST_IMPASSABLE, *pHard, true, COST_IMPASSABLE);
  return path.empty() ? NO_XPOS : path.back().pos;
}

XPOS aiTransportManager::GetTransportPos(const XCountry* target,
                                         const myList<const XCountry*>& supporters,
                                         const myList<aiMyUnit*>& units,
                                         const myTable<bool>& prohibited) const {
  static myTable<bool> tblSupporters, tblTarget;
  LandTransport lt;
  if (supporters.empty() || !pMap || !GetLandTransport(lt)) return NO_XPOS;
  MarkLand(tblSupporters, *pMap, supporters);
  MarkLand(tblTarget, *pMap, myList<const XCountry*>{target});
  myList<PandR> path;
  const aiMyUnit* best = ChooseAboveBar(units, 0.0, [&](const aiMyUnit* u) {
    const double walk = pMap->GetOptimalPathAndCost(path, u->pUnit, tblTarget, kFar, prohibited) /
                        static_cast<double>(u->GetMaxMP());
    // Minus infinity keeps a unit below the bar of 0: here one that walks to the target in under 5
    // turns, below one more than 100 turns from the supporters' land.
    if (!(walk >= 5.0)) return -HUGE_VAL;
    // This measures the way between the unit and the supporters' land, not the ride to the target.
    // A walk of 9 turns and a distance of 3 score 6.
    const double ride =
        pMap->GetOptimalPathAndCost(path, lt.ability, u->GetPos(), tblSupporters, lt.perTurn, kFar,
                                    prohibited, false, COST_IMPASSABLE) /
        static_cast<double>(lt.perTurn);
    return ride <= 100.0 ? walk - ride : -HUGE_VAL;
  });
  if (!best) return NO_XPOS;
  // Each unit scored above overwrote path, so the winner's way is searched once more.
  pMap->GetOptimalPathAndCost(path, lt.ability, best->GetPos(), tblSupporters, lt.perTurn, kFar,
                              prohibited, true, COST_IMPASSABLE);
  return path.empty() ? NO_XPOS : path.back().pos;
}

}  // namespace Windows
