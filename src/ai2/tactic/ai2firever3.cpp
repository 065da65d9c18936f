// The recursive fire distribution: a depth-first search over the enemies that
// the free shooters could destroy, each tested by a dynamic programme over
// the damage dealt whose steps are cheapest chains of redirected shots.
#include <algorithm>
#include <vector>

#include "ai2/tactic/ai2fire.h"
#include "platform/base/logging.h"
#include "platform/base/timestuff.h"

namespace Windows {

// Chooses which enemies to destroy by a depth-first search that tries both killing and skipping a
// candidate and keeps the plan of greatest value. The kill test builds states by damage dealt to
// one enemy; each step is a chain in which a new shot can free an earlier one. Forced shots come
// first, since they lower the hp that marking and sorting read. The search changes targets and hp
// and restores them on the way back, so the best plan is applied at the end. Chains live in the
// shared cells and must be applied before the next build overwrites them.
ai2RedirectCell* ai2TacticFire::Cell(int level, int enemy) {
  if (level < kFireMinLevel || level > kFireMaxLevel || enemy < 0 || enemy >= kFireCellEnemies)
    return nullptr;
  return &redirectCells[level];
}

void ai2TacticFire::PutRedirect(const ai2RedirectItem& item) {
  if (redirectHeap.GetCount() + 1 >= redirectHeap.GetCapacity())
    redirectHeap.Grow(2 * redirectHeap.GetCapacity() + 2);
  redirectHeap.Put(item);
}

// With shooter 0 reaching enemies 1 and 3, shooter 1 none and shooter 2 enemy 0, reachStart is 0,
// 2, 2, 3 and reachEnemies is 1, 3, 0. The shortcut compares only the counts, so
// DistributeFireVer3 forces a rebuild: a new table can have the same size.
void ai2TacticFire::BuildReach(bool always) {
  const int nShooters = shooters.GetSize();
  const int nEnemies = enemies.GetSize();
  if (!always && reachStart.GetSize() == nShooters + 1 && reachEnemyCount == nEnemies) return;
  int total = 0;
  for (int s = 0; s < nShooters; ++s)
    for (int e = 0; e < nEnemies; ++e) total += CanFire(s, e);
  reachStart.resize(nShooters + 1);
  reachEnemies.resize(total);
  int k = 0;
  for (int s = 0; s < nShooters; ++s) {
    reachStart[s] = k;
    for (int e = 0; e < nEnemies; ++e)
      if (CanFire(s, e)) reachEnemies[k++] = e;
  }
  reachStart[nShooters] = k;
  reachEnemyCount = nEnemies;
}

void ai2TacticFire::DistributeFireVer3() {
  const DWORD start = timeGetTime();
  // Room for 1,600 items per enemy; it starts smaller and grows as needed,
  // which keeps the order items leave in.
  redirectHeap.resize(std::min(kFireHeapPerEnemy * enemies.GetSize() + 10, kFireHeapStart));
  // The cells outlive this optimiser, so they are resized only when their bounds do not match
  // levels -8 to 15.
  if (redirectCells.GetShift() != kFireMinLevel || redirectCells.GetSize() != kFireMaxLevel + 1)
    redirectCells.resize(kFireMinLevel, kFireMaxLevel + 1);
  BuildReach(true);

  DistributeFireVer3FireNoChoice();
  DistributeFireVer3MarkPotentialDeads();
  DistributeFireVer3SortEnemiesByRelValue();

  variants = 0;
  DistributeFireVer3RecInit();
  DistributeFireVer3RecSearch(0);

  // The search has given back its hit points and targets, so the shots of the best plan are
  // charged here once. Forced shots are not inPlan and stand as -1 in bestTargets, which keeps
  // them from being charged twice.
  for (int s = 0; s < shooters.GetSize(); ++s) {
    const int t = bestTargets[s];
    if (t == -1) continue;
    shooters[s].target = t;
    enemies[t].hp -= shooters[s].power;
    shooters[s].locked = 1;
  }
  XSmartLog::WriteDebug("Final Fire Distribution. Variants = %d, KillValue = %f", variants,
                        bestKillValue);
  XSmartLog::WriteDebug("Time=%d", static_cast<int>(timeGetTime() - start));

  DistributeFireLockUsed();
  DistributeFireVer1();
}

void ai2TacticFire::DistributeFireVer3FireNoChoice() {
  // A forced shot can destroy an enemy and so leave another shooter with a single choice, hence
  // the repeated passes. Each change locks a shooter, which ends the loop.
  for (bool changed = true; changed;) {
    changed = false;
    for (int s = 0; s < shooters.GetSize(); ++s) {
      ai2MyUnitFire& sh = shooters[s];
      if (sh.locked || sh.target != -1) continue;
      int only = -1, count = 0;
      for (int e = 0; e < enemies.GetSize() && count < 2; ++e) {
        if (CanFire(s, e) && enemies[e].hp > 0) {
          only = e;
          ++count;
        }
      }
      if (count != 1) continue;
      enemies[only].hp -= sh.power;
      sh.target = only;
      sh.locked = 1;
      changed = true;
    }
  }
}

void ai2TacticFire::DistributeFireVer3MarkPotentialDeads() {
  for (int e = 0; e < enemies.GetSize(); ++e) {
    ai2EnUnitFire& en = enemies[e];
    en.potentialKill = 0;
    // The kill test tracks at most 15 hit points and 1,000 enemies.
    if (en.hp <= 0 || en.hp > kFireMaxPower || e >= kFireCellEnemies) continue;
    // Enemies are tested separately, so one shooter may count for several. The mark only filters
    // candidates; the kill test decides.
    int rest = en.hp;
    for (int s = 0; s < shooters.GetSize() && rest > 0; ++s)
      if (!shooters[s].locked && CanFire(s, e)) rest -= shooters[s].power;
    if (rest <= 0) en.potentialKill = 1;
  }
}

void ai2TacticFire::DistributeFireVer3SortEnemiesByRelValue() {
  std::vector<ai2EnUnitZombie> sorted;
  for (int e = 0; e < enemies.GetSize(); ++e) {
    const ai2EnUnitFire& en = enemies[e];
    if (!en.potentialKill) continue;
    // Marked enemies have hp above 0, so the division is defined. Value 200 with hp 2 gives 100
    // and goes before value 300 with hp 6, which gives 50; equal ratios keep enemy order.
    const ai2EnUnitZombie z{.enemy = e, .relValue = en.value / en.hp, .value = en.value};
    auto it = sorted.begin();
    while (it != sorted.end() && it->relValue >= z.relValue) ++it;
    sorted.insert(it, z);
  }
  potentialKills.resize(static_cast<int>(sorted.size()));
  for (int i = 0; i < potentialKills.GetSize(); ++i) potentialKills[i] = sorted[i];
}

void ai2TacticFire::DistributeFireVer3RecInit() {
  for (ai2MyUnitFire& s : shooters) s.inPlan = 0;
  for (ai2EnUnitFire& e : enemies) e.plannedKill = 0;
  currentKillValue = 0.0;
  bestKillValue = 0.0;
  bestTargets.resize(shooters.GetSize());
  bestTargets.fill(-1);
}

void ai2TacticFire::DistributeFireVer3RecSearch(int level) {
  const int nShooters = shooters.GetSize();
  if (level >= potentialKills.GetSize()) {
    if (currentKillValue > bestKillValue) {
      bestKillValue = currentKillValue;
      for (int s = 0; s < nShooters; ++s)
        bestTargets[s] = shooters[s].inPlan ? shooters[s].target : -1;
    }
    return;
  }
  // Past the limit the open branches end here and the best plan so far stands. Because killing is
  // tried before skipping, the first complete plan already takes enemies greedily in sorted order.
  if (++variants > variantLimit) return;

  std::vector<int> saved(nShooters);
  for (int s = 0; s < nShooters; ++s) saved[s] = shooters[s].target;

  const ai2EnUnitZombie kill = potentialKills[level];
  if (DistributeFireVer3CanKill(kill.enemy)) {
    currentKillValue += kill.value;
    enemies[kill.enemy].plannedKill = 1;
    DistributeFireVer3RecSearch(level + 1);
    enemies[kill.enemy].plannedKill = 0;
    currentKillValue -= kill.value;
    // Takes each changed shot off its new target and puts it back on the old one. inPlan is
    // cleared only for a shooter that was free before; otherwise it still serves a kill planned at
    // a shallower level.
    for (int s = 0; s < nShooters; ++s) {
      ai2MyUnitFire& sh = shooters[s];
      if (sh.target == saved[s]) continue;
      if (sh.target != -1) enemies[sh.target].hp += sh.power;
      sh.target = saved[s];
      if (saved[s] == -1)
        sh.inPlan = 0;
      else
        enemies[saved[s]].hp -= sh.power;
    }
  }
  DistributeFireVer3RecSearch(level + 1);
}

// Computes what a shooter gives up when a chain uses it. Planned kills offer nothing, so the
// values are renewed at each kill test. Value 200, power 3, hp and maxHp 10 give 60, and the power
// bonus of 1.3 makes it 78.
void ai2TacticFire::DistributeFireVer3RecalculateAlternateTargetValue() {
  BuildReach(false);
  for (int s = 0; s < shooters.GetSize(); ++s) {
    ai2MyUnitFire& sh = shooters[s];
    if (sh.locked) continue;
    sh.alternativeValue = kFireMinAlternative;
    for (int k = reachStart[s]; k < reachStart[s + 1]; ++k) {
      const ai2EnUnitFire& en = enemies[reachEnemies[k]];
      if (en.plannedKill || en.maxHp <= 0) continue;
      double v = en.value * std::min(sh.power, en.hp) / en.maxHp;
      v *= 1.0 + kFirePowerBonus * sh.power;
      if (v > sh.alternativeValue) sh.alternativeValue = v;
    }
  }
}

// Walks from the last link back to the start, which prevEnemy -1 marks. The state must be a copy
// of the one the chains were built from, because each shooter's old target is read from it.
void ai2TacticFire::ApplyChain(ai2DynamicFireStorage& state, const ai2RedirectItem& last) {
  int level = last.level, enemy = last.enemy, s = last.shooter;
  // A chain has a link per moved shooter; the bound keeps a malformed one finite.
  for (int links = 0; links <= shooters.GetSize(); ++links) {
    if (s < 0 || s >= shooters.GetSize()) return;
    const int power = shooters[s].power;
    const int t = state.targets[s];
    if (t != -1) state.hp[t] += power;
    state.hp[enemy] -= power;
    state.targets[s] = enemy;
    const ai2RedirectCell* cell = Cell(level, enemy);
    if (!cell || cell->prevEnemy[enemy] == -1) return;
    const int prevEnemy = cell->prevEnemy[enemy];
    const int prevLevel = cell->prevLevel[enemy];
    const ai2RedirectCell* prev = Cell(prevLevel, prevEnemy);
    if (!prev) return;
    s = prev->shooter[prevEnemy];
    enemy = prevEnemy;
    level = prevLevel;
  }
}

// State d holds the cheapest distribution found that deals d damage to e. With hp 5 and free
// shooters of power 2 and 4, state 0 leads to 2 and 4, and these to 6, which destroys e. If e has
// no hit points left, state 0 wins at cost 0 and the result is 1 with targets unchanged.
int ai2TacticFire::DistributeFireVer3CanKill(int e) {
  DistributeFireVer3RecalculateAlternateTargetValue();
  const int nShooters = shooters.GetSize();
  const int nEnemies = enemies.GetSize();
  const int hp = enemies[e].hp;
  if (hp > kFireMaxPower) return 0;

  ai2DynamicFireStorage* states = killStates;
  for (int d = 0; d < kFireStates; ++d) {
    ai2DynamicFireStorage& st = states[d];
    if (st.targets.GetSize() != nShooters) st.targets.resize(nShooters);
    if (st.hp.GetSize() != nEnemies) st.hp.resize(nEnemies);
    // Resetting the cost is enough for the later states, since targets and hp are copied in before
    // they are read.
    st.cost = kFireNoCost;
  }
  states[0].cost = 0.0;
  for (int s = 0; s < nShooters; ++s) states[0].targets[s] = shooters[s].target;
  for (int k = 0; k < nEnemies; ++k) states[0].hp[k] = enemies[k].hp;

  for (int d = 0; d < hp; ++d) {
    if (states[d].cost > kFireFound) continue;
    DistributeFireVer3BuildBestRedirectionSequence(states[d].targets, states[d].hp, e);
    // Each step adds at least 1 damage, so state d is final when it is extended, and the chains
    // are applied to copies of it.
    for (int d2 = d + 1; d2 <= kFireMaxPower; ++d2) {
      const ai2RedirectItem c = bestChain[d2 - d];
      if (c.cost > kFireFound || !(states[d].cost + c.cost < states[d2].cost)) continue;
      std::copy(states[d].targets.begin(), states[d].targets.end(), states[d2].targets.begin());
      std::copy(states[d].hp.begin(), states[d].hp.end(), states[d2].hp.begin());
      states[d2].cost = states[d].cost + c.cost;
      ApplyChain(states[d2], c);
    }
  }

  int best = -1;
  // Damage from hp up to 15 destroys e; among equal costs the least damage wins.
  for (int d = std::max(hp, 0); d <= kFireMaxPower; ++d)
    if (best == -1 || states[d].cost < states[best].cost) best = d;
  if (best == -1 || states[best].cost > kFireFound) return 0;
  const ai2DynamicFireStorage& st = states[best];
  for (int s = 0; s < nShooters; ++s) {
    if (shooters[s].target == st.targets[s]) continue;
    shooters[s].target = st.targets[s];
    shooters[s].inPlan = 1;
  }
  for (int k = 0; k < nEnemies; ++k) enemies[k].hp = st.hp[k];
  return 1;
}

// A whole chain costs just the alternativeValue of its first shooter, since the later ones leave
// targets that stay destroyed. For example, enemy m stands at 0 and a free shooter of power 3
// brings it to -3; a shooter of power 2 can then leave m at -1 and fire at e.
void ai2TacticFire::DistributeFireVer3BuildBestRedirectionSequence(myVector<int>& T,
                                                                   myVector<int>& H, int e) {
  const int nShooters = shooters.GetSize();
  const int nEnemies = enemies.GetSize();
  const int tracked = std::min(nEnemies, kFireCellEnemies);
  if (redirectCells.GetSize() <= redirectCells.GetShift())
    redirectCells.resize(kFireMinLevel, kFireMaxLevel + 1);
  BuildReach(false);
  if (redirectHeap.GetCapacity() == 0)
    redirectHeap.resize(std::min(kFireHeapPerEnemy * nEnemies + 10, kFireHeapStart));

  redirectHeap.Clear();
  for (ai2RedirectItem& c : bestChain) c = ai2RedirectItem{};
  for (int level = kFireMinLevel; level <= kFireMaxLevel; ++level) {
    ai2RedirectCell& cell = redirectCells[level];
    std::fill(cell.cost, cell.cost + tracked, kFireNoCost);
  }

  auto setCell = [this](int level, int enemy, int prevEnemy, int prevLevel, double cost,
                        int shooter) {
    ai2RedirectCell* cell = Cell(level, enemy);
    if (!cell) return false;
    cell->prevEnemy[enemy] = prevEnemy;
    cell->prevLevel[enemy] = prevLevel;
    cell->cost[enemy] = cost;
    cell->shooter[enemy] = shooter;
    return true;
  };
  auto powerOk = [](int power) { return power > 0 && power <= kFireMaxPower; };

  // Chain starts: shooters without a target, and unlocked shooters whose
  // target stays destroyed without them.
  for (int k = 0; k < nShooters; ++k) {
    const ai2MyUnitFire& sk = shooters[k];
    if (sk.locked || !powerOk(sk.power)) continue;
    const int t = T[k];
    // With H[t] at -3 a shooter of power 2 may leave its target; at -1 it may not.
    if (t != -1 && !(H[t] < 0 && sk.power <= -H[t])) continue;
    for (int r = reachStart[k]; r < reachStart[k + 1]; ++r) {
      const int m = reachEnemies[r];
      if (!enemies[m].potentialKill) continue;
      if (m == e) {
        // Levels below -8 have no cell: H[e] 3 and power 12 give -9, so that shot is refused.
        const int level = H[e] - sk.power;
        if (sk.alternativeValue < bestChain[sk.power].cost && Cell(level, e)) {
          bestChain[sk.power] = {sk.alternativeValue, level, e, k};
          setCell(level, e, -1, 0, sk.alternativeValue, k);
        }
      } else if (H[m] < 1 && t != m) {
        // Extra shots go to enemies already destroyed, where the added excess can free another
        // shooter.
        const int level = H[m] - sk.power;
        if (setCell(level, m, -1, 0, sk.alternativeValue, k))
          PutRedirect({sk.alternativeValue, level, m, k});
      }
    }
  }

  while (!redirectHeap.IsEmpty()) {
    const ai2RedirectItem item = redirectHeap.Get();
    const int h = item.level, m = item.enemy;
    // The cell may have been rewritten since the item was queued; a different shooter or a lower
    // cost there makes the item stale.
    const ai2RedirectCell* cell = Cell(h, m);
    if (!cell || m == e || !(item.cost <= cell->cost[m]) || cell->shooter[m] != item.shooter)
      continue;
    const double c = item.cost;
    for (int j = 0; j < nShooters; ++j) {
      const ai2MyUnitFire& sj = shooters[j];
      if (T[j] != m || sj.locked || sj.power > -h || !powerOk(sj.power)) continue;
      for (int r = reachStart[j]; r < reachStart[j + 1]; ++r) {
        const int m2 = reachEnemies[r];
        if (m2 == e) {
          const int level = H[e] - sj.power;
          if (c < bestChain[sj.power].cost && setCell(level, e, m, h, c, j))
            bestChain[sj.power] = {c, level, e, j};
        } else if (H[m2] < 1 && enemies[m2].potentialKill && T[j] != m2) {
          const int level = H[m2] - sj.power;
          const ai2RedirectCell* target = Cell(level, m2);
          // Links add no cost, so a chain that returns to one of its own cells cannot beat the
          // cost stored there. This keeps chains from circling and lets the heap run empty.
          if (target && c + kFireMinImprovement < target->cost[m2]) {
            setCell(level, m2, m, h, c, j);
            PutRedirect({c, level, m2, j});
          }
        }
      }
    }
  }
}

}  // namespace Windows
