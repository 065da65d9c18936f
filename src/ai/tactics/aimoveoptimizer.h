// The move generator of the tactical search: from one candidate move of a
// group, the best moves in which every unit has gone at most one hex further.
#pragma once

#include <vector>

#include "ai/tactics/aimove.h"
#include "rules/data/helpers.h"
#include "rules/map/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class XLogicMap;
class aiEnUnit;
class aiMyGroup;
class aiMyUnit;

// Widths of one tactical search: n moves kept per generation step, k moves
// continued per level. n = 300 / units and k = 50 / units, each halved for a
// naval group, then clamped to 5..30 and 2..10. A group of no units counts
// as one unit.
struct aiSearchSize {
  int n = 0;
  int k = 0;
};
aiSearchSize GetSearchSize(int units, bool naval);

// A hex with a double; max-heaps order by the double.
struct PandReal {
  XPOS pos;
  double value = 0.0;

  PandReal() = default;
  PandReal(const XPOS& p, double v) : pos(p), value(v) {}
  friend bool operator<(const PandReal& a, const PandReal& b) { return a.value < b.value; }
};

// The task-moving units that may enter one hex: unit index and the hex's
// place in that unit's candidate list, in the order they were added. Seven
// links are the design's size; further links are reported and kept.
struct avail_moves {
  static constexpr int MAX_LINKS = 7;
  struct Link {
    int unit = 0;
    int choice = 0;
  };
  int num = 0;
  std::vector<Link> links;
};

class aiMoveOptimizer2 {
 public:
  // Units give every per-unit table its index; the flags run per enemy unit.
  // Everything passed by reference or pointer must outlive the generator.
  aiMoveOptimizer2(const myVector<aiMyUnit*>& units, const myVector<aiEnUnit*>& enemies,
                   const myVector<bool>& targets, const myVector<bool>& threats, XGameData* game,
                   XLogicMap* map, const XCountry* target);
  aiMoveOptimizer2(const aiMoveOptimizer2&) = delete;
  aiMoveOptimizer2& operator=(const aiMoveOptimizer2&) = delete;

  // Above this many combinations the enumeration stops (it tries one more).
  static constexpr int MAX_COMBINATIONS = 10000;
  // The pruning keeps the product of the enumerated units' choices, less
  // one each, at or below this.
  static constexpr double MAX_PRODUCT = 15000.0;
  // The promotion makes units enumerated while the product of the
  // enumerated units' list lengths is at or below this.
  static constexpr double MAX_PROMOTION_PRODUCT = 39.0;

  // Appends up to n new moves one step on from `parent`, best first, to
  // `out` (the caller owns them). Returns 1 when the enumeration hit its
  // limit (the moves kept so far are still returned), else 0. A step that
  // keeps no move sets the no-move flag for the next call. The three tables
  // are sized to the map.
  int GenerateGoodMoves(myList<aiMove*>& out, aiMove* parent, int n, double capitalBonus,
                        double threshold, const myTable<bool>& softProhibited,
                        const myTable<bool>& prohibited, const myTable<bool>& prohibitedForEnemy);

  // Fills one unit's candidate list (emptied first) from hex p.
  void GetGoodNeighbors(std::vector<XPOS>& list, XPOS p, int unit, double threshold,
                        const myTable<bool>& forbidden) const;
  // Advances the combination from the unit on; 1 when a new complete
  // combination stands, 0 when it and every later unit have run through.
  int rNextMove(int unit);
  // The unit may take its current candidate: the hex is free and taking it
  // would not swap with the unit standing on its start hex.
  int CanBe(int unit) const;
  // Sums of the positive and negative desirability of the current
  // combination; returns their sum.
  double EstimateMove(double& positive, double& negative) const;
  // The move can be made one unit after another; then sets its order.
  int IsRealizable(aiMove* move);
  // Sum over the units of the best desirability each can reach next.
  double EstimateMoveForFuture(const aiMove* move);

  // Fills both desirability maps of one unit.
  void GenerateDesirability(int unit, const myTable<bool>& softProhibited,
                            const myTable<bool>& prohibitedForEnemy);
  double GetPosDesirability(int unit, XPOS p) const { return mPositive[unit][p]; }
  double GetNegDesirability(int unit, XPOS p) const { return mNegative[unit][p]; }
  double GetDesirability(int unit, XPOS p) const {
    return mPositive[unit][p] + mNegative[unit][p];
  }

  // Places the task-moving units from `unit` on jointly; 1 on success.
  int rNextMoveSpendMPForTaskMOVE(int unit);

  int GetNoMoveFlag() const { return mNoMove; }
  // The candidate list of a unit as the last step built it.
  const std::vector<XPOS>& GetCandidates(int unit) const { return mCandidates[unit]; }

 private:
  void ApplyCapitalPull(double bonus, const myTable<bool>& softProhibited);
  void DiscourageWantedHexes();
  void BuildCandidates(double threshold);
  double Product(bool lessOne, double stopAbove) const;
  void Prune();
  void Promote();
  void Order();
  void BuildLinks();
  int CostAt(int unit, XPOS p) const;
  XPOS Choice(int unit) const { return mCandidates[unit][mChoice[unit]]; }
  bool Placed(int unit) const { return mChoice[unit] < static_cast<int>(mCandidates[unit].size()); }
  void Place(int unit);
  void Release(int unit, bool refund);
  bool TaskMoving(int unit) const;

  XLogicMap* pMap = nullptr;
  XGameData* pGame = nullptr;
  const myVector<aiMyUnit*>& mUnits;
  const myVector<aiEnUnit*>& mEnemies;
  const myVector<bool>& mTargets;
  const myVector<bool>& mThreats;
  std::vector<myTable<double>> mPositive;
  std::vector<myTable<double>> mNegative;
  myTable<bool> mForbidden;
  std::vector<std::vector<XPOS>> mCandidates;
  myVector<int> mMP;
  myVector<XPOS> mStart;
  myTable<XPOS> mOccupied;
  myTable<int> mStartIndex;
  myTable<avail_moves> tblLinks;
  std::vector<int> mNext;
  int mThreshold = 5;
  int mFirst = 0;
  // Joint placement, one entry per unit.
  std::vector<int> mTaskChain;
  std::vector<double> mBase;
  std::vector<int> mReached;
  std::vector<int> mStamp;
  std::vector<int> mChoice;
  std::vector<int> mBestChoice;
  myRevertHeap<PandReal> mHeap;
  const XCountry* pTarget = nullptr;
  const myTable<bool>* pSoft = nullptr;
  int mNoMove = 0;
};

// Hit points of the group's units whose hexes in the move belong to the
// country.
int GetTotalHPOfStandingOn(const aiMyGroup* group, const aiMove* move, const XCountry* country,
                           const XLogicMap* map);

}  // namespace Windows
