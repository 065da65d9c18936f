// The fire optimiser of the combat phase: which enemy unit each own unit
// fires at. A recursive search picks the set of enemies of greatest value
// that can be destroyed (moving shots along chains of redirections), then
// the shooters left over fire at the most valuable living enemy in range.
#pragma once

#include <cstdint>

#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XGameData;
class ai2Typer;
struct ai2TacticMyUnit;
struct ai2TacticEnUnit;

// No chain, no state.
inline constexpr double kFireNoCost = 1e10;
// A cost at most this counts as found.
inline constexpr double kFireFound = 1e9;
inline constexpr double kFireMinImprovement = 0.001;
// Least alternative value of a shooter, and its bonus per point of power.
inline constexpr double kFireMinAlternative = 0.01;
inline constexpr double kFirePowerBonus = 0.1;
inline constexpr int kFireVariantLimit = 10000;
inline constexpr int kFireHeapPerEnemy = 1600;
// First room of the redirection heap; it grows when a search needs more.
inline constexpr int kFireHeapStart = 4096;
// Levels (hit points left) of the redirection cells, and enemies per cell.
inline constexpr int kFireMinLevel = -8;
inline constexpr int kFireMaxLevel = 15;
inline constexpr int kFireCellEnemies = 1000;
// States of the kill test: damage 0 to 16; chains reach 0 to 15.
inline constexpr int kFireStates = 17;
inline constexpr int kFireMaxPower = 15;

// One own unit that may fire.
struct ai2MyUnitFire {
  XPOS position = NO_XPOS;  // where its moves end
  int target = -1;          // enemy record, -1 none
  int unitIndex = 0;        // own-unit record
  int minRange = 0;
  int maxRange = 0;
  int power = 0;  // hit points one shot takes
  int locked = 0;
  double alternativeValue = 0.0;
  int inPlan = 0;
};

// One enemy unit that may be fired at.
struct ai2EnUnitFire {
  XPOS position = NO_XPOS;
  int unitIndex = 0;  // enemy-unit record
  double value = 0.0;
  int hp = 0;  // left after the shots planned so far
  int maxHp = 0;
  int potentialKill = 0;
  int plannedKill = 0;
};

// A potential kill, sorted by value per hit point left.
struct ai2EnUnitZombie {
  int enemy = 0;
  double relValue = 0.0;
  double value = 0.0;
};

// One state of the kill test: its cost, every shooter's target and every
// enemy's hit points.
struct ai2DynamicFireStorage {
  double cost = kFireNoCost;
  myVector<int> targets;
  myVector<int> hp;
};

// One link of a redirection chain (also the heap's item): the link's shooter
// now fires at `enemy`, which then has `level` hit points left.
struct ai2RedirectItem {
  double cost = kFireNoCost;
  int level = 0;
  int enemy = -1;
  int shooter = -1;
};
struct ai2RedirectLess {
  bool operator()(const ai2RedirectItem& a, const ai2RedirectItem& b) const {
    return a.cost < b.cost;
  }
};

// The best links of one level for every enemy.
struct ai2RedirectCell {
  double cost[kFireCellEnemies];
  int prevLevel[kFireCellEnemies];
  int prevEnemy[kFireCellEnemies];
  int shooter[kFireCellEnemies];
};

class ai2TacticFire {
 public:
  // Keeps the game and typer (not owned); everything empty.
  ai2TacticFire(XGameData* gameData, ai2Typer* typer);
  ai2TacticFire(const ai2TacticFire&) = delete;
  ai2TacticFire& operator=(const ai2TacticFire&) = delete;
  virtual ~ai2TacticFire();

  // Sets `target` of every own record that is not inside a transport and has
  // none yet to the enemy record it is to fire at, or leaves -1.
  void OptimizeFire(myVector<ai2TacticMyUnit>& myUnits, myVector<ai2TacticEnUnit>& enUnits);

  // Builds the shooter and enemy records and the can-fire table (the first
  // three steps of OptimizeFire); the distributions work on them.
  void BuildRecords(myVector<ai2TacticMyUnit>& myUnits, myVector<ai2TacticEnUnit>& enUnits);

  // Locks every shooter that has a target.
  void DistributeFireLockUsed();
  // Each free shooter in order fires at the most valuable living enemy in range.
  void DistributeFireVer1();
  // The greedy distribution (not used by the turn).
  void DistributeFireVer2();
  bool DistributeFireVer2CanKill(int e);
  void DistributeFireVer2Kill(int e);
  void DistributeFireVer2CheckForBestPartialKill(int e);
  // The recursive distribution; ends with DistributeFireLockUsed and
  // DistributeFireVer1.
  void DistributeFireVer3();
  void DistributeFireVer3FireNoChoice();
  void DistributeFireVer3MarkPotentialDeads();
  void DistributeFireVer3SortEnemiesByRelValue();
  void DistributeFireVer3RecInit();
  void DistributeFireVer3RecSearch(int level);
  // 1 when enemy e can be destroyed (shooters and enemies then changed),
  // else 0 with nothing changed.
  int DistributeFireVer3CanKill(int e);
  void DistributeFireVer3RecalculateAlternateTargetValue();
  // The cheapest chains, per power of their last shooter, after which one
  // more shooter fires at e, given a state's targets and hit points.
  void DistributeFireVer3BuildBestRedirectionSequence(myVector<int>& targets, myVector<int>& hp,
                                                      int e);

  // Distance between two hexes: dx when dx > dy, else (dx + dy) / 2.
  static int Distance(const XPOS& a, const XPOS& b);

  // Working records, open to tests and the combat phase's logs.
  myVector<ai2MyUnitFire> shooters;
  myVector<ai2EnUnitFire> enemies;
  myVector<ai2EnUnitZombie> potentialKills;
  myTable<bool> canFire;  // shooters x enemies
  int variants = 0;
  int variantLimit = kFireVariantLimit;
  double currentKillValue = 0.0;
  double bestKillValue = 0.0;
  myVector<int> bestTargets;
  ai2RedirectItem bestChain[kFireMaxPower + 1];

 private:
  bool CanFire(int s, int e) const { return canFire(s, e); }
  // Lists, per shooter, the enemies it can fire at in enemy order, from the
  // can-fire table; done again when the record counts changed.
  void BuildReach(bool always);
  // The cell of a level, or null when the level or enemy lies outside the cells.
  ai2RedirectCell* Cell(int level, int enemy);
  void PutRedirect(const ai2RedirectItem& item);
  void ApplyChain(ai2DynamicFireStorage& state, const ai2RedirectItem& last);

  XGameData* gameData = nullptr;
  ai2Typer* typer = nullptr;
  myHeap<ai2RedirectItem, ai2RedirectLess> redirectHeap;
  // The redirection cells of this thread, kept between optimisers: a search
  // reads only the cells it wrote itself.
  myShiftedVector<ai2RedirectCell>& redirectCells;
  int lastShooter = -1;
  int lastEnemy = -1;
  // Shooter s can fire at reachEnemies[reachStart[s]] .. [reachStart[s + 1] - 1].
  myVector<int> reachStart;
  // The states of the kill test, kept between tests.
  ai2DynamicFireStorage killStates[kFireStates];
  myVector<int> reachEnemies;
  int reachEnemyCount = -1;
};

}  // namespace Windows
