// Transport moves of the combat phase: passengers walk to where their
// transport collects them, board, the transport sails to a landing place in
// its plan's target country, and they land.
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "ai2/core/ai2defs.h"
#include "ai2/core/ai2loadtable.h"
#include "ai2/core/ai2parallel.h"
#include "ai2/strategy/ai2plan.h"
#include "ai2/strategy/ai2transportestimator.h"
#include "ai2/tactic/ai2tactic.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"

QN_FILE_LOGGER(sTransportMovesLog);

namespace Windows {

namespace {

// Passes of one transport's gather, deliver and land loop at most; every
// pass issues a command or stops, so this is never reached in play.
constexpr int kTransportPassCap = 1000;

bool IsAboard(const XUnit* u) {
  return u->inside != 0;
}

}  // namespace

// One call's working state.
struct ai2Tactic::TransportRun {
  TransportRun(ai2Tactic& tactic, int transport, ai2Plan* p)
      : t(tactic), tIdx(transport), plan(p) {}

  ai2Tactic& t;
  int tIdx;
  ai2Plan* plan;
  XUnit* T = nullptr;
  int n = 0;
  XUnit* p[kTacticPassengers] = {};
  int idx[kTacticPassengers] = {};
  bool landed[kTacticPassengers] = {};
  // Each walking passenger's Approach table onto its pickup, made by
  // ApproachOf.
  myTable<int> approach[kTacticPassengers];
  bool approached[kTacticPassengers] = {};
  myTable<int> scratch;
  // The transport's table onto fullCentre (radius fullRadius), flooded once
  // a run without a budget.
  myTable<int> full;
  XPOS fullCentre = NO_XPOS;
  int fullRadius = -1;
  XPOS posLoad[kEstimatorPassengers + 1] = {};
  int nOrder[kEstimatorPassengers + 1] = {};
  bool forcedUnload = false;
  bool asked = false;  // Ask has run
  uint32_t targetId = 0;

  XLogicMap& map() const { return *t.logicMap; }
  bool Affordable(const XUnit* u, const XPOS& h) const {
    return map().GetCostOfMoving(h, u->m_info->ability) <= u->GetMP(0);
  }
  bool Open(const XPOS& h) const { return map().IsValid(h) && !t.prohibited[h]; }
  // No record there, and no other unit either (units without a record are
  // not in unitAt).
  bool Free(const XPOS& h) const { return t.unitAt[h] == -1 && !map().GetUnit(h.x, h.y); }
  bool InTarget(const XPOS& h) const { return map().GetCountry(h.x, h.y) == targetId; }

  // The unit's table of movement points onto the nearest of the hexes
  // within distance `r` of `centre`; all unreachable without a centre.
  void Approach(myTable<int>& out, const XUnit* u, const XPOS& centre, int r) const {
    if (centre == NO_XPOS) {
      out.resize(map().GetWidth(), map().GetHeight());
      out.fill(COST_IMPASSABLE);
      return;
    }
    myList<XPOS> starts;
    map().GetCircumferenceHexes(centre, 0, r, starts);
    map().GetNearestAreas(out, u->m_info->ability, starts, u->m_info->mp, u->GetMP(0) + 10000, true,
                          t.prohibited, COST_IMPASSABLE);
  }

  // Passenger i's Approach table onto its pickup hex, made on first use
  // (most passengers board or land without walking). Its inputs stay as
  // they were when asked until then: the passenger moves only along this
  // table, and boarding ends its walk for good.
  const myTable<int>& ApproachOf(int i) {
    if (!approached[i]) {
      Approach(approach[i], p[i], posLoad[i], 1);
      approached[i] = true;
    }
    return approach[i];
  }

  // The transport's Approach table onto `centre` in `scratch`. The
  // transport moves between calls, so its budget changes; a hex's value with
  // a budget is its value without one when that is within the budget, and
  // unreached otherwise, so one flood serves every call for one centre.
  const myTable<int>& TransportApproach(const XPOS& centre, int r) {
    const UNIT_ABILITY ability = T->m_info->ability;
    if (centre == NO_XPOS || ability == UA_JUMP5 || ability == UA_JUMP6) {
      // A jump's reach with a budget depends on it through its first turn.
      Approach(scratch, T, centre, r);
      return scratch;
    }
    if (centre != fullCentre || r != fullRadius) {
      myList<XPOS> starts;
      map().GetCircumferenceHexes(centre, 0, r, starts);
      map().GetNearestAreas(full, ability, starts, T->m_info->mp, std::numeric_limits<int>::max(),
                            true, t.prohibited, COST_IMPASSABLE);
      fullCentre = centre;
      fullRadius = r;
    }
    const int budget = T->GetMP(0) + 10000;
    if (scratch.GetWidth() != full.GetWidth() || scratch.GetHeight() != full.GetHeight())
      scratch.resize(full.GetWidth(), full.GetHeight());
    const size_t cells = static_cast<size_t>(full.GetWidth()) * full.GetHeight();
    const int* from = full.GetData();
    int* to = scratch.GetData();
    for (size_t i = 0; i < cells; ++i) to[i] = from[i] <= budget ? from[i] : COST_IMPASSABLE;
    return scratch;
  }

  // The free, affordable, open neighbour of the unit with the lowest value
  // below the value at its hex; NO_XPOS when none.
  XPOS BestStep(const XUnit* u, const myTable<int>& tbl) const {
    XPOS best = NO_XPOS;
    int bestValue = tbl[u->pos];
    for (int s = 0; s < 6; ++s) {
      const XPOS m = XLogicMap::Neighbor(u->pos, s);
      if (!Open(m) || !Free(m) || !Affordable(u, m) || tbl[m] >= bestValue) continue;
      best = m;
      bestValue = tbl[m];
    }
    return best;
  }

  // Moves the unit of record `r` one hex and keeps the tables current.
  // False, and nothing issued, when the rules would refuse the step (the
  // sea of a country closed to the unit).
  bool Step(int r, XUnit* u, const XPOS& to) {
    if (!t.gameData->CanThisUnitMoveTo(to.x, to.y, u)) return false;
    const XPOS from = u->pos;
    t.unitAt[to] = r;
    t.unitAt[from] = -1;
    t.gameData->turn_history->Add(new XMoveCmd(u->id, from, to), false, false);
    ai2TacticMyUnit& rec = t.myUnits[r];
    rec.path[0] = u->pos;
    rec.mp[0] = u->GetMP(0);
    return true;
  }

  // The open, free neighbour of `around` in the target country that the
  // passenger can afford; with `byTable` the one lowest in its plan table
  // (below 10000000), else the first.
  XPOS LandingHex(int i, const XPOS& around, bool byTable) const {
    const myTable<int>* tbl = byTable ? &plan->GetTblMPsToTarget(p[i]) : nullptr;
    XPOS best = NO_XPOS;
    int bestValue = kEstimatorCostLimit;
    for (int s = 0; s < 6; ++s) {
      const XPOS m = XLogicMap::Neighbor(around, s);
      if (!Open(m) || !InTarget(m) || !Free(m) || !Affordable(p[i], m)) continue;
      if (!t.gameData->CanThisUnitUnload(T, p[i], m.x, m.y)) continue;
      if (!tbl) return m;
      const int v = tbl->IsValid(m.x, m.y) ? (*tbl)[m] : COST_IMPASSABLE;
      if (v >= bestValue) continue;
      best = m;
      bestValue = v;
    }
    return best;
  }

  // The estimator's plan for the transport.
  void Ask(ai2TransportEstimator& estimator);
  void Run();
};

namespace {

// Tables of a transport plan of this thread, kept between plans: each
// passenger's boarding table, an empty one for passengers already aboard
// (the estimator boards them where the transport starts), and the
// transport's own table, COST_IMPASSABLE but for the hex it fills in.
struct AskTables {
  myTable<int> boarding[kTacticPassengers];
  myTable<int> none;
  myTable<int> own;
};
thread_local AskTables tAskTables;

}  // namespace

void ai2Tactic::TransportRun::Ask(ai2TransportEstimator& estimator) {
  const int w = map().GetWidth();
  const int h = map().GetHeight();
  AskTables& tables = tAskTables;
  ai2TransportUnitStruc S;
  S.nUnits = n;
  for (int i = 0; i < n; ++i) {
    const XUnit* u = p[i];
    S.kind[i] = t.typer->GetKind(u->GetType());
    S.bInside[i] = IsAboard(u) && u->host == T->id ? 1 : 0;
    S.pTblToTarget[i] = &plan->GetTblMPsToTarget(u);
    if (S.bInside[i]) {
      S.pTblMPsToLoad[i] = &tables.none;
      continue;
    }
    myTable<int>& b = tables.boarding[i];
    ai2BuildLoadTable(b, map(), u->m_info->ability, u->m_info->mp, u->pos, t.prohibited, 0);
    S.pTblMPsToLoad[i] = &b;
  }
  myTable<int>& own = tables.own;
  if (own.GetWidth() != w || own.GetHeight() != h) {
    own.resize(w, h);
    own.fill(COST_IMPASSABLE);
  }
  const bool onMap = own.IsValid(T->pos.x, T->pos.y);
  if (onMap) own[T->pos] = T->m_info->mp - T->GetMP(0);
  S.kind[kEstimatorPassengers] = t.typer->GetKind(T->GetType());
  S.bInside[kEstimatorPassengers] = 0;
  S.pTblMPsToLoad[kEstimatorPassengers] = &own;
  // An answer the estimator leaves out means: no pickup, nowhere to land.
  for (int i = 0; i <= kEstimatorPassengers; ++i) {
    S.posLoad[i] = NO_XPOS;
    S.nOrder[i] = -1;
  }
  estimator.GetTurnsToTarget(S, S.kind[kEstimatorPassengers], t.prohibited, myList<XUnit*>());
  if (onMap) own[T->pos] = COST_IMPASSABLE;
  for (int i = 0; i <= kEstimatorPassengers; ++i) {
    posLoad[i] = S.posLoad[i];
    nOrder[i] = S.nOrder[i];
  }
  asked = true;
}

void ai2Tactic::TransportRun::Run() {
  ai2TacticMyUnit& rec = t.myUnits[tIdx];
  XHistory& history = *t.gameData->turn_history;
  for (int pass = 0;; ++pass) {
    if (pass == kTransportPassCap) {
      sTransportMovesLog.error("Transport %u: its moves stopped after %d passes", T->id,
                               kTransportPassCap);
      return;
    }
    for (int i = 0; i < n; ++i) {
      if (landed[i]) {
        rec.bHandled = 1;
        return;
      }
    }
    bool done = false;
    for (int i = 0; i < n; ++i) {
      XUnit* u = p[i];
      if (IsAboard(u) || landed[i] || XLogicMap::GetDistance(u->pos, T->pos) != 1 ||
          u->GetMP(0) < 10 || !t.gameData->CanOneTransportAnother(T, u))
        continue;
      t.unitAt[u->pos] = -1;
      history.Add(new XLoadCmd(u->id, T->id), false, false);
      done = true;
    }
    int k = 0;
    while (k < n && (IsAboard(p[k]) || landed[k])) ++k;

    if (forcedUnload || k == n) {
      TransportApproach(posLoad[kEstimatorPassengers], 1);
      const int here = scratch[T->pos];
      bool closer = false;
      for (int s = 0; s < 6; ++s) {
        const XPOS m = XLogicMap::Neighbor(T->pos, s);
        if (Open(m) && scratch[m] < here) closer = true;
      }
      const XPOS step = BestStep(T, scratch);
      if (step != NO_XPOS && Step(tIdx, T, step)) done = true;
      if (!done && !closer) {
        for (int i = 0; i < n; ++i) {
          XUnit* u = p[i];
          if (!IsAboard(u)) continue;
          const XPOS m = LandingHex(i, T->pos, true);
          if (m == NO_XPOS) continue;
          history.Add(new XUnloadCmd(u->id, T->id, m), false, false);
          t.unitAt[m] = idx[i];
          ai2TacticMyUnit& pr = t.myUnits[idx[i]];
          pr.transport = -1;
          pr.step = 0;
          pr.path[0] = m;
          pr.mp[0] = u->GetMP(0);
          pr.group = 0;
          landed[i] = true;
          done = true;
        }
        if (T->GetMP(0) <= 19) {
          for (int i = 0; i < n; ++i)
            if (landed[i]) rec.bHandled = 1;
          return;
        }
        if (done) continue;
        if (!IsAboard(p[0])) return;
        // Nobody could land here: the nearest hex this turn from which
        // someone can.
        myList<PandR> reach;
        map().GetNearestAreas(reach, T->m_info->ability, myList<XPOS>{T->pos}, T->m_info->mp,
                              T->GetMP(0), false, t.prohibited, true, false);
        int best = COST_IMPASSABLE;
        bool found = false;
        for (const PandR& r : reach) {
          for (int i = 0; i < n; ++i) {
            if (!IsAboard(p[i])) continue;
            const XPOS m = LandingHex(i, r.pos, false);
            if (m == NO_XPOS) continue;
            if (r.cost < best) {
              forcedUnload = true;
              posLoad[kEstimatorPassengers] = m;
              best = r.cost;
              found = true;
            }
            break;
          }
        }
        if (found) continue;
      } else {
        if (done) continue;
        if (closer) return;
      }
    }

    if (done) continue;
    bool moved = false;
    for (int i = 0; i < n && !moved; ++i) {
      XUnit* u = p[i];
      if (IsAboard(u) || landed[i]) continue;
      const XPOS step = BestStep(u, ApproachOf(i));
      if (step != NO_XPOS && Step(idx[i], u, step)) moved = true;
    }
    if (moved) continue;
    int pick = -1;
    for (int i = 0; i < n; ++i) {
      if (IsAboard(p[i]) || landed[i] || nOrder[i] >= 5) continue;
      if (pick < 0 || nOrder[i] < nOrder[pick]) pick = i;
    }
    if (pick < 0 || nOrder[pick] == -1) return;
    TransportApproach(posLoad[pick], 0);
    const XPOS step = BestStep(T, scratch);
    if (step == NO_XPOS || !Step(tIdx, T, step)) return;
  }
}

std::unique_ptr<ai2Tactic::TransportRun> ai2Tactic::StartTransportRun(int transport,
                                                                      ai2Plan* plan) {
  if (transport < 0 || transport >= myUnits.size()) {
    QN_assert_failed("transport < myUnits.size()", __FILE__, __LINE__);
    return nullptr;
  }
  ai2TacticMyUnit& rec = myUnits[transport];
  if (rec.bHandled || !rec.unit || !plan || !transportEstimator) return nullptr;
  auto run = std::make_unique<TransportRun>(*this, transport, plan);
  run->T = rec.unit;
  run->targetId = plan->GetID();
  for (int i = 0; i < rec.nPassengers && i < kTacticPassengers; ++i) {
    const int k = rec.passengers[i];
    if (k < 0 || k >= myUnits.size() || !myUnits[k].unit) {
      QN_assert_failed("passenger < myUnits.size()", __FILE__, __LINE__);
      continue;
    }
    run->idx[run->n] = k;
    run->p[run->n++] = myUnits[k].unit;
  }
  if (run->n == 0) return nullptr;
  return run;
}

void ai2Tactic::CalcTransportDes(int transport, ai2Plan* plan) {
  const std::unique_ptr<TransportRun> run = StartTransportRun(transport, plan);
  if (!run) return;
  run->Ask(*transportEstimator);
  run->Run();
}

void ai2Tactic::MoveTransports() {
  // The runs in record order. A run's moves change only its own units, and
  // a plan reads only those, the terrain and the tables of the phase; so
  // the plans of runs that share no unit are made first, in parallel.
  std::vector<std::unique_ptr<TransportRun>> runs;
  for (int i = 0; i < myUnits.size(); ++i) {
    const ai2TacticMyUnit& r = myUnits[i];
    if (!r.unit || r.unit->m_info->slots <= 0 || r.nPassengers <= 0) continue;
    if (std::unique_ptr<TransportRun> run = StartTransportRun(i, r.plan))
      runs.push_back(std::move(run));
  }
  std::map<uint32_t, int> uses;
  for (const auto& run : runs) {
    ++uses[run->T->id];
    for (int k = 0; k < run->n; ++k) ++uses[run->p[k]->id];
  }
  std::vector<TransportRun*> ahead;
  for (const auto& run : runs) {
    bool alone = uses[run->T->id] == 1;
    for (int k = 0; k < run->n; ++k) alone = alone && uses[run->p[k]->id] == 1;
    if (alone) ahead.push_back(run.get());
  }
  // The calling thread uses the phase's estimator; the others their own.
  const std::thread::id caller = std::this_thread::get_id();
  ai2ParallelFor(ahead.size(), [&](size_t q) {
    if (std::this_thread::get_id() == caller) {
      ahead[q]->Ask(*transportEstimator);
      return;
    }
    ai2TransportEstimator* estimator = TakeEstimator(logicMap, typer, precalc);
    ahead[q]->Ask(*estimator);
    GiveBackEstimator(estimator);
  });
  for (auto& run : runs) {
    if (!run->asked) run->Ask(*transportEstimator);
    run->Run();
    run.reset();
  }
}

}  // namespace Windows
