// The first opponent's purchases: gap filling, the choice by duty and the
// scoring of hexes for one unit.
#include "ai/plans/aipurchaser.h"

#include <cstdint>

#include "ai/core/ailevel.h"
#include "ai/core/airandom.h"
#include "ai/core/aiunit.h"
#include "ai/core/aiutil.h"
#include "ai/forces/aienforces.h"
#include "ai/plans/aiplan.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/player.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Danger weights of NormalPurchase.
constexpr double kHeavyDanger = 10.0;
// The weight is multiplied by the unit's price and divided by its hit points: with a price of 12,
// 6 hit points and a danger sum of -3, heavy danger takes 60 points off a hex and light danger
// 0.6.
constexpr double kLightDanger = 0.1;
// Firing-gain factors: the enemy invades the purchase country, the enemy
// fights the receiving group.
constexpr double kInvaderGain = 10.0;
// The two gains exclude each other: an enemy that invades the purchase country gets 10 even when
// it also fights the group, not 30.
constexpr double kEnemyGain = 3.0;

// Sized to the map and zeroed.
void Clear(myTable<double>& t, const XLogicMap& map) {
  // The tables passed in are static and outlive a call, so they are resized only when the map size
  // changes but zeroed every time; otherwise scores of the previous purchase would leak into this
  // one.
  if (t.GetWidth() != map.GetWidth() || t.GetHeight() != map.GetHeight())
    t.resize(map.GetWidth(), map.GetHeight());
  t.fill(0.0);
}

int Price(AI_UNIT_KIND kind) {
  return aiTyper::theTyper ? aiTyper::theTyper->GetValue(kind) : 0;
}

}  // namespace

bool IsClever() {
  // Level 0 fails for every draw, level 1 passes draws below a third of the maximum, and level 3
  // passes every draw below the maximum.
  const int64_t r = aiRandom::Rand();
  return 3 * r < static_cast<int64_t>(ailevel) * aiRandom::kMax;
}

aiPurchaser::aiPurchaser(const XGameData* game, aiEnForces* enemies)
    : pGameData(game), pMap(game ? game->logic_map : nullptr), pEnForces(enemies) {}

// The cast is unchecked, so the plan link of a group handed to the purchaser must be an aiPlan.
const aiPlan* aiPurchaser::Plan() const {
  return pGroup ? static_cast<const aiPlan*>(pGroup->GetPlan()) : nullptr;
}

int aiPurchaser::AddPurchase(AI_UNIT_KIND kind, XPOS pos) {
  mPurchases.push_back(AI_PURCHASE{.kind = kind, .pos = pos});
  // The placement mark keeps a second unit off the hex. The enemy mark makes the planned unit an
  // obstacle in later enemy movement searches, so each purchase changes the danger seen by the
  // next one.
  mPlacement[pos] = true;
  mEnemy[pos] = true;
  const int price = Price(kind);
  mMoney -= price;
  return price;
}

int aiPurchaser::GetValueInPurchases(int kind) const {
  int sum = 0;
  for (const AI_PURCHASE& p : mPurchases)
    if (kind == ALL_KINDS || p.kind == kind) sum += Price(p.kind);
  return sum;
}

const myList<AI_PURCHASE>& aiPurchaser::FillUpGaps(const XCountry* country,
                                                   myList<aiEnGroup*> groups, int money,
                                                   const myTable<bool>& myProhibited,
                                                   const myTable<bool>& enProhibited) {
  mPurchases.clear();
  pCountry = country;
  mMoney = money;
  // Both tables are working copies: AddPurchase marks them, and the caller's tables stay as they
  // were.
  mPlacement = myProhibited;
  mEnemy = enProhibited;
  if (!pGameData || !pMap || !country) return mPurchases;

  myList<aiEnUnit*> units;
  for (const aiEnGroup* g : groups)
    if (g) units.insert(units.end(), g->GetMembers().begin(), g->GetMembers().end());
  const int infantry = Price(UK_INFA);
  for (const aiEnUnit* u : units) {
    if (u->IsInside()) continue;
    myList<PandR> reach;
    // The search runs anew for each enemy unit with the infantry planned so far in mEnemy, so a
    // hex behind an already filled gap may no longer be reachable and needs no unit of its own.
    pGameData->GetAvailMovement(reach, u->pUnit, mEnemy, 0, false);
    for (const PandR& r : reach) {
      if (pMap->GetCostOfMoving(r.pos, UA_LIGHT) == COST_IMPASSABLE || mPlacement[r.pos]) continue;
      if (pMap->GetCountry(r.pos.x, r.pos.y) != static_cast<uint32_t>(country->id)) continue;
      // Running out of money ends the whole fill, so units early in the list get their gaps closed
      // first.
      if (mMoney < infantry) return mPurchases;
      AddPurchase(UK_INFA, r.pos);
    }
  }
  return mPurchases;
}

// The result is 0 even when infantry was bought; the effect shows in mPurchases and mMoney.
int aiPurchaser::PrepareInvaders() {
  const XCountry* target = pGroup ? pGroup->GetTarget() : nullptr;
  if (!target || !aiUtil::theUtil) return 0;
  const int infantry = Price(UK_INFA);
  for (const XPOS& h : aiUtil::theUtil->GetBoundary(pCountry, target)) {
    if (mPlacement[h]) continue;
    if (mMoney < infantry) break;
    AddPurchase(UK_INFA, h);
  }
  return 0;
}

int aiPurchaser::NormalPurchase(AI_UNIT_KIND kind, int nTurns, bool heavyDanger,
                                bool softFiringHexes) {
  // Scores are rebuilt on every call because the preceding purchase changed the placement and
  // enemy tables. Desirability collects values above zero and danger values below zero; they meet
  // only in the final choice.
  static myTable<double> tblPosDesirability;
  static myTable<double> tblNegDesirability;
  const aiTyper* typer = aiTyper::theTyper;
  if (!typer || !pGameData || !pMap || !pCountry || !pGroup) return 0;
  const int mp = typer->GetMP(kind);
  const int price = typer->GetValue(kind);
  const int hp = typer->GetHP(kind);
  const int wd = typer->GetWD(kind);
  const UNIT_ABILITY ability = typer->GetAbility(kind);
  const int minWR = typer->GetMinWR(kind);
  const int maxWR = typer->GetMaxWR(kind);
  myTable<double>& pos = tblPosDesirability;
  myTable<double>& neg = tblNegDesirability;
  Clear(pos, *pMap);
  Clear(neg, *pMap);
  // The search limit is a movement cost, not a number of turns: 30 turns of a unit with 10
  // movement points give 300.
  const int horizon = nTurns * mp;
  auto reach = [&](const myList<XPOS>& sources, bool includeSources) {
    myList<PandR> out;
    pMap->GetNearestAreas(out, ability, sources, mp, horizon, true, mReach, includeSources, false);
    return out;
  };

  // Enemy aircraft around the capitals of the other side.
  const COLOR own = pGameData->player ? pGameData->player->color : COLOR_NONE;
  const int ring = XUnit::Get(U_FIGHTER)->mp / 20;
  for (unsigned id = 0; id < 255; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    if (!c || c->colCapitalColor == own) continue;
    const int n = typer->GetWD(UK_AVIA) * pGameData->GetPlanesNumber(id);
    if (n == 0) continue;
    myList<XPOS> hexes;
    pMap->GetCircumferenceHexes(c->capital.capital_position[0], 1, ring, hexes);
    // Danger is stored as a negative sum, so overlapping threats from several capitals and units
    // add up on one hex.
    for (const XPOS& h : hexes) neg[h] -= n;
  }

  // What every known enemy unit can reach this turn.
  if (pEnForces) {
    myList<aiEnUnit*> enemies;
    pEnForces->GetUnits(enemies);
    for (const aiEnUnit* e : enemies) {
      myList<PandR> hexes;
      pGameData->GetAvailMovement(hexes, e->pUnit, mEnemy, 0, false);
      const int perTurn = e->GetMaxMP();
      for (const PandR& r : hexes) {
        // Only the first turn's reach counts, so the divisor below runs from 1 to 2: an enemy of
        // strength 6 adds -6 on a hex of cost 0 and -3 at the edge of its reach.
        if (r.cost > perTurn) continue;
        const double turns = perTurn > 0 ? static_cast<double>(r.cost) / perTurn : 0.0;
        neg[r.pos] -= e->GetWD() / (turns + 1);
      }
    }
  }
  // Everything below divides by the movement points, the horizon or the hit points, so a kind
  // without them must leave here.
  if (mp <= 0 || hp <= 0) return 0;

  // The gain of firing on the enemy units of the plan.
  const aiPlan* plan = Plan();
  if (plan) {
    myList<aiEnUnit*> targets;
    plan->GetEnUnits(targets);
    for (const aiEnUnit* e : targets) {
      myList<XPOS> firing;
      pMap->GetCircumferenceHexes(e->GetPos(), minWR, maxWR, firing);
      // With soft firing hexes only the soft table removes positions, so an occupied hex can still
      // attract units. Otherwise hexes closed to placement drop out, including those bought in
      // this plan.
      const myTable<bool>& removed = softFiringHexes ? mReach : mPlacement;
      firing.remove_if([&](const XPOS& h) {
        return removed[h] || pMap->GetCostOfMoving(h, ability) == COST_IMPASSABLE;
      });
      double gain = GetRiskFor(*e, wd);
      if (e->pGroup && AreSameID(e->pGroup->GetTarget(), pCountry))
        gain *= kInvaderGain;
      else if (e->pGroup && pGroup->IsEnemy(e->pGroup))
        gain *= kEnemyGain;
      for (const PandR& r : reach(firing, true))
        pos[r.pos] += gain / (static_cast<double>(r.cost) / mp + 1);
    }
  }

  // The approach to the target and its capital.
  const XCountry* target = pGroup->GetTarget();
  if (target && !AreSameID(target, pCountry)) {
    myList<XPOS> sources(target->land_hexes.begin(), target->land_hexes.end());
    if (target->am.amGuerilla > 0) {
      myList<XPOS> land;
      // The swap also empties sources, which then receives the hexes around the target within the
      // unit's range instead of the target's own land.
      land.swap(sources);
      pMap->GetNearestAreas(sources, UA_FLY, land, 10, maxWR * 10 - 10, true, mReach, true, false);
    }
    for (const PandR& r : reach(sources, false))
      pos[r.pos] += (horizon - r.cost + 10) * 0.1 / horizon;
  }
  // Unlike the approach above, this also runs when the target is the purchase country itself; its
  // weight is a tenth of the approach's.
  if (target) {
    const myList<XPOS> capital{target->capital.capital_position[0]};
    for (const PandR& r : reach(capital, true))
      pos[r.pos] += (horizon - r.cost + 10) * 0.01 / horizon;
  }

  // The first hex of the territory with the best positive score.
  myList<XPOS> territory;
  pCountry->GetTerritoryFor(territory, ability);
  const double danger = price * (heavyDanger ? kHeavyDanger : kLightDanger);
  double best = 0.0;
  XPOS chosen = NO_XPOS;
  for (const XPOS& h : territory) {
    if (mPlacement[h] || pMap->GetCostOfMoving(h, ability) == COST_IMPASSABLE) continue;
    // A zero means that no search reached the hex, so a unit there would serve nothing.
    if (pos[h] == 0.0) continue;
    if (pos[h] < 0) QN_assert_failed("tblPosDesirability[ p ] >= 0", __FILE__, __LINE__);
    const double score = pos[h] + danger * neg[h] / hp;
    // The best score starts at 0.0 and the test is strict: where danger outweighs the gain on
    // every hex nothing is bought, and equal scores keep the earlier hex.
    if (score > best) {
      best = score;
      chosen = h;
    }
  }
  if (chosen == NO_XPOS) return 0;
  if (price <= mMoney) {
    AddPurchase(kind, chosen);
    return 1;
  }
  // The flag tells the caller to hold back cheaper kinds, so that the money can wait for this one.
  if (price <= mMoney + pCountry->am.amResources) mSaving = 1;
  return 0;
}

void aiPurchaser::BuyAll(AI_UNIT_KIND kind, int nTurns, bool heavyDanger, bool softFiringHexes) {
  // The loop ends because each success closes one more hex to placement and takes the price from
  // the money.
  while (NormalPurchase(kind, nTurns, heavyDanger, softFiringHexes)) {
  }
}

const myList<AI_PURCHASE>& aiPurchaser::Proceed(const XCountry* country, aiMyGroup* group,
                                                int money, bool disclosing,
                                                const myTable<bool>& myProhibited,
                                                const myTable<bool>& mySoftProhibited,
                                                const myTable<bool>& enProhibited) {
  // The reach table and the group come first because Plan and the later searches read them;
  // FillUpGaps sets the country, money and other tables.
  mReach = mySoftProhibited;
  pGroup = group;
  const aiPlan* plan = Plan();
  myList<aiEnGroup*> enemies;
  // Without a plan the list is empty and FillUpGaps buys nothing, but the call is still needed to
  // reset the purchase state.
  if (plan) enemies = plan->GetEnemies();
  FillUpGaps(country, enemies, money, myProhibited, enProhibited);
  if (!group) return mPurchases;
  switch (group->GetDuty()) {
    case DT_AMPH:
      BuyAll(UK_AMPH, 30, true, true);
      break;
    case DT_NAVAL:
      ChooseNaval(disclosing);
      break;
    default:
      ChooseLand(disclosing);
      break;
  }
  return mPurchases;
}

void aiPurchaser::ChooseNaval(bool disclosing) {
  const aiPlan* plan = Plan();
  while (IsClever()) {
    // Destroyers planned in this call count as own strength: against an enemy naval estimate of 10
    // the loop stops once their value reaches 12.
    const double mine =
        (plan ? plan->GetValueOfMyForces(UK_DSTR) : 0.0) + GetValueInPurchases(UK_DSTR);
    if (mine >= 1.2 * (plan ? plan->GetEstEnNavalForces() : 0.0)) break;
    if (!NormalPurchase(UK_DSTR, 30, false, true)) break;
  }
  // A destroyer that was too dear above may have set the flag; from here on it must speak only for
  // the battleship.
  mSaving = 0;
  if (!disclosing) BuyAll(UK_BTSH, 30, true, true);
  if (!mSaving) BuyAll(UK_DSTR, 30, false, true);
}

void aiPurchaser::ChooseLand(bool disclosing) {
  const aiPlan* plan = Plan();
  const XCountry* target = pGroup->GetTarget();
  if (target && pGameData->IsMyTotalControl(target)) {
    BuyAll(UK_INFA, 30, false, true);
    return;
  }
  // With no own land forces the ratio is infinite and leads to the defensive purchases. If the
  // enemy has none either it is NaN, fails both comparisons below and takes the last branch.
  const double ratio =
      plan ? 0.5 * plan->GetEstEnToMyLandRatio(false) + 0.5 * plan->GetEstEnToMyLandRatio(true)
           : 0.0;
  mSaving = 0;
  if (ratio > 1.5 || (plan && plan->IsInvasionPhase())) {
    if (IsClever()) PrepareInvaders();
    while (IsClever())
      if (!NormalPurchase(UK_MORT, 1, true, false)) break;
    // A mortar or gun that only the remaining revenue could pay for stops the cheaper steps after
    // it, except the infantry bought when disclosing.
    if (!mSaving) BuyAll(UK_ARTI, 1, true, true);
    if (!mSaving) BuyAll(UK_TANK, 30, false, true);
    if (disclosing) BuyAll(UK_INFA, 30, false, true);
    return;
  }
  if (ratio >= 1.0) {
    BuyAll(UK_TANK, 30, false, true);
  } else {
    while (IsClever()) {
      const int land = 2 * (pGroup->GetValueOf(UK_TANK) + GetValueInPurchases(UK_TANK) +
                            pGroup->GetValueOf(UK_INFA) + GetValueInPurchases(UK_INFA));
      const int total = pGroup->GetValue() + GetValueInPurchases(ALL_KINDS);
      // Tanks are bought until tanks and infantry make up more than half of the value: 4 of 10
      // goes on (8 against 10), and 8 of 14 after a tank worth 4 stops (16 against 14).
      if (land > total) break;
      if (!NormalPurchase(UK_TANK, 30, false, true)) break;
    }
    BuyAll(UK_STEP, 30, true, true);
  }
  if (disclosing) {
    BuyAll(UK_TANK, 30, false, true);
    BuyAll(UK_INFA, 30, false, true);
  }
}

}  // namespace Windows
