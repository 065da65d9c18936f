// The second-generation opponent's shared vocabularies: unit kinds and their
// unit types per race, money phases, planned units and their factory, the
// curves the planning weighs time with, and the opponent's view of the two
// sides' unit lists.
#pragma once

#include <cstdint>

#include "rules/board/player.h"
#include "rules/board/unittype.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class XUnit;

// 1 while the turn being played uses transports: set at the start of every
// turn from "misc" "AI2UseTransports" and from the side's own units.
extern int bUseTransports;

// Kinds of units, the same for both races. The order is not the order of the
// unit types.
enum AI_UNIT_KIND : int32_t {
  UK_LBOT = 0,
  UK_TANK = 1,
  UK_MORTAR = 2,
  UK_HBOT = 3,
  UK_ARTILLERY = 4,
  UK_GTOWER = 5,
  UK_LTRANSP = 6,
  UK_AMPHIBIA = 7,
  UK_NTRANSP = 8,
  UK_DESTROYER = 9,
  UK_BSHIP = 10,
  UK_CARRIER = 11,
  UK_AVIA = 12,
};
inline constexpr int AI_UNIT_KINDS = 13;

// Kind of every unit type of both races (0 to LOADABLE_TYPES - 1); the alien
// type of a kind is its human type plus AI_UNIT_KINDS.
extern const AI_UNIT_KIND kKindOfType[LOADABLE_TYPES];

// Unit kinds of one race. Getters take a kind 0 to 12; anything else is
// reported and read as UK_LBOT.
class ai2Typer {
 public:
  explicit ai2Typer(RACE race);

  // Kind of a unit type of either race. A type outside 0..25 (the repairer,
  // cities) has no kind: it is reported and read as UK_LBOT.
  AI_UNIT_KIND GetKind(UNIT_TYPE type) const;
  // Unit type of the kind for the side's race.
  UNIT_TYPE GetRealUnit(AI_UNIT_KIND kind) const;
  UNIT_ABILITY GetAbility(AI_UNIT_KIND kind) const;
  int GetMaxWR(AI_UNIT_KIND kind) const;
  int GetMinWR(AI_UNIT_KIND kind) const;
  int GetMP(AI_UNIT_KIND kind) const;
  int GetValue(AI_UNIT_KIND kind) const;
  int GetWD(AI_UNIT_KIND kind) const;
  int GetHP(AI_UNIT_KIND kind) const;
  int GetTransportCapacity(AI_UNIT_KIND kind) const;
  RACE GetRace() const { return race; }

 private:
  const UNIT& Row(AI_UNIT_KIND kind) const;

  UNIT_TYPE tblRealUnits[2 * AI_UNIT_KINDS] = {};  // race * 13 + kind
  AI_UNIT_KIND tblKinds[LOADABLE_TYPES] = {};      // by unit type
  RACE race = HUMANS;
};

// Phases in which money is spent.
enum AI2_MONEY_PHASE : int32_t {
  AMP_GUERILLA = 0,    // game phase 1: guerrilla money of attacked countries
  AMP_DEPLOYMENT = 1,  // game phase 5: bank and revenue
  AMP_DISCLOSE = 2,    // game phase 4: the money a disclosed ally brings
  AMP_ALL = 3,         // no phase; as a filter, every phase
};

// Game phase of a money phase (1, 5, 4); anything else is reported and gives
// GPH_NONE.
GAME_PHASE GetGamePhase(AI2_MONEY_PHASE phase);
// Money phase of a game phase (AMP_GUERILLA for 1, AMP_DEPLOYMENT for 5,
// AMP_DISCLOSE for 4); any other phase is reported and gives AMP_ALL.
AI2_MONEY_PHASE GetGamePhase(GAME_PHASE phase);

// A unit a plan intends to buy. Whoever holds one owns it.
struct ai2MyVirtualUnit {
  AI_UNIT_KIND kind = UK_LBOT;
  XPOS pos = NO_XPOS;                  // set-up hex, NO_XPOS until chosen
  myList<XPOS> places;                 // candidate hexes of the paying country
  const XCountry* pCountry = nullptr;  // pays, and gives the territory
  AI2_MONEY_PHASE phase = AMP_DEPLOYMENT;
  int32_t nTurnReady = 0;  // turn offset from which it can act
  int32_t nTurn = 0;       // turn offset in which it is bought (0 = this turn)
  int32_t spent[4] = {};   // money taken at turn offsets 0 to 3
};

class ai2Factory {
 public:
  explicit ai2Factory(const ai2Typer* typer) : pTyper(typer) {}
  // A new planned unit; its candidates are the country's territory for the
  // kind's movement ability. It can act one turn after it is bought, or in
  // the same turn when bought in the guerrilla phase. The caller owns it.
  ai2MyVirtualUnit* CreateMyVirtualUnit(AI_UNIT_KIND kind, const XCountry* pCountry,
                                        AI2_MONEY_PHASE phase, int nTurn) const;

 private:
  const ai2Typer* pTyper = nullptr;
};

// Weight of something that arrives in t turns: exp(-t / 3.5), 0 beyond 15.
double _GetEfficiency(double t);
// Turns that give the efficiency e: -3.5 ln e; 16843009.0 for e below 1e-7.
double _GetTurns(double e);
// Squeezes a ratio into [0, 1): x / 2 below 1, else 1 - 0.5 / x.
double GetMTransform(double x);

// The side's own units and the enemy's, in unit-list order, without the
// units that have no kind (cities, the repairer).
void GetMyKindUnits(const XGameData& game, myList<XUnit*>& out);
void GetEnKindUnits(const XGameData& game, myList<XUnit*>& out);

}  // namespace Windows
