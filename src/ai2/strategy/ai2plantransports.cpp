// A land plan's transports: turns to the target aboard a transport, the
// guarantees of its units, the choice of passengers, transport groups, and
// whether the plan accepts transports and may invade.
#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "ai2/core/ai2costflood.h"
#include "ai2/core/ai2parallel.h"
#include "ai2/core/ai2util.h"
#include "ai2/precalc/ai2precalculator.h"
#include "ai2/strategy/ai2plan.h"
#include "ai2/strategy/ai2transportestimator.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

// ---- Turns to the target aboard a transport -------------------------------------------

namespace {

// `to` becomes a copy of `from`, its storage kept when the sizes agree.
void CopyTable(myTable<bool>& to, const myTable<bool>& from) {
  if (to.GetWidth() != from.GetWidth() || to.GetHeight() != from.GetHeight())
    to.resize(from.GetWidth(), from.GetHeight());
  std::copy_n(from.GetData(), static_cast<size_t>(from.GetWidth()) * from.GetHeight(),
              to.GetData());
}

}  // namespace

const myTable<bool>& ai2Plan::SoftProhibitedLocked() const {
  if (!pSoftProhibited) {
    auto tbl = std::make_unique<myTable<bool>>();
    pGameData->BuildSoftProhibitedTbl(*tbl, MyColor());
    pSoftProhibited = std::move(tbl);
  }
  return *pSoftProhibited;
}

const myTable<bool>& ai2Plan::KeptSoftProhibited() const {
  const std::lock_guard<std::mutex> hold(mMemoLock);
  return SoftProhibitedLocked();
}

const myTable<bool>& ai2Plan::KeptForbidden() const {
  const std::lock_guard<std::mutex> hold(mMemoLock);
  if (!pForbidden) {
    auto tbl = std::make_unique<myTable<bool>>();
    CopyTable(*tbl, SoftProhibitedLocked());
    pUtil->FillMyInvasionProhibitedTbl(*tbl, pCountry);
    pForbidden = std::move(tbl);
  }
  return *pForbidden;
}

myList<const myTable<int>*> ai2Plan::PassengerTables(
    const myList<XUnit*>& passengers, const myList<ai2MyVirtualUnit*>& vpassengers) const {
  myList<const myTable<int>*> tables;
  for (const XUnit* u : passengers) tables.push_back(&GetTblMPsToTarget(u));
  for (const ai2MyVirtualUnit* v : vpassengers) tables.push_back(&GetTblMPsToTarget(v->kind));
  return tables;
}

namespace {

// The passengers' part of a turn answer's key: the planned count, the
// passenger ids, the planned kinds.
void AppendPassengersKey(std::vector<uint32_t>& key, const myList<XUnit*>& passengers,
                         const myList<ai2MyVirtualUnit*>& vpassengers) {
  key.push_back(static_cast<uint32_t>(vpassengers.size()));
  for (const XUnit* p : passengers) key.push_back(p->id);
  for (const ai2MyVirtualUnit* v : vpassengers) key.push_back(static_cast<uint32_t>(v->kind));
}

// The answer kept under `key`, or `compute()` kept now. The lock guards the
// map only: two threads may work out one answer at once (the same answer;
// the first kept stays). Kept entries are not changed until the map is
// emptied, so the reference outlives the lock.
template <class Map, class Compute>
const typename Map::mapped_type& Remembered(std::mutex& lock, Map& map,
                                            const typename Map::key_type& key, Compute compute) {
  {
    const std::lock_guard<std::mutex> hold(lock);
    const auto known = map.find(key);
    if (known != map.end()) return known->second;
  }
  typename Map::mapped_type value = compute();
  const std::lock_guard<std::mutex> hold(lock);
  return map.try_emplace(key, std::move(value)).first->second;
}

}  // namespace

myList<double> ai2Plan::GetMyTurnsToTarget(const XUnit* transport, const myList<XUnit*>& passengers,
                                           const myList<ai2MyVirtualUnit*>& vpassengers,
                                           int32_t* planCost) const {
  // The answer depends only on the transport, the passengers in order and
  // tables that stay as they are until the next update.
  std::vector<uint32_t> key{transport->id};
  AppendPassengersKey(key, passengers, vpassengers);
  const auto& answer = Remembered(mMemoLock, mTurnsMemo, key, [&] {
    TurnsAnswer a;
    a.turns = GetMyTurnsTo(PassengerTables(passengers, vpassengers), transport, passengers,
                           vpassengers, &a.nPlanCost);
    return a;
  });
  if (planCost) *planCost = answer.nPlanCost;
  return answer.turns;
}

myList<double> ai2Plan::GetMyTurnsToTarget(const ai2MyVirtualUnit* vtransport,
                                           const myList<XUnit*>& passengers,
                                           const myList<ai2MyVirtualUnit*>& vpassengers,
                                           XPOS& start, int32_t* planCost) const {
  return GetMyTurnsToTarget(vtransport, PlacesId(vtransport), passengers, vpassengers, start,
                            planCost);
}

myList<double> ai2Plan::GetMyTurnsToTarget(const ai2MyVirtualUnit* vtransport, uint32_t placesId,
                                           const myList<XUnit*>& passengers,
                                           const myList<ai2MyVirtualUnit*>& vpassengers,
                                           XPOS& start, int32_t* planCost) const {
  // The answer depends only on the transport's kind, country, ready turn and
  // candidate hexes, the passengers in order and tables that stay as they
  // are until the next update (trials are keyed by content, not address).
  std::vector<uint32_t> key{
      static_cast<uint32_t>(vtransport->kind),
      vtransport->pCountry ? static_cast<uint32_t>(vtransport->pCountry->id) : 0u,
      static_cast<uint32_t>(vtransport->nTurnReady), placesId};
  AppendPassengersKey(key, passengers, vpassengers);
  const auto& answer = Remembered(mMemoLock, mVTurnsMemo, key, [&] {
    TurnsAnswer a;
    a.turns = GetMyTurnsTo(PassengerTables(passengers, vpassengers), vtransport, passengers,
                           vpassengers, a.start, &a.nPlanCost);
    return a;
  });
  start = answer.start;
  if (planCost) *planCost = answer.nPlanCost;
  return answer.turns;
}

namespace {

// One estimator for the plans' queries, rebound when the map or the side
// changes: it keeps no answer between queries, only its storage.
ai2TransportEstimator& PlanEstimator(const XLogicMap* map, const ai2Typer* typer,
                                     ai2Precalculator* precalc) {
  struct Cache {
    std::unique_ptr<ai2TransportEstimator> estimator;
    const XLogicMap* map = nullptr;
    const ai2Typer* typer = nullptr;
    ai2Precalculator* precalc = nullptr;
    int width = 0, height = 0;
  };
  static thread_local Cache cache;
  if (!cache.estimator || cache.map != map || cache.typer != typer || cache.precalc != precalc ||
      cache.width != map->GetWidth() || cache.height != map->GetHeight()) {
    // Two sides taking turns on one thread: the storage stays.
    if (cache.estimator)
      cache.estimator->Rebind(map, typer, precalc);
    else
      cache.estimator = std::make_unique<ai2TransportEstimator>(map, typer, precalc, true);
    // The plans read turns and starts, never the unloading hex.
    cache.estimator->KeepUnloadingHexes(false);
    cache.map = map;
    cache.typer = typer;
    cache.precalc = precalc;
    cache.width = map->GetWidth();
    cache.height = map->GetHeight();
  }
  return *cache.estimator;
}

// Turns below which no passenger comes out of the estimator's answer for a
// group holding one whose plan cost `cost` (-1: none) was found; `margin`
// is the most a hex costs the transport to enter. Carrying one more costs
// the best plan no less than that margin: leaving its pickup out of a plan
// gives a plan for the others that costs no more at any step, up to where
// they are all aboard; from there the cost-to-go (which pays for the hexes
// left, not entered) is at most the rest of the plan and one hex more. So
// every answer for a larger group is at least that cost in turns, or the
// stranded 10000. -1 when nothing is known.
int PlanTurns(int32_t cost, int margin, int mpT) {
  const int64_t least = static_cast<int64_t>(cost) - margin;
  return cost > 0 && least > 0 && mpT > 0
             ? static_cast<int>(
                   std::min<int64_t>((least - 1) / mpT, static_cast<int64_t>(kEstimatorStranded)))
             : -1;
}

// Turns below which no answer comes out for a group holding the chosen
// passengers and a candidate: the chosen group's floor and the candidate's
// own, from the groups it was asked with earlier (each part of every later
// group it is asked with). -1 when nothing is known.
class GroupTurnsFloor {
 public:
  explicit GroupTurnsFloor(int group) : mGroup(group) {}
  int Of(const XUnit* candidate) const {
    int t = mGroup;
    for (const auto& [who, turns] : mCandidates)
      if (who == candidate) t = std::max(t, turns);
    return t;
  }
  void Keep(const XUnit* candidate, int turns) {
    if (turns < 0) return;
    for (auto& [who, t] : mCandidates)
      if (who == candidate) {
        t = std::max(t, turns);
        return;
      }
    mCandidates.emplace_back(candidate, turns);
  }
  // The candidate joins the chosen passengers.
  void Choose(const XUnit* candidate) { mGroup = Of(candidate); }

 private:
  int mGroup;
  std::vector<std::pair<const XUnit*, int>> mCandidates;
};

// The key's first word for the entering costs of an ability.
constexpr int32_t kEnterCosts = 2;

// Each hex's cost for the ability to enter (kNoPathCost: never entered, nor
// off the lattice), then the most any hex it can enter costs; kept by the
// precalculator like the floods.
std::shared_ptr<const std::vector<int>> EnterCosts(const XLogicMap& map, UNIT_ABILITY ability,
                                                   ai2Precalculator& pre) {
  const int width = map.GetWidth(), height = map.GetHeight();
  std::vector<int32_t> key{kEnterCosts, static_cast<int32_t>(ability), width, height};
  if (std::shared_ptr<const std::vector<int>> kept = pre.FindTerrainFlood(key)) return kept;
  const size_t cells = static_cast<size_t>(width) * height;
  auto enter = std::make_shared<std::vector<int>>(cells + 1, kNoPathCost);
  int most = 0;
  for (int y = 0; y < height; ++y)
    for (int x = (y & 1); x < width; x += 2) {
      const int d = map.GetCostOfMovingNOVALIDCHECK(XPOS(x, y), ability);
      if (d >= kNoPathCost) continue;
      (*enter)[static_cast<size_t>(x) + static_cast<size_t>(width) * y] = d;
      most = std::max(most, d);
    }
  enter->back() = most;
  pre.KeepTerrainFlood(std::move(key), enter);
  return enter;
}

// The most any hex of the map the ability can enter costs it.
int MostMoveCost(const XLogicMap& map, UNIT_ABILITY ability, ai2Precalculator& pre) {
  return EnterCosts(map, ability, pre)->back();
}

// Half a turn more for every real passenger; planned ones never arrive.
void Finish(myList<double>& turns, size_t planned) {
  for (double& t : turns) t += 0.5;
  turns.insert(turns.end(), planned, static_cast<double>(kNoPathCost));
}

}  // namespace

ai2Plan::QueryTables& ai2Plan::ThreadQueryTables() {
  static thread_local QueryTables tables;
  return tables;
}

namespace {

// Numbers of passenger choices, each its own.
std::atomic<uint64_t> gChoices{0};

}  // namespace

class ai2Plan::KeepQueryTables {
 public:
  // `choice` names the passenger choice the scope serves (NewChoice); the
  // thread's tables built in a scope of the same choice are kept (a choice
  // asks about one transport of one plan, and the game stays as it is while
  // it runs). A scope inside another one of another choice on the same
  // thread (a parallel job run by the choice's own thread) gives the outer
  // one back with its tables to be built again.
  KeepQueryTables(const ai2Plan& plan, uint64_t choice)
      : mTables(ThreadQueryTables()),
        bOuterKeep(mTables.bKeep),
        pOuterOwner(mTables.pOwner),
        nOuterChoice(mTables.nChoice) {
    if (mTables.nChoice != choice) {
      mTables.pTransport = nullptr;
      mTables.nChoice = choice;
    }
    mTables.bKeep = true;
    mTables.pOwner = &plan;
  }
  ~KeepQueryTables() {
    mTables.bKeep = bOuterKeep;
    mTables.pOwner = pOuterOwner;
    if (bOuterKeep && mTables.nChoice != nOuterChoice) {
      mTables.pTransport = nullptr;
      mTables.nChoice = nOuterChoice;
    }
  }
  KeepQueryTables(const KeepQueryTables&) = delete;
  KeepQueryTables& operator=(const KeepQueryTables&) = delete;
  static uint64_t NewChoice() { return ++gChoices; }

 private:
  QueryTables& mTables;
  bool bOuterKeep;
  const ai2Plan* pOuterOwner;
  uint64_t nOuterChoice;
};

namespace {

// The transport's entering costs and its reach from its start hexes for
// the bounds of one passenger choice: found at the first bound that needs
// them and kept while the choice runs (it asks about one transport of one
// plan, and the map stays as it is). A choice inside another one on the
// same thread gives the outer one back when it ends.
struct ChoiceReach {
  const ai2Plan* plan = nullptr;
  const myList<XPOS>* places = nullptr;
  UNIT_ABILITY ability = static_cast<UNIT_ABILITY>(UA_COUNT);
  std::shared_ptr<const std::vector<int>> enter, reach;
};
thread_local ChoiceReach* tChoiceReach = nullptr;

class KeepChoiceReach {
 public:
  KeepChoiceReach(const ai2Plan& plan, const myList<XPOS>& places, UNIT_ABILITY ability)
      : pOuter(tChoiceReach) {
    mReach.plan = &plan;
    mReach.places = &places;
    mReach.ability = ability;
    tChoiceReach = &mReach;
  }
  ~KeepChoiceReach() { tChoiceReach = pOuter; }
  KeepChoiceReach(const KeepChoiceReach&) = delete;
  KeepChoiceReach& operator=(const KeepChoiceReach&) = delete;

 private:
  ChoiceReach mReach;
  ChoiceReach* pOuter;
};

}  // namespace

myList<double> ai2Plan::GetMyTurnsTo(const myList<const myTable<int>*>& tables,
                                     const XUnit* transport, const myList<XUnit*>& passengers,
                                     const myList<ai2MyVirtualUnit*>& vpassengers,
                                     int32_t* planCost) const {
  ai2TransportEstimator& estimator = PlanEstimator(pGameData->logic_map, pTyper, pPrecalculator);
  // The estimator does not read the units list.
  myList<double> turns;
  estimator.GetTurnsToTargetRealUnits(turns, tables, transport, passengers, KeptForbidden(), {},
                                      planCost);
  Finish(turns, vpassengers.size());
  return turns;
}

myList<double> ai2Plan::GetMyTurnsTo(const myList<const myTable<int>*>& tables,
                                     const ai2MyVirtualUnit* vtransport,
                                     const myList<XUnit*>& passengers,
                                     const myList<ai2MyVirtualUnit*>& vpassengers, XPOS& start,
                                     int32_t* planCost) const {
  ai2TransportEstimator& estimator = PlanEstimator(pGameData->logic_map, pTyper, pPrecalculator);
  QueryTables& kept = ThreadQueryTables();
  if (!kept.bKeep || kept.pOwner != this || kept.pTransport != vtransport) {
    myTable<bool>& forbidden = kept.forbidden;
    CopyTable(forbidden, KeptSoftProhibited());
    myVector<bool> allowed(255);
    allowed[static_cast<int>(GetID())] = true;
    if (vtransport->pCountry) allowed[vtransport->pCountry->id] = true;
    pUtil->FillMyInvasionProhibitedTbl(forbidden, allowed);

    const XLogicMap& map = *pGameData->logic_map;
    myTable<int>& starts = kept.starts;
    if (starts.GetWidth() != map.GetWidth() || starts.GetHeight() != map.GetHeight())
      starts.resize(map.GetWidth(), map.GetHeight());
    std::fill_n(starts.GetData(), static_cast<size_t>(starts.GetWidth()) * starts.GetHeight(),
                kNoPathCost);
    const int mp = pTyper->GetMP(vtransport->kind);
    for (const XPOS& h : vtransport->places)
      if (starts.IsValid(h.x, h.y) && !pGameData->GetUnit(h))
        starts[h] = vtransport->nTurnReady * mp;
    kept.pTransport = kept.bKeep ? vtransport : nullptr;
  }

  // The estimator does not read the units list.
  myList<double> turns;
  start = estimator.GetTurnsToTargetRealUnitsVirtTrans(
      turns, tables, vtransport->kind, &kept.starts, passengers, kept.forbidden, {}, planCost);
  Finish(turns, vpassengers.size());
  return turns;
}

uint32_t ai2Plan::PlacesId(const ai2MyVirtualUnit* vtransport) const {
  return PlacesId(vtransport->places);
}

uint32_t ai2Plan::PlacesId(const myList<XPOS>& places) const {
  std::vector<int32_t> hexes;
  hexes.reserve(2 * places.size());
  for (const XPOS& h : places) {
    hexes.push_back(h.x);
    hexes.push_back(h.y);
  }
  const std::lock_guard<std::mutex> lock(mMemoLock);
  return mVPlacesIds.try_emplace(std::move(hexes), static_cast<uint32_t>(mVPlacesIds.size()))
      .first->second;
}

void ai2Plan::ForgetTurnAnswers() {
  mTurnsMemo.clear();
  mPassengerFloors.clear();
  mBoardLists.clear();
  mCarryFloors.clear();
  mBoardReach.clear();
  mOwnEfficiencies.clear();
  pForbidden.reset();
  pSoftProhibited.reset();
  mVTurnsMemo.clear();
  mVPlacesIds.clear();
}

// ---- Guarantees ----------------------------------------------------------------------

double ai2Plan::GetMyAbsUsability(const XUnit* unit, double turns) const {
  return dMyPriority * unit->m_info->price * _GetEfficiency(turns);
}

double ai2Plan::GetMyAbsUsability(const ai2MyVirtualUnit* vunit, double turns) const {
  return dMyPriority * pTyper->GetValue(vunit->kind) * _GetEfficiency(turns);
}

double ai2Plan::GetGuaranteedAbsUsability(XUnit* unit) const {
  const auto at = mapGuaranteedAbsUsability.find(unit->id);
  return at == mapGuaranteedAbsUsability.end() ? 0.0 : at->second;
}
double ai2Plan::GetGuaranteedAbsUsability(ai2MyVirtualUnit* vunit) const {
  const auto at = mapVGuaranteedAbsUsability.find(vunit);
  return at == mapVGuaranteedAbsUsability.end() ? 0.0 : at->second;
}
void ai2Plan::SetGuaranteedAbsUsability(XUnit* unit, double value) {
  mapGuaranteedAbsUsability[unit->id] = value;
}
void ai2Plan::SetGuaranteedAbsUsability(ai2MyVirtualUnit* vunit, double value) {
  mapVGuaranteedAbsUsability[vunit] = value;
}

double ai2Plan::OwnEfficiency(const XUnit* unit) const {
  return GetEfficiencyOf(pTyper->GetKind(unit->GetType()), !pGameData->IsEnemy(unit),
                         pPrecalculator->FindTblTurnsToGet(unit, false));
}

double ai2Plan::KeptOwnEfficiency(const XUnit* unit) const {
  return Remembered(mMemoLock, mOwnEfficiencies, unit->id, [&] { return OwnEfficiency(unit); });
}

void ai2Plan::UpdateGuaranteedAbsUsabilityWithoutTransports() {
  ForgetTurnAnswers();
  mapUnitTransport.clear();
  mapGuaranteedAbsUsability.clear();
  mapVGuaranteedAbsUsability.clear();
  const double d = pGameData->game_phase < 3 ? 0.0 : 1.0;
  const double floor = _GetEfficiency(d + 10.0);
  for (XUnit* u : lstMyUnits) {
    const double e = std::max(KeptOwnEfficiency(u), floor);
    SetGuaranteedAbsUsability(u, dMyPriority * u->m_info->price * e);
  }
  for (ai2MyVirtualUnit* v : lstMyVUnits) {
    double e = GetEfficiencyOf(v->kind, true, pPrecalculator->GetTblTurnsToGet(v, false));
    e = std::max(e, _GetEfficiency(v->nTurnReady + 10.0));
    SetGuaranteedAbsUsability(v, dMyPriority * pTyper->GetValue(v->kind) * e);
  }
}

// ---- Passengers ----------------------------------------------------------------------

void ai2Plan::GetMyCombatUnits(myList<XUnit*>& units) const {
  for (XUnit* u : lstMyUnits)
    if (u->m_info->wd != 0 && !u->IsInside()) units.push_back(u);
}

void ai2Plan::GetMyCombatUnits(myList<ai2MyVirtualUnit*>& vunits) const {
  for (ai2MyVirtualUnit* v : lstMyVUnits)
    if (pTyper->GetWD(v->kind) != 0) vunits.push_back(v);
}

void ai2Plan::GetSlowCombatUnits(myList<XUnit*>& units, double e0) const {
  GetMyCombatUnits(units);
  units.remove_if([&](const XUnit* c) { return c->m_info->mp == 0 || KeptOwnEfficiency(c) >= e0; });
}

double ai2Plan::SumAbsUsability(const myList<XUnit*>& units, const myList<double>& turns) const {
  double sum = 0.0;
  auto t = turns.begin();
  for (const XUnit* u : units) {
    if (t == turns.end()) break;
    sum += GetMyAbsUsability(u, *t++);
  }
  return sum;
}

double ai2Plan::GetBestPassangers(myList<XUnit*>& passengers,
                                  myList<ai2MyVirtualUnit*>& vpassengers,
                                  const XUnit* transport) const {
  const uint64_t choice = KeepQueryTables::NewChoice();
  const KeepQueryTables keep(*this, choice);
  myList<XUnit*> candidates;
  pGameData->GetPassangers(passengers, transport);
  int32_t cost = -1;
  double total =
      SumAbsUsability(passengers, GetMyTurnsToTarget(transport, passengers, vpassengers, &cost));
  const AI_UNIT_KIND kind = pTyper->GetKind(transport->GetType());
  const int mpT = pTyper->GetMP(kind);
  const int margin = MostMoveCost(*pGameData->logic_map, pTyper->GetAbility(kind), *pPrecalculator);
  const int g0 = GetGamePhase(pGameData->game_phase) == AMP_GUERILLA ? 1 : 2;
  const double e0 = _GetEfficiency(g0);
  const size_t places = static_cast<size_t>(std::max(0, transport->m_info->slots));
  if (passengers.size() + vpassengers.size() < places) GetSlowCombatUnits(candidates, e0);
  // A candidate is asked about only when its answer can matter. Every answer
  // for a group is no sooner than the plan cost of a group it holds (the
  // chosen passengers', or the candidate's own earlier one) in turns, so
  // usabilities at those turns bound what it can gain; usability only falls
  // as turns grow. Below the total it cannot be chosen; a candidate whose
  // usability there stays within its guarantee is dropped as asking would
  // drop it. Whether one passed over would have been dropped in that round
  // is asked when it matters: in a later round that may choose it.
  GroupTurnsFloor turnsFloor(PlanTurns(cost, margin, mpT));
  // Per candidate: the sizes of the chosen groups it was passed over with.
  std::map<const XUnit*, std::vector<size_t>> passedOver;
  const auto boundable = [&](const myList<XUnit*>& trial) {
    if (mpT <= 0 || dMyPriority < 0.0 || !vpassengers.empty() ||
        trial.size() > static_cast<size_t>(kEstimatorPassengers))
      return false;
    for (const XUnit* u : trial)
      if (u->m_info->mp == 0 || u->m_info->price < 0) return false;
    return true;
  };
  // The gain bound of the trial (the chosen passengers, then a candidate)
  // and the candidate's usability bound, if anything bounds them.
  struct Bound {
    bool known = false;
    double gain = 0.0, usability = 0.0;
  };
  // The transport starts at its hex, at the cost its start table holds
  // there (that table holds no other hex); -1: no start known.
  const XPOS at = transport->GetPos();
  const myTable<int>& own = pPrecalculator->FindTblMPs(transport);
  const int startCost =
      own.IsValid(at.x, at.y) && own[at] >= 0 && own[at] < kNoPathCost ? own[at] : -1;
  const myList<XPOS> startHexes{at};
  const KeepChoiceReach keepReach(*this, startHexes, pTyper->GetAbility(kind));
  const uint32_t placesId = startCost >= 0 ? PlacesId(startHexes) : 0;
  const auto boundOf = [&](const myList<XUnit*>& trial) {
    Bound b;
    const int t = turnsFloor.Of(trial.back());
    if (!boundable(trial)) return b;
    // Passengers aboard board nowhere: only the floor from earlier answers
    // bounds them.
    bool aboard = false;
    for (const XUnit* u : trial) aboard = aboard || u->IsInside();
    myList<double> least;
    if (startCost < 0 || aboard ||
        !TurnsFloors(least, kind, startHexes, placesId, startCost, trial, t,
                     static_cast<int>(kEstimatorStranded))) {
      if (t < 0) return b;
      least.assign(trial.size(), t + 0.5);
    }
    b.known = true;
    b.usability = GetMyAbsUsability(trial.back(), least.back());
    b.gain = SumAbsUsability(trial, least) - GetGuaranteedAbsUsability(trial.back());
    return b;
  };
  // c's answer with the first `size` chosen passengers; keeps its plan cost.
  const auto ask = [&](XUnit* c, size_t size) {
    myList<XUnit*> trial(passengers.begin(),
                         std::next(passengers.begin(), static_cast<long>(size)));
    trial.push_back(c);
    int32_t askedCost = -1;
    myList<double> t = GetMyTurnsToTarget(transport, trial, vpassengers, &askedCost);
    turnsFloor.Keep(c, PlanTurns(askedCost, margin, mpT));
    return t;
  };
  std::vector<Bound> bounds;
  std::vector<size_t> order;
  std::vector<char> erased;
  while (passengers.size() + vpassengers.size() < places) {
    XUnit* best = nullptr;
    // The candidates to ask this round.
    bounds.clear();
    std::vector<XUnit*> asked;
    for (XUnit* c : candidates) {
      myList<XUnit*> trial(passengers);
      trial.push_back(c);
      bounds.push_back(boundOf(trial));
      if (!bounds.back().known || bounds.back().gain > total) asked.push_back(c);
    }
    // With workers idle the searches run ahead in parallel and are read
    // below from the remembered answers.
    if (asked.size() > 1 && ai2IdleWorkers() > 0) {
      ai2ParallelFor(asked.size(), [&](size_t q) {
        const KeepQueryTables keepHere(*this, choice);
        myList<XUnit*> trial(passengers);
        trial.push_back(asked[q]);
        GetMyTurnsToTarget(transport, trial, vpassengers);
      });
    }
    // Candidates are tried from the highest bound down (unknown ones
    // first), so an early best passes over the rest. The first candidate
    // (in list order) of the greatest gain above the total is chosen: one
    // whose bound is below the best gain, or level with it from a later
    // place, cannot be.
    const std::vector<XUnit*> listed(candidates.begin(), candidates.end());
    order.resize(listed.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    const auto key = [&](size_t k) {
      return bounds[k].known ? bounds[k].gain : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return key(x) > key(y); });
    erased.assign(listed.size(), 0);
    size_t bestAt = 0;
    for (const size_t at : order) {
      XUnit* c = listed[at];
      const Bound& b = bounds[at];
      const double guarantee = GetGuaranteedAbsUsability(c);
      if (b.known) {
        if (guarantee >= b.usability) {
          erased[at] = 1;  // gains nothing from this transport
          continue;
        }
        if (b.gain < total || (b.gain == total && (!best || at > bestAt))) {
          passedOver[c].push_back(passengers.size());
          continue;
        }
      }
      bool dropped = false;
      if (const auto was = passedOver.find(c); was != passedOver.end()) {
        for (size_t size : was->second) {
          const myList<double> t = ask(c, size);
          if (guarantee >= GetMyAbsUsability(c, t.empty() ? kNoPathCost : t.back())) {
            dropped = true;
            break;
          }
        }
        passedOver.erase(was);
      }
      if (dropped) {
        erased[at] = 1;
        continue;
      }
      myList<XUnit*> trial(passengers);
      trial.push_back(c);
      const myList<double> t = ask(c, passengers.size());
      const double u = GetMyAbsUsability(c, t.empty() ? kNoPathCost : t.back());
      if (guarantee < u) {
        const double gain = SumAbsUsability(trial, t) - guarantee;
        if (gain > total || (best && gain == total && at < bestAt)) {
          best = c;
          bestAt = at;
          total = gain;
        }
      } else {
        erased[at] = 1;  // gains nothing from this transport
      }
    }
    size_t at = 0;
    for (auto it = candidates.begin(); it != candidates.end(); ++at)
      it = erased[at] ? candidates.erase(it) : std::next(it);
    if (!best) break;
    passengers.push_back(best);
    total += GetGuaranteedAbsUsability(best);
    candidates.remove(best);
    turnsFloor.Choose(best);
  }
  return total;
}

namespace {

// The key's first word for the planned transport's reach from its hexes.
constexpr int32_t kReachFlood = 1;
// A carry floor's hex where the transport never stands.
constexpr int kNeverStands = std::numeric_limits<int>::max();

int MinCell(const myTable<int>& t, int cap) {
  const size_t cells = static_cast<size_t>(t.GetWidth()) * t.GetHeight();
  int least = cap;
  for (size_t i = 0; i < cells; ++i) least = std::min(least, t.GetData()[i]);
  return least;
}

}  // namespace

bool ai2Plan::TurnsFloors(myList<double>& least, AI_UNIT_KIND kind, const myList<XPOS>& places,
                          uint32_t placesId, int startCost, const myList<XUnit*>& trial,
                          int planTurns, int most) const {
  const int mpT = pTyper->GetMP(kind);
  if (mpT <= 0 || dMyPriority < 0.0 || trial.size() > static_cast<size_t>(kEstimatorPassengers))
    return false;
  const auto floorOf = [&](const XUnit* u) -> const PassengerFloor& {
    return Remembered(mMemoLock, mPassengerFloors, u->id, [&] {
      PassengerFloor f;
      f.mp = pTyper->GetMP(pTyper->GetKind(u->GetType()));
      const myTable<int>& load = pPrecalculator->FindTblMPsToLoad(u);
      f.minLoad = MinCell(load, kNoPathCost);
      const XLogicMap& m = *pGameData->logic_map;
      f.bBoardKnown = load.GetWidth() == m.GetWidth() && load.GetHeight() == m.GetHeight();
      const int least = MinCell(GetTblMPsToTarget(u), kEstimatorNoWay + 1);
      f.bWalks = least <= kEstimatorNoWay;
      f.minToTarget = f.bWalks ? least : 0;
      return f;
    });
  };
  // The transport's cheapest way from its start hexes to each hex, by the
  // move costs alone (no turn breaks, no forbidden hexes, occupied starts
  // included), so never more than what the search pays to get there; and
  // per passenger the cheapest hex where it can board.
  const XLogicMap& map = *pGameData->logic_map;
  const UNIT_ABILITY ability = pTyper->GetAbility(kind);
  const int width = map.GetWidth(), height = map.GetHeight();
  const size_t cells = static_cast<size_t>(width) * height;
  std::shared_ptr<const std::vector<int>> enter;
  // The plan's cost-to-go for one passenger kind alone: seeded, as the
  // estimator's, with the walk from every hex it can walk on from; kept less
  // each hex's entering cost (kNeverStands: the transport never stands
  // there).
  const auto carryOf = [&](const XUnit* u, int mp) -> const std::vector<int>& {
    const std::pair<int, int> key{static_cast<int>(pTyper->GetKind(u->GetType())),
                                  static_cast<int>(kind)};
    return Remembered(mMemoLock, mCarryFloors, key, [&] {
      const myTable<int>& walk = GetTblMPsToTarget(u);
      std::vector<int> carry;
      if (walk.GetWidth() != width || walk.GetHeight() != height) {
        carry.assign(cells, 0);  // nothing known
      } else {
        carry.assign(cells, kEstimatorCostLimit);
        for (size_t i = 0; i < cells; ++i) {
          const int t = walk.GetData()[i];
          if (t <= kEstimatorNoWay)
            carry[i] = std::min(
                kEstimatorCostLimit,
                static_cast<int>(static_cast<double>(mpT) * (static_cast<double>(t) / mp)));
        }
        ai2FloodCosts(width, height, enter->data(), enter->back(), kEstimatorCostLimit,
                      carry.data());
      }
      for (size_t i = 0; i < cells; ++i) {
        const int d = (*enter)[i];
        carry[i] = d >= kNoPathCost ? kNeverStands : carry[i] - d;
      }
      return carry;
    });
  };
  // The passenger's board cells where the transport can stand, grouped by
  // what boarding there costs at least (`carry` is carryOf(u, mp)).
  const auto boardListOf = [&](const XUnit* u, int mp, const int* carry) -> const BoardList& {
    const std::pair<uint32_t, int> key{u->id, static_cast<int>(kind)};
    return Remembered(mMemoLock, mBoardLists, key, [&] {
      const int* load = pPrecalculator->FindTblMPsToLoad(u).GetData();
      std::vector<BoardCell> found;
      std::vector<int64_t> cost;
      for (int y = 0; y < height; ++y)
        for (int x = (y & 1); x < width; x += 2) {
          const int32_t i = x + width * y;
          const int l = load[i];
          if (l > kEstimatorLoadLimit || carry[i] == kNeverStands) continue;
          const int boarded = (l - 1) / mp * mpT;
          found.push_back({i, boarded});
          cost.push_back(static_cast<int64_t>(boarded) + carry[i]);
        }
      BoardList list;
      if (found.empty()) return list;
      // Even groups over the costs a carry reaches, one more for the rest.
      constexpr int64_t kGroups = 256;
      constexpr int64_t kReached = kEstimatorCostLimit / 2;
      int64_t lo = std::numeric_limits<int64_t>::max(), hi = std::numeric_limits<int64_t>::min();
      for (const int64_t b : cost) {
        lo = std::min(lo, b);
        if (b < kReached) hi = std::max(hi, b);
      }
      const int64_t step = hi >= lo ? (hi - lo) / kGroups + 1 : 1;
      const auto groupOf = [&](int64_t b) {
        return static_cast<size_t>(b < kReached ? (b - lo) / step : kGroups);
      };
      std::vector<uint32_t> count(kGroups + 1, 0);
      std::vector<int64_t> cheapest(kGroups + 1, std::numeric_limits<int64_t>::max());
      for (const int64_t b : cost) {
        const size_t g = groupOf(b);
        ++count[g];
        cheapest[g] = std::min(cheapest[g], b);
      }
      std::vector<uint32_t> next(kGroups + 1, 0);
      uint32_t at = 0;
      for (size_t g = 0; g <= kGroups; ++g) {
        next[g] = at;
        at += count[g];
        if (count[g] == 0) continue;
        list.groupEnd.push_back(at);
        list.groupLeast.push_back(cheapest[g]);
      }
      list.cells.resize(found.size());
      for (size_t k = 0; k < found.size(); ++k) list.cells[next[groupOf(cost[k])]++] = found[k];
      return list;
    });
  };
  // Per passenger: the least total cost of any plan, from where it can
  // board: reaching that hex (and waiting there for the passenger's turn to
  // board), then carrying it alone on to the target.
  ChoiceReach* const choice = tChoiceReach && tChoiceReach->plan == this &&
                                      tChoiceReach->places == &places &&
                                      tChoiceReach->ability == ability
                                  ? tChoiceReach
                                  : nullptr;
  const auto boardReach = [&](const XUnit* u, int mp) {
    enter = choice && choice->reach ? choice->enter : EnterCosts(map, ability, *pPrecalculator);
    // The same for every plan asked about these start hexes: kept by the
    // precalculator under the ability and the hexes, and by the choice.
    std::shared_ptr<const std::vector<int>> reachTable = choice ? choice->reach : nullptr;
    std::vector<int32_t> key;
    if (!reachTable) {
      key = {kReachFlood, static_cast<int32_t>(ability), width, height};
      for (const XPOS& h : places) {
        key.push_back(h.x);
        key.push_back(h.y);
      }
      reachTable = pPrecalculator->FindTerrainFlood(key);
    }
    if (!reachTable) {
      auto fresh = std::make_shared<std::vector<int>>(cells, kEstimatorCostLimit);
      for (const XPOS& h : places)
        if (h.x >= 0 && h.y >= 0 && h.x < width && h.y < height)
          (*fresh)[static_cast<size_t>(h.x) + static_cast<size_t>(width) * h.y] = 0;
      ai2FloodCosts(width, height, enter->data(), enter->back(), kEstimatorCostLimit,
                    fresh->data());
      reachTable = fresh;
      pPrecalculator->KeepTerrainFlood(std::move(key), std::move(fresh));
    }
    if (choice) {
      choice->enter = enter;
      choice->reach = reachTable;
    }
    const int* reach = reachTable->data();
    const int* carry = carryOf(u, mp).data();
    const PassengerFloor& f = floorOf(u);
    int least = startCost + kEstimatorCostLimit;
    if (f.bBoardKnown) {
      // A cell costs at least its group's least: once that is no lower
      // than the best found, no later group can lower it.
      const BoardList& list = boardListOf(u, mp, carry);
      const BoardCell* cell = list.cells.data();
      size_t k = 0;
      for (size_t g = 0, n = list.groupEnd.size(); g < n; ++g) {
        if (list.groupLeast[g] >= least) break;
        for (const size_t end = list.groupEnd[g]; k < end; ++k) {
          const int32_t i = cell[k].cell;
          const int r = reach[i];
          if (r >= kEstimatorCostLimit) continue;
          least = std::min(least, std::max(startCost + r, cell[k].boarded) + carry[i]);
        }
      }
    } else {
      least = startCost;  // nothing known
    }
    return least;
  };
  // The same, kept by the plan for the transport's kind, start hexes and
  // start cost.
  const auto reachOf = [&](const XUnit* u, int mp) {
    const std::tuple<int, uint32_t, uint32_t, int> key{static_cast<int>(kind), placesId, u->id,
                                                       startCost};
    return Remembered(mMemoLock, mBoardReach, key, [&] { return boardReach(u, mp); });
  };
  int walk[kEstimatorPassengers] = {};
  // The best plan's total cost (transport's cost plus cost-to-go) is at
  // least this: the walk of the slowest passenger, and for each passenger
  // reaching it and carrying it on.
  int planCost = 0;
  size_t k = 0;
  for (const XUnit* u : trial) {
    const PassengerFloor& f = floorOf(u);
    if (u->m_info->mp == 0 || u->m_info->price < 0 || f.mp <= 0) return false;
    walk[k] = f.bWalks ? static_cast<int>(static_cast<double>(mpT) *
                                          (static_cast<double>(f.minToTarget) / f.mp))
                       : 0;
    planCost = std::max({planCost, startCost + walk[k], reachOf(u, f.mp)});
    ++k;
  }
  k = 0;
  for (const XUnit* u : trial) {
    const PassengerFloor& f = floorOf(u);
    const int boarded = std::max((f.minLoad - 1) / f.mp, (startCost - 1) / mpT);
    const int t = std::max({boarded + (walk[k++] - 1) / mpT, (planCost - 1) / mpT, planTurns});
    least.push_back(std::min(t, most) + 0.5);
  }
  return true;
}

double ai2Plan::GetBestPassangers(myList<XUnit*>& passengers,
                                  myList<ai2MyVirtualUnit*>& vpassengers,
                                  const ai2MyVirtualUnit* vtransport, double floor,
                                  bool* bounded) const {
  if (bounded) *bounded = false;
  const uint64_t choice = KeepQueryTables::NewChoice();
  const KeepQueryTables keep(*this, choice);
  // The estimator's answers for this transport never undercut the turns
  // below, and usability only falls as turns grow; so a trial whose
  // usability at those turns gains no more than the best so far would not be
  // chosen whatever the search answered, and needs no search.
  const int mpT = pTyper->GetMP(vtransport->kind);
  const int startCost = vtransport->nTurnReady * mpT;  // every start hex costs this
  const uint32_t placesId = PlacesId(vtransport);
  // The most the trial can gain over its candidate's guarantee (infinity
  // when nothing bounds it).
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  const int margin =
      MostMoveCost(*pGameData->logic_map, pTyper->GetAbility(vtransport->kind), *pPrecalculator);
  const KeepChoiceReach keepReach(*this, vtransport->places, pTyper->GetAbility(vtransport->kind));
  GroupTurnsFloor turnsFloor(-1);
  const auto gainBound = [&](const myList<XUnit*>& trial, XUnit* candidate) {
    myList<double> least;
    if (!vpassengers.empty() ||
        !TurnsFloors(least, vtransport->kind, vtransport->places, placesId, startCost, trial,
                     turnsFloor.Of(candidate), std::numeric_limits<int>::max()))
      return kUnbounded;
    return SumAbsUsability(trial, least) - GetGuaranteedAbsUsability(candidate);
  };
  myList<XUnit*> candidates;
  double total = 0.0;
  const int g0 = GetGamePhase(pGameData->game_phase) == AMP_GUERILLA ? 1 : 2;
  const double e0 = _GetEfficiency(g0);
  const size_t places =
      static_cast<size_t>(std::max(0, pTyper->GetTransportCapacity(vtransport->kind)));
  if (passengers.size() + vpassengers.size() < places) GetSlowCombatUnits(candidates, e0);
  // Each round takes the first candidate (in list order) of the greatest
  // gain above the total. Candidates are tried from the highest bound down,
  // so the search stops at the first bound below the best gain found.
  struct Candidate {
    XUnit* unit;
    size_t at;  // place in the list
    double bound;
  };
  std::vector<Candidate> order;
  while (passengers.size() + vpassengers.size() < places) {
    order.clear();
    size_t at = 0;
    for (XUnit* c : candidates) {
      myList<XUnit*> trial(passengers);
      trial.push_back(c);
      const double bound = gainBound(trial, c);
      if (bound > total) order.push_back({c, at, bound});
      ++at;
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Candidate& a, const Candidate& b) { return a.bound > b.bound; });
    // Before the first choice: a passenger's bound in any group is no more
    // than its bound alone (the group's plan costs at least its own), so the
    // gain of any choice is at most the sum of the best bounds, one a place.
    if (bounded && passengers.empty() && vpassengers.empty()) {
      double most = 0.0;
      for (size_t n = 0; n < order.size() && n < places; ++n) most += order[n].bound;
      if (most <= floor) {
        *bounded = true;
        return most;
      }
    }
    XUnit* best = nullptr;
    size_t bestAt = 0;
    // A candidate gains no more than its bound: below the best it cannot
    // win, and level with it only from an earlier place.
    const auto excluded = [&](const Candidate& k) {
      return k.bound < total || (k.bound == total && (!best || k.at > bestAt));
    };
    size_t asked = 0;  // order[0, asked) have had their turns asked for
    for (size_t n = 0; n < order.size(); ++n) {
      const Candidate& k = order[n];
      if (k.bound < total) break;
      if (excluded(k)) continue;
      // With workers idle, the next few candidates' searches run ahead in
      // parallel; their answers are remembered and read below in order, so
      // the choice is the one made asking one at a time.
      if (n >= asked) {
        std::vector<size_t> ahead{n};
        const size_t room = static_cast<size_t>(ai2IdleWorkers());
        for (size_t m = n + 1; m < order.size() && ahead.size() <= room; ++m) {
          if (order[m].bound < total) break;
          if (!excluded(order[m])) ahead.push_back(m);
        }
        if (ahead.size() > 1)
          ai2ParallelFor(ahead.size(), [&](size_t q) {
            const KeepQueryTables keepHere(*this, choice);
            myList<XUnit*> trial(passengers);
            trial.push_back(order[ahead[q]].unit);
            XPOS start;
            GetMyTurnsToTarget(vtransport, placesId, trial, vpassengers, start, nullptr);
          });
        asked = ahead.back() + 1;
      }
      myList<XUnit*> trial(passengers);
      trial.push_back(k.unit);
      XPOS start;
      int32_t cost = -1;
      const myList<double> t =
          GetMyTurnsToTarget(vtransport, placesId, trial, vpassengers, start, &cost);
      turnsFloor.Keep(k.unit, PlanTurns(cost, margin, mpT));
      const double gain = SumAbsUsability(trial, t) - GetGuaranteedAbsUsability(k.unit);
      if (gain > total || (best && gain == total && k.at < bestAt)) {
        best = k.unit;
        bestAt = k.at;
        total = gain;
      }
    }
    if (!best) break;
    passengers.push_back(best);
    total += GetGuaranteedAbsUsability(best);
    candidates.remove(best);
    turnsFloor.Choose(best);
  }
  return total;
}

template <class Transport, class... Extra>
double ai2Plan::TransportGain(const Transport* transport, Extra... extra) const {
  myList<XUnit*> passengers;
  myList<ai2MyVirtualUnit*> vpassengers;
  double gain = GetBestPassangers(passengers, vpassengers, transport, extra...);
  for (XUnit* p : passengers) gain -= GetGuaranteedAbsUsability(p);
  return gain;
}

double ai2Plan::GetMyTransportUsability(const XUnit* transport) const {
  return TransportGain(transport);
}

double ai2Plan::GetMyTransportUsability(const ai2MyVirtualUnit* vtransport) const {
  return TransportGain(vtransport);
}

double ai2Plan::GetMyTransportUsability(const ai2MyVirtualUnit* vtransport, double floor,
                                        bool* bounded) const {
  return TransportGain(vtransport, floor, bounded);
}

void ai2Plan::UpdateGuaranteedAbsUsabilityForBestPassangers(XUnit* transport) {
  myList<XUnit*> passengers;
  myList<ai2MyVirtualUnit*> vpassengers;
  GetBestPassangers(passengers, vpassengers, transport);
  const myList<double> turns = GetMyTurnsToTarget(transport, passengers, vpassengers);
  auto t = turns.begin();
  for (XUnit* p : passengers) {
    if (t == turns.end()) break;
    SetGuaranteedAbsUsability(p, GetMyAbsUsability(p, *t++));
    mapUnitTransport[p->id] = {p, transport};
  }
}

void ai2Plan::UpdateGuaranteedAbsUsabilityForBestPassangers(ai2MyVirtualUnit* vtransport) {
  myList<XUnit*> passengers;
  myList<ai2MyVirtualUnit*> vpassengers;
  const double total = GetBestPassangers(passengers, vpassengers, vtransport);
  if (!(total <= 10000.0 && !passengers.empty() && vpassengers.empty())) {
    QN_assert_failed("0", __FILE__, __LINE__);
    passengers.clear();
    GetBestPassangers(passengers, vpassengers, vtransport);
  }
  XPOS start = NO_XPOS;
  const myList<double> turns = GetMyTurnsToTarget(vtransport, passengers, vpassengers, start);
  vtransport->pos = start;
  auto t = turns.begin();
  for (XUnit* p : passengers) {
    if (t == turns.end()) break;
    SetGuaranteedAbsUsability(p, GetMyAbsUsability(p, *t++));
    mapUnitVTransport[p->id] = vtransport;
  }
}

void ai2Plan::GetMyTransportGroups(myList<ai2TransportGroup>& groups) const {
  for (XUnit* t : lstMyUnits) {
    if (t->m_info->slots <= 0) continue;
    ai2TransportGroup group;
    group.pTransport = t;
    for (const auto& [id, link] : mapUnitTransport)
      if (link.second->id == t->id) group.lstPassengers.push_back(link.first);
    groups.push_back(std::move(group));
  }
}

// ---- Acceptance and invasion ---------------------------------------------------------

void ai2Plan::UpdateTransportAcceptance() {
  const double g = Guerrilla();
  if (pGameData->IsDisclosedAlly(pCountry))
    bTransportAcceptance = false;
  else if (pCountry->isVirgin() && dEstMyForces < (dEstEnForces + g) * 1.5)
    bTransportAcceptance = false;
  else
    bTransportAcceptance = true;
}

void ai2Plan::UpdateInvasionPermission() {
  const double g = Guerrilla();
  if (g > dEstMyForces) {
    bInvasionPermission = false;
  } else if (!pCountry->isVirgin()) {
    bInvasionPermission = true;
  } else if ((dEstEnForces + g) * 1.5 > dEstMyForces) {
    bInvasionPermission = false;
  } else {
    int near = 0;
    int reach = 0;
    for (XUnit* u : lstMyUnits) {
      const ai2TurnTable& own = pPrecalculator->GetTblTurnsToGet(u, false);
      double t = 1000.0;
      for (const XPOS& h : pCountry->land_hexes)
        if (own.IsValid(h.x, h.y)) t = std::min(t, own[h]);
      if (t <= 1.0) near += u->hp;
      if (t <= 2.0) reach += u->m_info->price;
    }
    bInvasionPermission = g * 1.5 < near && g <= reach;
  }
}

}  // namespace Windows
