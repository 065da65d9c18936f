// A light view of one unit of the map: its position, movement, fire ranges
// and kind, and its value in money.
#pragma once

#include <cstdint>

#include "ai2/core/ai2defs.h"
#include "rules/board/unittype.h"
#include "rules/data/xpos.h"

namespace Windows {

class XGameData;
class XUnit;

// A unit's value in money, shared by both computer players. A transport:
// its price and the prices of the units aboard (looked up in game, when
// given), halved (toward zero) when nothing of value is aboard. A ground
// tower: price + 1. An amphibious unit: 0.67 of its price, truncated.
// Anything else: its price. The bonus is added in every case.
int UnitValue(const XUnit& unit, const XGameData* game, int bonus);

class ai2Unit {
 public:
  explicit ai2Unit(XUnit* unit, int extraValue = 0) : pUnit(unit), nExtraValue(extraValue) {}
  virtual ~ai2Unit() = default;

  // ---- Reading the unit (type values from its row of the unit-type table)
  uint32_t GetID() const;
  virtual XPOS GetPos() const;
  // Movement points left this turn.
  virtual int GetMP() const;
  // Movement points of a whole turn.
  int GetMaxMP() const;
  int GetHP() const;
  int GetMaxHP() const;
  UNIT_ABILITY GetAbility() const;
  // Non-zero while the unit rides in a transport.
  int IsInside() const;
  virtual int GetMinWR() const;
  // The unit's own greatest range (0 for a carrier without planes).
  virtual int GetMaxWR() const;
  virtual int GetWD() const;
  // Kind of the unit's type; a unit without a kind (a city) reads UK_LBOT
  // after a report.
  AI_UNIT_KIND GetKind() const;
  // Fills tblUK.
  static void Init();

  // ---- Value in money
  // UnitValue with pData and nExtraValue.
  int GetValue() const;
  // GetValue per hit point of the type.
  double GetCostHP() const;
  // 2 * price / (2 * hit points - damage).
  double GetMeatCost(int damage) const;
  // With x = the share of the type's hit points left after the damage (0 at
  // most), 0.5 * GetValue() * (x + sqrt x).
  double GetXValue(int damage) const;
  // Turns to cover a movement cost: a part of this turn while the points
  // left cover it, else 1 plus the rest in whole turns' points. A unit that
  // cannot move needs 16843009.0 turns for any cost it cannot cover now.
  double GetTurnsNeeded(int cost) const;

  XUnit* pUnit = nullptr;
  int32_t nExtraValue = 0;

  // Kind by unit type; zeros until the first Init().
  static AI_UNIT_KIND tblUK[LOADABLE_TYPES];
  // The game state in which GetValue finds the units aboard a transport;
  // without it their prices are not counted.
  static XGameData* pData;

 private:
  const UNIT& Row() const;
};

}  // namespace Windows
