// The manager's money and its first distribution: the money records of both
// sides, and units, money and planned units handed to the plans by regret.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "ai2/core/ai2parallel.h"
#include "ai2/core/ai2util.h"
#include "ai2/precalc/ai2precalculator.h"
#include "ai2/strategy/ai2aviaplan.h"
#include "ai2/strategy/ai2manager.h"
#include "ai2/strategy/ai2money.h"
#include "ai2/strategy/ai2navalplan.h"
#include "ai2/strategy/ai2plan.h"
#include "ai2/strategy/ai2resource.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// A unit whose type moves on water and carries nobody.
bool IsNavalCombatShip(const XUnit* u) {
  return u->m_info->ability == UA_NAVAL && u->m_info->slots == 0;
}

// The key of a plan's kept usability shares: its target and the bits of its
// target weight.
std::pair<uint32_t, uint64_t> SharesKey(const ai2Plan& plan) {
  uint64_t weight = 0;
  const double w = plan.GetTargetWeight();
  static_assert(sizeof weight == sizeof w);
  std::memcpy(&weight, &w, sizeof weight);
  return {static_cast<uint32_t>(plan.GetID()), weight};
}

bool SameSize(const myTable<unsigned int>& a, const myTable<unsigned int>& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight();
}

bool SameTable(const myTable<unsigned int>& a, const myTable<unsigned int>& b) {
  return SameSize(a, b) &&
         std::equal(a.GetData(), a.GetData() + static_cast<size_t>(a.GetWidth()) * a.GetHeight(),
                    b.GetData());
}

// A plan's efficiencies read a side's limited table only on the target hexes
// of its country, and there only whether a hex is free or the country's
// own. steady[range * kPrecalcCountrySlots + id]: the plans' countries (by
// id) whose target hexes of that range read the same from both tables.
std::vector<char> SteadyTargets(const ai2Precalculator& precalc, const XLogicMap& map,
                                const std::vector<ai2Plan*>& plans, bool mine,
                                const myTable<unsigned int>& before,
                                const myTable<unsigned int>& now) {
  std::vector<char> steady(static_cast<size_t>(kPrecalcRanges) * kPrecalcCountrySlots, 0);
  const int w = now.GetWidth();
  const int h = now.GetHeight();
  for (const ai2Plan* plan : plans) {
    const XCountry* c = plan->GetCountry();
    const uint32_t own = static_cast<uint32_t>(c->id);
    if (own >= static_cast<uint32_t>(kPrecalcCountrySlots)) continue;
    const auto same = [&](const std::vector<XPOS>& hexes) {
      for (const XPOS& hex : hexes) {
        if (hex.x < 0 || hex.y < 0 || hex.x >= w || hex.y >= h) return false;
        const size_t i = static_cast<size_t>(hex.x) + static_cast<size_t>(w) * hex.y;
        const bool home = map.GetCountry(hex.x, hex.y) == own;
        if ((before.GetData()[i] == 0 || home) != (now.GetData()[i] == 0 || home)) return false;
      }
      return true;
    };
    for (int range = 0; range < kPrecalcRanges; ++range)
      steady[static_cast<size_t>(range) * kPrecalcCountrySlots + own] =
          same(precalc.Get1VecTo(c, range, mine)) && same(precalc.Get2VecTo(c, range, mine));
  }
  return steady;
}

}  // namespace

void ai2Manager::GetAllResources(myList<ai2Resource*>& out,
                                 const myList<XCountry*>& toDisclose) const {
  const COLOR own = pGameData->player->color;
  const COLOR enemy = pGameData->opponent->color;
  const AI2_MONEY_PHASE now = GetGamePhase(pGameData->game_phase);
  for (unsigned int id = 1; id <= 254; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    if (!c || c->bDisabled == 1) continue;
    const long long R = c->am.amTotalRevenue;
    const long long V = c->am.amRevenueDoze;
    const long long G = c->am.amGuerilla;
    const long long D = c->am.amDisclosure;
    const long long B = c->nBank;
    if (now == AMP_GUERILLA && c->isMustSetupGuerilla(own))
      AppendRecords(out, G, own, c, AMP_GUERILLA, 0, 0);
    if (pGameData->IsMyTotalControl(c)) {
      AppendRecords(out, B + (now == AMP_GUERILLA ? std::min(R, V) : 0), own, c, AMP_DEPLOYMENT, 1,
                    0);
      for (int t = 1; t <= 3; ++t)
        AppendRecords(out, std::min(R - t * V, V), own, c, AMP_DEPLOYMENT, t + 1, t);
    }
    if (c->isMustSetupGuerilla(enemy)) AppendRecords(out, G, enemy, c, AMP_GUERILLA, 0, 0);
    if (pGameData->IsEnemyTotalControl(c)) {
      AppendRecords(out, B, enemy, c, AMP_DEPLOYMENT, 1, 0);
      for (int t = 0; t <= 3; ++t)
        AppendRecords(out, std::min(R - t * V, V), enemy, c, AMP_DEPLOYMENT, t + 1, t);
    }
    const double q = pUtil->GetProbabilityToBeEnSecretAlly(c);
    AppendRecords(out, static_cast<long long>(q * D + 0.5), enemy, c, AMP_DISCLOSE, 1, 0);
    if (c->isVirgin()) {
      double a = 0.0;
      for (int t = 1; t <= 3; ++t) {
        a += q * static_cast<double>(std::min(R - (t - 1) * V, V));
        const long long k = static_cast<long long>(a + 0.5);
        AppendRecords(out, k, enemy, c, AMP_DEPLOYMENT, t + 1, t);
        a -= static_cast<double>(k);
      }
    }
  }
  for (const XCountry* c : toDisclose) {
    AppendRecords(out, c->am.amDisclosure, own, c, AMP_DISCLOSE, 1, 0);
    if (!c->isVirgin()) continue;
    const long long R = c->am.amTotalRevenue;
    const long long V = c->am.amRevenueDoze;
    for (int t = 1; t <= 3; ++t)
      AppendRecords(out, std::min(R - (t - 1) * V, V), own, c, AMP_DEPLOYMENT, t + 1, t);
  }
}

void ai2Manager::UnitUsabilities(const std::vector<ai2Plan*>& plans, const XUnit* unit, double* row,
                                 const std::map<uint32_t, UnitShares>* carried) const {
  if (!bKeepUsabilityShares) {
    const std::map<std::pair<uint32_t, uint64_t>, double>* known = nullptr;
    if (carried) {
      const auto it = carried->find(unit->id);
      if (it != carried->end()) known = &it->second.shares;
    }
    for (size_t j = 0; j < plans.size(); ++j) {
      const ai2Plan& plan = *plans[j];
      if (known) {
        const auto share = known->find(SharesKey(plan));
        if (share != known->end()) {
          row[j] = plan.GetPriority(unit->color) * share->second;
          continue;
        }
      }
      row[j] = plan.GetUsability(unit);
    }
    return;
  }
  UnitShares* kept = nullptr;
  {
    const std::lock_guard<std::mutex> lock(mSharesLock);
    kept = &keptUsabilityShares[unit->id];
  }
  const std::lock_guard<std::mutex> lock(kept->lock);
  for (size_t j = 0; j < plans.size(); ++j) {
    const ai2Plan& plan = *plans[j];
    const auto key = SharesKey(plan);
    auto known = kept->shares.find(key);
    if (known == kept->shares.end())
      known = kept->shares.emplace(key, plan.GetUsabilityShare(unit)).first;
    row[j] = plan.GetPriority(unit->color) * known->second;
  }
}

double ai2Manager::ResourceUsability(const ai2Plan& plan, const ai2Resource* r,
                                     const ResourceShares* carried) const {
  if (r->nTurn == -1 && !AreSameID(r->pCountry, plan.GetCountry())) return plan.GetUsability(r);
  if ((!bKeepUsabilityShares && !carried) || !r->pCountry) return plan.GetUsability(r);
  const auto [id, weight] = SharesKey(plan);
  const auto key = std::make_tuple(id, weight, static_cast<uint32_t>(r->pCountry->id),
                                   r->color == pGameData->player->color);
  {
    const std::lock_guard<std::mutex> lock(mSharesLock);
    const ResourceShares& from = bKeepUsabilityShares ? keptResourceShares : *carried;
    const auto known = from.find(key);
    if (known == from.end() && !bKeepUsabilityShares) return plan.GetUsability(r);
    if (known != from.end()) return plan.GetPriority(r->color) * known->second;
  }
  const double share = plan.GetUsabilityShare(r);
  {
    const std::lock_guard<std::mutex> lock(mSharesLock);
    keptResourceShares.emplace(key, share);
  }
  return plan.GetPriority(r->color) * share;
}

double ai2Manager::PreliminaryDistributeResources(
    const myList<ai2Plan*>& planList, const myList<ai2Resource*>& resourceList,
    const myList<ai2MyVirtualUnit*>& vunitList) const {
  return PreliminaryDistributeResources(planList, {}, {}, resourceList, vunitList);
}

namespace {

// The best and second best of an item's values over the plans, as a scan
// from the first plan finds them: both start at 0, the best is the first
// plan of the greatest value above 0 (`at`, 0 when none), the second best
// the greatest value (or 0) of the other plans, held by plan `at2` (none
// when it is the 0 it starts at).
struct ItemTop {
  static constexpr size_t kNone = static_cast<size_t>(-1);
  double b1 = 0.0, b2 = 0.0;
  size_t at = 0, at2 = kNone;

  template <class Value>
  void Rescan(Value value, size_t count) {
    b1 = b2 = 0.0;
    at = 0;
    at2 = kNone;
    for (size_t j = 0; j < count; ++j) {
      const double x = value(j);
      if (x > b1) {
        b2 = b1;
        at2 = b1 > 0.0 ? at : kNone;
        b1 = x;
        at = j;
      } else if (x > b2) {
        b2 = x;
        at2 = j;
      }
    }
  }
  // The value of plan c changed; every other plan's is as before.
  template <class Value>
  void Update(Value value, size_t count, size_t c) {
    if (b1 <= 0.0) {  // no value above 0: only a new one above 0 matters
      if (value(c) > 0.0) Rescan(value, count);
      return;
    }
    if (c == at) {
      // Still above every other plan: only the best value changes.
      const double x = value(c);
      if (x > b2) {
        b1 = x;
        return;
      }
      Rescan(value, count);
      return;
    }
    if (c == at2) {
      Rescan(value, count);
      return;
    }
    // Every plan but `at` holds at most b2, c included.
    const double x = value(c);
    if (x > b1 || (x == b1 && c < at)) {
      b2 = b1;
      at2 = at;
      b1 = x;
      at = c;
    } else if (x > b2) {
      b2 = x;
      at2 = c;
    }
  }
};

}  // namespace

double ai2Manager::PreliminaryDistributeResources(
    const myList<ai2Plan*>& planList, const myList<ai2NavalPlan*>& navalList,
    const myList<ai2AviaPlan*>& aviaList, const myList<ai2Resource*>& resourceList,
    const myList<ai2MyVirtualUnit*>& vunitList) const {
  const COLOR own = pGameData->player->color;
  const XLogicMap& map = *pGameData->logic_map;

  // Land units: mine, then the enemy's, without naval combat ships; my
  // naval combat ships apart.
  std::vector<XUnit*> units, ships;
  {
    myList<XUnit*> mine, theirs;
    GetMyKindUnits(*pGameData, mine);
    GetEnKindUnits(*pGameData, theirs);
    for (XUnit* u : mine) (IsNavalCombatShip(u) ? ships : units).push_back(u);
    for (XUnit* u : theirs)
      if (!IsNavalCombatShip(u)) units.push_back(u);
  }
  const std::vector<ai2Plan*> plans(planList.begin(), planList.end());
  const std::vector<ai2NavalPlan*> navals(navalList.begin(), navalList.end());
  const std::vector<ai2AviaPlan*> avias(aviaList.begin(), aviaList.end());
  const size_t N = navals.size();
  const size_t A = avias.size();
  const std::vector<ai2Resource*> res(resourceList.begin(), resourceList.end());
  const std::vector<ai2MyVirtualUnit*> vunits(vunitList.begin(), vunitList.end());
  const size_t P = plans.size();
  std::vector<double> U(units.size() * P), R(res.size() * P), W(vunits.size() * P);
  std::vector<char> unitTaken(units.size()), resTaken(res.size()), vTaken(vunits.size());
  std::vector<char> ownParity(P), enParity(P);
  std::vector<double> guerrilla(P);
  // Who holds each plan's target: the game stays as it is through the
  // distribution.
  std::vector<ai2Plan::TargetHold> hold(P);
  std::vector<double> UN(ships.size() * N), RN(res.size() * N), RA(res.size() * A);
  std::vector<char> shipTaken(ships.size());

  // The shares carried from the choice of disclosures serve a side whose
  // limited table is as they found it; they serve this distribution only.
  std::map<uint32_t, UnitShares> sharesCarried;
  ResourceShares resourceSharesCarried;
  const std::map<uint32_t, UnitShares>*fromMine = nullptr, *fromTheirs = nullptr;
  const ResourceShares *resFromMine = nullptr, *resFromTheirs = nullptr;
  if (!bKeepUsabilityShares && (!carriedShares.empty() || !carriedResourceShares.empty())) {
    sharesCarried.swap(carriedShares);
    resourceSharesCarried.swap(carriedResourceShares);
    const myTable<unsigned int>& myNow = pPrecalculator->myLimitedCountries;
    const myTable<unsigned int>& enNow = pPrecalculator->enLimitedCountries;
    if (SameSize(carriedMyLimited, myNow)) {
      fromMine = &sharesCarried;
      resFromMine = &resourceSharesCarried;
    }
    if (SameSize(carriedEnLimited, enNow)) {
      fromTheirs = &sharesCarried;
      resFromTheirs = &resourceSharesCarried;
    }
    // A side whose table changed keeps only the shares of plans whose
    // target hexes read the same from it.
    const bool myChanged = fromMine && !SameTable(carriedMyLimited, myNow);
    const bool enChanged = fromTheirs && !SameTable(carriedEnLimited, enNow);
    if (myChanged || enChanged) {
      std::vector<char> steady[2];
      if (myChanged)
        steady[1] = SteadyTargets(*pPrecalculator, map, plans, true, carriedMyLimited, myNow);
      if (enChanged)
        steady[0] = SteadyTargets(*pPrecalculator, map, plans, false, carriedEnLimited, enNow);
      const auto keeps = [&](bool mine, int range, uint32_t id) {
        return range >= 0 && range < kPrecalcRanges &&
               id < static_cast<uint32_t>(kPrecalcCountrySlots) &&
               steady[mine][static_cast<size_t>(range) * kPrecalcCountrySlots + id];
      };
      for (auto& [unitId, kept] : sharesCarried) {
        const XUnit* u = pGameData->GetUnit(unitId);
        if (!u) continue;
        const bool mine = !pGameData->IsEnemy(u);
        if (!(mine ? myChanged : enChanged)) continue;
        const int range = pTyper->GetMaxWR(pTyper->GetKind(u->GetType()));
        std::erase_if(kept.shares,
                      [&](const auto& share) { return !keeps(mine, range, share.first.first); });
      }
      const int tankRange = pTyper->GetMaxWR(UK_TANK);
      std::erase_if(resourceSharesCarried, [&](const auto& share) {
        const bool mine = std::get<3>(share.first);
        return (mine ? myChanged : enChanged) && !keeps(mine, tankRange, std::get<0>(share.first));
      });
    }
  }
  const auto usabilities = [&](const XUnit* u, double* row) {
    UnitUsabilities(plans, u, row, pGameData->IsEnemy(u) ? fromTheirs : fromMine);
  };

  // Units' usabilities, unit by unit, so that a unit's turn tables stay in
  // the cache through all plans; no plan's state that they read changes in
  // the pass below.
  std::vector<double> usability(units.size() * P);
  ai2ParallelFor(units.size(), [&](size_t i) {
    const XUnit* u = units[i];
    if (u->IsInside()) return;
    double* row = usability.data() + i * P;  // no plans: an empty row
    if (u->m_info->slots == 0) {
      usabilities(u, row);
      return;
    }
    myList<XUnit*> carried;
    pGameData->GetPassangers(carried, u);
    std::vector<double> each(carried.size() * P);
    size_t k = 0;
    for (const XUnit* p : carried) usabilities(p, each.data() + P * k++);
    for (size_t j = 0; j < P; ++j) {
      double v = 0.0;
      for (k = 0; k < carried.size(); ++k) v += each[P * k + j];
      row[j] = v;
    }
  });

  // What the plans ask of each unit: its side, the plan it was remembered
  // in, the country it stands in (0 off the map).
  std::vector<char> unitEnemy(units.size());
  std::vector<uint32_t> unitPlan(units.size()), unitCountry(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const XUnit* u = units[i];
    unitEnemy[i] = pGameData->IsEnemy(u) != 0;
    unitPlan[i] = GetRememberedPlan(u->id);
    unitCountry[i] = map.IsValid(u->pos) ? map.GetCountry(u->pos.x, u->pos.y) : 0;
  }
  // A record's value reads only its colour, its country and whether it is
  // a turn -1 record: records alike share one value, the first one's.
  std::vector<size_t> valueClass(res.size());
  size_t valueClasses = 0;
  {
    std::map<std::tuple<COLOR, const XCountry*, bool>, size_t> classes;
    for (size_t k = 0; k < res.size(); ++k) {
      const auto key = std::make_tuple(res[k]->color, res[k]->pCountry, res[k]->nTurn == -1);
      valueClass[k] = classes.try_emplace(key, classes.size()).first->second;
    }
    valueClasses = classes.size();
  }

  // 1. Values and realization ratios, plan by plan in parallel: each plan
  // writes only its own column and ratios. The turn number is counted
  // through the game's history: once here.
  const bool laterTurn = pGameData->GetTurnNumber() > 0;
  for (size_t i = 0; i < units.size(); ++i)
    if (units[i]->IsInside()) unitTaken[i] = 1;
  ai2ParallelFor(P, [&](size_t j) {
    ai2Plan& plan = *plans[j];
    const XCountry* t = plan.GetCountry();
    const double g = t->am.amGuerilla;
    guerrilla[j] = g;
    const double m = plan.GetMyPriority();
    const double e = plan.GetEnPriority();
    const double h = plan.GetHoldBalance();
    double sOwn = 0.0, sEn = 0.0;
    const uint32_t id = static_cast<uint32_t>(plan.GetID());
    for (size_t i = 0; i < units.size(); ++i) {
      XUnit* u = units[i];
      double& v = U[i * P + j];
      if (u->IsInside()) {
        v = 0.0;
        continue;
      }
      v = usability[i * P + j];
      const bool enemy = unitEnemy[i];
      if (enemy)
        sEn += v * u->m_info->price / e;
      else
        sOwn += v * u->m_info->price / m;
      if (unitPlan[i] == id) v *= 1.3;
      if (enemy && h > 0.5 && unitCountry[i] == id && map.IsValid(u->pos)) v += (h - 0.5) * 6.0 * v;
    }
    std::vector<double> resourceValue(valueClasses);
    std::vector<char> valued(valueClasses);
    for (size_t k = 0; k < res.size(); ++k) {
      double& v = R[k * P + j];
      const size_t c = valueClass[k];
      if (!valued[c]) {
        resourceValue[c] =
            ResourceUsability(plan, res[k], res[k]->color == own ? resFromMine : resFromTheirs);
        valued[c] = 1;
      }
      v = resourceValue[c];
      if (res[k]->color == own)
        sOwn += v / m;
      else
        sEn += v / e;
    }
    for (size_t k = 0; k < vunits.size(); ++k) {
      double& v = W[k * P + j];
      v = plan.GetUsability(vunits[k]);
      sOwn += v * pTyper->GetValue(vunits[k]->kind) / m;
    }
    if (pGameData->IsDisclosedEnemy(t)) sEn += g;
    if (pGameData->IsDisclosedAlly(t)) sOwn += g;
    const double r = (sOwn + 0.001) / (sEn + 0.001);
    const bool virgin = t->isVirgin();
    if (virgin && !t->isHiddenAlly(own)) sEn += GetMTransform(r) * g;
    if (virgin) sOwn += (1.0 - GetMTransform(r)) * g;
    const double r2 = (sOwn + 0.001) / (sEn + 0.001);

    const bool myTotal = pGameData->IsMyTotalControl(t) != 0;
    hold[j] = {.bMyTotal = myTotal, .bMixed = pGameData->IsMixedControl(t) != 0};
    const bool enTotal = pGameData->IsEnemyTotalControl(t) != 0;
    double kc = 2.0;
    if ((enTotal || myTotal) && !t->WasAttacked()) kc = 3.0;
    if (!enTotal && !myTotal && virgin) kc = 2.5;
    double a, b;
    if (r2 < 1.0) {
      // GetRealizationRatio(1 / r2, kc), written with r2 itself: the
      // reciprocal's rounding would change the ratio's last bits.
      a = kc + (1.0 - kc) * r2 * r2;
      b = 1.0 / a;
    } else {
      b = GetRealizationRatio(r2, kc);
      a = 1.0 / b;
    }
    plan.SetRealizationRatios(b, a);

    double fOwn = b, fEn = a;
    if (myTotal) {
      fEn = std::min(fEn, 1.0);
      fOwn = 1.0;
    } else if (!virgin && !enTotal) {
      fOwn = 1.0;
    }
    if (virgin && laterTurn) {
      if (fOwn < 1.0) {
        fOwn = 1.0;
        ownParity[j] = 1;
      }
      if (fEn < 1.0) {
        fEn = 1.0;
        enParity[j] = 1;
      }
    }
    if (enTotal) {
      fOwn = std::min(fOwn, 1.0);
      fEn = 1.0;
    } else if (!virgin && !myTotal) {
      fEn = 1.0;
    }
    for (size_t i = 0; i < units.size(); ++i) U[i * P + j] *= unitEnemy[i] ? fEn : fOwn;
    for (size_t k = 0; k < res.size(); ++k) {
      R[k * P + j] *= res[k]->color == own ? fOwn : fEn;
      if (res[k]->phase == AMP_GUERILLA && AreSameID(res[k]->pCountry, t)) R[k * P + j] *= 2.0;
    }
    for (size_t k = 0; k < vunits.size(); ++k) {
      W[k * P + j] *= fOwn;
      if (vunits[k]->phase == AMP_GUERILLA && AreSameID(vunits[k]->pCountry, t))
        W[k * P + j] *= 2.0;
    }
  });

  // 2-3. Naval and air values.
  for (size_t n = 0; n < N; ++n) {
    for (size_t u = 0; u < ships.size(); ++u) UN[u * N + n] = navals[n]->GetUsability(ships[u]);
    for (size_t k = 0; k < res.size(); ++k) RN[k * N + n] = navals[n]->GetUsability(res[k]);
  }
  for (size_t a = 0; a < A; ++a)
    for (size_t k = 0; k < res.size(); ++k) RA[k * A + a] = avias[a]->GetUsability(res[k]);

  // Plans whose every unit, record and planned unit value is 0 or more: an
  // item's value for such a plan can only fall when the plan's needs fall.
  std::vector<char> nonNegative(P, 1);
  {
    const auto column = [&](const std::vector<double>& m, size_t rows, size_t j) {
      for (size_t r = 0; r < rows; ++r)
        if (!(m[r * P + j] >= 0.0)) return false;
      return true;
    };
    for (size_t j = 0; j < P; ++j)
      nonNegative[j] =
          column(U, units.size(), j) && column(R, res.size(), j) && column(W, vunits.size(), j);
  }

  // 4-5. Passes: the item whose best plan beats its second best most.
  double total = 0.0;
  std::vector<double> needMy(P), needEn(P);
  std::vector<char> ownZero(P), enZero(P), enOwnZero(P);
  std::vector<double> needNaval(N);
  enum { kNone, kUnit, kRes, kVUnit, kShip } kind = kNone;
  // Every item keeps the top of its values over the plans; a pass changes
  // the inputs of few plans (those that took something), so only those
  // plans' values are worked out again.
  std::vector<ItemTop> unitTop(units.size()), resTop(res.size()), vTop(vunits.size()),
      shipTop(ships.size());
  // Records equal in every field have equal values everywhere, so only the
  // first untaken one of them can be the best: it stands for them all, and
  // the top of its kind of record is kept at the first record's index.
  std::vector<size_t> resKind(res.size()), resNext(res.size(), ItemTop::kNone);
  {
    std::map<std::tuple<COLOR, const XCountry*, int, int32_t, int32_t>, size_t> last;
    for (size_t k = 0; k < res.size(); ++k) {
      const ai2Resource& r = *res[k];
      const auto [at, made] = last.try_emplace(
          std::make_tuple(r.color, r.pCountry, static_cast<int>(r.phase), r.nDelay, r.nTurn), k);
      resKind[k] = made ? k : resKind[at->second];
      if (!made) resNext[at->second] = k;
      at->second = k;
    }
  }
  // The first untaken record of each kind, at the kind's index.
  std::vector<size_t> resFirst(res.size());
  for (size_t k = 0; k < res.size(); ++k) resFirst[k] = k;
  const auto takeRecord = [&](size_t k) {
    resTaken[k] = 1;
    resFirst[resKind[k]] = resNext[k];
  };
  std::vector<double> lastNeedMy(P), lastNeedEn(P), lastNeedNaval(N);
  std::vector<char> lastOwnZero(P), lastEnZero(P), lastEnOwnZero(P);
  bool firstPass = true;
  std::vector<size_t> landChanged, navalChanged;
  // A plan's needs read only its own estimates and the game: they are
  // worked out again only for the plan that took something.
  std::vector<char> landStale(P, 1), navalStale(N, 1);
  // The land plans (of the items' plans: land, naval, air) whose values for
  // every item are at most what they were.
  std::vector<char> fell(P + N + A, 0);
  for (;;) {
    for (size_t n = 0; n < N; ++n)
      if (navalStale[n]) {
        needNaval[n] = navals[n]->GetMySupportNeed();
        navalStale[n] = 0;
      }
    for (size_t j = 0; j < P; ++j) {
      if (!landStale[j]) continue;
      landStale[j] = 0;
      const ai2Plan& plan = *plans[j];
      needMy[j] = plan.GetMySupportNeed(hold[j]);
      needEn[j] = plan.GetEnSupportNeed(hold[j]);
      const double my = plan.GetEstMyForces();
      const double en = plan.GetEstEnForces();
      enZero[j] = enParity[j] && en + guerrilla[j] >= my;
      ownZero[j] = ownParity[j] && my + guerrilla[j] >= en;
      enOwnZero[j] = en + guerrilla[j] >= my;
    }
    landChanged.clear();
    navalChanged.clear();
    for (size_t j = 0; j < P; ++j) {
      const bool sameZeros = ownZero[j] == lastOwnZero[j] && enZero[j] == lastEnZero[j] &&
                             enOwnZero[j] == lastEnOwnZero[j];
      if (firstPass || needMy[j] != lastNeedMy[j] || needEn[j] != lastNeedEn[j] || !sameZeros)
        landChanged.push_back(j);
      fell[j] = !firstPass && sameZeros && nonNegative[j] && std::isfinite(needMy[j]) &&
                std::isfinite(needEn[j]) && std::isfinite(lastNeedMy[j]) &&
                std::isfinite(lastNeedEn[j]) && needMy[j] <= lastNeedMy[j] &&
                needEn[j] <= lastNeedEn[j];
    }
    for (size_t n = 0; n < N; ++n)
      if (firstPass || needNaval[n] != lastNeedNaval[n]) navalChanged.push_back(n);
    lastNeedMy = needMy;
    lastNeedEn = needEn;
    lastOwnZero = ownZero;
    lastEnZero = enZero;
    lastEnOwnZero = enOwnZero;
    lastNeedNaval = needNaval;

    double bestScore = -1.0, bestB1 = 0.0;
    size_t bestItem = 0, bestPlan = 0;
    kind = kNone;
    // Brings an item's top up to date for the changed plans (all of them
    // when `all`), then scores it.
    const auto consider = [&](ItemTop& top, auto value, int itemKind, size_t item, size_t count,
                              const std::vector<size_t>& changed, bool all, const char* fallen) {
      if (firstPass || all || changed.size() > 2) {
        top.Rescan(value, count);
      } else {
        // A value that fell, of a plan neither best nor second best, was and
        // stays at most the second best: the top is as it was.
        for (size_t c : changed)
          if (!fallen || !fallen[c] || c == top.at || c == top.at2) top.Update(value, count, c);
      }
      const double score = 1.1 * top.b1 - top.b2;
      if (top.b1 > 0.0 && score > bestScore) {
        bestScore = score;
        bestB1 = top.b1;
        bestItem = item;
        bestPlan = top.at;
        kind = static_cast<decltype(kind)>(itemKind);
      }
    };
    for (size_t i = 0; i < units.size(); ++i) {
      if (unitTaken[i]) continue;
      const bool enemy = unitEnemy[i];
      consider(
          unitTop[i],
          [&](size_t j) {
            if (enemy ? enZero[j] : ownZero[j]) return 0.0;
            return (enemy ? needEn[j] : needMy[j]) * U[i * P + j];
          },
          kUnit, i, P, landChanged, false, fell.data());
    }
    // A resource's values: land plans first, then naval, then air ones (the
    // air ones are asked again every pass).
    std::vector<size_t> resChanged(landChanged);
    for (size_t n : navalChanged) resChanged.push_back(P + n);
    for (size_t k = 0; k < res.size(); ++k) {
      if (resTaken[k] || resFirst[resKind[k]] != k) continue;
      const ai2Resource* r = res[k];
      const bool enemy = r->color != own;
      const bool guarded = enemy && (r->phase == AMP_DISCLOSE || r->pCountry->isVirgin());
      consider(
          resTop[resKind[k]],
          [&](size_t j) {
            if (j >= P + N) {
              ai2AviaPlan& air = *avias[j - P - N];
              return air.HasSpaceFor(r) ? RA[k * A + (j - P - N)] : 0.0;
            }
            if (j >= P) return needNaval[j - P] * RN[k * N + (j - P)];
            if (enemy ? enZero[j] : ownZero[j]) return 0.0;
            if (guarded && AreSameID(r->pCountry, plans[j]->GetCountry()) && enOwnZero[j])
              return 0.0;
            return (enemy ? needEn[j] : needMy[j]) * R[k * P + j];
          },
          kRes, k, P + N + A, resChanged, A > 0, fell.data());
    }
    for (size_t k = 0; k < vunits.size(); ++k) {
      if (vTaken[k]) continue;
      consider(
          vTop[k], [&](size_t j) { return ownZero[j] ? 0.0 : needMy[j] * W[k * P + j]; }, kVUnit, k,
          P, landChanged, false, fell.data());
    }
    for (size_t u = 0; u < ships.size(); ++u) {
      if (shipTaken[u]) continue;
      consider(
          shipTop[u], [&](size_t n) { return needNaval[n] * UN[u * N + n]; }, kShip, u, N,
          navalChanged, false, nullptr);
    }
    firstPass = false;
    if (kind == kNone) break;
    if (kind == kShip) {
      navals[bestPlan]->Add(ships[bestItem]);
      navalStale[bestPlan] = 1;
      shipTaken[bestItem] = 1;
      continue;
    }
    if (kind == kRes && bestPlan >= P) {
      takeRecord(bestItem);
      if (bestPlan < P + N) {
        navals[bestPlan - P]->Add(res[bestItem]);
        navalStale[bestPlan - P] = 1;
        total += bestB1;
      } else {
        avias[bestPlan - P - N]->Add(res[bestItem]);
      }
      continue;
    }
    ai2Plan& plan = *plans[bestPlan];
    landStale[bestPlan] = 1;
    if (kind == kUnit) {
      XUnit* u = units[bestItem];
      plan.Add(u);
      unitTaken[bestItem] = 1;
      const bool mine = !pGameData->IsEnemy(u);
      if (mine) total += bestB1;
      if (u->m_info->slots > 0) {
        myList<XUnit*> carried;
        pGameData->GetPassangers(carried, u);
        for (XUnit* p : carried) {
          plan.Add(p);
          if (!pGameData->IsEnemy(p)) total += bestB1;
        }
      }
    } else if (kind == kRes) {
      plan.Add(res[bestItem]);
      takeRecord(bestItem);
      if (res[bestItem]->color == own) total += bestB1;
    } else {
      plan.Add(vunits[bestItem]);
      vTaken[bestItem] = 1;
      total += bestB1;
    }
  }

  // 6. My land units nobody chose go to the first plan.
  if (P > 0)
    for (size_t i = 0; i < units.size(); ++i)
      if (!unitTaken[i] && !pGameData->IsEnemy(units[i]) && units[i]->m_info->slots == 0)
        plans[0]->Add(units[i]);
  return total;
}

}  // namespace Windows
