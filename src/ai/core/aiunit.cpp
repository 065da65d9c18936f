// Unit wrappers of the first-generation opponent.
#include "ai/core/aiunit.h"

#include <cmath>
#include <cstdlib>

#include "ai2/core/ai2unit.h"
#include "platform/settings/profile.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

// Types without a row in Init keep the zero entry.
AI_UNIT_KIND aiUnit::tblUK[U_REPAIRER] = {};
XGameData* aiUnit::pData = nullptr;
double aiMyUnit::aRK[AI_UNIT_KINDS] = {};

void aiUnit::Init() {
  struct Row {
    UNIT_TYPE type;
    AI_UNIT_KIND kind;
  };
  static constexpr Row kRows[] = {
      {U_LBOT, UK_INFA},      {U_HBOT, UK_STEP},   {U_TANK, UK_TANK},    {U_ARTILLERY, UK_ARTI},
      {U_MORTAR, UK_MORT},    {U_GTOWER, UK_TOWR}, {U_LTRANSP, UK_LTRN}, {U_AMPHIBIA, UK_AMPH},
      {U_DESTROYER, UK_DSTR}, {U_BSHIP, UK_BTSH},  {U_NTRANSP, UK_NTRN}, {U_CARRIER, UK_CARR},
  };
  for (const Row& r : kRows) {
    tblUK[r.type] = r.kind;
    // An alien type lies AI_UNIT_KINDS above its human counterpart, the same offset that
    // aiTyper::Init uses in the other direction.
    tblUK[r.type + AI_UNIT_KINDS] = r.kind;
  }
}

const UNIT& aiUnit::Type() const {
  return *pUnit->m_info;
}

uint32_t aiUnit::GetID() const {
  return pUnit->id;
}
XPOS aiUnit::GetPos() const {
  return pUnit->pos;
}
int aiUnit::GetMP(int n) const {
  return pUnit->GetMP(n);
}
int aiUnit::GetMaxMP() const {
  return Type().mp;
}
int aiUnit::GetHP() const {
  return pUnit->hp;
}
int aiUnit::GetMaxHP() const {
  return Type().hp;
}
UNIT_ABILITY aiUnit::GetAbility() const {
  return Type().ability;
}
bool aiUnit::IsInside() const {
  return pUnit->IsInside();
}
int aiUnit::GetMinWR() const {
  return Type().wr_min;
}
int aiUnit::GetMaxWR() const {
  return pUnit->GetMaxWR();
}
int aiUnit::GetWD() const {
  return Type().wd;
}

// A diagonal step changes both coordinates by 1 and a straight one changes y by 2. For dx 2 and dy
// 6, two diagonal steps leave 4 in y, which takes two more: (2 + 6) / 2 = 4. When dx is larger, as
// with 3 and 1, each step covers one column and the result is 3. The 64-bit differences cannot
// overflow.
int HexDistance(const XPOS& a, const XPOS& b) {
  const int64_t dx = std::llabs(static_cast<int64_t>(a.x) - b.x);
  const int64_t dy = std::llabs(static_cast<int64_t>(a.y) - b.y);
  return static_cast<int>(dx > dy ? dx : (dx + dy) / 2);
}

// A null unit gets type -1 and so has no kind. Checking here first avoids the report in GetKind.
bool aiUnit::HasKind(const XUnit* unit) {
  const int t = unit ? unit->GetType() : -1;
  return t >= 0 && t < U_REPAIRER;
}

AI_UNIT_KIND aiUnit::GetKind() const {
  const int t = Type().type;
  if (t < 0 || t >= U_REPAIRER) {
    QN_assert_failed("type >= 0 && type < U_REPAIRER", __FILE__, __LINE__);
    return UK_INFA;
  }
  return tblUK[t];
}

int aiUnit::GetValue() const {
  return UnitValue(*pUnit, pData, nValueBonus);
}

double aiUnit::GetCostHP() const {
  return static_cast<double>(GetValue()) / GetMaxHP();
}

// Equals the price per hit point at the midpoint of losing n: price 100, 10 hit points and n 4
// give 200 / 16 = 12.5. n must stay below twice the hit points, where the divisor reaches zero.
double aiUnit::GetMeatCost(int n) const {
  return 2.0 * Type().price / (2.0 * GetHP() - n);
}

// The square root makes value fall more slowly than hit points. A unit worth 100 with 8 of 8 hit
// points and n 6 has x = 0.25 and keeps 100 * 0.5 * (0.25 + 0.5) = 37.5. n must not exceed the hit
// points, or the root is taken of a negative number.
double aiUnit::GetXValue(int n) const {
  const double x = static_cast<double>(GetHP() - n) / GetMaxHP();
  return GetValue() * 0.5 * (x + std::sqrt(x));
}

double GetRiskFor(const aiUnit& unit, int damage) {
  // Damage equal to the hit points already counts as death. In the example of GetXValue, 6 damage
  // risks 100 - 37.5 = 62.5 and 8 damage risks the full 100.
  if (unit.GetHP() > damage) return unit.GetXValue(0) - unit.GetXValue(damage);
  return static_cast<double>(unit.GetValue());
}

double aiUnit::GetTurnsNeeded(int cost) const {
  const double now = GetMP(0);
  // With 4 points now and 6 per turn, a cost of 3 gives 0.75, 4 gives 1.0 and 10 gives 2.0. The
  // strict comparison also sends a unit with no points left to the second formula, so a
  // nonnegative cost is never divided by zero.
  if (cost < now) return cost / now;
  return (cost - now) / GetMaxMP() + 1.0;
}

void aiMyUnit::Init() {
  struct Risk {
    AI_UNIT_KIND kind;
    const char* key;
    float value;
  };
  static constexpr Risk kRisks[] = {
      {UK_INFA, "INFA_RISK", 0.005f}, {UK_TANK, "TANK_RISK", 0.015f}, {UK_MORT, "MORT_RISK", 0.1f},
      {UK_STEP, "STEP_RISK", 0.15f},  {UK_ARTI, "ARTI_RISK", 0.8f},   {UK_TOWR, "TOWR_RISK", 0.0f},
      {UK_LTRN, "LTRN_RISK", 5.0f},   {UK_AMPH, "AMPH_RISK", 0.02f},  {UK_DSTR, "DSTR_RISK", 0.03f},
      {UK_BTSH, "BTSH_RISK", 0.1f},   {UK_NTRN, "NTRN_RISK", 5.0f},   {UK_CARR, "CARR_RISK", 0.7f},
  };
  for (const Risk& r : kRisks) aRK[r.kind] = enVelkorProfile::GetFloat("ai", r.key, r.value);
  // Scales the values just assigned, so INFA_RISK 0.005 with a factor of 2 becomes 0.01. A kind
  // without a row is not assigned above; its zero from static initialisation stays zero.
  for (double& k : aRK) k *= enVelkorProfile::GetFloat("ai", "COMMON_RISK", 1.0f);
}

double aiMyUnit::GetRiskKoeff() const {
  return aRK[GetKind()];
}

void aiEnUnit::CalcFireRange(XPOS pos, aiMyUnit* unit, const myTable<bool>& prohibited,
                             XLogicMap* map) {
  if (!unit || !map) return;
  // The slot depends on the kind alone. The first call fixes the position, movement and prohibited
  // table for all later units of that kind, so the buffer must be flushed before different ones
  // can take effect.
  std::unique_ptr<myTable<int>>& slot = mFireRange[unit->GetKind()];
  if (slot) return;
  myList<XPOS> ring;
  map->GetCircumferenceHexes(pos, unit->GetMinWR(), unit->GetMaxWR(), ring);
  const UNIT_ABILITY ability = unit->GetAbility();
  // Hexes the unit cannot stand on are dropped before the search, since each remaining one acts as
  // a goal at which the cost is measured.
  ring.remove_if([&](const XPOS& p) {
    return prohibited[p] || map->GetCostOfMoving(p, ability) == COST_IMPASSABLE;
  });
  slot = std::make_unique<myTable<int>>();
  map->GetNearestAreas(*slot, ability, ring, unit->GetMaxMP(), unit->GetMP(20), true, prohibited,
                       COST_IMPASSABLE);
}

// -1 means that nothing was computed for this kind, while COST_IMPASSABLE means that the search
// did not reach the hex. Callers have to tell the two apart.
int aiEnUnit::GetFBR(XPOS at, aiMyUnit* unit) const {
  if (!unit) return -1;
  const std::unique_ptr<myTable<int>>& slot = mFireRange[unit->GetKind()];
  return slot ? (*slot)[at] : -1;
}

// After this GetFBR returns -1 for every kind until CalcFireRange fills the slot again.
void aiEnUnit::FlushFireRangeBuffer() {
  for (auto& slot : mFireRange) slot.reset();
}

}  // namespace Windows
