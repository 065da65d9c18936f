// Unit kinds of the first-generation opponent and their unit types per race,
// and the scenario restrictions it obeys.
#pragma once

#include "ai2/core/ai2defs.h"
#include "rules/board/unittype.h"
#include "rules/data/helpers.h"

namespace Windows {

// The first opponent's names of the shared kinds.
inline constexpr AI_UNIT_KIND UK_INFA = UK_LBOT;
inline constexpr AI_UNIT_KIND UK_MORT = UK_MORTAR;
inline constexpr AI_UNIT_KIND UK_STEP = UK_HBOT;
inline constexpr AI_UNIT_KIND UK_ARTI = UK_ARTILLERY;
inline constexpr AI_UNIT_KIND UK_TOWR = UK_GTOWER;
inline constexpr AI_UNIT_KIND UK_LTRN = UK_LTRANSP;
inline constexpr AI_UNIT_KIND UK_AMPH = UK_AMPHIBIA;
inline constexpr AI_UNIT_KIND UK_NTRN = UK_NTRANSP;
inline constexpr AI_UNIT_KIND UK_DSTR = UK_DESTROYER;
inline constexpr AI_UNIT_KIND UK_BTSH = UK_BSHIP;
inline constexpr AI_UNIT_KIND UK_CARR = UK_CARRIER;

// Kind to unit type of the side's race. Getters expect a kind 0..12; any
// other kind is reported and read as UK_INFA.
class aiTyper {
 public:
  explicit aiTyper(RACE race) : mRace(race) {}

  // Fills tbl: race * 13 + kind gives the unit type.
  static void Init();

  UNIT_TYPE GetRealUnit(AI_UNIT_KIND kind) const;
  // Fields of the unit-type row of GetRealUnit(kind): full hit points,
  // movement per turn, weapon ranges, fire power, price, movement ability.
  int GetHP(AI_UNIT_KIND kind) const;
  int GetMP(AI_UNIT_KIND kind) const;
  int GetMaxWR(AI_UNIT_KIND kind) const;
  int GetMinWR(AI_UNIT_KIND kind) const;
  int GetWD(AI_UNIT_KIND kind) const;
  int GetValue(AI_UNIT_KIND kind) const;
  UNIT_ABILITY GetAbility(AI_UNIT_KIND kind) const;
  RACE GetRace() const { return mRace; }

  static UNIT_TYPE tbl[2 * AI_UNIT_KINDS];
  // The typer of the current opponent; null while there is none.
  static aiTyper* theTyper;

 private:
  const UNIT& Row(AI_UNIT_KIND kind) const;

  RACE mRace = HUMANS;
};

// Countries against which no plan is made while they still have guerrilla
// money. Flags are set from scenario lines only.
class aiScripter {
 public:
  static constexpr int COUNTRIES = 255;
  aiScripter() : mFlags(COUNTRIES) {}

  // The country's flag (0 for an id outside 0..254).
  int IsInvasionInGuerilledCountryAllowed(unsigned int country) const;
  // "DisableInvasionInGuerilledCountry ... <id>" sets the flag of the
  // country named by the last word (an id outside 0..254 is reported and
  // sets nothing); other lines are ignored. Lines of any length are read.
  void Parse(const char* line);
  void Parse(const myList<const char*>& lines);

 private:
  myVector<int> mFlags;
};

}  // namespace Windows
