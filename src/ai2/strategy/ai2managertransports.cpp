// The manager's distribution of the side's empty transports to the plans, by
// regret, and its purchase of new transports.
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "ai2/core/ai2parallel.h"
#include "ai2/strategy/ai2manager.h"
#include "ai2/strategy/ai2plan.h"
#include "ai2/strategy/ai2resource.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"

namespace Windows {

void ai2Manager::DistributeTransports() {
  myList<XUnit*> mine;
  pGameData->all_units->GetUnits(mine, pGameData->player->color);
  std::vector<XUnit*> transports;
  for (XUnit* u : mine)
    if (u->m_info->slots > 0 && u->GetLoadedUnitCount() == 0) transports.push_back(u);
  const std::vector<ai2Plan*> list(plans.begin(), plans.end());
  const size_t T = transports.size();
  const size_t P = list.size();
  std::vector<double> U(T * P, 0.0);
  std::vector<char> assigned(T, 0);

  // Every plan's row, then the plan's own transports (members with
  // passengers) are registered: a registration changes only its plan.
  ai2ParallelFor(T * P, [&](size_t k) {
    const ai2Plan& plan = *list[k % P];
    if (plan.GetTransportAcceptance()) U[k] = plan.GetMyTransportUsability(transports[k / P]);
  });
  ai2ParallelFor(P, [&](size_t j) {
    const myList<XUnit*> members(list[j]->GetMyUnits());
    for (XUnit* m : members)
      if (m->m_info->slots > 0) list[j]->UpdateGuaranteedAbsUsabilityForBestPassangers(m);
  });

  for (;;) {
    double bestRegret = 0.0;
    size_t chosen = T, chosenPlan = 0;
    for (size_t i = 0; i < T; ++i) {
      if (assigned[i]) continue;
      double best = 0.0, second = 0.0;
      size_t at = 0;
      for (size_t j = 0; j < P; ++j) {
        const double v = U[i * P + j];
        if (v > best) {
          second = best;
          best = v;
          at = j;
        } else if (v > second) {
          second = v;
        }
      }
      if (best - second > bestRegret) {
        bestRegret = best - second;
        chosen = i;
        chosenPlan = at;
      }
    }
    if (chosen == T) break;
    ai2Plan& plan = *list[chosenPlan];
    plan.Add(transports[chosen]);
    plan.UpdateGuaranteedAbsUsabilityForBestPassangers(transports[chosen]);
    assigned[chosen] = 1;
    ai2ParallelFor(T, [&](size_t i) {
      U[i * P + chosenPlan] = assigned[i] ? 0.0 : plan.GetMyTransportUsability(transports[i]);
    });
  }

  if (P > 0)
    for (size_t i = 0; i < T; ++i)
      if (!assigned[i]) list[0]->Add(transports[i]);
}

}  // namespace Windows

namespace Windows {

namespace {

// A plan's money units given towards a new transport.
struct ai2ResourceDonation {
  ai2Plan* pPlan = nullptr;
  int nAmount = 0;
};

// A planned unit given up for a new transport, and its money per turn
// offset that the transport does not need.
struct ai2MyVirtualUnitDonation {
  ai2Plan* pPlan = nullptr;
  ai2MyVirtualUnit* pUnit = nullptr;
  int32_t rest[4] = {};
  bool bHeldCell = false;  // the unit stood in the table's cell at its hex
};

// The least rating a new transport is bought at.
constexpr double kLeastRating = 0.00001;

// The greatest gain that, less `lost`, surely stays below the least rating
// (with room for rounding).
double Unbuyable(double lost) {
  return lost + kLeastRating - 1e-9 * (1.0 + std::fabs(lost) + kLeastRating);
}

// One country's offer for a transport in the current pass.
struct Offer {
  std::vector<ai2ResourceDonation> money;
  std::vector<ai2MyVirtualUnitDonation> units;
};

// The countries where one kind of transport can be bought, with their
// ratings per plan and whether their offer once fell short.
struct TransportMarket {
  AI_UNIT_KIND kind = UK_NTRANSP;
  std::vector<const XCountry*> countries;
  std::vector<double> rating;  // country x plan
  // The rating was worked out in this pass. One at or below 0.01 is not
  // worked out again, and a plan's gain falls once it has bought: such a
  // rating, left from an earlier pass, would buy a transport nobody boards
  // and again in every pass, each time giving up planned units for it.
  std::vector<char> rated;
  std::vector<char> done;
  std::vector<Offer> offers;
};

}  // namespace

void ai2Manager::DistributeNewTransports(int nTurn, AI2_MONEY_PHASE phase) {
  const std::vector<ai2Plan*> list(plans.begin(), plans.end());
  const size_t P = list.size();
  const COLOR own = pGameData->player->color;
  ai2Factory factory(pTyper);
  TransportMarket markets[2];
  markets[0].kind = UK_NTRANSP;
  markets[1].kind = UK_LTRANSP;
  for (unsigned int id = 1; id <= 254; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    if (!c || c->bDisabled == 1) continue;
    myList<XPOS> sea;
    c->GetTerritoryFor(sea, UA_NAVAL);
    if (!sea.empty()) markets[0].countries.push_back(c);
    markets[1].countries.push_back(c);
  }
  for (TransportMarket& m : markets) {
    m.rating.assign(m.countries.size() * P, 1.0);
    for (size_t i = 0; i < m.countries.size(); ++i)
      for (size_t j = 0; j < P; ++j)
        if (!list[j]->GetTransportAcceptance()) m.rating[i * P + j] = 0.0;
    m.done.assign(m.countries.size(), 0);
  }
  if (!bKeepTransportGains || transportPlanStamps.size() != P) {
    keptTransportGains.clear();
    transportPlanStamps.assign(P, 0);
  }
  std::vector<int>& planStamp = transportPlanStamps;
  // A trial whose kept gain is stale: its gain is worked out after all
  // offers are made (the offers' temporary donations change nothing it
  // reads but its candidate hexes, fixed when it is made).
  struct Trial {
    std::unique_ptr<ai2MyVirtualUnit> unit;
    size_t plan = 0;
    KeptTransportGain* kept = nullptr;
    double* rating = nullptr;
    double lost = 0.0;
    double gain = 0.0;
    bool bounded = false;
  };
  std::vector<Trial> trials;
  // Clears the unit's cell when the unit stands in it (a transport of an
  // earlier turn may have taken it); true when it did.
  const auto clearCell = [&](const ai2MyVirtualUnit* v) {
    if (!tblVUnits.IsValid(v->pos.x, v->pos.y) || tblVUnits[v->pos] != v) return false;
    tblVUnits[v->pos] = nullptr;
    return true;
  };
  const auto setCell = [&](ai2MyVirtualUnit* v) {
    if (tblVUnits.IsValid(v->pos.x, v->pos.y)) tblVUnits[v->pos] = v;
  };

  for (;;) {
    // Offers and ratings.
    for (TransportMarket& m : markets) {
      const int price = pTyper->GetValue(m.kind);
      m.offers.assign(m.countries.size(), Offer{});
      m.rated.assign(m.rating.size(), 0);
      for (size_t i = 0; i < m.countries.size(); ++i) {
        const XCountry* c = m.countries[i];
        Offer& offer = m.offers[i];
        int sum = 0;
        for (ai2Plan* plan : list) {
          int r = plan->GetMyResources(c, nTurn, phase);
          sum += r;
          if (sum > price) {
            r -= sum - price;
            sum = price;
          }
          if (r != 0) offer.money.push_back({plan, r});
        }
        double lost = 0.0;
        while (sum < price) {
          double least = 10000.0;
          ai2Plan* giver = nullptr;
          ai2MyVirtualUnit* unit = nullptr;
          for (ai2Plan* plan : list) {
            ai2MyVirtualUnit* v = nullptr;
            const double u = plan->GetLeastUsableVCmbUnit(v, c, nTurn, phase);
            if (v && u < least) {
              least = u;
              giver = plan;
              unit = v;
            }
          }
          if (!giver) {
            m.done[i] = 1;
            break;
          }
          giver->Remove(unit);
          ai2MyVirtualUnitDonation d{.pPlan = giver, .pUnit = unit, .bHeldCell = clearCell(unit)};
          for (int t = 0; t <= nTurn && t < 4; ++t) {
            if (sum < price) {
              sum += unit->spent[t];
              d.rest[t] = sum > price ? sum - price : 0;
            } else {
              d.rest[t] = unit->spent[t];
            }
          }
          for (int t = nTurn + 1; t < 4; ++t) d.rest[t] = unit->spent[t];
          offer.units.push_back(d);
          lost += least;
        }
        if (sum >= price)
          for (size_t j = 0; j < P; ++j) {
            double& rating = m.rating[i * P + j];
            if (rating <= 0.01) continue;
            m.rated[i * P + j] = 1;
            std::unique_ptr<ai2MyVirtualUnit> trial(
                factory.CreateMyVirtualUnit(m.kind, c, phase, nTurn));
            DisableBusyHexes(trial.get());
            KeptTransportGain& k = keptTransportGains[std::make_tuple(
                static_cast<int>(trial->kind), trial->pCountry->id, j, trial->nTurnReady)];
            if (k.bValid && k.nPlanStamp == planStamp[j] && k.places == trial->places &&
                !(k.bBound && k.dGain > Unbuyable(lost)))
              rating = k.dGain - lost;
            else
              trials.push_back(Trial{.unit = std::move(trial),
                                     .plan = j,
                                     .kept = &k,
                                     .rating = &rating,
                                     .lost = lost});
          }
        for (const ai2MyVirtualUnitDonation& d : offer.units) {
          d.pPlan->Add(d.pUnit);
          if (d.bHeldCell) setCell(d.pUnit);
        }
      }
    }

    // A trial whose gain cannot beat its loss by the least rating bought
    // gets only a most: its rating then stays below that least.
    ai2ParallelFor(trials.size(), [&](size_t t) {
      trials[t].gain = list[trials[t].plan]->GetMyTransportUsability(
          trials[t].unit.get(), Unbuyable(trials[t].lost), &trials[t].bounded);
    });
    for (Trial& t : trials) {
      KeptTransportGain& k = *t.kept;
      k.dGain = t.gain;
      k.bBound = t.bounded;
      k.places = t.unit->places;
      k.nPlanStamp = planStamp[t.plan];
      k.bValid = true;
      *t.rating = t.gain - t.lost;
    }
    trials.clear();

    // The best purchase; a naval transport wins a tie.
    double best = kLeastRating;
    TransportMarket* market = nullptr;
    size_t at = 0, plan = 0;
    for (TransportMarket& m : markets)
      for (size_t i = 0; i < m.countries.size(); ++i) {
        if (m.done[i]) continue;
        for (size_t j = 0; j < P; ++j)
          if (m.rated[i * P + j] && m.rating[i * P + j] > best) {
            best = m.rating[i * P + j];
            market = &m;
            at = i;
            plan = j;
          }
      }
    if (!market) return;

    const XCountry* c = market->countries[at];
    ai2Plan& chosen = *list[plan];
    report(market->kind == UK_NTRANSP ? "New Ntrans for %d. Usability = %f"
                                      : "New Ltrans for %d. Usability = %f",
           static_cast<int>(chosen.GetID()), best);
    ai2MyVirtualUnit* transport = factory.CreateMyVirtualUnit(market->kind, c, phase, nTurn);
    const Offer& offer = market->offers[at];
    for (const ai2ResourceDonation& d : offer.money)
      d.pPlan->SpendResources(transport->spent, d.nAmount, c, nTurn, phase);
    for (const ai2MyVirtualUnitDonation& d : offer.units) {
      for (int t = 0; t < 4; ++t) {
        transport->spent[t] += d.pUnit->spent[t] - d.rest[t];
        for (int k = 0; k < d.rest[t]; ++k)
          d.pPlan->Add(new ai2Resource{.color = own,
                                       .pCountry = c,
                                       .phase = phase,
                                       .nDelay = phase != AMP_GUERILLA ? t + 1 : t,
                                       .nTurn = t});
      }
      d.pPlan->Remove(d.pUnit);
      clearCell(d.pUnit);
      delete d.pUnit;
    }
    DisableBusyHexes(transport);
    chosen.Add(transport);
    chosen.UpdateGuaranteedAbsUsabilityForBestPassangers(transport);
    ++planStamp[plan];
    setCell(transport);
  }
}

}  // namespace Windows
