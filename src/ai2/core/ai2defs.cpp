// Unit kinds, money phases, planned units and the planning curves.
#include "ai2/core/ai2defs.h"

#include <cmath>

#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Human unit type of each kind; the alien type is 13 higher.
constexpr UNIT_TYPE kHumanTypeOfKind[AI_UNIT_KINDS] = {
    U_LBOT,     U_TANK,    U_MORTAR,    U_HBOT,  U_ARTILLERY, U_GTOWER,  U_LTRANSP,
    U_AMPHIBIA, U_NTRANSP, U_DESTROYER, U_BSHIP, U_CARRIER,   U_FIGHTER,
};

// Guards the index into the kind tables, since an enum value cast from an int can lie outside
// them.
bool IsKind(int kind) {
  return kind >= 0 && kind < AI_UNIT_KINDS;
}

// Units of the colour that have a kind.
void GetKindUnits(const XGameData& game, COLOR color, myList<XUnit*>& out) {
  // Units without m_info, or with a type outside the kind table, are skipped; matches are
  // appended, so whatever `out` already holds stays.
  for (XUnit* u : game.all_units->units)
    if (u->color == color && u->m_info && u->GetType() >= 0 && u->GetType() < LOADABLE_TYPES)
      out.push_back(u);
}

}  // namespace

// Indexed by unit type, so the order must follow UNIT_TYPE and not AI_UNIT_KIND: entry 1 is
// UK_HBOT although kind 1 is UK_TANK. Entry 13 starts the alien half, which repeats the first.
const AI_UNIT_KIND kKindOfType[LOADABLE_TYPES] = {
    UK_LBOT,      UK_HBOT,      UK_TANK,      UK_ARTILLERY, UK_MORTAR,  UK_GTOWER,  UK_LTRANSP,
    UK_AMPHIBIA,  UK_DESTROYER, UK_BSHIP,     UK_NTRANSP,   UK_AVIA,    UK_CARRIER, UK_LBOT,
    UK_HBOT,      UK_TANK,      UK_ARTILLERY, UK_MORTAR,    UK_GTOWER,  UK_LTRANSP, UK_AMPHIBIA,
    UK_DESTROYER, UK_BSHIP,     UK_NTRANSP,   UK_AVIA,      UK_CARRIER,
};

// Fills both races' halves whatever `r` is; the race picks a half only at lookup, in GetRealUnit.
ai2Typer::ai2Typer(RACE r) : race(r) {
  for (int k = 0; k < AI_UNIT_KINDS; ++k) {
    tblRealUnits[HUMANS * AI_UNIT_KINDS + k] = kHumanTypeOfKind[k];
    tblRealUnits[ALIENS * AI_UNIT_KINDS + k] =
        static_cast<UNIT_TYPE>(kHumanTypeOfKind[k] + AI_UNIT_KINDS);
  }
  for (int t = 0; t < LOADABLE_TYPES; ++t) tblKinds[t] = kKindOfType[t];
}

AI_UNIT_KIND ai2Typer::GetKind(UNIT_TYPE type) const {
  if (type < 0 || type >= LOADABLE_TYPES) {
    QN_assert_failed("type >= 0 && type < LOADABLE_TYPES && \"unit type has no kind\"", __FILE__,
                     __LINE__);
    // Keeps the table from being read out of range when the report returns.
    return UK_LBOT;
  }
  return tblKinds[type];
}

UNIT_TYPE ai2Typer::GetRealUnit(AI_UNIT_KIND kind) const {
  if (!IsKind(kind)) {
    QN_assert_failed("kind >= 0 && kind < AI_UNIT_KINDS", __FILE__, __LINE__);
    kind = UK_LBOT;
  }
  // Every race but ALIENS reads the human half, so the index stays inside the table.
  const int r = race == ALIENS ? ALIENS : HUMANS;
  return tblRealUnits[r * AI_UNIT_KINDS + kind];
}

// GetRealUnit has already replaced a bad kind, so the getters built on this need no check of their
// own.
const UNIT& ai2Typer::Row(AI_UNIT_KIND kind) const {
  return _units_data[GetRealUnit(kind)];
}

UNIT_ABILITY ai2Typer::GetAbility(AI_UNIT_KIND kind) const {
  return Row(kind).ability;
}
int ai2Typer::GetMaxWR(AI_UNIT_KIND kind) const {
  return Row(kind).wr;
}
int ai2Typer::GetMinWR(AI_UNIT_KIND kind) const {
  return Row(kind).wr_min;
}
int ai2Typer::GetMP(AI_UNIT_KIND kind) const {
  return Row(kind).mp;
}
int ai2Typer::GetValue(AI_UNIT_KIND kind) const {
  return Row(kind).price;
}
int ai2Typer::GetWD(AI_UNIT_KIND kind) const {
  return Row(kind).wd;
}
int ai2Typer::GetHP(AI_UNIT_KIND kind) const {
  return Row(kind).hp;
}
int ai2Typer::GetTransportCapacity(AI_UNIT_KIND kind) const {
  return Row(kind).slots;
}

GAME_PHASE GetGamePhase(AI2_MONEY_PHASE phase) {
  switch (phase) {
    case AMP_GUERILLA:
      return GPH_GUERILLA;
    case AMP_DEPLOYMENT:
      return GPH_DEPLOYMENT;
    case AMP_DISCLOSE:
      return GPH_DISCLOSE;
    default:
      QN_assert_failed("0", __FILE__, __LINE__);
      return GPH_NONE;
  }
}

// The inverse of the overload above for the three spending phases; the argument's type picks
// between them.
AI2_MONEY_PHASE GetGamePhase(GAME_PHASE phase) {
  switch (phase) {
    case GPH_GUERILLA:
      return AMP_GUERILLA;
    case GPH_DEPLOYMENT:
      return AMP_DEPLOYMENT;
    case GPH_DISCLOSE:
      return AMP_DISCLOSE;
    default:
      QN_assert_failed("0", __FILE__, __LINE__);
      return AMP_ALL;
  }
}

ai2MyVirtualUnit* ai2Factory::CreateMyVirtualUnit(AI_UNIT_KIND kind, const XCountry* pCountry,
                                                  AI2_MONEY_PHASE phase, int nTurn) const {
  auto* unit = new ai2MyVirtualUnit;
  unit->kind = kind;
  // Without a country the candidate list stays empty.
  if (pCountry) pCountry->GetTerritoryFor(unit->places, pTyper->GetAbility(kind));
  unit->pCountry = pCountry;
  unit->phase = phase;
  // Bought at offset 2, a deployment unit is ready at 3 and a guerrilla one at 2.
  unit->nTurnReady = nTurn + (phase != AMP_GUERILLA ? 1 : 0);
  unit->nTurn = nTurn;
  return unit;
}

// Falls from 1 at t = 0 to about 0.014 at t = 15, then drops straight to 0.
double _GetEfficiency(double t) {
  if (t > 15.0) return 0.0;
  return std::exp(-t / 3.5);
}

// Undoes _GetEfficiency up to 15 turns; the threshold keeps zero and negative values away from the
// logarithm.
double _GetTurns(double e) {
  if (e < 0.0000001) return 16843009.0;
  return -3.5 * std::log(e);
}

// Both branches give 0.5 at x = 1, and reciprocal ratios add up to 1: 0.5 gives 0.25, 2 gives
// 0.75.
double GetMTransform(double x) {
  if (x < 1.0) return x / 2.0;
  return 1.0 - 0.5 / x;
}

void GetMyKindUnits(const XGameData& game, myList<XUnit*>& out) {
  GetKindUnits(game, game.player->color, out);
}

// Units of a third colour land in neither this list nor GetMyKindUnits'.
void GetEnKindUnits(const XGameData& game, myList<XUnit*>& out) {
  GetKindUnits(game, game.opponent->color, out);
}

}  // namespace Windows
