// The combat phase: its frame, the order of its steps and the fire orders.
#include "ai2/tactic/ai2tactic.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ai2/core/ai2parallel.h"
#include "ai2/strategy/ai2manager.h"
#include "ai2/strategy/ai2plan.h"
#include "ai2/strategy/ai2transportestimator.h"
#include "ai2/tactic/ai2fire.h"
#include "ai2/tactic/ai2map.h"
#include "ai2/tactic/ai2moveoptimizer.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/firecmds.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"

namespace Windows {

namespace {

// Threat tables given back by the combat phases of this thread.
constexpr size_t kSpareThreatTables = 256;
thread_local std::vector<std::unique_ptr<myTable<XPOS>>> tSpareThreatTables;

// Desirability tables given back by the combat phases of this thread.
constexpr size_t kSpareDesTables = 256;
thread_local std::vector<std::unique_ptr<myTable<double>>> tSpareDesTables;

// The transport estimator last used on this thread, kept for its storage
// (it keeps no answer between queries).
thread_local std::unique_ptr<ai2TransportEstimator> tSpareEstimator;

}  // namespace

ai2TransportEstimator* ai2Tactic::TakeEstimator(const XLogicMap* map, const ai2Typer* typer,
                                                ai2Precalculator* precalc) {
  if (!tSpareEstimator) return new ai2TransportEstimator(map, typer, precalc, false);
  ai2TransportEstimator* e = tSpareEstimator.release();
  e->Rebind(map, typer, precalc);
  return e;
}

void ai2Tactic::GiveBackEstimator(ai2TransportEstimator*& e) {
  if (e) tSpareEstimator.reset(e);
  e = nullptr;
}

namespace {

// n tables of the pool's that have the size (made when it has too few), in
// parallel: each kept one filled with `fill` when `fillKept`, each new one
// filled with `fill` unless it is the default. A new table's pages are
// first touched here, which is slow; several threads do it at once.
template <class T>
std::vector<myTable<T>*> TakeTables(std::vector<std::unique_ptr<myTable<T>>>& spare, int w, int h,
                                    size_t n, const T& fill, bool fillKept) {
  std::vector<myTable<T>*> out(n, nullptr);
  size_t kept = 0;
  while (kept < n && !spare.empty()) {
    std::unique_ptr<myTable<T>> t = std::move(spare.back());
    spare.pop_back();
    if (t->GetWidth() == w && t->GetHeight() == h) out[kept++] = t.release();
  }
  const size_t cells = static_cast<size_t>(std::max(w, 0)) * std::max(h, 0);
  ai2ParallelFor(n, [&](size_t i) {
    if (i >= kept) {
      out[i] = new myTable<T>(w, h);
      if (!(fill == T())) std::fill_n(out[i]->GetData(), cells, fill);
    } else if (fillKept) {
      std::fill_n(out[i]->GetData(), cells, fill);
    }
  });
  return out;
}

}  // namespace

std::vector<myTable<XPOS>*> ai2Tactic::TakeThreatTables(int w, int h, size_t n) {
  return TakeTables(tSpareThreatTables, w, h, n, NO_XPOS, false);
}

std::vector<myTable<double>*> ai2Tactic::TakeDesTables(int w, int h, size_t n) {
  return TakeTables(tSpareDesTables, w, h, n, 0.0, true);
}

myTable<XPOS>* ai2Tactic::TakeThreatTable(int w, int h) {
  return TakeThreatTables(w, h, 1).front();
}

namespace {

// Clears the hexes of the record's list in its table.
void ClearThreatList(ai2TacticEnUnit& e) {
  myTable<XPOS>* t = e.threatTbl;
  if (t)
    for (XPOS at = e.threatHead; t->IsValid(at.x, at.y) && !((*t)[at] == NO_XPOS);) {
      const XPOS next = (*t)[at];
      (*t)[at] = NO_XPOS;
      at = next;
    }
  e.threatHead = e.threatTail = NO_XPOS;
}

}  // namespace

void ai2Tactic::GiveBackThreatTable(ai2TacticEnUnit& e) {
  ClearThreatList(e);
  std::unique_ptr<myTable<XPOS>> t(e.threatTbl);
  e.threatTbl = nullptr;
  if (t && tSpareThreatTables.size() < kSpareThreatTables)
    tSpareThreatTables.push_back(std::move(t));
}

void ai2Tactic::GiveBackThreatTables() {
  ai2ParallelFor(enUnits.size(), [&](size_t k) { ClearThreatList(enUnits[static_cast<int>(k)]); });
  for (ai2TacticEnUnit& e : enUnits) GiveBackThreatTable(e);
}

ai2Tactic::~ai2Tactic() {
  FreeCombatData();
  delete strategicMap;
  strategicMap = nullptr;
  GiveBackEstimator(transportEstimator);
  GiveBackThreatTables();
}

int ai2Tactic::Initialize(XGameData* game, ai2Typer* unitTyper, ai2Precalculator* precalculator) {
  gameData = game;
  typer = unitTyper;
  logicMap = game->logic_map;
  delete strategicMap;
  strategicMap = new ai2Map(logicMap, game->country_list);
  precalc = precalculator;
  GiveBackEstimator(transportEstimator);
  transportEstimator = TakeEstimator(logicMap, typer, precalculator);
  return 0;
}

void ai2Tactic::FreeCombatData() {
  // Records copied from one another share their table: free each once.
  std::vector<myTable<double>*> tables;
  for (ai2TacticMyUnit& r : myUnits) {
    if (r.des) tables.push_back(r.des);
    r.des = nullptr;
  }
  std::sort(tables.begin(), tables.end());
  tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
  for (myTable<double>* t : tables) {
    std::unique_ptr<myTable<double>> kept(t);
    if (tSpareDesTables.size() < kSpareDesTables) tSpareDesTables.push_back(std::move(kept));
  }
}

int ai2Tactic::HandleCombatPhase(const myList<ai2Plan*>& plans, ai2Manager* mgr) {
  manager = mgr;
  if (!gameData || !logicMap) {
    QN_assert_failed("gameData && logicMap", __FILE__, __LINE__);
    return 0;
  }
  const int w = logicMap->GetWidth();
  const int h = logicMap->GetHeight();
  GiveBackThreatTables();
  myList<XUnit*> enemies;
  gameData->all_units->GetUnits(enemies, gameData->opponent->color);
  enUnits.resize(0);
  enUnits.resize(static_cast<int>(enemies.size()));
  const std::vector<myTable<XPOS>*> threat = TakeThreatTables(w, h, enemies.size());
  int i = 0;
  for (XUnit* u : enemies) {
    ai2TacticEnUnit& e = enUnits[i];
    e.unit = u;
    e.threatTbl = threat[static_cast<size_t>(i++)];
    e.threatHead = NO_XPOS;
    e.threatTail = NO_XPOS;
  }

  CalcDesirability(plans);
  if (manager) {
    manager->BuildEnProhibitionTable(enProhibited);
  } else {
    enProhibited.resize(w, h);
    enProhibited.fill(false);
  }
  RecalculateEnDamage(enProhibited);
  MoveTransports();
  UpdateDesirability();
  MoveFreeUnits();
  MoveTransports();
  DistributeFire();
  ExecuteOrders();
  return 0;
}

void ai2Tactic::ExecuteOrders() {
  // Ids first: a fire order can destroy its target, and a record must not
  // read a unit that is gone.
  struct Order {
    uint32_t victim = 0;
    uint32_t attacker = 0;
  };
  myList<Order> orders;
  for (const ai2TacticMyUnit& r : myUnits) {
    if (r.target < 0) continue;
    if (r.target >= enUnits.size()) continue;
    const XUnit* target = enUnits[r.target].unit;
    if (r.unit && target) orders.push_back({target->id, r.unit->id});
  }
  XHistory* history = gameData->turn_history;
  for (const Order& o : orders) {
    // A unit or target that died during the phase gets no order.
    if (!gameData->GetUnit(o.attacker) || !gameData->GetUnit(o.victim)) continue;
    history->Add(new XFireCmd(o.victim, o.attacker), false, false);
  }
}

void ai2Tactic::MoveFreeUnits() {
  ai2TacticOptimizer optimizer(logicMap, gameData);
  optimizer.GenerateMoves(myUnits, enUnits, 0, prohibited);
}

void ai2Tactic::DistributeFire() {
  ai2TacticFire fire(gameData, typer);
  fire.OptimizeFire(myUnits, enUnits);
}

}  // namespace Windows
