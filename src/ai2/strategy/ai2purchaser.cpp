// The purchaser's schedules: border cover, promotions, combat, pre-holder,
// distant, surplus, naval, air and guerrilla-tower purchases.
#include "ai2/strategy/ai2purchaser.h"

#include <algorithm>
#include <map>
#include <vector>

#include "ai2/core/ai2parallel.h"
#include "ai2/core/ai2util.h"
#include "ai2/precalc/ai2precalculator.h"
#include "ai2/strategy/ai2aviaplan.h"
#include "ai2/strategy/ai2navalplan.h"
#include "ai2/strategy/ai2plan.h"
#include "ai2/strategy/ai2resource.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Hexes of the country for the ability, in territory order.
myList<XPOS> Territory(const XCountry* c, UNIT_ABILITY ability) {
  myList<XPOS> out;
  c->GetTerritoryFor(out, ability);
  return out;
}

}  // namespace

// The factory is built on the caller's typer and tblVUnits is held by reference, so both must
// outlive this object.
ai2Purchaser::ai2Purchaser(XGameData* game, myTable<ai2MyVirtualUnit*>& vunits, ai2Util* util,
                           ai2Typer* typer, ai2Precalculator* precalculator)
    : pGameData(game),
      pUtil(util),
      pTyper(typer),
      pPrecalculator(precalculator),
      pFactory(new ai2Factory(typer)),
      tblVUnits(vunits) {}

ai2Purchaser::~ai2Purchaser() {
  // Only the factory is released here; the units it made have been handed to the plans or to the
  // caller of CoverBorders.
  delete pFactory;
}

// Each record stands for one unit of money, so counting records gives the sum. With nTurn 1,
// records of offsets 0, 0 and 2 count as 2. Records without a country are dropped, which lets
// callers dereference the country unchecked. The map is a snapshot: spending from the plan while a
// caller walks it does not change it, so callers keep their own running remainder.
template <class Plan>
ai2Purchaser::Money ai2Purchaser::CountMoney(const Plan& plan, AI2_MONEY_PHASE phase, int nTurn) {
  Money money;
  for (const ai2Resource* r : plan.GetMyResourceList()) {
    if (r->phase != phase || r->nTurn > nTurn || !r->pCountry) continue;
    auto& entry = money[r->pCountry->id];
    entry.first = r->pCountry;
    ++entry.second;
  }
  return money;
}

// Buys one unit without checking funds: the caller must have made sure that money is at least the
// price and that the hex is free. The price is taken from the plan's records through
// SpendResources and also from the caller's counter, so the two stay in step.
template <class Plan>
ai2MyVirtualUnit* ai2Purchaser::Place(Plan* plan, AI_UNIT_KIND kind, const XCountry* country,
                                      AI2_MONEY_PHASE phase, int nTurn, XPOS hex, int& money) {
  ai2MyVirtualUnit* v = pFactory->CreateMyVirtualUnit(kind, country, phase, nTurn);
  plan->Add(v);
  const int price = pTyper->GetValue(kind);
  plan->SpendResources(v->spent, price, country, nTurn, phase);
  v->pos = hex;
  // This entry makes IsFree refuse the hex from now on, which keeps later purchases, by this or
  // another plan, from stacking a second unit there.
  if (tblVUnits.IsValid(hex.x, hex.y)) tblVUnits[hex] = v;
  money -= price;
  return v;
}

// A hex counts as taken by a real unit or by a planned one. Hexes off the table are never free, so
// code that has passed this test may index tblVUnits directly.
bool ai2Purchaser::IsFree(XPOS hex) const {
  if (!tblVUnits.IsValid(hex.x, hex.y)) return false;
  return pGameData->GetUnit(hex) == nullptr && tblVUnits[hex] == nullptr;
}

bool ai2Purchaser::IsPassable(XPOS hex, AI_UNIT_KIND kind) const {
  return pGameData->logic_map->GetCostOfMoving(hex, pTyper->GetAbility(kind)) != kNoPathCost;
}

// Refills the shared tblSoft, so it has to run before each flood that depends on the plan and
// payer; the result of an earlier call is lost. Country ids index a vector of 255 flags and must
// stay below that.
void ai2Purchaser::BuildSoftProhibition(const ai2Plan* plan, const XCountry* country) {
  pGameData->BuildSoftBusyTbl(tblSoft, pGameData->player->color);
  myVector<bool> allowed(255);
  allowed.fill(false);
  if (plan->GetCountry()) allowed[plan->GetCountry()->id] = true;
  if (country) allowed[country->id] = true;
  pUtil->FillMyInvasionProhibitedTbl(tblSoft, allowed);
}

// ---- Border cover and promotions --------------------------------------------------------

void ai2Purchaser::CoverBorders(myList<ai2MyVirtualUnit*>& vunits, myList<ai2Resource*>& rest,
                                myList<ai2Resource*>& consumed, const myList<ai2Resource*>& all) {
  const COLOR own = pGameData->player->color;
  // Starts with every record and loses one per bot bought, so rest and consumed together always
  // make up the input list.
  rest = all;
  // Queues are kept per country because a country's boundary may only be covered with its own
  // money. The map's order by id makes the sequence of purchases repeatable.
  std::map<int, std::pair<const XCountry*, myList<ai2Resource*>>> queues;
  for (ai2Resource* r : all) {
    if (r->color != own || r->nTurn != 0 || !r->pCountry) continue;
    const XCountry* c = r->pCountry;
    if (!pGameData->IsMyTotalControl(c) && !(c->isVirgin() && r->phase == AMP_DISCLOSE)) continue;
    auto& q = queues[c->id];
    q.first = c;
    q.second.push_back(r);
  }
  const myTable<bool>& violations = pPrecalculator->GetPossibleBorderViolationsTbl();
  const int lbot = pTyper->GetValue(UK_LBOT);
  for (auto& [id, entry] : queues) {
    const XCountry* c = entry.first;
    myList<ai2Resource*>& queue = entry.second;
    for (const XPOS& h : pUtil->GetBoundary(c)) {
      if (!IsFree(h) || !violations.IsValid(h.x, h.y) || !violations[h]) continue;
      // An enemy that crosses water reaches hexes a bot cannot stand on.
      if (!IsPassable(h, UK_LBOT)) continue;
      // Tested after the filters, so only a hex that needs a bot ends the country's turn. With 3
      // records and 5 threatened hexes, the first 3 in boundary order are covered.
      if (queue.empty()) break;
      ai2Resource* r = queue.front();
      queue.pop_front();
      ai2MyVirtualUnit* v = pFactory->CreateMyVirtualUnit(UK_LBOT, c, r->phase, r->nTurn);
      // The whole price is booked to the current turn by hand, since these bots belong to no plan
      // yet and SpendResources is not involved.
      v->spent[0] = lbot;
      consumed.push_back(r);
      rest.remove(r);
      vunits.push_back(v);
      v->pos = h;
      tblVUnits[h] = v;
    }
  }
}

void ai2Purchaser::PromoteBotsToTanksWhenNeeded(const myList<ai2Plan*>& plans) {
  const myTable<int>& fire = pPrecalculator->GetEnFireTbl();
  // A promotion costs only the difference, because the bot's own price has already been paid. With
  // prices of 10 and 30, say, a country needs 20 more in the same phase.
  const int d = pTyper->GetValue(UK_TANK) - pTyper->GetValue(UK_LBOT);
  const int tankHP = pTyper->GetHP(UK_TANK);
  for (int f = AMP_GUERILLA; f <= AMP_DISCLOSE; ++f) {
    const auto phase = static_cast<AI2_MONEY_PHASE>(f);
    for (ai2Plan* plan : plans) {
      if (plan->GetMyRealizationRatio() < 2.0) continue;
      Money money = CountMoney(*plan, phase, 0);
      myList<ai2MyVirtualUnit*> vunits;
      plan->GetMyVUnits(vunits, phase);
      for (ai2MyVirtualUnit* v : vunits) {
        if (v->pos == NO_XPOS) continue;
        // A tank that the expected fire would destroy anyway is not worth the extra money; fire
        // equal to the tank's hit points already rules it out.
        if (fire.IsValid(v->pos.x, v->pos.y) && fire[v->pos] >= tankHP) continue;
        const int id = v->pCountry ? v->pCountry->id : 0;
        const auto it = money.find(id);
        if (it == money.end() || it->second.second < d) break;
        if (v->nTurn != 0 || v->kind != UK_LBOT) continue;
        ai2MyVirtualUnit* tank = pFactory->CreateMyVirtualUnit(UK_TANK, v->pCountry, phase, 0);
        tank->pos = v->pos;
        // Carries over what was paid for the bot, so that the tank's record covers its full price
        // once the difference is charged below.
        tank->spent[0] = pTyper->GetValue(UK_LBOT);
        plan->Remove(v);
        // The country is read before the delete, as the bot's memory is gone when the money is
        // spent. The loop walks a separate list, so removing the bot from the plan does not
        // disturb it.
        const XCountry* country = v->pCountry;
        delete v;
        plan->Add(tank);
        plan->SpendResources(tank->spent, d, country, 0, phase);
        // Replaces the pointer to the deleted bot; without this the table would keep a dangling
        // entry that later code could follow.
        if (tblVUnits.IsValid(tank->pos.x, tank->pos.y)) tblVUnits[tank->pos] = tank;
        it->second.second -= d;
      }
    }
  }
}

// ---- Combat and pre-holder purchases -------------------------------------------------

void ai2Purchaser::ScheduleCombatPurchases(const myList<ai2Plan*>& plans, AI_UNIT_KIND kind) {
  for (int f = AMP_GUERILLA; f <= AMP_DISCLOSE; ++f) {
    const auto phase = static_cast<AI2_MONEY_PHASE>(f);
    for (ai2Plan* plan : plans) {
      if (plan->GetCountry()->isVirgin()) continue;
      for (auto& [id, entry] : CountMoney(*plan, phase, 0)) {
        int n = entry.second;
        // Both calls share n by reference, so the general combat purchase sees only what the
        // pre-holders left over.
        if (kind == UK_LBOT) SchedulePreHoldersPurchases(n, plan, entry.first, phase);
        ScheduleCombatPurchases(n, plan, entry.first, kind, phase);
      }
    }
  }
}

void ai2Purchaser::ScheduleCombatPurchases(int& money, ai2Plan* plan, const XCountry* country,
                                           AI_UNIT_KIND kind, AI2_MONEY_PHASE phase) {
  const XCountry* target = plan->GetCountry();
  BuildSoftProhibition(plan, country);
  myList<XPOS> candidates = plan->Get2LstTo(kind, true);
  // For light bots the plan's own target list gives way to hexes gathered around the target's land
  // territory, using the bot's move points as the range. This happens when the enemy fully
  // controls the target, or when the enemy's ratio exceeds 2.0 and another country pays.
  if (kind == UK_LBOT && (pGameData->IsEnemyTotalControl(target) ||
                          (plan->GetEnRealizationRatio() > 2.0 && !AreSameID(country, target)))) {
    const int mp = pTyper->GetMP(UK_LBOT);
    candidates.clear();
    pGameData->logic_map->GetNearestAreas(candidates, pTyper->GetAbility(UK_LBOT),
                                          Territory(target, UA_LIGHT), mp, mp, true, tblSoft, true,
                                          false);
  }
  const XLogicMap& map = *pGameData->logic_map;
  if (tblSource.GetWidth() != map.GetWidth() || tblSource.GetHeight() != map.GetHeight())
    tblSource.resize(map.GetWidth(), map.GetHeight());
  // Marks the payer's land hexes, so that each candidate is checked by one lookup: candidates may
  // lie in other countries, but a unit can only be bought where the money is.
  tblSource.fill(false);
  for (const XPOS& h : Territory(country, UA_LIGHT))
    if (tblSource.IsValid(h.x, h.y)) tblSource[h] = true;
  const myTable<int>& fire = pPrecalculator->GetEnFireTbl();
  const myTable<int>& direct = pPrecalculator->GetDirectEnFireTbl();
  const int price = pTyper->GetValue(kind);
  for (const XPOS& h : candidates) {
    if (!tblSource.IsValid(h.x, h.y) || !tblSource[h] || !IsFree(h) || !IsPassable(h, kind))
      continue;
    // Artillery is placed only where no enemy fire reaches at all, while a mortar only has to
    // avoid direct fire.
    if (kind == UK_ARTILLERY && (!fire.IsValid(h.x, h.y) || fire[h] != 0)) continue;
    if (kind == UK_MORTAR && (!direct.IsValid(h.x, h.y) || direct[h] != 0)) continue;
    if (money < price) return;
    Place(plan, kind, country, phase, 0, h, money);
  }
}

// Adds up the hit points that can hold the target and buys bots until they exceed twice the
// enemy's fire. With fire 10 and bots of 5 hit points, starting from nothing, five are bought,
// since 20 is not yet more than 20. With no fire and no holders one bot is still bought, because 0
// > 0 fails.
void ai2Purchaser::SchedulePreHoldersPurchases(int& money, ai2Plan* plan, const XCountry* country,
                                               AI2_MONEY_PHASE phase) {
  const XCountry* target = plan->GetCountry();
  const XLogicMap& map = *pGameData->logic_map;
  double holders = 0.0;
  for (const XUnit* u : pPrecalculator->GetMyHolders(target)) holders += u->hp;
  // Efficiency is a function of turns elsewhere in this class, so this is the threshold for units
  // about two turns away.
  const double near = _GetEfficiency(2.0);
  for (const XUnit* u : plan->GetMyUnits()) {
    const bool onTarget =
        map.IsValid(u->pos) && map.GetCountry(u->pos.x, u->pos.y) == plan->GetID();
    if (!onTarget && plan->GetEfficiency(u, false) >= near) holders += u->hp;
  }
  myList<ai2MyVirtualUnit*> planned;
  plan->GetMyVUnits(planned, AMP_ALL);
  // Planned units of all phases count, including those bought earlier in this pass, so repeated
  // calls for other payers or phases do not cover the same need twice.
  for (const ai2MyVirtualUnit* v : planned) holders += pTyper->GetHP(v->kind);
  double enFire = 0.0;
  for (const XUnit* u : pPrecalculator->GetEnFireMans(target)) enFire += u->m_info->wd;

  const int price = pTyper->GetValue(UK_LBOT);
  for (const XPOS& b : pUtil->GetBoundary(country, target)) {
    if (holders > 2.0 * enFire) return;
    if (!IsFree(b) || !IsPassable(b, UK_LBOT)) continue;
    if (money < price) return;
    Place(plan, UK_LBOT, country, phase, 0, b, money);
    holders += pTyper->GetHP(UK_LBOT);
  }
}

// ---- Distant and surplus purchases ----------------------------------------------------

void ai2Purchaser::ScheduleDistantPurchases(const myList<ai2Plan*>& plans, AI_UNIT_KIND kind,
                                            int first, int end) {
  // Money is cumulative over the offsets: at t = 2 the records of offsets up to 2 count, so what
  // an earlier offset left unspent gets another chance. The plans are counted afresh for each
  // phase and offset.
  for (int t = first; t < end; ++t)
    for (int f = AMP_GUERILLA; f <= AMP_DISCLOSE; ++f) {
      const auto phase = static_cast<AI2_MONEY_PHASE>(f);
      for (ai2Plan* plan : plans)
        for (auto& [id, entry] : CountMoney(*plan, phase, t)) {
          int n = entry.second;
          ScheduleDistantPurchases(n, plan, entry.first, kind, t, phase, true);
        }
    }
}

void ai2Purchaser::ScheduleSurplusPurchases(const myList<ai2Plan*>& plans, AI_UNIT_KIND kind) {
  for (const AI2_MONEY_PHASE phase : {AMP_GUERILLA, AMP_DISCLOSE})
    for (ai2Plan* plan : plans)
      for (auto& [id, entry] : CountMoney(*plan, phase, 0)) {
        int n = entry.second;
        ScheduleDistantPurchases(n, plan, entry.first, kind, 0, phase, false);
      }
}

void ai2Purchaser::ScheduleDistantPurchases(int& money, ai2Plan* plan, const XCountry* country,
                                            AI_UNIT_KIND kind, int nTurn, AI2_MONEY_PHASE phase,
                                            bool tankLimit) {
  const int price = pTyper->GetValue(kind);
  if (price > money) return;
  const myList<XPOS> hexes = Territory(country, UA_LIGHT);
  // The hexes' scores read only the plan, the country and the kind, and
  // the game, which stays as it is while purchases are scheduled.
  std::vector<double>& scores = distantScores[std::make_tuple(
      plan->GetID(), country ? country->id : 0u, static_cast<int>(kind))];
  // A new cache entry is empty and gets filled here. A country without land hexes matches at size
  // 0, skips the floods and leaves the buying loop at once. Occupancy is not part of the scores;
  // it is tested anew for each purchase.
  if (scores.size() != hexes.size()) {
    BuildSoftProhibition(plan, country);
    const XLogicMap& map = *pGameData->logic_map;
    const int mp = pTyper->GetMP(kind);
    const int mpL = pTyper->GetMP(UK_LTRANSP);
    const int mpN = pTyper->GetMP(UK_NTRANSP);
    // Converts a sea step of 10 ship points into the kind's own points, so that dividing by mp
    // later yields turns. With mp 30 and mpN 60 it is 300 / 60 + 1 = 6, or 0.2 turns; the +1 keeps
    // integer division from making the step too cheap. Without a moving ship the sea stays closed.
    const int seaByShip = mpN > 0 ? mp * 10 / mpN + 1 : kNoPathCost;
    const myList<XPOS>* lists[2] = {&plan->Get1LstTo(kind, true), &plan->Get2LstTo(kind, true)};
    // Per list: the kind by land, a land transport, the kind by land and
    // ships. The six floods are independent: run in parallel.
    const UNIT_ABILITY abilities[3] = {pTyper->GetAbility(kind), pTyper->GetAbility(UK_LTRANSP),
                                       pTyper->GetAbility(kind)};
    const int allowances[3] = {mp, mpL, mp};
    const int seaSteps[3] = {kNoPathCost, kNoPathCost, seaByShip};
    // Index k encodes list and way: k = 4 is list 1 with the land transport. Each task writes only
    // its own tblCost[k], which is what allows them to run at once.
    ai2ParallelFor(6, [&](size_t k) {
      const size_t f = k % 3;
      map.GetNearestAreas(tblCost[k], abilities[f], *lists[k / 3], allowances[f], kNoPathCost, true,
                          tblSoft, seaSteps[f]);
    });
    const double w = plan->GetTargetWeight();
    const double dmp = mp > 0 ? mp : 1.0;
    const double dmpL = mpL > 0 ? mpL : 1.0;
    // The score of a hex by one target list: its own way, or carried.
    const auto part = [&](int l, XPOS h) {
      const double e = _GetEfficiency(tblCost[3 * l][h] / dmp);
      const double eT = std::max(_GetEfficiency(tblCost[3 * l + 1][h] / dmpL),
                                 _GetEfficiency(tblCost[3 * l + 2][h] / dmp));
      // The probability blends walking and being carried. With e = 0.2, eT = 0.6 and p = 0.5 the
      // score is 0.4; with transports switched off p is 0 and only the kind's own way counts.
      const double p = bUseTransports ? GetProbabilityOfTransporting(price * eT) : 0.0;
      return (1.0 - p) * e + p * eT;
    };
    scores.clear();
    for (const XPOS& h : hexes) scores.push_back(w * part(0, h) + (1.0 - w) * part(1, h));
  }
  while (price <= money) {
    // Checked before every purchase, since each placed unit changes the plan's forces. The limit
    // applies once the forces, cut to a whole number, reach 15. If GetMTransform gave 1, forces of
    // 30 would stop further tanks as soon as tanks made up more than 10 of them.
    if (tankLimit && kind == UK_TANK) {
      const double f = plan->GetEstMyForces();
      if (static_cast<long long>(f) > 14 &&
          f < GetMTransform(f / plan->GetEstEnForces()) * 3.0 * plan->GetEstMyForces(UK_TANK))
        return;
    }
    double best = 0.0;
    XPOS at = NO_XPOS;
    size_t k = 0;
    for (const XPOS& h : hexes) {
      // The index must advance even for hexes skipped below, or the scores would no longer line up
      // with the territory order.
      const double score = scores[k++];
      if (!IsFree(h) || !IsPassable(h, kind)) continue;
      // Only a score above 0 can win, and on a tie the earlier hex in territory order is kept.
      if (score > best) {
        best = score;
        at = h;
      }
    }
    if (at == NO_XPOS) return;
    Place(plan, kind, country, phase, nTurn, at, money);
  }
}

// ---- Naval, air and guerrilla-tower purchases -----------------------------------------

void ai2Purchaser::ScheduleNavalDistantPurchases(const myList<ai2NavalPlan*>& plans,
                                                 AI_UNIT_KIND kind) {
  for (int t = 0; t < 4; ++t)
    for (int f = AMP_GUERILLA; f <= AMP_DISCLOSE; ++f) {
      const auto phase = static_cast<AI2_MONEY_PHASE>(f);
      for (ai2NavalPlan* plan : plans)
        for (auto& [id, entry] : CountMoney(*plan, phase, t)) {
          int n = entry.second;
          ScheduleNavalDistantPurchases(n, plan, entry.first, kind, t, phase);
        }
    }
}

void ai2Purchaser::ScheduleNavalDistantPurchases(int& money, ai2NavalPlan* plan,
                                                 const XCountry* country, AI_UNIT_KIND kind,
                                                 int nTurn, AI2_MONEY_PHASE phase) {
  const int price = pTyper->GetValue(kind);
  if (price > money) return;
  // Ships use the soft-busy hexes alone, without the invasion prohibition that land purchases add.
  pGameData->BuildSoftBusyTbl(tblSoft, pGameData->player->color);
  const int mp = pTyper->GetMP(kind);
  // Borrows the first of the distant purchases' scratch tables. That does no harm, as their
  // results are kept in distantScores and not in the tables.
  myTable<int>& cost = tblCost[0];
  pGameData->logic_map->GetNearestAreas(cost, pTyper->GetAbility(kind), plan->GetLstTo(kind), mp,
                                        kNoPathCost, true, tblSoft, kNoPathCost);
  const double dmp = mp > 0 ? mp : 1.0;
  const myList<XPOS> sea = Territory(country, UA_NAVAL);
  while (price <= money) {
    // Doubles as a cutoff: a sea hex 1000 turns or more from the target is never chosen.
    double best = 1000.0;
    XPOS at = NO_XPOS;
    for (const XPOS& h : sea) {
      if (!IsFree(h) || !IsPassable(h, kind) || cost[h] == kNoPathCost) continue;
      const double t = cost[h] / dmp;
      if (t < best) {
        best = t;
        at = h;
      }
    }
    if (at == NO_XPOS) return;
    Place(plan, kind, country, phase, nTurn, at, money);
  }
}

void ai2Purchaser::ScheduleAviaPurchases(const myList<ai2AviaPlan*>& plans) {
  for (int t = 0; t < 4; ++t)
    for (int f = AMP_GUERILLA; f <= AMP_DISCLOSE; ++f) {
      const auto phase = static_cast<AI2_MONEY_PHASE>(f);
      for (ai2AviaPlan* plan : plans)
        for (auto& [id, entry] : CountMoney(*plan, phase, t)) {
          int n = entry.second;
          ScheduleAviaPurchases(n, plan, entry.first, t, phase);
        }
    }
}

void ai2Purchaser::ScheduleAviaPurchases(int& money, ai2AviaPlan* plan, const XCountry* country,
                                         int nTurn, AI2_MONEY_PHASE phase) {
  const int price = pTyper->GetValue(UK_AVIA);
  // May be zero or negative when the country already has its full number of planes; the loop then
  // buys nothing.
  int room = ai2AviaPlan::kMaxPlanes - pGameData->GetPlanesNumber(country->id);
  while (money >= price && room >= 1) {
    ai2MyVirtualUnit* v = pFactory->CreateMyVirtualUnit(UK_AVIA, country, phase, nTurn);
    --room;
    // Place is not used here because aircraft share the capital's hex: they are not entered in
    // tblVUnits, so they neither need a free hex nor block it for ground units.
    v->pos = country->capital.capital_position[0];
    plan->Add(v);
    plan->SpendResources(v->spent, price, country, nTurn, phase);
    money -= price;
  }
}

void ai2Purchaser::ScheduleGuerillaTowersPurchases(const myList<ai2Plan*>& plans) {
  const int price = pTyper->GetValue(UK_GTOWER);
  for (ai2Plan* plan : plans) {
    const XCountry* t = plan->GetCountry();
    int g = 0;
    for (const ai2Resource* r : plan->GetMyResourceList())
      g += r->phase == AMP_GUERILLA && r->nTurn == 0 && AreSameID(r->pCountry, t);
    // A tower needs all of these: a target not yet disclosed, enemy forces at least 1.5 times mine
    // (15 against 10), a best guerrilla place more than 3 turns off, and enough of the target's
    // own guerrilla money for this turn.
    if (t->isDisclosed() || plan->GetEstEnForces() < 1.5 * plan->GetEstMyForces() ||
        pPrecalculator->GetTurnToMyBestGuerilla(t) <= 3 || g < price)
      continue;
    const myList<XPOS>& poses = pPrecalculator->GetMyBestGuerillaPoses(t);
    // A place another planned unit took stays its own.
    if (poses.empty() || !IsFree(poses.front())) continue;
    Place(plan, UK_GTOWER, t, AMP_GUERILLA, 0, poses.front(), g);
  }
}

}  // namespace Windows
