// Which own units ride in which land transport, whether a plan could use
// another transport, and where a new one should be bought; and the older
// choice of a position for a new transport.
#pragma once

#include <cmath>

#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XLogicMap;
class aiEnForces;
class aiMyMobileGroup;
class aiMyUnit;
class aiPlan;

// Estimates of the value units gain, in turns saved, by riding in a land
// transport to the goal of their plan. Candidates are the members of the
// plan's groups that are not transport groups, group by group.
class aiMobileManager {
 public:
  // The hard table holds the hexes our units may not enter, the soft one
  // those they should avoid; both must outlive the manager.
  aiMobileManager(const XLogicMap* map, const myTable<bool>& hard, const myTable<bool>& soft)
      : pMap(map), pHard(&hard), pSoft(&soft) {}

  // Moves candidates into the plan's incomplete transport groups while
  // that raises a group's estimate above the threshold.
  void RemanMobileGroups(aiPlan* plan, double threshold) const;
  // No candidate would gain from a new transport.
  bool IsMobileSaturated(const aiPlan* plan, double threshold) const;
  // The group's estimate with the extra passenger (may be null) added.
  double GetEst(const aiMyMobileGroup* group, aiMyUnit* extra) const;
  // The best estimate of the group over the plan's candidates, at least 0.
  double GetEst(const aiPlan* plan, const aiMyMobileGroup* group) const;
  // The candidate that raises the group's estimate most, or null.
  aiMyUnit* GetBestPassanger(const aiMyMobileGroup* group,
                             const myList<aiMyUnit*>& candidates) const;
  // A new transport that comes from the start area and carries the unit.
  double GetEst(const aiPlan* plan, const myTable<bool>& start, aiMyUnit* unit,
                double threshold) const;
  // A transport that carries the unit from where it stands.
  double GetEst(const aiPlan* plan, aiMyUnit* unit, double threshold) const;
  // The hex of the countries' land where a new transport should be set
  // down, or NO_XPOS when no candidate gains more than two transports cost.
  // The enemy forces and the table do not change the result.
  XPOS GetPosForNewTransport(const aiPlan* plan, const myList<const XCountry*>& countries,
                             const aiEnForces* enemies, const myTable<bool>& unused) const;

  // The plan's candidates, in order.
  static void GetCandidates(const aiPlan* plan, myList<aiMyUnit*>& out);

 private:
  // The first k (0..14) from which riding further saves no turn, with the
  // unit's walking turns and the transport's riding turns from `from` for
  // it; 15 when there is none.
  int RideTurns(const aiPlan* plan, const aiMyUnit* unit, XPOS from,
                const myTable<bool>& prohibited, double& walk, double& ride) const;

  const XLogicMap* pMap = nullptr;
  const myTable<bool>* pHard = nullptr;
  const myTable<bool>* pSoft = nullptr;
};

// The older choice of a hex for a new land transport: the supporting hex
// nearest the unit that saves the most turns by riding to the target.
class aiTransportManager {
 public:
  explicit aiTransportManager(const XLogicMap* map) : pMap(map) {}

  // NO_XPOS without supporting countries or without a unit at least 5
  // turns on foot from the target that a transport reaches within 100.
  XPOS GetTransportPos(const XCountry* target, const myList<const XCountry*>& supporters,
                       const myList<aiMyUnit*>& units, const myTable<bool>& prohibited) const;

 private:
  const XLogicMap* pMap = nullptr;
};

// The entry a rising bar chooses, in list order: an entry whose estimate is
// above the bar is chosen and the bar becomes the estimate's integer part,
// so a later entry wins with any estimate above that integer. Null when no
// estimate is above the first bar.
template <class T, class Estimate>
T* ChooseAboveBar(const myList<T*>& list, double bar, Estimate estimate) {
  T* best = nullptr;
  for (T* entry : list) {
    const double e = estimate(entry);
    if (e > bar) {
      best = entry;
      bar = std::trunc(e);
    }
  }
  return best;
}

// Sizes the table to the map and sets the land hexes of the countries.
void MarkLand(myTable<bool>& out, const XLogicMap& map, const myList<const XCountry*>& countries);

}  // namespace Windows
