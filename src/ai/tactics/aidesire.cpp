// Desirability maps of the move generator: what a unit gains and risks on
// each hex, the pull towards the target's capital and the discouragement of
// hexes another unit wants.
#include <algorithm>

#include "ai/core/aitypes.h"
#include "ai/core/aiunit.h"
#include "ai/forces/aimyforces.h"
#include "ai/tactics/aimoveoptimizer.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/player.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Low enough that a real gain replaces it in the keep-the-larger tests. FinishMaps still adds its
// distance terms on top, so hexes without a target stay ranked among themselves.
constexpr double kNoTarget = -1000.0;
// Reach budget of the target country's distance terms.
constexpr int kCountryBudget = 8421504;  // 0x808080
// The turns any unit beats to be chosen for the capital pull.
constexpr double kNoTurns = 168430.0;

AI_TASK TaskOf(const aiMyUnit* u) {
  const aiMyGroup* g = u->GetGroup();
  return g ? g->GetTask() : TSK_READY;
}

void Resize(myTable<double>& t, const XLogicMap& map) {
  if (t.GetWidth() != map.GetWidth() || t.GetHeight() != map.GetHeight())
    t.resize(map.GetWidth(), map.GetHeight());
}

// The threat weight of an enemy that needs `need` movement to fire on a hex
// when it has `movement`.
double Threat(const aiEnUnit& e, double full, int need, int movement) {
  // With no movement left the ratio becomes huge unless need is 0, which gives 0 and so the full
  // weight, without a division by zero.
  double r = movement != 0 ? static_cast<double>(need) / movement : need * 10000000.0;
  double risk = 0.0;
  // An enemy that can't move at all threatens only the hexes it already covers.
  if (e.GetMaxMP() < 1) {
    risk = need == 0 ? full : 0.0;
  } else if (movement < need) {
    risk = 0.3 * full;
    r = 2 * r;
  } else {
    risk = full;
    r = r / 2;
  }
  // Scales the weight to 1 at r = 0 and 0 at r = 10. With full 10 and movement 20, need 10 gives r
  // = 0.25 and a threat of 7.8, while need 30 gives r = 3 and about 0.53.
  return risk * (1 / (r + 1) - 1.0 / 11) / (10.0 / 11);
}

}  // namespace

// Must run before anything else writes to the unit's maps, since it wipes both. Gains are kept as
// a maximum in the positive map, risks pile up as negative sums in the other.
void aiMoveGenerator::StartMaps(int unit) {
  const aiMyUnit* u = mUnits[unit];
  myTable<double>& positive = mPositive[unit];
  myTable<double>& negative = mNegative[unit];
  Resize(positive, *pMap);
  Resize(negative, *pMap);
  positive.fill(kNoTarget);
  negative.fill(0.0);

  // Enemy aircraft around the capitals of countries not the side's own.
  XGameData* data = aiUnit::pData;
  // The maps are already reset here, so callers can go on without the aircraft risk.
  if (!data || !aiTyper::theTyper) return;
  const COLOR own = data->player ? data->player->color : COLOR_NONE;
  const int ring = XUnit::Get(U_FIGHTER)->mp / 20;
  for (unsigned id = 0; id < 255; ++id) {
    const XCountry* c = data->GetCountry(id);
    if (!c || c->colCapitalColor == own) continue;
    const int d = aiTyper::theTyper->GetWD(UK_AVIA) * data->GetPlanesNumber(id);
    if (d == 0) continue;
    myList<XPOS> hexes;
    pMap->GetCircumferenceHexes(c->capital.capital_position[0], 1, ring, hexes);
    const double risk = 0.5 * GetRiskFor(*u, d);
    for (const XPOS& h : hexes) negative[h] -= risk;
  }
}

void aiMoveGenerator::Reach(int unit, const myTable<bool>& softProhibited,
                            myList<PandR>& out) const {
  const aiMyUnit* u = mUnits[unit];
  const int left = mMP[unit];
  out.clear();
  myList<XPOS> from{mStart[unit]};
  pMap->GetNearestAreas(out, u->GetAbility(), from, u->GetMaxMP(), left, false, softProhibited,
                        true, false);
  // Callers subtract the cost from the movement left and count on the rest never being negative.
  out.remove_if([left](const PandR& r) { return r.cost > left; });
}

// Adds one enemy's threat to the hexes the unit can reach. Threats of several enemies sum up
// without limit until FinishMaps caps them.
void aiMoveGenerator::AddThreat(int unit, const aiEnUnit& e, const myTable<int>& fire,
                                const myList<PandR>& reach) {
  const UNIT_TYPE type = e.pUnit->GetType();
  const int power =
      type == U_CARRIER || type == U_CARRIER_A ? e.pUnit->GetPlanesNumber() : e.GetWD();
  int movement = e.GetMP(0);
  // A transported enemy can use its carrier's movement before its own.
  if (e.IsInside() && e.pCarrier) movement += e.pCarrier->GetMP(0);
  const double full = GetRiskFor(*mUnits[unit], power);
  myTable<double>& negative = mNegative[unit];
  for (const PandR& r : reach) negative[r.pos] -= Threat(e, full, fire[r.pos], movement);
}

// Call it once per unit, after the last AddThreat: the cap has to see the whole sum, and a second
// call would apply the risk factor twice.
void aiMoveGenerator::FinishMaps(int unit, const myTable<bool>& softProhibited) {
  const aiMyUnit* u = mUnits[unit];
  myTable<double>& positive = mPositive[unit];
  myTable<double>& negative = mNegative[unit];

  // No hex risks more than the unit is worth, weighed by its kind's risk.
  const double value = u->GetValue();
  const double koeff = u->GetRiskKoeff();
  double* cells = negative.GetData();
  const int size = negative.GetWidth() * negative.GetHeight();
  for (int k = 0; k < size; ++k) {
    // The cap comes before the factor: with value 8 and factor 0.5, a risk of -12 becomes -8 and
    // then -4.
    if (cells[k] < -value) cells[k] = -value;
    cells[k] *= koeff;
  }

  if (!pTarget) return;
  const XCountry& target = *pTarget;
  const XPOS capital = target.capital.capital_position[0];
  myList<XPOS> land(target.land_hexes.begin(), target.land_hexes.end());
  if (target.am.amGuerilla > 0) {
    // Against guerillas the goal area grows outwards, each pass starting from the result of the
    // last. A range of 3 gives three passes if the capital is prohibited, otherwise two.
    const int grow = softProhibited[capital] ? u->GetMaxWR() : u->GetMaxWR() - 1;
    for (int k = 0; k < grow; ++k) {
      myList<XPOS> wider;
      pMap->GetNearestAreas(wider, UA_FLY, land, 10, 10, true, softProhibited, true, false);
      land.swap(wider);
    }
  }
  myList<PandR> way;
  pMap->GetNearestAreas(way, u->GetAbility(), land, 10, kCountryBudget, true, softProhibited, true,
                        false);
  // Kept small so that it mostly orders hexes of similar gain: cost 100 and value 10 take off
  // 0.02. The capital term below weighs half as much.
  for (const PandR& r : way) positive[r.pos] -= r.cost / (value * 500);
  way.clear();
  myList<XPOS> capitalOnly{capital};
  pMap->GetNearestAreas(way, u->GetAbility(), capitalOnly, u->GetMaxMP(), kCountryBudget, true,
                        softProhibited, true, false);
  if (TaskOf(u) != TSK_AVOID)
    for (const PandR& r : way) positive[r.pos] -= r.cost / (value * 1000);
  // Uses the country's real land hexes, not the widened list. A unit with 10 HP gains 0.3 on each.
  if (u->GetKind() != UK_ARTI)
    for (const XPOS& h : target.land_hexes) positive[h] += u->GetHP() * 0.03;
}

// Asks each target for the movement still needed from every reachable hex, and also rates the
// unit's task: 10 by default, 5 once some reachable hex lets it fire at a target.
void aiMoveOptimizer2::GenerateDesirability(int unit, const myTable<bool>& softProhibited,
                                            const myTable<bool>& prohibitedForEnemy) {
  aiMyUnit* u = mUnits[unit];
  const int left = mMP[unit];
  const int maxMP = u->GetMaxMP();
  myTable<double>& positive = mPositive[unit];

  if (!mStacked[unit]) mStartIndex[mStart[unit]] = unit;
  StartMaps(unit);
  myList<PandR> reach;
  Reach(unit, softProhibited, reach);

  u->nTaskValue = 10;
  for (int j = 0; j < mEnemies.size(); ++j) {
    aiEnUnit* e = mEnemies[j];
    if (mThreats[j]) {
      // The table is built once and stays with the enemy, so later units reuse it whatever
      // prohibitedForEnemy they pass.
      if (!e->pFireTable) {
        const bool inside = e->IsInside();
        e->pFireTable = new myTable<int>(pMap->GetWidth(), pMap->GetHeight());
        e->pFireTable->fill(COST_IMPASSABLE);
        pGame->GetAvailFire(*e->pFireTable, e->pUnit, prohibitedForEnemy, inside ? 0 : 5, inside);
      }
      AddThreat(unit, *e, *e->pFireTable, reach);
    }
    if (mTargets[j]) {
      // Has to come before the GetFBR queries below, and is repeated for each unit because it
      // depends on the unit.
      e->CalcFireRange(e->GetPos(), u, softProhibited, pMap);
      const double w = GetRiskFor(*e, u->GetWD());
      for (const PandR& r : reach) {
        const int rest = left - r.cost;
        const int need = e->GetFBR(r.pos, u);
        double v = 0.0;
        if (need == 0) {
          v = w;
          u->nTaskValue = 5;
        } else if (rest < need) {
          // Firing must wait for a later turn, so the value drops below zero yet stays above
          // kNoTarget. With w 10, maxMP 60, rest 20 and need 50, a is 1.8 and v about -5.4.
          const double a = 1 + (need - 0.1 * rest) / maxMP;
          v = w * 0.5 * (2 / (a + 1) - a);
        } else {
          // The unit could still get into range this turn: need 30 of maxMP 60 leaves 55% of w.
          v = w * (1 - 0.9 * need / maxMP);
        }
        // Only the best target counts for a hex; gains are not summed as risks are.
        if (v > positive[r.pos]) positive[r.pos] = v;
      }
    }
  }
  FinishMaps(unit, softProhibited);
}

// Works the other way round from the version above: it searches back from the hexes around each
// target where the unit could fire, then joins the result with the unit's own reach.
void aiMoveOptimizer::GenerateDesirability(int unit, const myTable<bool>& softProhibited,
                                           const myTable<bool>& prohibitedForEnemy) {
  // The unit's reach and the cost of every hex in it (kNotReached elsewhere).
  static myList<PandR> reach;
  // Static buffers keep their memory between calls, so the cost table must be refilled each time
  // and calls must not overlap.
  static myTable<int> reachCost;
  constexpr int kNotReached = 100000;

  const aiMyUnit* u = mUnits[unit];
  const int left = mMP[unit];
  const int maxMP = u->GetMaxMP();
  myTable<double>& positive = mPositive[unit];

  StartMaps(unit);
  Reach(unit, softProhibited, reach);
  if (reachCost.GetWidth() != pMap->GetWidth() || reachCost.GetHeight() != pMap->GetHeight())
    reachCost.resize(pMap->GetWidth(), pMap->GetHeight());
  reachCost.fill(kNotReached);
  for (const PandR& r : reach) reachCost[r.pos] = r.cost;

  auto Offer = [&](XPOS h, double v) {
    if (v > positive[h]) positive[h] = v;
  };
  for (int j = 0; j < mEnemies.size(); ++j) {
    aiEnUnit* e = mEnemies[j];
    if (mThreats[j]) {
      const bool inside = e->IsInside();
      myTable<int> fire(pMap->GetWidth(), pMap->GetHeight());
      fire.fill(COST_IMPASSABLE);
      pGame->GetAvailFire(fire, e->pUnit, prohibitedForEnemy, inside ? 0 : 5, inside);
      AddThreat(unit, *e, fire, reach);
    }
    if (!mTargets[j]) continue;
    const double w = GetRiskFor(*e, u->GetWD());
    // A unit that can't move is offered only its start hex, and only if the target lies between
    // its minimum and maximum range.
    if (maxMP < 1) {
      const int d = u->pUnit->GetDirectDistance(e->GetPos());
      if (d <= u->GetMaxWR() && d >= u->GetMinWR()) Offer(mStart[unit], w);
      continue;
    }
    myList<XPOS> ring;
    pMap->GetCircumferenceHexes(e->GetPos(), u->GetMinWR(), u->GetMaxWR(), ring);
    // Hexes the unit can't stand on must go before the search, or they would count as firing
    // positions.
    ring.remove_if([&](const XPOS& h) {
      return softProhibited[h] || pMap->GetCostOfMoving(h, u->GetAbility()) == COST_IMPASSABLE;
    });
    myList<PandR> firing;
    pMap->GetNearestAreas(firing, u->GetAbility(), ring, maxMP, u->GetMP(20), true, softProhibited,
                          true, false);
    for (const PandR& f : firing) {
      const int cost = reachCost[f.pos];
      // Also drops hexes outside the reach, whose kNotReached cost exceeds the movement left.
      if (cost > left) continue;
      const int rest = left - cost;
      const int need = f.cost;
      if (need == 0) {
        Offer(f.pos, w);
      } else if (rest < need) {
        // Here the unused movement doesn't soften the loss: w 10, need 50 and maxMP 60 give about
        // -5.6.
        const double a = 1 + static_cast<double>(need) / maxMP;
        Offer(f.pos, w * 0.5 * (2 / (a + 1) - a));
      } else {
        Offer(f.pos, w * (1 - 0.9 * need / maxMP));
      }
    }
  }
  FinishMaps(unit, softProhibited);
}

// Draws just one unit to the capital, the one needing the fewest turns; on a tie the first in the
// list wins. Must follow GenerateDesirability, which would wipe the result.
void aiMoveGenerator::ApplyCapitalPull(double bonus, const myTable<bool>& softProhibited) {
  if (!pTarget) return;
  const XPOS capital = pTarget->capital.capital_position[0];
  int chosen = -1;
  double best = kNoTurns;
  for (int i = 0; i < mUnits.size(); ++i) {
    const aiMyUnit* u = mUnits[i];
    if (u->GetMaxMP() == 0 || u->GetKind() == UK_ARTI) continue;
    myList<PandR> path;
    const int cost =
        pMap->GetOptimalPathAndCost(path, u->pUnit, capital, u->GetMP(20), mForbidden, 0);
    const double turns = u->GetTurnsNeeded(cost);
    if (turns < best) {
      best = turns;
      chosen = i;
    }
  }
  if (chosen < 0) return;
  const aiMyUnit* u = mUnits[chosen];
  const double maxMP = u->GetMaxMP();
  myList<PandR> way;
  myList<XPOS> from{capital};
  pMap->GetNearestAreas(way, u->GetAbility(), from, u->GetMaxMP(), u->GetMP(15), true,
                        softProhibited, true, false);
  myTable<double>& positive = mPositive[chosen];
  for (const PandR& r : way) {
    const double turns = r.cost / maxMP;
    // With bonus 8 the pull is 16 on the capital, 6 one turn away and -5 at three turns.
    double v = bonus * (0.5 * (1 - turns) + 1.5 / (turns + 1));
    if (TaskOf(u) == TSK_PURSUE) v = v / 3;
    if (v > positive[r.pos]) positive[r.pos] = v;
  }
}

// Lowers a hex for all other units by how much this unit prefers it to its first candidate. The
// gains are only read, so the order of units doesn't matter. Must follow FinishMaps, or the
// penalties would be capped and scaled with the risks.
void aiMoveGenerator::DiscourageWantedHexes() {
  for (int i = 0; i < mUnits.size(); ++i) {
    const std::vector<XPOS>& list = mCandidates[i];
    if (list.empty()) continue;
    const myTable<double>& positive = mPositive[i];
    const double first = positive[list.front()];
    double sum = 0.0;
    for (const XPOS& c : list) sum += std::max(positive[c] - first, 0.0);
    // Avoids dividing by a sum near zero, as when no candidate beats the first; the negated test
    // also skips NaN.
    if (!(sum >= 0.0001)) continue;
    for (int j = 0; j < mUnits.size(); ++j) {
      if (j == i) continue;
      for (const XPOS& c : list) {
        const double d = positive[c] - first;
        // Gains of 2, 5 and 3 exceed the first by 0, 3 and 1, so the sum is 4 and the penalties
        // are 0, 0.675 and 0.075.
        if (d > 0) mNegative[j][c] -= 0.3 * d * d / sum;
      }
    }
  }
}

}  // namespace Windows
