// The manager's support passes: which own groups and which money work for
// which plan, holders, invaders of nearly won countries, transports, planes
// and the surplus of disclosure money.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/core/aitypes.h"
#include "ai/core/aiutil.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/forces/aiplane.h"
#include "ai/plans/aimanager.h"
#include "ai/plans/aimobilemanager.h"
#include "ai/plans/aipurchaser.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Countries are equal by id, not only by address; two nulls also count as the same.
bool Same(const XCountry* a, const XCountry* b) {
  return a == b || (a && b && a->id == b->id);
}

// Null means either no plan or a plan link that is not an aiPlan; a caller that must tell these
// apart also has to look at GetPlan.
aiPlan* PlanOf(const aiMyGroup* g) {
  return dynamic_cast<aiPlan*>(g->GetPlan());
}

bool Enabled(AI_UNIT_KIND kind) {
  return aiUtil::theUtil && aiUtil::theUtil->IsUnitUsageEnabled(kind);
}

int SupportPrice(AI_UNIT_KIND kind) {
  return aiTyper::theTyper ? aiTyper::theTyper->GetValue(kind) : 0;
}

// Turns to target set without touching the previous turns.
void SetTurns(aiMyGroup* g, double turns) {
  // The previous turns are read first and written back last, because ExSupportPlans restores
  // rejected candidates from them.
  const double prev = g->GetPrevTurnsToTarget();
  g->SetTurnsToTarget(turns);
  g->SetPrevTurnsToTarget(prev);
}

// F(duty, t) x priority; 1/F for a priority of 0.0 or less.
double Score(AI_DUTY duty, double turns, double priority) {
  const double f = GetFactorOfEfficiency(duty, turns);
  // Dividing keeps distance a drawback for negative priorities: with a factor of 0.5, a priority
  // of 4 becomes 2 and one of -4 becomes -8. Multiplying would raise -4 to -2 and favour the
  // farther group.
  return priority > 0.0 ? f * priority : priority / f;
}

// Standard or soft prohibition of the side plus the invasion prohibition
// with no target.
void BuildSideTables(const XGameData& game, myTable<bool>& hard, myTable<bool>& soft) {
  const COLOR side = game.player->color;
  game.BuildStdProhibitedTbl(hard, side);
  game.BuildSoftProhibitedTbl(soft, side);
  if (aiUtil::theUtil) {
    aiUtil::theUtil->FillInvasionProhibitedTbl(hard, nullptr);
    aiUtil::theUtil->FillInvasionProhibitedTbl(soft, nullptr);
  }
}

// The group's unit moves into a new group of the task, target and base; an
// amphibious unit makes the group amphibious.
aiMyGroup* SplitOff(aiMyForces& forces, aiMyGroup* g, aiMyUnit* u, AI_TASK task,
                    const XCountry* c) {
  // The unit leaves its old group before it joins the new one. The new group has no plan yet, so
  // the caller still has to add it to one.
  g->Remove(u);
  aiMyGroup* ng = forces.CreateGroup(task, c, c);
  ng->Add(u);
  if (u->GetAbility() == UA_AMPHIBIOUS) ng->ChangeDuty(DT_AMPH);
  return ng;
}

}  // namespace

double SupportHorizon(int width) {
  // The limit is 9 turns for each 64 hexes of map width: a width of 128 gives 18 turns.
  return width * 0.015625 * 9.0;
}

// The penalties exist only for the sort and are undone afterwards in reverse order. Amphibious
// money at 5 turns is ranked as 5 x 1.2 + 2 + 100 = 108, then comes back through 8 to 5. Changing
// one loop without the other would corrupt the turns that the assignment stores.
void RankCandidates(std::vector<aiMyGroup*>& groups) {
  for (aiMyGroup* g : groups) {
    double t = g->GetTurnsToTarget();
    if (g->GetVirtualType() != VGT_NONE) t = t * 1.2 + 2.0;
    if (g->GetDuty() == DT_AMPH) t += 100.0;
    SetTurns(g, t);
  }
  // The sort is stable, so groups with equal keys keep the order in which ExSupportPlans collected
  // them.
  std::stable_sort(groups.begin(), groups.end(), LessTurnsToTarget);
  for (aiMyGroup* g : groups) {
    double t = g->GetTurnsToTarget();
    if (g->GetDuty() == DT_AMPH) t -= 100.0;
    if (g->GetVirtualType() != VGT_NONE) t = (t - 2.0) * 0.8333333333333334;
    SetTurns(g, t);
  }
}

// One enemy outside the plan is enough; a group without enemies gives false.
bool HasGroupOtherEnemies(const aiMyGroup* group, const aiPlan* plan) {
  for (const aiEnGroup* e : group->GetEnemies())
    if (!plan->IsEnemy(e)) return true;
  return false;
}

// The search goes outward from the target one ring of neighbours per level, so the result is
// ordered by distance in borders, with the target itself first. It appends to the list and does
// not clear it.
void aiManager::GetSupporters(myList<const XCountry*>& out, const XCountry* target, int depth,
                              bool ownTerritory) const {
  if (!target) return;
  myVector<bool> visited(aiUtil::COUNTRY_SLOTS);
  const COLOR enemy = pGameData->GetOpponentColor();
  auto mark = [&](const XCountry* c) {
    if (c->id < aiUtil::COUNTRY_SLOTS) visited[c->id] = true;
  };
  auto seen = [&](const XCountry* c) { return c->id < aiUtil::COUNTRY_SLOTS && visited[c->id]; };
  mark(target);
  out.push_back(target);
  std::vector<const XCountry*> frontier{target};
  for (int level = 0; level < depth && aiUtil::theUtil; ++level) {
    std::vector<const XCountry*> next;
    for (const XCountry* f : frontier) {
      for (const XCountry* n : aiUtil::theUtil->GetNeighborsOf(f)) {
        if (seen(n)) continue;
        // A country is marked when first looked at, even if it is then turned down, so several
        // common neighbours do not list it twice.
        mark(n);
        // With ownTerritory the chain runs only through countries the side holds and where the
        // opponent has no guerrilla to set up; without it, anything not under total enemy control
        // will do.
        const bool passable =
            ownTerritory ? pGameData->IsMyTerritoryControl(n) && !n->isMustSetupGuerilla(enemy)
                         : !pGameData->IsEnemyTotalControl(n);
        if (passable) {
          out.push_back(n);
          next.push_back(n);
        } else if (pGameData->IsHiddenAlly(n) &&
                   (n->isVirgin() || pGameData->IsMyTerritoryControl(n))) {
          // A hidden ally is a supporter but is not put into the next ring, so the search does not
          // pass through it.
          out.push_back(n);
        }
      }
    }
    if (next.empty()) break;
    frontier.swap(next);
  }
}

// For each target the side does not yet control, one unit already standing there is told to stay
// as a holder. The unit may come from a group of any plan or of none, and at most one holder is
// chosen per plan and call.
void aiManager::LeaveHolders() {
  if (!pMyForces) return;
  for (aiPlan* p : myList<aiPlan*>(mPlans)) {
    const XCountry* c = p->GetTarget();
    if (!c) continue;
    // The list is copied because SplitOff creates new groups while it is in use.
    const myList<aiMyGroup*> groups = pMyForces->GetGroups();
    // A holder is recognised by its avoiding task together with target and base both being this
    // country.
    const bool held = std::any_of(groups.begin(), groups.end(), [&](const aiMyGroup* g) {
      return g->GetTask() == TSK_AVOID && Same(g->GetTarget(), c) && Same(g->GetBase(), c);
    });
    if (held || pGameData->IsMyTerritoryControl(c)) continue;
    aiMyUnit* best = nullptr;
    aiMyGroup* owner = nullptr;
    for (aiMyGroup* g : groups) {
      if (g->GetTask() == TSK_MOBILE || g->GetDuty() == DT_NAVAL) continue;
      for (aiMyUnit* u : g->GetMembers()) {
        if (!Same(pGameData->GetCountry(u->GetPos()), c)) continue;
        // The most valuable unit stays; among equals the first one found wins.
        if (!best || u->GetValue() > best->GetValue()) {
          best = u;
          owner = g;
        }
      }
    }
    if (!best) continue;
    aiMyGroup* holder = owner;
    if (owner->GetMembers().size() < 2) {
      // The old plan has to let go first: Remove rewrites the group's target and base, which would
      // undo the base set below, and Add reports a group that still has a plan.
      if (aiPlanLink* old = owner->GetPlan()) old->Remove(owner);
      owner->SetTask(TSK_AVOID);
      owner->SetBase(c);
    } else {
      holder = SplitOff(*pMyForces, owner, best, TSK_AVOID, c);
    }
    p->Add(holder);
  }
}

// For a target whose territory is already controlled, the free unit that can reach its capital in
// the fewest turns is sent there as an invader. Transport and naval groups are not considered.
void aiManager::TakeCareForAlmostMyCountries() {
  if (!pMyForces) return;
  static myTable<bool> tblIsMyProhibited;
  pGameData->BuildStdProhibitedTbl(tblIsMyProhibited, pGameData->player->color);
  for (aiPlan* p : myList<aiPlan*>(mPlans)) {
    const XCountry* c = p->GetTarget();
    if (!c || !pGameData->IsMyTerritoryControl(c)) continue;
    myList<const XCountry*> supporters;
    GetSupporters(supporters, c, 5, false);
    const XPOS capital = c->capital.capital_position[0];
    aiMyUnit* best = nullptr;
    // The search starts at the impassable value and compares strictly, so a unit that cannot reach
    // the capital is never chosen.
    double bestTurns = aiMyGroup::NO_TURNS;
    for (const XCountry* s : supporters) {
      myList<aiMyGroup*> free;
      pMyForces->GetGroups(free, true, s, nullptr, TSK_ANY, VGT_ANY, DT_ANY);
      for (aiMyGroup* g : free) {
        if (g->GetTask() == TSK_MOBILE || g->GetDuty() == DT_NAVAL) continue;
        for (aiMyUnit* u : g->GetMembers()) {
          myList<PandR> path;
          const int cost = pGameData->GetOptimalPathAndCost(path, u->pUnit, capital, u->GetMP(100),
                                                            tblIsMyProhibited);
          // An unreachable capital stays at the impassable number of turns.
          const double turns =
              cost >= COST_IMPASSABLE ? aiMyGroup::NO_TURNS : u->GetTurnsNeeded(cost);
          if (turns < bestTurns) {
            bestTurns = turns;
            best = u;
          }
        }
      }
    }
    if (!best) continue;
    aiMyGroup* g = best->GetGroup();
    // Only the chosen unit goes; its companions stay behind in their group and remain free for
    // other plans.
    if (g->GetMembers().size() >= 2) {
      g = SplitOff(*pMyForces, g, best, TSK_READY, c);
      // The new group has not been measured, so it gets the turns found for its unit.
      g->SetTurnsToTarget(bestTurns);
    }
    g->SetTask(TSK_INVASION);
    p->Add(g);
  }
}

// Free money lying in a plan's bases is turned into infantry on the hexes that the enemy could
// enter.
void aiManager::CoverBases() {
  if (!pMyForces) return;
  static myTable<bool> tblIsMyProhibited, tblIsSoftProhibitedForEnemy;
  pGameData->BuildStdProhibitedTbl(tblIsMyProhibited, pGameData->player->color);
  pGameData->BuildSoftProhibitedTbl(tblIsSoftProhibitedForEnemy, pGameData->GetOpponentColor());
  for (aiPlan* p : myList<aiPlan*>(mPlans)) {
    for (const XCountry* b : myList<const XCountry*>(p->GetBases())) {
      aiMyVirtualGroup* v = pMyForces->GetFreeVirtualGroup(b, nullptr);
      if (!v) continue;
      myList<aiEnGroup*> enemies;
      if (pEnForces) pEnForces->GetGroups(enemies, nullptr, p->GetTarget());
      aiPurchaser purchaser(pGameData, pEnForces);
      const myList<AI_PURCHASE>& planned = purchaser.FillUpGaps(
          b, enemies, v->GetValue(), tblIsMyProhibited, tblIsSoftProhibitedForEnemy);
      for (const AI_PURCHASE& bought : planned) {
        // The purchase is copied to the heap because the planned list belongs to the local
        // purchaser and ends with it.
        v->GetPurchases().push_back(new AI_PURCHASE(bought));
        // The mark carries over to the bases and plans that follow, whose enemy searches then
        // treat this infantry as already standing.
        tblIsSoftProhibitedForEnemy[bought.pos] = true;
      }
      const int n = static_cast<int>(planned.size());
      if (n == 0) continue;
      // The number of units is used as an amount of money, so this rests on infantry costing 1.
      // With 7 money and 3 gaps, v keeps 3 for the plan and the other 4 are split off.
      if (n < v->GetValue()) pMyForces->SeparateGroup(v, n);
      p->Add(v);
    }
  }
}

// Treasure money in bases worth having planes goes to the aviation plan, limited to what the free
// places on the field can use.
void aiManager::SupportAviation() {
  if (!pMyForces || !Enabled(UK_AVIA)) return;
  aiPlaneController planes(pGameData);
  planes.EstimateDanger(pEnForces);
  planes.EstimateDesirability();
  myList<aiMyGroup*> money;
  pMyForces->GetVirtualGroups(money, VGT_TREASURE);
  for (aiMyGroup* g : money) {
    if (g->GetPlan() || !g->GetBase()) continue;
    auto* v = static_cast<aiMyVirtualGroup*>(g);
    const XCountry* base = v->GetBase();
    const int free = aiPlaneController::PLANES_PER_FIELD - pGameData->GetPlanesNumber(base->id);
    // A base with 3 planes or more buys none.
    if (planes.GetDesirability(base) == 0.0 || free <= 0) continue;
    // The limit is 3 money for each free place: a field with room for two more planes takes at
    // most 6, and the rest is split off for other uses.
    const int m = free * 3;
    if (m < v->GetValue()) pMyForces->SeparateGroup(v, m);
    mAviation->Add(v);
    report("Support Aviation by C%d", base->id);
  }
}

void aiManager::AllocateSurplus() {
  if (!pMyForces) return;
  // Where the first turn's disclosures are obligatory, a whole ally's money
  // that no plan took goes too, while the turn owes disclosures: unplanned,
  // the ally would stay hidden.
  int owed = pGameData->MustDiscloseMore() - mDisclosures;
  myList<aiMyGroup*> money;
  pMyForces->GetVirtualGroups(money, VGT_DISCLOSURE);
  for (aiMyGroup* g : money) {
    const XCountry* base = g->GetBase();
    if (g->GetPlan() || !base) continue;
    // Money at or above the full disclosure sum has not been divided, so using it would open a new
    // ally. A smaller remainder passes without being counted.
    if (g->GetValue() >= base->am.amDisclosure) {
      if (owed <= 0) continue;
      --owed;
      ++mDisclosures;
    }
    aiPlan* p = GetPlanForCountry(base);
    if (!p) p = CreatePlan(PLN_OFFENSIVE, base);
    p->Add(g);
  }
}

// Groups with neither plan, base nor enemies are sent after the nearest enemy group whose centre
// lies outside every country.
void aiManager::ControlWildGroups() {
  if (!pMyForces || !pEnForces) return;
  for (aiMyGroup* g : pMyForces->GetGroups()) {
    if (g->GetPlan() || g->GetBase() || g->HasEnemies()) continue;
    const XPOS centre = g->GetCenter();
    aiEnGroup* nearest = nullptr;
    int best = aiPlan::FAR;
    for (aiEnGroup* e : pEnForces->GetGroups()) {
      const XPOS at = e->GetCenter();
      if (pGameData->GetCountry(at)) continue;
      const int d = HexDistance(centre, at);
      // Starting from FAR with a strict comparison leaves the first of equally near groups in
      // place.
      if (d < best) {
        best = d;
        nearest = e;
      }
    }
    if (!nearest) continue;
    g->SetTask(TSK_MOVE);
    g->SetVictim(nearest);
  }
}

// The first pass spreads all groups. The two rounds with falling thresholds then free transports
// and offer only transport groups to the plans that can still use them. After the strictest
// clean-up and the purchase of new transports, the last pass finds work for whatever became free
// on the way.
void aiManager::SupportPlans(bool limited, bool suspicious) {
  ExSupportPlans(mPlans, 5, limited, suspicious, TSK_ANY);
  for (double threshold : {3.6, 1.8}) {
    myList<aiPlan*> open;
    RemoveUselessTransports(open, threshold);
    ExSupportPlans(open, 5, limited, suspicious, TSK_MOBILE);
  }
  // The list is needed only for the call; no transport pass follows this threshold.
  myList<aiPlan*> unused;
  RemoveUselessTransports(unused, 0.3);
  SupportTransports();
  ExSupportPlans(mPlans, 5, limited, suspicious, TSK_ANY);
}

// Appends the plans whose transports are not yet saturated, which are the ones the caller supports
// next. A plan without transport groups is skipped and does not appear in the list.
void aiManager::RemoveUselessTransports(myList<aiPlan*>& out, double threshold) {
  if (!pMyForces) return;
  static myTable<bool> tblIsMyProhibited, tblIsMySoftProhibited;
  BuildSideTables(*pGameData, tblIsMyProhibited, tblIsMySoftProhibited);
  const aiMobileManager mobiles(pGameData->logic_map, tblIsMyProhibited, tblIsMySoftProhibited);
  for (aiPlan* p : myList<aiPlan*>(mPlans)) {
    const myList<aiMyGroup*>& groups = p->GetGroups();
    if (std::none_of(groups.begin(), groups.end(),
                     [](const aiMyGroup* g) { return g->GetTask() == TSK_MOBILE; }))
      continue;
    mobiles.RemanMobileGroups(p, threshold);
    pMyForces->RemoveDegenerateGroups();
    // In a saturated plan the transports without passengers are released, so another plan can
    // claim them in the next support pass.
    if (mobiles.IsMobileSaturated(p, 3.0))
      p->RemoveTransportsWithoutPassangers();
    else
      out.push_back(p);
    // Units dropped by the transports become groups of their own first, and only then can joining
    // merge them with close neighbours.
    p->SeparateMobileGroups();
    p->JoinGroups(tblIsMySoftProhibited, nullptr, true);
  }
}

// Plans at most one new transport per plan and call, and only where the own forces are already
// clearly ahead.
void aiManager::SupportTransports() {
  if (!pMyForces || !Enabled(UK_LTRN)) return;
  static myTable<bool> tblIsMyProhibited, tblIsMySoftProhibited, tblIsEnProhibited;
  BuildSideTables(*pGameData, tblIsMyProhibited, tblIsMySoftProhibited);
  pGameData->BuildStdProhibitedTbl(tblIsEnProhibited, pGameData->GetOpponentColor());
  const aiMobileManager mobiles(pGameData->logic_map, tblIsMyProhibited, tblIsMySoftProhibited);
  const int price = SupportPrice(UK_LTRN);
  for (aiPlan* p : myList<aiPlan*>(mPlans)) {
    const XCountry* target = p->GetTarget();
    if (!target || pGameData->IsMyTerritoryControl(target)) continue;
    // The lead must cover two transports: at a price of 4 and an enemy estimate of 20, the
    // weighted own forces must be at least 28. The negated form also skips the plan when an
    // estimate is not a number.
    if (!(p->GetEstEnForces() + 2.0 * price <= p->GetEstMyForces(true))) continue;
    mobiles.RemanMobileGroups(p, 0.0);
    pMyForces->RemoveDegenerateGroups();

    myList<aiMyMobileGroup*> transports;
    p->GetMyGroups(transports);
    myList<aiMyGroup*> freeMobile;
    pMyForces->GetGroups(freeMobile, true, nullptr, target, TSK_MOBILE, VGT_ANY, DT_ANY);
    // The count starts with the plan's own transport groups and the free ones for this target;
    // money already set aside for a transport is added below.
    int n = static_cast<int>(transports.size() + freeMobile.size());
    myList<const XCountry*> supporters, bases;
    GetSupporters(supporters, target, 15, true);
    for (const XCountry* s : supporters) {
      // Money of the country for this plan (or none) that already buys a
      // transport first; such money has purchases and is no longer free.
      for (const aiMyGroup* g : pMyForces->GetGroups()) {
        if (g->GetVirtualType() == VGT_NONE || !Same(g->GetBase(), s)) continue;
        if (g->GetPlan() && g->GetPlan()->GetID() != p->GetID()) continue;
        const auto& bought = static_cast<const aiMyVirtualGroup*>(g)->GetPurchases();
        // Only the first purchase is looked at, which matches the way this method stores a
        // transport.
        if (!bought.empty() && bought.front()->kind == UK_LTRN) ++n;
      }
      const aiMyVirtualGroup* v = pMyForces->GetFreeVirtualGroup(s, p);
      if (v && v->GetValue() >= price) bases.push_back(s);
    }
    // Another transport needs more than 8 points of own force for every transport including the
    // new one, and the total may not pass two: with one present the forces must exceed 16, and
    // with two none is planned.
    if (8.0 * (n + 1) < p->GetEstMyForces(true) && n + 1 <= 2) {
      const XPOS pos = mobiles.GetPosForNewTransport(p, bases, pEnForces, tblIsEnProhibited);
      if (pos != NO_XPOS) {
        if (aiMyVirtualGroup* v = pMyForces->GetFreeVirtualGroup(pGameData->GetCountry(pos), p)) {
          // Only the price is committed; v keeps exactly that much and the remainder is split off.
          if (v->GetValue() > price) pMyForces->SeparateGroup(v, price);
          v->GetPurchases().push_back(new AI_PURCHASE{.kind = UK_LTRN, .pos = pos});
          tblIsMyProhibited[pos] = true;
          // The lookup also accepts money that already belongs to this plan, and adding that again
          // would list it twice.
          if (!v->GetPlan()) p->Add(v);
        }
      }
    }
    p->SeparateMobileGroups();
    p->JoinGroups(tblIsMySoftProhibited, nullptr, true);
  }
}

namespace {

// The work of one ExSupportPlans call on one plan.
class SupportPass {
 public:
  // The tables are held by reference, so they must stay filled for this plan as long as the pass
  // is used.
  SupportPass(XGameData& game, aiPlan& plan, const myTable<bool>& soft, const myTable<bool>& to)
      : mGame(game), mPlan(plan), mSoft(soft), mTo(to) {}

  // The soft table narrowed to the plan's target and the group's countries.
  const myTable<bool>& Narrow(const aiMyGroup* g, myTable<bool>& special) const {
    // The target and the countries where the group's units stand are allowed; the filling then
    // closes transfer through others. A group without units is left with the target alone.
    myVector<bool> allowed(aiUtil::COUNTRY_SLOTS);
    auto allow = [&](const XCountry* c) {
      if (c && c->id < aiUtil::COUNTRY_SLOTS) allowed[c->id] = true;
    };
    allow(mPlan.GetTarget());
    for (const aiMyUnit* u : g->GetMembers()) allow(mGame.GetCountry(u->GetPos()));
    // Working on a copy keeps the shared soft table intact for the next group.
    special = mSoft;
    if (aiUtil::theUtil) aiUtil::theUtil->FillTransferProhibitedTbl(special, allowed);
    return special;
  }

  // Money of an amphibious group goes to ships when ships are faster.
  void NavalTest(aiMyGroup* g) const {
    static myTable<bool> tblIsMySpecialSoftProhibited;
    const myTable<bool>& special = Narrow(g, tblIsMySpecialSoftProhibited);
    // The duty is changed before measuring because the turns depend on it.
    g->SetDuty(DT_NAVAL);
    const double t = g->GetTurnsTo(mTo, special);
    // At equal turns ships are twice as efficient (0.4 against 0.2). Against an amphibious group
    // at 4 turns (0.077), ships still win at 7 turns (0.085) and lose at 8 (0.072). A tie goes
    // back to amphibious and leaves the turns untouched.
    if (GetFactorOfEfficiency(DT_NAVAL, t) <= GetFactorOfEfficiency(DT_AMPH, g->GetTurnsToTarget()))
      g->SetDuty(DT_AMPH);
    else
      SetTurns(g, t);
  }

  bool NavalWanted(const aiMyGroup* g) const {
    return g->GetVirtualType() != VGT_NONE && g->GetDuty() == DT_AMPH && Enabled(UK_DSTR) &&
           mPlan.IsNavalSupportNeeded(false);
  }

 private:
  XGameData& mGame;
  aiPlan& mPlan;
  const myTable<bool>& mSoft;
  const myTable<bool>& mTo;
};

}  // namespace

// Plans are served in order of priority. For each one, groups are collected, filtered and scored,
// then ranked by distance and assigned one by one while the need lasts. During scoring the duty
// and turns of a candidate are overwritten, so those not taken must be restored at the end.
void aiManager::ExSupportPlans(const myList<aiPlan*>& plans, int depth, bool limited,
                               bool suspicious, AI_TASK task) {
  if (!pMyForces || !pGameData->logic_map) return;
  static myTable<bool> tblIsMySoftProhibited, tblIsTo;
  static myTable<bool> tblIsMySpecialSoftProhibited;
  const COLOR side = pGameData->player->color;
  const double horizon = SupportHorizon(pGameData->logic_map->GetWidth());
  const int discloseLimit = pGameData->CanDiscloseMore();

  std::vector<aiPlan*> order(plans.begin(), plans.end());
  // Priorities are refreshed before sorting, since earlier passes may have changed the forces they
  // rest on.
  for (aiPlan* p : order) p->UpdatePriority();
  std::stable_sort(order.begin(), order.end(), GreaterPriority);

  for (aiPlan* p : order) {
    const XCountry* c = p->GetTarget();
    if (!c) continue;
    if (!suspicious && p->IsTargetSuspiciousVirgin()) continue;
    // A controlled target still needs support while guerrilla money remains in it.
    if (pGameData->IsMyTerritoryControl(c) && c->am.amGuerilla <= 0) continue;

    myList<const XCountry*> supporters;
    GetSupporters(supporters, c, depth, true);
    myList<aiMyGroup*> candidates;
    // The order of these calls decides between candidates of equal rank. Groups that already have
    // a plan are included, which is why the scoring below must test whether they may be taken away
    // from it.
    pMyForces->GetGroups(candidates, false, c, nullptr, task, VGT_GUERILLA, DT_ANY);
    for (const XCountry* s : supporters)
      pMyForces->GetGroups(candidates, false, s, nullptr, task, VGT_NONE, DT_LAND);
    pMyForces->GetGroups(candidates, false, nullptr, nullptr, task, VGT_NONE, DT_AMPH);
    pMyForces->GetGroups(candidates, false, nullptr, nullptr, task, VGT_NONE, DT_NAVAL);
    pMyForces->GetGroups(candidates, false, nullptr, nullptr, task, VGT_DISCLOSURE, DT_ANY);
    pMyForces->GetGroups(candidates, false, nullptr, nullptr, task, VGT_TREASURE, DT_ANY);

    // The table is rebuilt for each plan because the invasion prohibition depends on the target.
    pGameData->BuildVerySoftProhibitedTbl(tblIsMySoftProhibited, side);
    if (aiUtil::theUtil) aiUtil::theUtil->FillInvasionProhibitedTbl(tblIsMySoftProhibited, c);
    p->BuildToTbl(tblIsTo, tblIsMySoftProhibited);
    const SupportPass pass(*pGameData, *p, tblIsMySoftProhibited, tblIsTo);

    // The plan's own amphibious money is tested first, so that a lack of ships is met from within
    // before other groups are drawn in.
    for (aiMyGroup* g : myList<aiMyGroup*>(p->GetGroups()))
      if (pass.NavalWanted(g)) pass.NavalTest(g);

    // Scoring.
    std::vector<aiMyGroup*> kept;
    for (aiMyGroup* g : candidates) {
      const bool isVirtual = g->GetVirtualType() != VGT_NONE;
      const XCountry* base = g->GetBase();
      // Money with purchases is already committed to hexes and cannot move to another plan.
      if (isVirtual && !static_cast<aiMyVirtualGroup*>(g)->GetPurchases().empty()) continue;
      // Money in a country that is neither untouched nor controlled can serve only the fight for
      // that country.
      if (isVirtual && base && !base->isVirgin() && !pGameData->IsMyTerritoryControl(base) &&
          !Same(base, c))
        continue;
      // A group made up entirely of this kind is of use only in its own base.
      if (g->GetValueOf(UK_TOWR) == g->GetValue() && !Same(base, c)) continue;
      if (limited && !isVirtual && g->GetDuty() == DT_NAVAL && p->GetEstEnNavalForces() == 0.0)
        continue;
      aiPlan* q = PlanOf(g);
      if (g->GetPlan() && !q) continue;
      if (q == p) continue;  // already working for this plan
      if (q) {
        // Being engaged with enemies unknown to this plan ties a group to its present one, unless
        // its whole value is in transports.
        const bool foreignEnemies =
            g->HasEnemies() && !p->HasCommonEnemies(g) && g->GetValueOf(UK_LTRN) < g->GetValue();
        if (foreignEnemies || g->GetTask() == TSK_MOBILE || !q->GetTarget() ||
            pGameData->IsMyTerritoryControl(q->GetTarget()) ||
            (!p->IsSupportNeeded(false) && (q->HasCommonEnemies(g) || !p->HasCommonEnemies(g))))
          continue;
      }
      const myTable<bool>& special = pass.Narrow(g, tblIsMySpecialSoftProhibited);
      AI_DUTY duty = g->GetDuty();
      double d = 0.0;
      if (!isVirtual) {
        d = g->GetValueOf(UK_TOWR) >= 1 ? 0.0 : g->GetTurnsTo(tblIsTo, special);
      } else {
        // Money has no fixed way of moving, so both duties are tried and the original one is put
        // back before the decision.
        const AI_DUTY was = g->GetDuty();
        g->SetDuty(DT_LAND);
        const double dl = g->GetTurnsTo(tblIsTo, special);
        g->SetDuty(DT_AMPH);
        const double da = g->GetTurnsTo(tblIsTo, special);
        g->SetDuty(was);
        duty = DT_LAND;
        d = dl;
        if (Enabled(UK_AMPH) &&
            GetFactorOfEfficiency(DT_LAND, dl) < GetFactorOfEfficiency(DT_AMPH, da)) {
          duty = DT_AMPH;
          d = da;
        }
      }
      // Not a number (a group without value) counts as out of reach.
      if (!(d <= 100.0)) continue;
      // The distance limit spares real land groups, which may come from farther away.
      if (limited && d > horizon && (isVirtual || g->GetDuty() != DT_LAND)) continue;
      const double sP = Score(duty, d, p->GetPriority());
      // The comparison is skipped for a group that shares enemies with this plan and none with its
      // present one; such a group changes over whatever the scores.
      if (q && (q->HasCommonEnemies(g) || !p->HasCommonEnemies(g))) {
        const double sQ = Score(g->GetDuty(), g->GetTurnsToTarget(), q->GetPriority());
        // An equal score keeps the group where it is, so it does not wander between plans.
        if (!(sP > sQ)) continue;
      }
      // Duty and turns are stored provisionally so that ranking and assignment can read them; the
      // last loop reverts them through the previous values.
      g->ChangeDuty(duty);
      g->SetTurnsToTarget(d);
      kept.push_back(g);
    }

    RankCandidates(kept);

    // Assignment.
    for (aiMyGroup* g : kept) {
      // Need is tested again before each group because every added one raises the own estimate;
      // the groups left over wait for the next plan.
      if (limited && !p->IsSupportNeeded(false)) break;
      const bool isVirtual = g->GetVirtualType() != VGT_NONE;
      // This is settled before any split below, which would make the money look like an already
      // divided remainder.
      const bool unsplitDisclosure = g->GetVirtualType() == VGT_DISCLOSURE && !g->GetPlan() &&
                                     g->GetBase() && g->GetValue() == g->GetBase()->am.amDisclosure;
      if (unsplitDisclosure && mDisclosures == discloseLimit) continue;
      // The test is repeated here because groups added earlier in this loop may have met the need
      // for ships.
      if (g->GetDuty() == DT_AMPH && pass.NavalWanted(g)) pass.NavalTest(g);
      if (limited && g->GetDuty() != DT_NAVAL && !p->IsLandSupportNeeded(false)) continue;
      if (limited && g->GetDuty() == DT_NAVAL && !p->IsNavalSupportNeeded(false)) continue;
      // Amphibious money waits until it can tip the balance: against an enemy estimate of 30, own
      // forces of 20 and a group of 8 are not enough, while a group of 10 is.
      if (isVirtual && g->GetDuty() == DT_AMPH &&
          (!p->HasCommonEnemies(g) || (g->GetPlan() && HasGroupOtherEnemies(g, p))) &&
          p->GetEstEnForces() > p->GetEstMyForces(true) + g->GetValue())
        continue;
      const AI_VIRTUAL_GROUP_TYPE vt = g->GetVirtualType();
      if ((vt == VGT_GUERILLA || vt == VGT_DISCLOSURE) && g->GetDuty() == DT_AMPH) {
        const int price = SupportPrice(UK_AMPH);
        // The amount is rounded down to whole units: 14 money at a price of 4 keeps 12 and splits
        // off 2. Money that cannot pay for a single unit is passed over.
        const int m = price > 0 ? price * (g->GetValue() / price) : 0;
        if (m == 0) continue;
        if (m < g->GetValue()) pMyForces->SeparateGroup(static_cast<aiMyVirtualGroup*>(g), m);
      }
      if (unsplitDisclosure) ++mDisclosures;
      // The turns are saved because leaving the old plan sets them to 0.0.
      const double turns = g->GetTurnsToTarget();
      if (aiPlanLink* old = g->GetPlan()) old->Remove(g);
      p->Add(g);
      g->SetTurnsToTarget(turns);
      // Previous and current turns are made equal, so the restoring loop below changes nothing for
      // a group that was taken; the repeated duty change serves the same end.
      g->SetPrevTurnsToTarget(turns);
      g->ChangeDuty(g->GetDuty());
    }

    // Candidates not taken get back their duty and turns.
    for (aiMyGroup* g : kept) {
      SetTurns(g, g->GetPrevTurnsToTarget());
      g->SetDuty(g->GetPrevDuty());
    }
  }
}

}  // namespace Windows
