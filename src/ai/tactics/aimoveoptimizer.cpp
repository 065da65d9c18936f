// The move generator: candidate lists, pruning and promotion of enumerated
// units, the enumeration of combinations and the ranking of the moves kept.
#include "ai/tactics/aimoveoptimizer.h"

#include <utility>

#include "ai/core/ailevel.h"
#include "ai/core/aiunit.h"
#include "ai/forces/aimyforces.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Ends the chain in mNext. It must stay above every real unit index, since some loops compare with
// it and others test the index range.
constexpr int kNoUnit = 100000;

// Inserts m before the first entry that `lower` says is below it, so after
// every entry that is equal or higher.
template <class Lower>
void InsertSorted(myList<aiMove*>& list, aiMove* m, Lower lower) {
  auto it = list.begin();
  while (it != list.end() && !lower(*it, m)) ++it;
  list.insert(it, m);
}

double Sum(const aiMove* m) {
  return m->dNegative + m->dPositive;
}

}  // namespace

// 12 units give n = 25 and k = 4, or 12 and 2 for a naval group. 40 units give 7 and 1, and the
// clamp lifts k to 2.
aiSearchSize GetSearchSize(int units, bool naval) {
  if (units < 1) units = 1;
  aiSearchSize s{.n = 300 / units, .k = 50 / units};
  if (naval) {
    s.n /= 2;
    s.k /= 2;
  }
  clamp(s.n, 5, 30);
  clamp(s.k, 2, 10);
  return s;
}

aiMoveGenerator::aiMoveGenerator(const myVector<aiMyUnit*>& units,
                                 const myVector<aiEnUnit*>& enemies, const myVector<bool>& targets,
                                 const myVector<bool>& threats, XGameData* game, XLogicMap* map,
                                 const XCountry* target, bool checkedCost)
    : pMap(map),
      pGame(game),
      mUnits(units),
      mEnemies(enemies),
      mTargets(targets),
      mThreats(threats),
      pTarget(target),
      mCheckedCost(checkedCost) {}

aiMoveOptimizer2::aiMoveOptimizer2(const myVector<aiMyUnit*>& units,
                                   const myVector<aiEnUnit*>& enemies,
                                   const myVector<bool>& targets, const myVector<bool>& threats,
                                   XGameData* game, XLogicMap* map, const XCountry* target)
    : aiMoveGenerator(units, enemies, targets, threats, game, map, target, false) {}

// The answer depends on the current mThreshold, which changes during one generation step: a task
// value of 3 is task-moving under 1 but enumerated under 5.
bool aiMoveOptimizer2::TaskMoving(int unit) const {
  return mUnits[unit]->nTaskValue > mThreshold;
}

int aiMoveGenerator::CostAt(int unit, XPOS p) const {
  const UNIT_ABILITY ability = mUnits[unit]->GetAbility();
  return mCheckedCost ? pMap->GetCostOfMoving(p, ability)
                      : pMap->GetCostOfMovingNOVALIDCHECK(p, ability);
}

// Marks the chosen hex with the hex the unit came from, which is what CanBe needs to detect a
// swap. Staying costs no movement, and a stacked unit that stays claims nothing, because the hex
// belongs to the first unit starting there.
void aiMoveGenerator::Place(int unit) {
  const XPOS h = Choice(unit);
  if (mStacked[unit] && h == mStart[unit]) return;
  mOccupied[h] = mStart[unit];
  if (!(h == mStart[unit])) mMP[unit] -= CostAt(unit, h);
}

// Undoes Place and must run while mChoice still points at the placed candidate. Pass refund as
// false only if the movement for that hex was never charged, or the unit gains points.
void aiMoveGenerator::Release(int unit, bool refund) {
  const XPOS h = Choice(unit);
  if (mStacked[unit] && h == mStart[unit]) return;
  mOccupied[h] = NO_XPOS;
  if (refund && !(h == mStart[unit])) mMP[unit] += CostAt(unit, h);
}

void aiMoveOptimizer2::GetGoodNeighbors(std::vector<XPOS>& list, XPOS p, int unit, double threshold,
                                        const myTable<bool>& forbidden) const {
  list.clear();
  const aiMyUnit* u = mUnits[unit];
  const UNIT_ABILITY ability = u->GetAbility();
  const int left = mMP[unit];
  const double here = GetDesirability(unit, p);
  XPOS around[6];
  int count = 0;
  for (int side = 0; side < 6; ++side) {
    const XPOS h = p + XLogicMap::pShifts[side];
    if (pMap->IsValid(h) && !forbidden[h]) around[count++] = h;
  }
  if (mStacked[unit]) {
    // A passenger gets its own hex as its single candidate.
    list.push_back(p);
  } else if (u->nTaskValue <= mThreshold) {
    list.push_back(p);
    for (int k = 0; k < count; ++k) {
      const XPOS h = around[k];
      // An enumerated unit may lose up to the threshold: with 10 here and a threshold of 3, a
      // neighbour worth 7 is listed and one worth 6 is not. The own hex comes first, whatever its
      // worth.
      if (pMap->GetCostOfMoving(h, ability) <= left && GetDesirability(unit, h) + threshold >= here)
        list.push_back(h);
    }
  } else {
    // A task-moving unit gets every hex it can afford, without the threshold, sorted from best to
    // worst. Seven entries are enough for six neighbours and the own hex.
    std::pair<XPOS, double> entries[7];
    int size = 0;
    entries[size++] = {p, here};
    for (int k = 0; k < count; ++k)
      if (pMap->GetCostOfMovingNOVALIDCHECK(around[k], ability) <= left)
        entries[size++] = {around[k], GetDesirability(unit, around[k])};
    for (int k = 0; k < size; ++k)
      for (int j = k + 1; j < size; ++j)
        if (entries[j].second > entries[k].second) std::swap(entries[j], entries[k]);
    for (int k = 0; k < size; ++k) list.push_back(entries[k].first);
  }
  report("Unit,tskval,ways %d %d %d", unit, u->nTaskValue, static_cast<int>(list.size()));
}

void aiMoveGenerator::Begin(const aiMove* parent, const myTable<bool>& prohibited) {
  const int units = mUnits.size();
  mMP = parent->vMP;
  mStart = parent->vPos;
  mCandidates.assign(units, {});
  mChoice.assign(units, 0);
  mForbidden = prohibited;
  // A unit with movement left may vacate its start hex, so others may plan to enter it even where
  // the table prohibits it.
  for (int i = 0; i < units; ++i)
    if (mMP[i] > 0) mForbidden[mStart[i]] = false;
  mStacked.assign(units, 0);
  // The first unit on a hex in index order is its occupant; only later ones count as stacked.
  for (int i = 0; i < units; ++i)
    for (int j = 0; j < i && !mStacked[i]; ++j)
      if (mStart[j] == mStart[i]) mStacked[i] = 1;
  if (static_cast<int>(mPositive.size()) != units) {
    mPositive.resize(units);
    mNegative.resize(units);
  }
}

void aiMoveGenerator::BuildCandidates(double threshold) {
  for (int i = 0; i < mUnits.size(); ++i)
    GetGoodNeighbors(mCandidates[i], mStart[i], i, threshold, mForbidden);
}

// A unit with one candidate cannot leave, so its hex is closed to the others. That can take away a
// neighbour's last way out, so the lists are rebuilt until a pass marks nothing. Each further pass
// needs a newly marked start hex, hence at most one pass per unit and a final one. On return the
// lists agree with mForbidden.
void aiMoveGenerator::ForbidStayingUnits(double threshold) {
  const int units = mUnits.size();
  for (int pass = 0; pass <= units; ++pass) {
    BuildCandidates(threshold);
    bool marked = false;
    for (int i = 0; i < units; ++i) {
      if (mCandidates[i].size() == 1 && !mForbidden[mStart[i]]) {
        mForbidden[mStart[i]] = true;
        marked = true;
      }
    }
    if (!marked) break;
  }
}

void aiMoveGenerator::ClearPlacement(const myTable<bool>& sized) {
  if (mOccupied.GetWidth() != sized.GetWidth() || mOccupied.GetHeight() != sized.GetHeight())
    mOccupied.resize(sized.GetWidth(), sized.GetHeight());
  mOccupied.fill(NO_XPOS);
  // An index equal to the list length means unplaced, so this must run after the lists have their
  // final length.
  for (int i = 0; i < mUnits.size(); ++i) mChoice[i] = static_cast<int>(mCandidates[i].size());
}

int aiMoveGenerator::Enumerate(myList<aiMove*>& kept, aiMove* parent, int n, double worst,
                               int first) {
  const int units = mUnits.size();
  const size_t keep = n > 0 ? static_cast<size_t>(n) : 0;
  int count = 0;
  int result = 0;
  for (;;) {
    if (rNextMove(first) == 0) break;
    double positive = 0.0, negative = 0.0;
    const double e = EstimateMove(positive, negative);
    // The first n combinations enter by count alone; later ones must beat the lowest sum kept.
    // With n = 5 the list can grow to 50, which leaves Rank a reserve when some moves turn out
    // impossible.
    if (e > worst || kept.size() < keep) {
      if (kept.size() >= 10 * keep && !kept.empty()) {
        delete kept.back();
        kept.pop_back();
      }
      myVector<XPOS> positions(units);
      for (int i = 0; i < units; ++i) positions[i] = Choice(i);
      // mMP holds what each unit has left after this combination, since Place has already charged
      // the costs; the new move starts from there in the next step.
      aiMove* m = new aiMove(positions, mMP, parent, 0.0, positive, negative);
      InsertSorted(kept, m, [](const aiMove* a, const aiMove* b) { return Sum(a) < Sum(b); });
      worst = Sum(kept.back());
    }
    if (++count > MAX_COMBINATIONS) {
      report("Number of combinations of movement exceed 10000");
      result = 1;
      break;
    }
  }
  report("Combs: %d", count);
  return result;
}

void aiMoveGenerator::Rank(myList<aiMove*>& out, myList<aiMove*>& kept, int n,
                           double (*combine)(const aiMove*, double)) {
  const size_t keep = n > 0 ? static_cast<size_t>(n) : 0;
  // Moves that cannot be carried out go first, so they neither take a place in the ranking nor
  // cost a look ahead.
  for (auto it = kept.begin(); it != kept.end();) {
    if (IsRealizable(*it)) {
      ++it;
    } else {
      delete *it;
      it = kept.erase(it);
    }
  }
  double worst = 10000.0;
  for (aiMove* m : kept) {
    // The estimate replaces the 0.0 the move was created with, and it alone decides the order in
    // out.
    m->dEstimate = combine(m, EstimateMoveForFuture(m));
    if (m->dEstimate > worst || out.size() < keep) {
      if (out.size() >= keep && !out.empty()) {
        delete out.back();
        out.pop_back();
      }
      InsertSorted(out, m,
                   [](const aiMove* a, const aiMove* b) { return a->dEstimate < b->dEstimate; });
      worst = out.back()->dEstimate;
    }
  }
}

// Lists of 7, 4 and 1 give 28, or 6 * 3 * 1 = 18 with lessOne, where a factor never drops below 1.
// The loop may stop early, so a result above stopAbove is good only for comparison.
double aiMoveOptimizer2::Product(bool lessOne, double stopAbove) const {
  double p = 1.0;
  for (int i = 0; i < mUnits.size(); ++i) {
    if (mUnits[i]->nTaskValue > mThreshold) continue;
    const double len = static_cast<double>(mCandidates[i].size());
    p *= lessOne ? (len - 1.0 > 1.0 ? len - 1.0 : 1.0) : len;
    if (p > stopAbove) break;
  }
  return p;
}

// Takes the unit with the smallest product of value and list length out of the enumeration until
// the rest fits. Six units with 7 candidates each give 6^6 = 46656, which is too many; without one
// of them 6^5 = 7776 passes.
void aiMoveOptimizer2::Prune() {
  // Every pass makes one enumerated unit task-moving, so at most one pass
  // per unit.
  for (int pass = 0; pass <= mUnits.size(); ++pass) {
    if (!(Product(true, MAX_PRODUCT) > MAX_PRODUCT)) return;
    int chosen = -1;
    double least = 0.0;
    for (int i = 0; i < mUnits.size(); ++i) {
      if (mUnits[i]->nTaskValue > mThreshold) continue;
      const double w =
          static_cast<double>(mUnits[i]->GetValue()) * static_cast<double>(mCandidates[i].size());
      if (chosen < 0 || w < least) {
        chosen = i;
        least = w;
      }
    }
    if (chosen < 0) return;
    // The sum is 6 or 10, above both values the threshold can have later in the step, so the unit
    // stays task-moving.
    mUnits[chosen]->nTaskValue = mThreshold + 5;
  }
}

// The reverse of Prune: the unit with the largest product of value and list length becomes
// enumerated. The limit is tested before each promotion, so the result may exceed it: from 1, two
// units with 7 candidates give 7, then 49, and the loop stops.
void aiMoveOptimizer2::Promote() {
  for (int pass = 0; pass <= mUnits.size(); ++pass) {
    if (!(Product(false, 1e300) <= MAX_PROMOTION_PRODUCT)) return;
    int chosen = -1;
    double most = 0.0;
    for (int i = 0; i < mUnits.size(); ++i) {
      if (mUnits[i]->nTaskValue <= mThreshold) continue;
      const double w =
          static_cast<double>(mUnits[i]->GetValue()) * static_cast<double>(mCandidates[i].size());
      if (chosen < 0 || w > most) {
        chosen = i;
        most = w;
      }
    }
    if (chosen < 0) return;
    // The value 1 is enumerated under either threshold. The lists are not rebuilt afterwards, so
    // the unit runs through its task-moving list, best hex first.
    mUnits[chosen]->nTaskValue = 1;
  }
}

// Sorts the chain by rising task value, so all enumerated units come before the task-moving ones;
// rNextMove relies on this when it treats the rest of the chain as one block. Values 10, 1 and 3
// give the order 1, 2, 0, with mFirst = 1.
void aiMoveOptimizer2::Order() {
  const int n = mUnits.size();
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (mUnits[order[j]]->nTaskValue < mUnits[order[i]]->nTaskValue)
        std::swap(order[i], order[j]);
  mNext.assign(n, kNoUnit);
  mFirst = n > 0 ? order[0] : kNoUnit;
  for (int k = 0; k + 1 < n; ++k) mNext[order[k]] = order[k + 1];
}

// Depends on the final candidate lists and on the threshold set just before, because links hold
// positions in those lists and exist only for task-moving units that are not stacked.
void aiMoveOptimizer2::BuildLinks() {
  const int w = pMap->GetWidth(), h = pMap->GetHeight();
  if (tblLinks.GetWidth() != w || tblLinks.GetHeight() != h) tblLinks.resize(w, h);
  avail_moves* cells = tblLinks.GetData();
  for (int k = 0; k < w * h; ++k) {
    cells[k].num = 0;
    cells[k].links.clear();
  }
  for (int i = 0; i < mUnits.size(); ++i) {
    if (!TaskMoving(i) || mStacked[i]) continue;
    for (int c = 0; c < static_cast<int>(mCandidates[i].size()); ++c) {
      avail_moves& rec = tblLinks[mCandidates[i][c]];
      if (rec.num == avail_moves::MAX_LINKS)
        QN_assert_failed("tblLinks[p].num!=8", "Original_Source/cpp/aiMove", __LINE__);
      rec.links.push_back({.unit = i, .choice = c});
      ++rec.num;
    }
  }
  const int units = mUnits.size();
  mCandidateValue.resize(units);
  mCandidateStarter.resize(units);
  for (int i = 0; i < units; ++i) {
    const std::vector<XPOS>& list = mCandidates[i];
    mCandidateValue[i].resize(list.size());
    mCandidateStarter[i].resize(list.size());
    for (size_t c = 0; c < list.size(); ++c) {
      mCandidateValue[i][c] = GetDesirability(i, list[c]);
      mCandidateStarter[i][c] = mStartIndex[list[c]];
    }
  }
}

int aiMoveOptimizer2::GenerateGoodMoves(myList<aiMove*>& out, aiMove* parent, int n,
                                        double capitalBonus, double threshold,
                                        const myTable<bool>& softProhibited,
                                        const myTable<bool>& prohibited,
                                        const myTable<bool>& prohibitedForEnemy) {
  const int units = mUnits.size();
  const int w = pMap->GetWidth(), h = pMap->GetHeight();
  // 1-2: the parent's state, the forbidden hexes and the start indices.
  Begin(parent, prohibited);
  if (mStartIndex.GetWidth() != w || mStartIndex.GetHeight() != h) mStartIndex.resize(w, h);
  mStartIndex.fill(-1);
  mThreshold = 5;
  pSoft = &softProhibited;

  // 3-4: desirability.
  for (int i = 0; i < units; ++i) GenerateDesirability(i, softProhibited, prohibitedForEnemy);
  // The fire tables are deleted once all maps are filled; later stages of the step read only the
  // desirability maps.
  for (aiEnUnit* e : mEnemies) SAFE_DELETE(e->pFireTable);
  if (capitalBonus > 0) ApplyCapitalPull(capitalBonus, softProhibited);

  // 5-8: candidate lists.
  if (ailevel != 3 || mNoMove) mThreshold = 1;
  BuildCandidates(threshold);
  DiscourageWantedHexes();
  ForbidStayingUnits(threshold);

  // 9-16: who is enumerated, in which order, and the links of the others.
  if (units > 0) Prune();
  // Pruned units now count as task-moving and need the other kind of list, so the lists are built
  // again before anything stores positions in them.
  BuildCandidates(threshold);
  ClearPlacement(softProhibited);
  Promote();
  // After a step that kept nothing, the whole group is placed jointly, which yields at most one
  // combination. This must follow Promote, whose values it overrides.
  if (mNoMove)
    for (aiMyUnit* u : mUnits) u->nTaskValue = 10;
  Order();
  mThreshold = ailevel == 3 ? 5 : 1;
  BuildLinks();

  // 17-20: enumeration, then the moves that can be made, ranked with the
  // next step.
  myList<aiMove*> kept;
  const int result = Enumerate(kept, parent, n, 1000000.0, mFirst);
  // Nothing kept includes the case of an empty group. The flag changes the next call on this
  // generator, and the first step that keeps a move clears it.
  if (kept.empty()) {
    mNoMove = 1;
    return 0;
  }
  mNoMove = 0;
  Rank(out, kept, n, [](const aiMove* m, double future) {
    // The look ahead weighs three times as much as the step itself: a future of 40 and a step sum
    // of 20 give (120 + 20) / 4 = 35.
    return (3.0 * future + m->dNegative + m->dPositive) / 4;
  });
  return result;
}

int aiMoveOptimizer2::rNextMove(int unit) {
  if (unit < 0 || unit >= mUnits.size()) return 0;
  const int next = mNext[unit];
  const bool hasNext = next >= 0 && next < mUnits.size();
  if (TaskMoving(unit)) {
    // The task chain: this unit and every one after it.
    if (!Placed(unit)) {
      // The joint placement counts only if every unit of the chain got a hex; otherwise the
      // partial result is taken back.
      int r = rNextMoveSpendMPForTaskMOVE(unit);
      for (int u = unit; u != kNoUnit; u = mNext[u])
        if (!Placed(u)) r = 0;
      for (int u = unit; u != kNoUnit; u = mNext[u]) {
        if (!Placed(u)) continue;
        if (r == 0) {
          // No refund, because movement is charged only in the success branch below.
          Release(u, false);
          mChoice[u] = static_cast<int>(mCandidates[u].size());
        } else if (!(Choice(u) == mStart[u])) {
          mMP[u] -= CostAt(u, Choice(u));
        }
      }
      return r;
    }
    // The chain offers one arrangement per combination of the enumerated units. On the second
    // visit it is released, with refund, and 0 tells the caller to advance an enumerated unit.
    for (int u = unit; u != kNoUnit; u = mNext[u]) {
      if (!Placed(u)) continue;
      Release(u, true);
      mChoice[u] = static_cast<int>(mCandidates[u].size());
    }
    return 0;
  }

  return rNextEnumerated(unit, hasNext ? next : kNoUnit);
}

// Works as a counter in which the last unit turns fastest: with candidates A, B and C, D the order
// is AC, AD, BC, BD, less those that CanBe rejects. A placed unit first lets the later ones
// advance and changes its own hex only when they have run through.
int aiMoveGenerator::rNextEnumerated(int unit, int next) {
  const bool hasNext = next >= 0 && next < mUnits.size();
  const int end = static_cast<int>(mCandidates[unit].size());
  if (!Placed(unit)) {
    mChoice[unit] = 0;
  } else {
    if (hasNext && rNextMove(next) == 1) return 1;
    // Release reads the current choice, so it has to come before the increment.
    Release(unit, true);
    ++mChoice[unit];
  }
  for (;;) {
    while (mChoice[unit] != end && !CanBe(unit)) ++mChoice[unit];
    // The index stays at the list length, which marks the unit as unplaced; the next call then
    // starts again at candidate 0.
    if (mChoice[unit] == end) return 0;
    Place(unit);
    if (!hasNext || rNextMove(next) == 1) return 1;
    Release(unit, true);
    ++mChoice[unit];
  }
}

int aiMoveGenerator::CanBe(int unit) const {
  const XPOS h = Choice(unit);
  if (mStacked[unit] && h == mStart[unit]) return 1;
  if (!(mOccupied[h] == NO_XPOS)) return 0;
  // The unit now on this one's start hex came from h, so the two would trade places. Longer rings
  // pass here and are caught by IsRealizable.
  if (mOccupied[mStart[unit]] == h) return 0;
  return 1;
}

double aiMoveGenerator::EstimateMove(double& positive, double& negative) const {
  positive = 0.0;
  negative = 0.0;
  for (int i = 0; i < mUnits.size(); ++i) {
    const XPOS h = Choice(i);
    positive += mPositive[i][h];
    negative += mNegative[i][h];
  }
  return positive + negative;
}

// Replays the move from the parent's positions: units that stay come first, then each round moves
// the lowest-indexed unit whose target is free. If A goes from 1 to 2 and B from 2 to 3, B moves
// first. It overwrites mOccupied, so it must not run in the middle of an enumeration.
int aiMoveGenerator::IsRealizable(aiMove* move) {
  const aiMove* parent = move->pParent;
  if (!parent) return 0;
  const int units = move->vPos.size();
  mOccupied.fill(NO_XPOS);
  for (int i = 0; i < units; ++i) mOccupied[parent->vPos[i]] = parent->vPos[i];
  myVector<int> order(units);
  std::vector<bool> done(units, false);
  int count = 0;
  for (int i = 0; i < units; ++i) {
    if (move->vPos[i] == parent->vPos[i]) {
      order[count++] = i;
      done[i] = true;
    }
  }
  // Each round moves one more unit, so at most one round per unit.
  for (int round = 0; round < units; ++round) {
    int found = -1;
    for (int i = 0; i < units && found < 0; ++i)
      if (!done[i] && mOccupied[move->vPos[i]] == NO_XPOS) found = i;
    // The units left over wait for hexes that are still held, as in a ring, so no order exists and
    // vOrder stays unset.
    if (found < 0) break;
    mOccupied[parent->vPos[found]] = NO_XPOS;
    mOccupied[move->vPos[found]] = parent->vPos[found];
    order[count++] = found;
    done[found] = true;
  }
  if (count != units) return 0;
  move->vOrder = order;
  return 1;
}

// Looks one turn step ahead with the movement each unit has left in this move. Units are valued
// independently, so two of them may count the same hex.
double aiMoveGenerator::EstimateMoveForFuture(const aiMove* move) {
  const int units = mUnits.size();
  myList<XPOS> reach;
  auto Reach = [&](int i) {
    reach.clear();
    const aiMyUnit* u = mUnits[i];
    pMap->GetNearestAreas(reach, u->GetAbility(), move->vPos[i], u->GetMaxMP(), move->vMP[i], false,
                          mForbidden, true, false);
  };
  for (int i = 0; i < units; ++i) {
    Reach(i);
    // A unit whose reach is a single hex blocks it for the others, so all such hexes are marked
    // before the second pass measures the reach that counts.
    if (reach.size() == 1) mForbidden[move->vPos[i]] = true;
  }
  double total = 0.0;
  for (int i = 0; i < units; ++i) {
    Reach(i);
    // A unit with an empty reach adds this low value, which pushes the move down the ranking.
    double best = -10000.0;
    for (const XPOS& p : reach) {
      const double d = GetDesirability(i, p);
      if (d > best) best = d;
    }
    total += best;
  }
  for (int i = 0; i < units; ++i) mForbidden[move->vPos[i]] = false;
  return total;
}

// Members are matched to positions by their order in the group, so the move must have been made
// for the same member order. Members beyond the move's positions are not counted, and a null
// argument gives 0.
int GetTotalHPOfStandingOn(const aiMyGroup* group, const aiMove* move, const XCountry* country,
                           const XLogicMap* map) {
  if (!group || !move || !country || !map) return 0;
  int total = 0;
  int i = 0;
  for (const aiMyUnit* u : group->GetMembers()) {
    if (i >= move->vPos.size()) break;
    const XPOS p = move->vPos[i++];
    // The position is checked first because the country lookup takes raw coordinates.
    if (map->IsValid(p) && map->GetCountry(p.x, p.y) == static_cast<uint32_t>(country->id))
      total += u->GetHP();
  }
  return total;
}

}  // namespace Windows
