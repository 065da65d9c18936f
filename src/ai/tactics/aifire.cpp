// Fire plans of the first opponent and the search for the best one.
#include "ai/tactics/aifire.h"

#include "ai/core/ailevel.h"
#include "ai/core/aiunit.h"

namespace Windows {

// Each parent link is read before its move is deleted, because the walk continues from it. A plan
// whose pMove is null deletes nothing.
aiFire::~aiFire() {
  for (aiMove* m = pMove; m;) {
    aiMove* parent = m->pParent;
    delete m;
    m = parent;
  }
}

double aiFire::GetFinalEst() const {
  // A plan without a move counts only its fire. With one, the move's two sums are added: an
  // estimate of 12 with sums of -5 and 8 gives 15.
  return dEstimate + (pMove ? pMove->dNegative + pMove->dPositive : 0.0);
}

// mHPLeft gets its size here and is only refilled later, so the enemy list must not grow while the
// optimizer is in use.
aiFireOptimizer::aiFireOptimizer(const myVector<aiMyUnit*>& units,
                                 const myVector<aiEnUnit*>& enemies, const myVector<bool>& flags)
    : mUnits(units), mEnemies(enemies), mFlags(flags), mHPLeft(enemies.size(), 0) {}

// Only the first unit is looked at: if it has no pUnit, the fixed limit applies to the whole
// group.
int aiFireOptimizer::GetLimit() const {
  if (mUnits.size() > 0 && mUnits[0] && !mUnits[0]->pUnit) return 250000;
  return ailevel * 25000;
}

void aiFireOptimizer::GetTargets(const aiMove* m) {
  mTargets.assign(mUnits.size(), {});
  for (int i = 0; i < mUnits.size(); ++i) {
    const aiMyUnit* unit = mUnits[i];
    std::vector<int>& list = mTargets[i];
    if (unit && !unit->bStand && m && i < m->vPos.size()) {
      const XPOS at = m->vPos[i];
      const int low = unit->GetMinWR(), high = unit->GetMaxWR();
      for (int j = 0; j < mEnemies.size(); ++j) {
        const aiEnUnit* enemy = mEnemies[j];
        if (!enemy || enemy->IsDead() || enemy->IsInside()) continue;
        const int d = HexDistance(at, enemy->GetPos());
        if (low <= d && d <= high) list.push_back(j);
      }
    }
    // With at least one entry in every list, the search can read entry 0 and count through the
    // choices without a special case for idle units.
    if (list.empty()) list.push_back(NoTarget());
  }
}

// A choice outside the list counts as no target instead of reading past its end.
int aiFireOptimizer::Chosen(int i, const myVector<int>& choice) const {
  const std::vector<int>& list = mTargets[i];
  const int c = choice[i];
  return c >= 0 && c < static_cast<int>(list.size()) ? list[c] : NoTarget();
}

void aiFireOptimizer::GetHPLeft(const myVector<int>& choice) const {
  for (int j = 0; j < mEnemies.size(); ++j) mHPLeft[j] = mEnemies[j]->GetHP();
  for (int i = 0; i < mUnits.size() && i < static_cast<int>(mTargets.size()); ++i) {
    const int j = Chosen(i, choice);
    if (j != NoTarget()) mHPLeft[j] -= mUnits[i]->GetWD();
  }
}

double aiFireOptimizer::EstimateFire(const myVector<int>& choice) const {
  GetHPLeft(choice);
  double sum = 0.0;
  for (int j = 0; j < mEnemies.size(); ++j) {
    const aiEnUnit* e = mEnemies[j];
    // An enemy left alive scores by the damage done, so an untouched one adds 0.
    if (mHPLeft[j] > 0)
      sum += e->GetXValue(0) - e->GetXValue(e->GetHP() - mHPLeft[j]);
    else
      sum += e->GetValue() + e->GetWD();
  }
  return sum;
}

// Damage to enemy j runs from its lowest to its highest sum over the units
// that can fire at it; the table holds EstimateFire's term for each.
void aiFireOptimizer::BuildScoreTables() {
  const int m = mEnemies.size();
  // Damages of 3 and 4 on one enemy give low 0, high 7 and a row of 8 entries. Negative damage
  // goes into low, so 0 always lies within the row.
  std::vector<int> low(m, 0), high(m, 0);
  for (int i = 0; i < mUnits.size(); ++i) {
    const int wd = mUnits[i]->GetWD();
    for (int j : mTargets[i]) {
      if (j == NoTarget()) continue;
      (wd < 0 ? low[j] : high[j]) += wd;
    }
  }
  mScores.assign(m, {});
  mLow = low;
  for (int j = 0; j < m; ++j) {
    const aiEnUnit* e = mEnemies[j];
    const int hp = e->GetHP();
    const double kept = e->GetXValue(0);
    const double destroyed = e->GetValue() + e->GetWD();
    std::vector<double>& row = mScores[j];
    row.resize(static_cast<size_t>(high[j] - low[j] + 1));
    for (int d = low[j]; d <= high[j]; ++d) {
      // With 5 hit points and a row for 0 to 7, entries 0 to 4 hold partial losses and 5 to 7 the
      // same destroyed score.
      const int left = hp - d;
      row[d - low[j]] = left > 0 ? kept - e->GetXValue(hp - left) : destroyed;
    }
  }
}

// Counts through the choices like an odometer and keeps a running damage sum per enemy, so scoring
// an assignment takes one table lookup per enemy. Two units with 2 and 3 targets give 6
// assignments.
aiFire* aiFireOptimizer::GetBestFire(aiMove* m) {
  GetTargets(m);
  BuildScoreTables();
  const int n = mUnits.size(), enemies = mEnemies.size();
  myVector<int> choice(n), best(n);
  std::vector<int> wd(n), damage(enemies, 0);
  for (int i = 0; i < n; ++i) {
    wd[i] = mUnits[i]->GetWD();
    const int j = mTargets[i][0];
    if (j != NoTarget()) damage[j] += wd[i];
  }
  float bestEstimate = -1.0f;
  const int limit = GetLimit();
  mCount = 0;
  for (;;) {
    double sum = 0.0;
    for (int j = 0; j < enemies; ++j) sum += mScores[j][damage[j] - mLow[j]];
    const float e = static_cast<float>(sum);
    // Strictly greater, so the earliest of equal assignments wins. Sums that round to the same
    // float count as equal.
    if (e > bestEstimate) {
      best = choice;
      bestEstimate = e;
    }
    // Unit 0 turns fastest.
    int i = 0;
    for (; i < n; ++i) {
      const std::vector<int>& list = mTargets[i];
      const int from = list[choice[i]];
      choice[i] = choice[i] + 1 < static_cast<int>(list.size()) ? choice[i] + 1 : 0;
      const int to = list[choice[i]];
      if (from != NoTarget()) damage[from] -= wd[i];
      if (to != NoTarget()) damage[to] += wd[i];
      // A unit that wraps to 0 hands the turn to the next one; i reaches n only when all have
      // wrapped, which ends the search.
      if (choice[i] != 0) break;
    }
    if (++mCount > limit) {
      report("Number of combinations of firing exceed 50000");
      break;
    }
    if (i == n) break;
  }

  auto* fire = new aiFire(m);
  fire->vTargets.resize(n);
  for (int i = 0; i < n; ++i) {
    const int j = Chosen(i, best);
    fire->vTargets[i] = j == NoTarget() ? nullptr : mEnemies[j];
  }
  // The search tracks damage only, so the hit points are worked out here, once, for the winning
  // choice.
  GetHPLeft(best);
  fire->vDestroyed.resize(enemies);
  for (int j = 0; j < enemies; ++j) fire->vDestroyed[j] = mHPLeft[j] < 1;
  fire->dEstimate = bestEstimate;
  return fire;
}

}  // namespace Windows
