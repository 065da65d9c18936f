// Joint placement of the task-moving units: pass by pass, the single best
// chain of displacements (A onto the hex B leaves, B onto C's ... ending on
// a free hex), until nothing gains.
#include <utility>
#include <vector>

#include "ai/core/aiunit.h"
#include "ai/tactics/aimoveoptimizer.h"

namespace Windows {

namespace {

constexpr double kUnplacedBase = 100000.0;
constexpr double kLeastGain = 0.00001;

}  // namespace

int aiMoveOptimizer2::rNextMoveSpendMPForTaskMOVE(int unit) {
  const int units = mUnits.size();
  mTaskChain.clear();
  // A stacked unit stands on its own hex outside the chains.
  for (int u = unit; u >= 0 && u < units; u = mNext[u]) {
    if (mStacked[u])
      mChoice[u] = 0;
    else
      mTaskChain.push_back(u);
  }
  mBase.assign(units, 0.0);
  mReached.assign(units, 0);
  mStamp.assign(units, 0);
  mBestChoice.assign(units, 0);
  for (int u : mTaskChain) {
    mChoice[u] = static_cast<int>(mCandidates[u].size());
    mUnits[u]->dChainValue = -10000000.0;
  }
  const int capacity = 7 * units + 10;
  if (mHeap.GetCapacity() < capacity)
    mHeap.resize(capacity);
  else
    mHeap.Clear();
  // Keeps the heap's order and grows it when it is full.
  auto Put = [this](const PandReal& e) {
    if (mHeap.GetCount() + 1 >= mHeap.GetCapacity()) {
      QN_assert_failed(detail::kRevertHeapFull, "Original_Source/include/helpers", __LINE__);
      mHeap.Grow(2 * mHeap.GetCapacity());
    }
    mHeap.Put(e);
  };
  int stampCounter = 0;

  if (mNoMove) {
    for (int u : mTaskChain) {
      const std::vector<XPOS>& list = mCandidates[u];
      int at = 0;
      while (at < static_cast<int>(list.size()) && !(list[at] == mStart[u])) ++at;
      if (at == static_cast<int>(list.size())) return 0;
      mChoice[u] = at;
      mOccupied[mStart[u]] = mStart[u];
    }
  }

  for (int pass = 0; pass < 3 * units; ++pass) {
    // Scan: each unit's own best move, the units behind it stamped.
    for (int u : mTaskChain) {
      aiMyUnit* wu = mUnits[u];
      mReached[u] = 0;
      wu->dChainValue = -100000.0;
      if (!WalkDisplacements(u, ++stampCounter)) return 0;
      const std::vector<double>& values = mCandidateValue[u];
      const std::vector<int>& starters = mCandidateStarter[u];
      mBase[u] = Placed(u) ? -values[mChoice[u]] : kUnplacedBase;
      wu->nChainFlag = 0;
      const std::vector<XPOS>& list = mCandidates[u];
      for (int c = 0; c < static_cast<int>(list.size()); ++c) {
        const int o = starters[c];
        if (!(o == -1 || o == u || (Placed(o) && mStamp[o] != mStamp[u]))) continue;
        if (!(mOccupied[list[c]] == NO_XPOS)) continue;
        const double value = mBase[u] + values[c];
        if (!wu->nChainFlag || value > wu->dChainValue) {
          wu->nChainFlag = 1;
          wu->dChainValue = value;
          mBestChoice[u] = c;
        }
      }
      if (Placed(u)) Put(PandReal(mStart[u], wu->dChainValue));
    }

    // Propagation: a unit may take the hex another leaves for its best.
    while (!mHeap.IsEmpty()) {
      const PandReal top = mHeap.Get();
      const int x = mStartIndex[top.pos];
      if (x < 0 || mReached[x]) continue;
      mReached[x] = 1;
      if (!Placed(x)) continue;
      const XPOS h = Choice(x);
      for (const avail_moves::Link& link : tblLinks[h].links) {
        const int w = link.unit;
        if (mReached[w]) continue;
        const double value = top.value + mCandidateValue[w][link.choice] + mBase[w];
        aiMyUnit* ww = mUnits[w];
        if (value > ww->dChainValue) {
          mBestChoice[w] = link.choice;
          ww->nChainFlag = 1;
          ww->dChainValue = value;
          Put(PandReal(mStart[w], value));
        }
      }
    }

    // Choice: the greatest gain, the first of equal ones. A chain that would
    // close a ring of units (each on the next one's start hex) cannot be
    // made one unit after another: it is undone and the next best taken.
    for (;;) {
      int chosen = -1;
      double best = 0.0;
      for (int u : mTaskChain) {
        const aiMyUnit* wu = mUnits[u];
        if (wu->nChainFlag && wu->dChainValue > 0.0 && (chosen < 0 || wu->dChainValue > best)) {
          chosen = u;
          best = wu->dChainValue;
        }
      }
      if (!(best > kLeastGain)) return 1;
      if (ApplyChain(chosen, stampCounter)) break;
      mUnits[chosen]->nChainFlag = 0;
    }
  }
  return 1;
}

bool aiMoveOptimizer2::WalkDisplacements(int unit, int stamp) {
  const int units = mUnits.size();
  XPOS p = mStart[unit];
  for (int step = 0; step <= units; ++step) {
    const int o = mStartIndex[p];
    if (o == -1 || mStamp[o] == stamp) return false;
    mStamp[o] = stamp;
    if (mOccupied[p] == p) break;
    p = mOccupied[p];
    if (p == NO_XPOS) break;
  }
  return true;
}

bool aiMoveOptimizer2::ApplyChain(int chosen, int& stampCounter) {
  const int units = mUnits.size();
  // What the chain changes, to undo it.
  std::vector<std::pair<int, int>> choices;
  std::vector<std::pair<XPOS, XPOS>> cells;
  auto SetCell = [&](const XPOS& h, const XPOS& v) {
    cells.emplace_back(h, mOccupied[h]);
    mOccupied[h] = v;
  };
  // A unit moves at most once.
  int u = chosen;
  for (int step = 0; step < units && u >= 0 && u < units; ++step) {
    if (Placed(u) && mOccupied[Choice(u)] == mStart[u]) SetCell(Choice(u), NO_XPOS);
    choices.emplace_back(u, mChoice[u]);
    mChoice[u] = mBestChoice[u];
    const XPOS t = Choice(u);
    const XPOS q = mOccupied[t];
    SetCell(t, mStart[u]);
    if (q == NO_XPOS) break;
    u = mStartIndex[q];
  }
  // A ring holds a unit that moved: the walk from its start comes back.
  bool ring = false;
  for (const auto& moved : choices)
    if (!WalkDisplacements(moved.first, ++stampCounter)) ring = true;
  if (!ring) return true;
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) mOccupied[it->first] = it->second;
  for (auto it = choices.rbegin(); it != choices.rend(); ++it) mChoice[it->first] = it->second;
  return false;
}

}  // namespace Windows
