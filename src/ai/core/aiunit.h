// The first-generation opponent's wrappers of game units: value rules, the
// unit-type-to-kind table, own units with their risk coefficients, and enemy
// units with their buffers of firing-position tables.
#pragma once

#include <cstdint>
#include <memory>

#include "ai/core/aitypes.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XGameData;
class XLogicMap;
class XUnit;
class aiMyGroup;
class aiEnGroup;

class aiUnit {
 public:
  explicit aiUnit(XUnit* unit) : pUnit(unit) {}

  // Fills tblUK. Aircraft types keep kind 0.
  static void Init();
  // The unit is of one of the two races' kinds (cities and the repairer
  // are not); groups take only such units.
  static bool HasKind(const XUnit* unit);

  uint32_t GetID() const;
  virtual XPOS GetPos() const;
  // Movement points within n further turns.
  virtual int GetMP(int n) const;
  int GetMaxMP() const;
  int GetHP() const;
  int GetMaxHP() const;
  UNIT_ABILITY GetAbility() const;
  bool IsInside() const;
  virtual int GetMinWR() const;
  // The unit's own greatest range (0 for a carrier with no aircraft aboard).
  virtual int GetMaxWR() const;
  virtual int GetWD() const;
  AI_UNIT_KIND GetKind() const;

  // UnitValue (the rule both computer players share) with pData and the
  // value bonus.
  int GetValue() const;
  // GetValue per full hit point.
  double GetCostHP() const;
  // 2 * price / (2 * hit points - n).
  double GetMeatCost(int n) const;
  // With x = (hit points - n) / full hit points: GetValue() * 0.5 * (x + sqrt x).
  double GetXValue(int n) const;
  // cost / GetMP(0) while the cost is below it, else
  // (cost - GetMP(0)) / GetMaxMP() + 1.
  double GetTurnsNeeded(int cost) const;

  XUnit* pUnit = nullptr;
  int nValueBonus = 0;
  int nTaskValue = 0;

  static AI_UNIT_KIND tblUK[U_REPAIRER];
  // The opponent's own game state.
  static XGameData* pData;

 protected:
  // Only derived wrappers are deleted, through their own type.
  ~aiUnit() = default;
  aiUnit(const aiUnit&) = default;
  aiUnit& operator=(const aiUnit&) = default;

 private:
  const UNIT& Type() const;
};

// Hex distance on the map's coordinates (neighbours differ by (1, 1) or (0, 2)).
int HexDistance(const XPOS& a, const XPOS& b);

// The position of the member nearest c, the earliest of equally near ones.
// The search starts at (0, 0), which stays the result when no member is
// strictly nearer.
template <class U>
XPOS NearestMember(const myList<U*>& members, const XPOS& c) {
  XPOS best(0, 0);
  int bestDistance = HexDistance(best, c);
  for (const U* u : members) {
    const int d = HexDistance(u->GetPos(), c);
    if (d < bestDistance) {
      bestDistance = d;
      best = u->GetPos();
    }
  }
  return best;
}

// The value an own unit loses by `damage` hit points: the drop of its value
// when it survives, its whole value when it does not.
double GetRiskFor(const aiUnit& unit, int damage);

// An own unit as a member of an own group.
class aiMyUnit : public aiUnit {
 public:
  explicit aiMyUnit(XUnit* unit) : aiUnit(unit) {}
  virtual ~aiMyUnit() = default;

  // Reads the risk coefficients of section "ai", each multiplied by
  // "COMMON_RISK"; calling it again does not compound the factor.
  static void Init();

  double GetRiskKoeff() const;
  aiMyGroup* GetGroup() const { return pGroup; }

  aiMyGroup* pGroup = nullptr;
  int bStand = 0;
  double dUtility = 100.0;
  int nChainFlag = 0;
  double dChainValue = 0.0;

  static double aRK[AI_UNIT_KINDS];
};

// An enemy unit as a member of an enemy group.
class aiEnUnit : public aiUnit {
 public:
  explicit aiEnUnit(XUnit* unit) : aiUnit(unit) {}
  virtual ~aiEnUnit() { FlushFireRangeBuffer(); }
  aiEnUnit(const aiEnUnit&) = delete;
  aiEnUnit& operator=(const aiEnUnit&) = delete;

  bool IsDead() const { return GetHP() < 1; }
  // Fills the slot of the unit's kind, unless it is filled: for every hex,
  // the least movement cost from it to a hex between the unit's weapon
  // ranges around pos (neither prohibited nor impassable for it), searched
  // no further than the unit's GetMP(20); unreached hexes hold
  // COST_IMPASSABLE.
  void CalcFireRange(XPOS pos, aiMyUnit* unit, const myTable<bool>& prohibited, XLogicMap* map);
  // The slot's entry at `at`; -1 when the slot of the unit's kind is empty.
  int GetFBR(XPOS at, aiMyUnit* unit) const;
  void FlushFireRangeBuffer();

  aiEnGroup* pGroup = nullptr;
  aiEnUnit* pCarrier = nullptr;
  // Filled and freed by the move generator.
  myTable<int>* pFireTable = nullptr;

 private:
  std::unique_ptr<myTable<int>> mFireRange[AI_UNIT_KINDS];
};

}  // namespace Windows
