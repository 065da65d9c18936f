// The move generator of the tactical search: from one candidate move of a
// group, the best moves in which every unit has gone at most one hex further.
#pragma once

#include <vector>

#include "ai/core/aimove.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class XLogicMap;
struct PandR;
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

// What both move generators share: the desirability maps, the candidate
// lists, the counter over the enumerated units and the ranking of the moves
// kept. Unit i of every table is entry i of the units.
class aiMoveGenerator {
 public:
  // Above this many combinations the enumeration stops (it tries one more).
  static constexpr int MAX_COMBINATIONS = 10000;

  aiMoveGenerator(const aiMoveGenerator&) = delete;
  aiMoveGenerator& operator=(const aiMoveGenerator&) = delete;

  // Fills one unit's candidate list (emptied first) from hex p.
  virtual void GetGoodNeighbors(std::vector<XPOS>& list, XPOS p, int unit, double threshold,
                                const myTable<bool>& forbidden) const = 0;
  // Advances the combination from the unit on; 1 when a new complete
  // combination stands, 0 when it and every later unit have run through.
  virtual int rNextMove(int unit) = 0;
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

  double GetPosDesirability(int unit, XPOS p) const { return mPositive[unit][p]; }
  double GetNegDesirability(int unit, XPOS p) const { return mNegative[unit][p]; }
  double GetDesirability(int unit, XPOS p) const { return mPositive[unit][p] + mNegative[unit][p]; }
  // The candidate list of a unit as the last step built it.
  const std::vector<XPOS>& GetCandidates(int unit) const { return mCandidates[unit]; }

 protected:
  // checkedCost: movement costs go through the map's range check.
  aiMoveGenerator(const myVector<aiMyUnit*>& units, const myVector<aiEnUnit*>& enemies,
                  const myVector<bool>& targets, const myVector<bool>& threats, XGameData* game,
                  XLogicMap* map, const XCountry* target, bool checkedCost);
  virtual ~aiMoveGenerator() = default;

  // The parent's positions and movement; forbidden := prohibited but for the
  // start hexes of units that can move; empty lists.
  void Begin(const aiMove* parent, const myTable<bool>& prohibited);
  // Both maps of a unit sized to the map, positive -1000.0, negative 0, and
  // the threat of enemy aircraft around foreign capitals.
  void StartMaps(int unit);
  // The unit's reach this turn from its start hex (cost at most its
  // movement left).
  void Reach(int unit, const myTable<bool>& softProhibited, myList<PandR>& out) const;
  // Subtracts the enemy's threat, by its fire table, on every reach entry.
  void AddThreat(int unit, const aiEnUnit& enemy, const myTable<int>& fire,
                 const myList<PandR>& reach);
  // Every negative entry held to minus the unit's value, then weighed by
  // its risk coefficient; then the target country's terms.
  void FinishMaps(int unit, const myTable<bool>& softProhibited);
  void ApplyCapitalPull(double bonus, const myTable<bool>& softProhibited);
  void DiscourageWantedHexes();
  void BuildCandidates(double threshold);
  // Forbids the start hex of every unit that can only stay, until none is
  // left to forbid.
  void ForbidStayingUnits(double threshold);
  // Every unit unplaced, every hex free.
  void ClearPlacement(const myTable<bool>& sized);
  // The counter step of an enumerated unit; `next` is the unit after it.
  int rNextEnumerated(int unit, int next);
  // Counts combinations from `first` on, keeping the best ones (the n best
  // at least, 10n at most, by summed desirability; `worst` is the bar before
  // any is kept). 1 when the limit stopped it.
  int Enumerate(myList<aiMove*>& kept, aiMove* parent, int n, double worst, int first);
  // Drops the moves of `kept` that cannot be made and ranks the rest into
  // `out` by `combine` (the move and its EstimateMoveForFuture).
  void Rank(myList<aiMove*>& out, myList<aiMove*>& kept, int n,
            double (*combine)(const aiMove*, double));

  int CostAt(int unit, XPOS p) const;
  XPOS Choice(int unit) const { return mCandidates[unit][mChoice[unit]]; }
  bool Placed(int unit) const { return mChoice[unit] < static_cast<int>(mCandidates[unit].size()); }
  void Place(int unit);
  void Release(int unit, bool refund);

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
  // Per unit: an earlier unit starts on the same hex (passengers of one
  // transport). Such a unit only stays, beside the hex's occupant.
  std::vector<char> mStacked;
  myTable<XPOS> mOccupied;
  std::vector<int> mChoice;
  const XCountry* pTarget = nullptr;
  bool mCheckedCost = false;
};

// The live generator: the units that matter most are enumerated, the others
// placed jointly for each combination.
class aiMoveOptimizer2 : public aiMoveGenerator {
 public:
  // Units give every per-unit table its index; the flags run per enemy unit.
  // Everything passed by reference or pointer must outlive the generator.
  aiMoveOptimizer2(const myVector<aiMyUnit*>& units, const myVector<aiEnUnit*>& enemies,
                   const myVector<bool>& targets, const myVector<bool>& threats, XGameData* game,
                   XLogicMap* map, const XCountry* target);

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

  void GetGoodNeighbors(std::vector<XPOS>& list, XPOS p, int unit, double threshold,
                        const myTable<bool>& forbidden) const override;
  int rNextMove(int unit) override;

  // Fills both desirability maps of one unit.
  void GenerateDesirability(int unit, const myTable<bool>& softProhibited,
                            const myTable<bool>& prohibitedForEnemy);

  // Places the task-moving units from `unit` on jointly; 1 on success.
  int rNextMoveSpendMPForTaskMOVE(int unit);

  int GetNoMoveFlag() const { return mNoMove; }

 private:
  double Product(bool lessOne, double stopAbove) const;
  void Prune();
  void Promote();
  void Order();
  // The links of every hex, and the per-candidate values of the search.
  void BuildLinks();
  bool TaskMoving(int unit) const;
  // Stamps the unit and every unit that stands, down a chain, on a hex left
  // because of it; false when the walk meets a hex no unit starts on or comes
  // back to a unit it stamped (a ring).
  bool WalkDisplacements(int unit, int stamp);
  // Applies the chain of best choices from the unit; when that closes a ring
  // it is undone and false returned. Its walks take stamps from the counter.
  bool ApplyChain(int chosen, int& stampCounter);

  myTable<int> mStartIndex;
  myTable<avail_moves> tblLinks;
  // Per unit and candidate, fixed for one search: its desirability and the
  // unit that starts on it (-1 for none).
  std::vector<std::vector<double>> mCandidateValue;
  std::vector<std::vector<int>> mCandidateStarter;
  std::vector<int> mNext;
  int mThreshold = 5;
  int mFirst = 0;
  // Joint placement, one entry per unit.
  std::vector<int> mTaskChain;
  std::vector<double> mBase;
  std::vector<int> mReached;
  std::vector<int> mStamp;
  std::vector<int> mBestChoice;
  myRevertHeap<PandReal> mHeap;
  const myTable<bool>* pSoft = nullptr;
  int mNoMove = 0;
};

// The first generator: every unit is enumerated, in index order, and the
// attack term is searched from the rings around the enemies.
class aiMoveOptimizer : public aiMoveGenerator {
 public:
  aiMoveOptimizer(const myVector<aiMyUnit*>& units, const myVector<aiEnUnit*>& enemies,
                  const myVector<bool>& targets, const myVector<bool>& threats, XGameData* game,
                  XLogicMap* map, const XCountry* target);

  // As aiMoveOptimizer2::GenerateGoodMoves without pruning, promotion, joint
  // placement or no-move flag.
  int GenerateGoodMoves(myList<aiMove*>& out, aiMove* parent, int n, double capitalBonus,
                        double threshold, const myTable<bool>& softProhibited,
                        const myTable<bool>& prohibited, const myTable<bool>& prohibitedForEnemy);

  void GetGoodNeighbors(std::vector<XPOS>& list, XPOS p, int unit, double threshold,
                        const myTable<bool>& forbidden) const override;
  int rNextMove(int unit) override;
  // Fills both desirability maps of one unit; the enemies' fire tables are
  // made for this unit alone and freed.
  void GenerateDesirability(int unit, const myTable<bool>& softProhibited,
                            const myTable<bool>& prohibitedForEnemy);
};

// Hit points of the group's units whose hexes in the move belong to the
// country.
int GetTotalHPOfStandingOn(const aiMyGroup* group, const aiMove* move, const XCountry* country,
                           const XLogicMap* map);

}  // namespace Windows
