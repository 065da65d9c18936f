// The tactical search of one own group's turn.
#include "ai/tactics/aitactic.h"

#include "ai/core/aiunit.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "ai/plans/aiplan.h"
#include "ai/tactics/aimoveoptimizer.h"
#include "ai2/core/hooks.h"
#include "platform/base/logging.h"
#include "platform/base/timestuff.h"

namespace Windows {

namespace {

// Picks a group's moves and fire for one turn. GetOptimal decides how many searches to run and
// which enemy units each one fears. GetSubOptimal grows a tree of moves level by level, takes the
// best moves of the whole tree, runs the fire search on each and returns the winner. The free
// functions filter and select the moves that go from level to level. Flags for threats, targets
// and destroyed units share one index order, that of the living enemies listed by EnemiesOf.
double SumOf(const aiMove* m) {
  return m->dNegative + m->dPositive;
}

void AdvanceProgress() {
  if (XAI2ProgressBar* bar = GetAI2ProgressBar()) bar->Inc();
}

// The enemy units the group's search weighs, the living ones in order.
void EnemiesOf(const aiMyGroup* group, myVector<aiEnUnit*>& out) {
  myList<aiEnUnit*> list;
  const AI_TASK task = group->GetTask();
  if (task == TSK_AVOID) {
    const auto* plan = dynamic_cast<const aiPlan*>(group->GetPlan());
    if (plan)
      plan->GetEnUnits(list);
    else
      QN_assert_failed("Plan", __FILE__, __LINE__);
  } else {
    group->GetEnUnits(list);
    const aiEnGroup* victim = group->GetVictim();
    // The victim's units go behind the group's own enemies, so the indexes of a mask built from
    // those enemies alone still fit. A victim that already counts as an enemy is skipped, or its
    // units would be listed twice.
    if ((task == TSK_PURSUE || task == TSK_MOVE) && victim && !group->IsEnemy(victim))
      for (aiEnUnit* u : victim->GetMembers()) list.push_back(u);
  }
  // GetOptimal applies the same filter before it sizes its mask; if the two differed, the mask's
  // flags would fall on the wrong units.
  list.remove_if([](const aiEnUnit* u) { return !u || u->IsDead(); });
  ListToVector(out, list);
}

// The plan's move chain, copied move by move back to the root.
aiMove* CopyChain(const aiMove* m) {
  aiMove* head = nullptr;
  aiMove* last = nullptr;
  for (; m; m = m->pParent) {
    auto* copy = new aiMove(*m);
    // The copied pointer still refers to the original parent. Clearing it lets the root's copy end
    // the chain, and the next round links the others to their copied parents.
    copy->pParent = nullptr;
    if (last)
      last->pParent = copy;
    else
      head = copy;
    last = copy;
  }
  return head;
}

}  // namespace

void GetRootMoves(myList<aiMove*>& out, const myList<aiMove*>& in) {
  out.clear();
  for (aiMove* m : in)
    if (m->CanBeRoot()) out.push_back(m);
}

void GetBestMoves(myList<aiMove*>& out, const myList<aiMove*>& in, int n, bool byEstimate) {
  myList<aiMove*> left = in;
  auto key = [byEstimate](const aiMove* m) { return byEstimate ? m->dEstimate : SumOf(m); };
  // The limit counts what out already holds: with 3 moves in it and n at 5, only two more are
  // added.
  while (!left.empty() && static_cast<int>(out.size()) < n) {
    auto best = left.begin();
    for (auto it = std::next(best); it != left.end(); ++it)
      if (key(*it) > key(*best)) best = it;
    out.push_back(*best);
    left.erase(best);
  }
}

void GetBestRootMoves(myList<aiMove*>& out, const myList<aiMove*>& in, int n) {
  myList<aiMove*> roots;
  GetRootMoves(roots, in);
  GetBestMoves(out, roots, n, true);
}

aiFire* aiTactic::GetOptimal(const aiMyGroup* group, double capitalBonus, const myTable<bool>& soft,
                             const myTable<bool>& prohibited,
                             const myTable<bool>& prohibitedForEnemy) const {
  // Being static, this is shared by all aiTactic objects and outlives the call, so asking again
  // for the same group leaves the progress bar alone.
  static int sLastGroup = 0;
  const bool fresh = group->GetID() != sLastGroup;
  const myVector<bool> none;
  aiFire* result = nullptr;
  const AI_TASK task = group->GetTask();
  if (task == TSK_AVOID || task == TSK_MOVE || group->GetDuty() != DT_LAND ||
      static_cast<int>(group->GetMembers().size()) > MAX_TWO_PASS_UNITS) {
    // These two steps match the two passes of the other branch; with the step at the end, both
    // paths advance the bar by three.
    if (fresh) {
      AdvanceProgress();
      AdvanceProgress();
    }
    result = GetSubOptimal(group, none, capitalBonus, soft, prohibited, prohibitedForEnemy);
  } else {
    myList<aiEnUnit*> list;
    group->GetEnUnits(list);
    list.remove_if([](const aiEnUnit* u) { return !u || u->IsDead(); });
    const int m = static_cast<int>(list.size());
    myVector<bool> mask(m);
    mask.fill(false);
    aiFire* first = GetSubOptimal(group, mask, capitalBonus, soft, prohibited, prohibitedForEnemy);
    if (fresh) AdvanceProgress();
    // Units that the first plan destroys cannot fire back. Flags of true, false, true give the
    // mask false, true, false, so only the middle unit is feared.
    for (int j = 0; j < m; ++j) mask[j] = !first->vDestroyed[j];
    aiFire* second = GetSubOptimal(group, mask, capitalBonus, soft, prohibited, prohibitedForEnemy);
    if (fresh) AdvanceProgress();
    bool same = true;
    for (int j = 0; j < m; ++j)
      if (first->vDestroyed[j] != second->vDestroyed[j]) same = false;
    delete first;
    // The second plan relied on the kills of the first. If its own kills differ, that assumption
    // no longer holds, and the plan fearing everyone replaces both.
    if (!same) {
      delete second;
      second = GetSubOptimal(group, none, capitalBonus, soft, prohibited, prohibitedForEnemy);
    }
    result = second;
  }
  if (fresh) AdvanceProgress();
  sLastGroup = group->GetID();
  return result;
}

aiFire* aiTactic::GetSubOptimal(const aiMyGroup* group, const myVector<bool>& mask,
                                double capitalBonus, const myTable<bool>& soft,
                                const myTable<bool>& prohibited,
                                const myTable<bool>& prohibitedForEnemy) const {
  ++mSearches;
  report("Tactics for G%d:", group->GetID());
  myVector<aiMyUnit*> units;
  ListToVector(units, group->GetMembers());
  myVector<aiEnUnit*> enemies;
  EnemiesOf(group, enemies);
  const int m = enemies.size();

  // Enemy units beyond the mask (a victim's units added to the group's
  // enemies) are feared.
  myVector<bool> threats(m);
  for (int j = 0; j < m; ++j) threats[j] = mask.size() == 0 || j >= mask.size() || mask[j];
  myVector<bool> targets(m);
  const AI_TASK task = group->GetTask();
  const aiEnGroup* victim = group->GetVictim();
  // A pursuing or moving group aims only at its victim's units; without a victim it has no
  // targets, just like an avoiding group.
  for (int j = 0; j < m; ++j) {
    if (task == TSK_AVOID) {
      targets[j] = false;
    } else if (task == TSK_PURSUE || task == TSK_MOVE) {
      const aiEnGroup* g = enemies[j]->pGroup;
      targets[j] = victim && g && g->GetID() == victim->GetID();
    } else {
      targets[j] = true;
    }
  }

  aiMoveOptimizer2 generator(units, enemies, targets, threats, pGame, pMap, group->GetTarget());
  aiMoveStorage storage;
  // The storage's moves in the order they were added.
  myList<aiMove*> stored;
  aiMove* root = new aiMove(units);
  myList<aiMove*> frontier{root};
  const aiSearchSize size = GetSearchSize(units.size(), group->GetDuty() == DT_NAVAL);

  DWORD generating = 0, newMoves = 0;
  DWORD levelEnd = timeGetTime();
  while (!frontier.empty()) {
    myList<aiMove*> next;
    // The threshold is set once per level, so a reduction made for one frontier move also applies
    // to the moves after it on that level.
    double threshold = 0.2;
    for (aiMove* move : frontier) {
      const DWORD start = timeGetTime();
      myList<aiMove*> out;
      for (int retry = 0; generator.GenerateGoodMoves(out, move, size.n, capitalBonus, threshold,
                                                      soft, prohibited, prohibitedForEnemy) == 1;
           ++retry) {
        if (retry == MAX_RETRIES) {
          report("dThreshold %f: keeping the moves found", threshold);
          break;
        }
        // A result of 1 rejects the batch, which is deleted here before out is filled again. The
        // threshold runs 0.2, 0.0, -0.2 and so on.
        delete_all_from_stlc(out);
        out.clear();
        threshold -= 0.2;
        report("dThreshold %f", threshold);
      }
      report("New Moves");
      const DWORD generated = timeGetTime();
      generating += generated - start;
      myList<aiMove*> fresh;
      storage.GetNewMoves(fresh, out);
      newMoves += timeGetTime() - generated;
      storage.Add(fresh);
      // Fresh moves all stay eligible for the final choice, including those that the frontier cut
      // below leaves out.
      stored.insert(stored.end(), fresh.begin(), fresh.end());
      next.insert(next.end(), fresh.begin(), fresh.end());
    }
    const DWORD selecting = timeGetTime();
    frontier.clear();
    GetBestRootMoves(frontier, next, size.k);
    levelEnd = timeGetTime();
    newMoves += levelEnd - selecting;
  }

  myList<aiMove*> best;
  // The frontier was cut by dEstimate, but this choice goes by the sum of dNegative and dPositive.
  GetBestMoves(best, stored, BEST_MOVES, false);
  // The root is not among the stored moves. Adding it here gives the fire search one move to
  // score, which plans.front() below depends on.
  if (best.empty()) {
    QN_assert_failed("! lstBestMoves.empty()", __FILE__, __LINE__);
    best.push_back(root);
  }
  const DWORD fireStart = timeGetTime();
  const DWORD bestMoves = fireStart - levelEnd;

  aiFireOptimizer optimizer(units, enemies, targets);
  myList<aiFire*> plans;
  for (aiMove* move : best) plans.push_back(optimizer.GetBestFire(move));
  const DWORD fireTime = timeGetTime() - fireStart;
  const aiFire* chosen = plans.front();
  // Only a strictly greater value replaces the choice, so of equal plans the one whose move ranked
  // higher wins.
  for (const aiFire* plan : plans)
    if (plan->GetFinalEst() > chosen->GetFinalEst()) chosen = plan;

  auto* result = new aiFire(CopyChain(chosen->pMove));
  result->dEstimate = chosen->dEstimate;
  result->vTargets = chosen->vTargets;
  result->vDestroyed = chosen->vDestroyed;
  report("Best Pos, Neg, Fire & Final: %f, %f, %f & %f", result->pMove->dPositive,
         result->pMove->dNegative, result->GetEst(), result->GetFinalEst());
  // The plans point at moves of the tree, which may share parents. Clearing pMove first keeps the
  // deletion of a plan away from them.
  for (aiFire* plan : plans) {
    plan->pMove = nullptr;
    delete plan;
  }
  report("Timing");
  report("nGeneratingTime = %d", static_cast<int>(generating));
  report("nGettingNewMoves = %d", static_cast<int>(newMoves));
  report("nGettingRootMoves = %d", 0);
  report("nGettingBestMoves = %d", static_cast<int>(bestMoves));
  report("nGettingFireForBestMoves = %d", static_cast<int>(fireTime));
  return result;
}

}  // namespace Windows
