// Unit view and valuation.
#include "ai2/core/ai2unit.h"

#include <cmath>

#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

AI_UNIT_KIND ai2Unit::tblUK[LOADABLE_TYPES] = {};
XGameData* ai2Unit::pData = nullptr;

// GetKind reads this copy and reports UK kinds from zeroed entries until it is filled. UnitValue
// reads kKindOfType directly, so values do not depend on this call.
void ai2Unit::Init() {
  for (int t = 0; t < LOADABLE_TYPES; ++t) tblUK[t] = kKindOfType[t];
}

const UNIT& ai2Unit::Row() const {
  return _units_data[pUnit->GetType()];
}

uint32_t ai2Unit::GetID() const {
  return pUnit->id;
}
XPOS ai2Unit::GetPos() const {
  return pUnit->GetPos();
}
int ai2Unit::GetMP() const {
  return pUnit->GetMP(0);
}
int ai2Unit::GetMaxMP() const {
  return Row().mp;
}
int ai2Unit::GetHP() const {
  return pUnit->hp;
}
int ai2Unit::GetMaxHP() const {
  return Row().hp;
}
UNIT_ABILITY ai2Unit::GetAbility() const {
  return Row().ability;
}
int ai2Unit::IsInside() const {
  return pUnit->inside;
}
int ai2Unit::GetMinWR() const {
  return Row().wr_min;
}
int ai2Unit::GetMaxWR() const {
  return pUnit->GetMaxWR();
}
int ai2Unit::GetWD() const {
  return Row().wd;
}

AI_UNIT_KIND ai2Unit::GetKind() const {
  const int type = pUnit->GetType();
  if (type < 0 || type >= LOADABLE_TYPES) {
    QN_assert_failed("type >= 0 && type < LOADABLE_TYPES && \"unit type has no kind\"", __FILE__,
                     __LINE__);
    return UK_LBOT;
  }
  return tblUK[type];
}

int UnitValue(const XUnit& unit, const XGameData* game, int bonus) {
  const UNIT& row = *unit.m_info;
  if (row.slots > 0) {
    int value = row.price;
    for (int i = 0; i < unit.GetLoadedUnitCount(); ++i) {
      const XUnit* aboard = game ? game->GetUnit(unit.GetLoaded(i)) : nullptr;
      if (aboard && aboard->m_info) value += aboard->m_info->price;
    }
    // An unchanged sum means nothing aboard added a price: a transport of price 101 counts 50 when
    // empty, but 141 with a unit of price 40 aboard.
    if (value == row.price) value /= 2;
    return value + bonus;
  }
  // The range check guards the table index. A type outside it is valued at its plain price,
  // without the report GetKind makes.
  const AI_UNIT_KIND kind =
      row.type >= 0 && row.type < LOADABLE_TYPES ? kKindOfType[row.type] : UK_LBOT;
  switch (kind) {
    case UK_GTOWER:
      return row.price + bonus + 1;
    case UK_AMPHIBIA:
      // The bonus joins before the truncation: price 50 and bonus 5 give 38.5, so 38.
      return static_cast<int>(row.price * 0.67 + bonus);
    default:
      return row.price + bonus;
  }
}

int ai2Unit::GetValue() const {
  return UnitValue(*pUnit, pData, nExtraValue);
}

double ai2Unit::GetCostHP() const {
  return static_cast<double>(GetValue()) / Row().hp;
}

double ai2Unit::GetMeatCost(int damage) const {
  // Equals the price over the mean of the hit points before and after the damage: price 100, 10
  // hit points, damage 4 give 200 / 16 = 12.5. The damage must stay below twice the hit points.
  return 2.0 * Row().price / (2.0 * pUnit->hp - damage);
}

double ai2Unit::GetXValue(int damage) const {
  double x = static_cast<double>(pUnit->hp - damage) / Row().hp;
  // The negated test also turns a NaN into 0, and sqrt never sees a negative share.
  if (!(x > 0.0)) x = 0.0;
  return 0.5 * GetValue() * (x + std::sqrt(x));
}

double ai2Unit::GetTurnsNeeded(int cost) const {
  const int left = GetMP();
  // Strictly less, so a cost of 0 with no points left skips a division by zero and gives 1.0. With
  // 4 points left of 8, a cost of 10 takes 1 + 6 / 8 = 1.75 turns.
  if (cost < left) return static_cast<double>(cost) / left;
  if (GetMaxMP() <= 0) return cost <= left ? 1.0 : 16843009.0;
  return 1.0 + static_cast<double>(cost - left) / GetMaxMP();
}

}  // namespace Windows
