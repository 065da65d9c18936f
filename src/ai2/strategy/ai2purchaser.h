// The purchaser: turns the plans' money into planned units on chosen hexes
// (border cover, combat, pre-holder, distant, surplus, naval, air and
// guerrilla-tower purchases, and the promotion of light bots to tanks).
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "ai2/core/ai2defs.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class ai2AviaPlan;
class ai2NavalPlan;
class ai2Plan;
class ai2Precalculator;
class ai2Typer;
class ai2Util;
struct ai2Resource;

// Schedules and carries out one pass's purchases: the game's units, the
// plans' targets and the precalculated tables stay as they are while it
// lives (it keeps what it works out from them).
class ai2Purchaser {
 public:
  // Keeps the arguments (not owned); planned ground units are entered in
  // `tblVUnits`, the manager's table of planned units by hex.
  ai2Purchaser(XGameData* pGameData, myTable<ai2MyVirtualUnit*>& tblVUnits, ai2Util* pUtil,
               ai2Typer* pTyper, ai2Precalculator* pPrecalculator);
  ~ai2Purchaser();
  ai2Purchaser(const ai2Purchaser&) = delete;
  ai2Purchaser& operator=(const ai2Purchaser&) = delete;

  // One light bot per free boundary hex the enemy reaches in one move, in
  // countries I hold or allies about to be disclosed, paid by my money of
  // this turn there (one record a bot). `vunits` gets the bots (the caller
  // owns them), `rest` the records left, `consumed` those that paid.
  void CoverBorders(myList<ai2MyVirtualUnit*>& vunits, myList<ai2Resource*>& rest,
                    myList<ai2Resource*>& consumed, const myList<ai2Resource*>& all);
  // Where a plan's own realization ratio is at least 2.0, this turn's
  // planned light bots on hexes where enemy fire cannot destroy a tank
  // become tanks, for the difference in price.
  void PromoteBotsToTanksWhenNeeded(const myList<ai2Plan*>& plans);

  // Units of the kind near the targets at war (light bots: pre-holders on
  // the boundary first).
  void ScheduleCombatPurchases(const myList<ai2Plan*>& plans, AI_UNIT_KIND kind);
  void ScheduleCombatPurchases(int& money, ai2Plan* plan, const XCountry* country,
                               AI_UNIT_KIND kind, AI2_MONEY_PHASE phase);
  // Light bots on the boundary towards the target while the holders are
  // weaker than twice the enemy's fire.
  void SchedulePreHoldersPurchases(int& money, ai2Plan* plan, const XCountry* country,
                                   AI2_MONEY_PHASE phase);
  // For turn offsets first..end-1: units on the hexes that reach the
  // target soonest, the tank limit on.
  void ScheduleDistantPurchases(const myList<ai2Plan*>& plans, AI_UNIT_KIND kind, int first,
                                int end);
  void ScheduleDistantPurchases(int& money, ai2Plan* plan, const XCountry* country,
                                AI_UNIT_KIND kind, int nTurn, AI2_MONEY_PHASE phase,
                                bool tankLimit);
  // This turn's guerrilla and disclosure money on distant purchases without
  // the tank limit.
  void ScheduleSurplusPurchases(const myList<ai2Plan*>& plans, AI_UNIT_KIND kind);
  // Ships on the sea hexes nearest to the naval plans' targets.
  void ScheduleNavalDistantPurchases(const myList<ai2NavalPlan*>& plans, AI_UNIT_KIND kind);
  void ScheduleNavalDistantPurchases(int& money, ai2NavalPlan* plan, const XCountry* country,
                                     AI_UNIT_KIND kind, int nTurn, AI2_MONEY_PHASE phase);
  // Aircraft at the paying country's capital, three at most standing there.
  void ScheduleAviaPurchases(const myList<ai2AviaPlan*>& plans);
  void ScheduleAviaPurchases(int& money, ai2AviaPlan* plan, const XCountry* country, int nTurn,
                             AI2_MONEY_PHASE phase);
  // One guerrilla tower per undisclosed target where the enemy is far
  // stronger and my best guerrilla place lies more than three turns away.
  void ScheduleGuerillaTowersPurchases(const myList<ai2Plan*>& plans);

 private:
  // Money per paying country, by ascending country id.
  using Money = std::map<int, std::pair<const XCountry*, int>>;
  // The plan's own records of the phase with nTurn at most `nTurn`.
  template <class Plan>
  static Money CountMoney(const Plan& plan, AI2_MONEY_PHASE phase, int nTurn);
  // The placing step: a planned unit for the plan, paid, on the hex.
  template <class Plan>
  ai2MyVirtualUnit* Place(Plan* plan, AI_UNIT_KIND kind, const XCountry* country,
                          AI2_MONEY_PHASE phase, int nTurn, XPOS hex, int& money);
  bool IsFree(XPOS hex) const;
  bool IsPassable(XPOS hex, AI_UNIT_KIND kind) const;
  // My soft-busy hexes plus the invasion prohibition, sparing the plan's
  // target and the paying country.
  void BuildSoftProhibition(const ai2Plan* plan, const XCountry* country);

  XGameData* pGameData = nullptr;
  ai2Util* pUtil = nullptr;
  ai2Typer* pTyper = nullptr;
  ai2Precalculator* pPrecalculator = nullptr;
  ai2Factory* pFactory = nullptr;  // owned
  myTable<ai2MyVirtualUnit*>& tblVUnits;
  // Scratch tables, kept only to save allocations.
  myTable<bool> tblSoft;
  myTable<bool> tblSource;
  myTable<int> tblCost[6];
  // The distant purchases' hex scores by plan, paying country and kind, in
  // the order of the country's territory.
  std::map<std::tuple<uint32_t, uint32_t, int>, std::vector<double>> distantScores;
};

}  // namespace Windows
