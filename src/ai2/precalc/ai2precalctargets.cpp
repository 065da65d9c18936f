// The precalculator's country tables: holders, fire men and target sets of
// every country; best guerrilla places; turns between own bases; bomber
// targets.
#include <algorithm>
#include <vector>

#include "ai2/core/ai2parallel.h"
#include "ai2/core/ai2util.h"
#include "ai2/precalc/ai2guerillaexpert.h"
#include "ai2/precalc/ai2precalculator.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Passes of the relaxation between bases; a stable table needs at most one
// pass per base and one to see it is stable.
constexpr int kBasePassCap = kPrecalcCountrySlots + 1;

// One target set of one country and range: the hexes as a list, in the
// order added, and flags for membership tests in a table of the thread's
// that holds none once the set is done with. The list is written over its
// own nodes, so that refilling it allocates only when it grows; Finish
// drops the nodes not written over.
struct TargetSet {
  myTable<bool>& tbl;
  myList<XPOS>& lst;
  ListFill<XPOS> fill{lst};

  // Map-sized, empty.
  void Reset(int w, int h) {
    if (tbl.GetWidth() != w || tbl.GetHeight() != h) {
      tbl.resize(w, h);
      std::fill_n(tbl.GetData(), static_cast<size_t>(w) * h, false);
    }
    fill.Restart();
  }
  void Finish() { fill.Finish(); }
  // Clears the flags it set.
  void Done() {
    Finish();
    for (const XPOS& hex : lst) tbl[hex] = false;
  }
  void Add(const XPOS& hex) {
    if (!tbl.IsValid(hex.x, hex.y) || tbl[hex]) return;
    tbl[hex] = true;
    fill.Put(hex);
  }
  void Add(const myList<XPOS>& hexes) {
    for (const XPOS& hex : hexes) Add(hex);
  }
  // Both already map-sized.
  void CopyFrom(TargetSet& other) {
    other.Finish();
    Done();
    fill.Restart();
    Add(other.lst);
  }
};

// The thread's flood list and one-hex start list, kept so that their nodes
// are written over.
myList<XPOS>& ThreadReach() {
  static thread_local myList<XPOS> reach;
  return reach;
}
myList<XPOS>& ThreadStart() {
  static thread_local myList<XPOS> start(1);
  return start;
}

// Money the country has or will yield.
int Money(const XCountry& c) {
  return c.nBank + c.am.amTotalRevenue;
}

}  // namespace

// ---- Targets, holders and fire men --------------------------------------------

std::vector<myList<XPOS>> ai2Precalculator::FireReachOfEach(const myList<XUnit*>& units,
                                                            const myTable<bool>& prohibited,
                                                            int n) const {
  const std::vector<const XUnit*> list(units.begin(), units.end());
  std::vector<myList<XPOS>> reach(list.size());
  ai2ParallelFor(list.size(), [&](size_t k) {
    pGameData->GetAvailFire(reach[k], list[k], prohibited, n, false);
  });
  return reach;
}

void ai2Precalculator::CollectFireMen(const myList<XUnit*>& units, const myTable<bool>& prohibited,
                                      myVector<myList<XUnit*>>& fireMans) const {
  const XLogicMap& map = *pGameData->logic_map;
  const std::vector<myList<XPOS>> reach = FireReachOfEach(units, prohibited, 0);
  size_t k = 0;
  for (XUnit* u : units) {
    bool seen[kPrecalcCountrySlots] = {};
    for (const XPOS& hex : reach[k++]) {
      const uint32_t id = map.GetCountry(hex.x, hex.y);
      if (id >= kPrecalcCountrySlots || seen[id]) continue;
      seen[id] = true;
      fireMans[static_cast<int>(id)].push_back(u);
    }
  }
}

void ai2Precalculator::PrecalculateTargetsForCountries() {
  // Kept between calls; they follow the map's size.
  static myTable<bool> tblIsNoProhibited;
  static myTable<bool> tblIsMySoftProhibited;
  static myTable<bool> tblIsEnSoftProhibited;
  const XLogicMap& map = *pGameData->logic_map;
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  const COLOR me = pGameData->player->color;
  const COLOR enemy = pGameData->opponent->color;

  myHolders.resize(kPrecalcCountrySlots);
  enHolders.resize(kPrecalcCountrySlots);
  if (tblIsNoProhibited.GetWidth() != w || tblIsNoProhibited.GetHeight() != h)
    tblIsNoProhibited.resize(w, h);
  tblIsNoProhibited.fill(false);
  pGameData->BuildSoftProhibitedTbl(tblIsMySoftProhibited, me);
  pGameData->BuildSoftProhibitedTbl(tblIsEnSoftProhibited, enemy);

  myList<XUnit*> theirs, mine;
  GetEnKindUnits(*pGameData, theirs);
  GetMyKindUnits(*pGameData, mine);
  myFireMans.resize(kPrecalcCountrySlots);
  enFireMans.resize(kPrecalcCountrySlots);
  CollectFireMen(mine, tblIsMySoftProhibited, myFireMans);
  CollectFireMen(theirs, tblIsEnSoftProhibited, enFireMans);

  if (targetsDone.GetWidth() != kPrecalcRanges || targetsDone.GetHeight() != kPrecalcCountrySlots) {
    targetsDone.resize(kPrecalcRanges, kPrecalcCountrySlots);
    targetsDone.fill(false);
  }
  {
    const std::lock_guard<std::mutex> lock(flagLock);
    flagTables.clear();
  }
  for (TargetLists* t : {&my1Lst, &my2Lst, &en1Lst, &en2Lst})
    if (t->GetWidth() != kPrecalcRanges || t->GetHeight() != kPrecalcCountrySlots)
      t->resize(kPrecalcRanges, kPrecalcCountrySlots);
  for (TargetVectors* t : {&my1Vec, &my2Vec, &en1Vec, &en2Vec})
    if (t->GetWidth() != kPrecalcRanges || t->GetHeight() != kPrecalcCountrySlots)
      t->resize(kPrecalcRanges, kPrecalcCountrySlots);

  // Every hex within k steps of the starts, the starts included.
  auto reachOf = [&](myList<XPOS>& reach, const myList<XPOS>& starts, int k) {
    map.GetNearestAreas(reach, UA_FLY, starts, 10, 10 * k, true, tblIsNoProhibited, true, false);
  };
  auto addReach = [&](TargetSet& set, const myList<XPOS>& starts, int k) {
    myList<XPOS>& reach = ThreadReach();
    reachOf(reach, starts, k);
    set.Add(reach);
  };
  // Into `also` as well when given: each reach is flooded once.
  auto addUnitsReach = [&](TargetSet& set, const myList<XUnit*>& units, int k,
                           TargetSet* also = nullptr) {
    myList<XPOS>& reach = ThreadReach();
    myList<XPOS>& start = ThreadStart();
    for (const XUnit* u : units) {
      start.front() = u->GetPos();
      reachOf(reach, start, k);
      set.Add(reach);
      if (also) also->Add(reach);
    }
  };
  // The boundary towards every neighbour that `held` holds and that has
  // money.
  auto addBoundaries = [&](TargetSet& set, const XCountry* c, auto held) {
    for (const XCountry* n : pUtil->GetNeighborsOf(c))
      if (held(n) && Money(*n) > 0) set.Add(pUtil->GetBoundary(c, n));
  };
  auto heldByMe = [&](const XCountry* n) { return pGameData->IsMyTotalControl(n) != 0; };
  auto heldByEnemy = [&](const XCountry* n) { return pGameData->IsEnemyTotalControl(n) != 0; };

  std::vector<int> ids;
  for (int id = 1; id <= 254; ++id) {
    const XCountry* c = pGameData->GetCountry(static_cast<unsigned int>(id));
    if (!c || c->bDisabled == 1) continue;
    ids.push_back(id);
    if (c->isVirgin()) {  // their entries are made here, before the jobs read them
      GetMyBestGuerillaPoses(c);
      GetEnBestGuerillaPoses(c);
    }
    for (XUnit* u : theirs)
      if (map.GetCountry(u->GetPos().x, u->GetPos().y) == static_cast<uint32_t>(id))
        enHolders[id].push_back(u);
    for (XUnit* u : mine)
      if (map.GetCountry(u->GetPos().x, u->GetPos().y) == static_cast<uint32_t>(id))
        myHolders[id].push_back(u);
  }
  // Who holds each country, then each country's target sets of each range
  // on their own.
  struct Control {
    bool virgin = false, mine = false, theirs = false;
  };
  std::vector<Control> control(ids.size());
  ai2ParallelFor(ids.size(), [&](size_t n) {
    const XCountry* c = pGameData->GetCountry(static_cast<unsigned int>(ids[n]));
    Control& o = control[n];
    o.virgin = c->isVirgin();
    o.mine = !o.virgin && pGameData->IsMyTotalControl(c);
    o.theirs = !o.virgin && !o.mine && pGameData->IsEnemyTotalControl(c);
  });
  const size_t ranges = kPrecalcRanges;
  ai2ParallelFor(ids.size() * ranges, [&](size_t job) {
    const size_t n = job / ranges;
    const int k = static_cast<int>(job % ranges);
    const int id = ids[n];
    const XCountry* c = pGameData->GetCountry(static_cast<unsigned int>(id));
    const bool virgin = control[n].virgin;
    const bool myControl = control[n].mine;
    const bool enControl = control[n].theirs;
    const XPOS cap = c->capital.capital_position[0];
    {
      static thread_local myTable<bool> flags[4];
      TargetSet my1{flags[0], my1Lst(k, id)}, my2{flags[1], my2Lst(k, id)};
      TargetSet en1{flags[2], en1Lst(k, id)}, en2{flags[3], en2Lst(k, id)};
      for (TargetSet* s : {&en1, &en2, &my2, &my1}) s->Reset(w, h);
      if (virgin) {
        addReach(en1, GetMyBestGuerillaPoses(c), k);
        en2.Add(c->land_hexes);
        addReach(my2, GetEnBestGuerillaPoses(c), k);
        my1.Add(c->land_hexes);
      } else if (myControl) {
        addUnitsReach(en1, myHolders[id], k);
        en1.Add(c->land_hexes);
        en2.CopyFrom(en1);
        addUnitsReach(my2, enFireMans[id], k);
        addBoundaries(my2, c, heldByEnemy);
        my1.Add(c->land_hexes);
      } else if (enControl) {
        addUnitsReach(en1, myFireMans[id], k);
        addBoundaries(en1, c, heldByMe);
        en2.Add(c->land_hexes);
        addUnitsReach(my2, enHolders[id], k);
        my2.Add(c->land_hexes);
        my1.CopyFrom(my2);
      } else {
        addUnitsReach(en1, myHolders[id], k, &en2);
        if (c->colCapitalColor != enemy) en1.Add(cap);
        en2.Add(c->land_hexes);
        addUnitsReach(my2, enHolders[id], k, &my1);
        if (c->colCapitalColor != me) my2.Add(cap);
        my1.Add(c->land_hexes);
      }
      for (TargetSet* s : {&en1, &en2, &my2, &my1}) s->Finish();
      for (auto [vec, lst] : {std::pair{&my1Vec, &my1Lst}, std::pair{&my2Vec, &my2Lst},
                              std::pair{&en1Vec, &en1Lst}, std::pair{&en2Vec, &en2Lst}})
        (*vec)(k, id).assign((*lst)(k, id).begin(), (*lst)(k, id).end());
      for (TargetSet* s : {&en1, &en2, &my2, &my1}) s->Done();
      targetsDone(k, id) = true;
    }
  });
}

// ---- Guerrilla places, bases, bomber targets -------------------------------------

void ai2Precalculator::PrecalculateBestGuerillaPosesForCountries() {
  const ai2GuerillaExpert expert(pGameData, pUtil, pTyper);
  // Two jobs per country (each side's places), run in parallel into entries
  // made beforehand.
  struct Job {
    const XCountry* country;
    bool mine;
    myList<XPOS>* places;
    int turn = 0;
  };
  std::vector<Job> jobs;
  for (unsigned int id = 1; id <= 254; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    if (!c || c->bDisabled == 1 || c->am.amGuerilla <= 0) continue;
    jobs.push_back({c, true, &myBestGuerillaPoses[id]});
    jobs.push_back({c, false, &enBestGuerillaPoses[id]});
  }
  ai2ParallelFor(jobs.size(), [&](size_t k) {
    Job& j = jobs[k];
    j.turn = j.mine ? expert.GetBestPlacesForMyGuerilla(*j.places, j.country)
                    : expert.GetBestPlacesForEnGuerilla(*j.places, j.country);
  });
  for (const Job& j : jobs)
    (j.mine ? turnToMyBestGuerilla : turnToEnBestGuerilla)[j.country->id] = j.turn;
}

void ai2Precalculator::PrecalculateMyTurnsBetweenBases() {
  static myTable<bool> tblAreConnected;
  constexpr int n = kPrecalcCountrySlots;
  if (tblAreConnected.GetWidth() != n || tblAreConnected.GetHeight() != n)
    tblAreConnected.resize(n, n);
  tblAreConnected.fill(false);
  if (myTurnsBetweenBases.GetWidth() != n || myTurnsBetweenBases.GetHeight() != n)
    myTurnsBetweenBases.resize(n, n);
  myTurnsBetweenBases.fill(kNoPathCost);

  const COLOR me = pGameData->player->color;
  const int hop = pTyper->GetMP(UK_AVIA) / 10;
  const XCountry* bases[n] = {};
  for (unsigned int id = 1; id <= 254; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    if (c && c->bDisabled != 1 && c->colCapitalColor == me) bases[id] = c;
  }
  for (int a = 1; a <= 254; ++a) {
    if (!bases[a]) continue;
    myTurnsBetweenBases(a, a) = 0;
    const XPOS pa = bases[a]->capital.capital_position[0];
    for (int b = 1; b <= 254; ++b)
      if (bases[b])
        tblAreConnected(a, b) =
            XLogicMap::GetDistance(pa, bases[b]->capital.capital_position[0]) <= hop;
  }

  // Relax until stable. Only bases have finite cells, so rows and columns of
  // other ids change nothing and are passed over.
  bool changed = true;
  int passes = 0;
  while (changed && passes < kBasePassCap) {
    changed = false;
    ++passes;
    for (int a = 1; a < n; ++a) {
      if (!bases[a]) continue;
      for (int b = 1; b < n; ++b) {
        if (!bases[b]) continue;
        const int via = myTurnsBetweenBases(a, b) + 1;
        for (int c = 1; c < n; ++c) {
          if (!tblAreConnected(b, c) || via >= myTurnsBetweenBases(a, c)) continue;
          myTurnsBetweenBases(a, c) = via;
          myTurnsBetweenBases(c, a) = via;
          changed = true;
        }
      }
    }
  }
  if (changed) QN_assert_failed("turns between bases stable", __FILE__, __LINE__);
}

void ai2Precalculator::PrecalculateBomdersPotentialTargets() {
  bomderPotentialTargets.resize(kPrecalcCountrySlots);
  const XLogicMap& map = *pGameData->logic_map;
  const int range = pTyper->GetMaxWR(UK_AVIA);
  myList<XPOS> hexes;
  for (unsigned int id = 1; id <= 254; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    if (!c || c->bDisabled == 1) continue;
    hexes.clear();
    map.GetCircumferenceHexes(c->capital.capital_position[0], 0, range, hexes);
    for (const XPOS& hex : hexes) {
      XUnit* u = pGameData->GetUnit(hex);
      if (u && pGameData->IsEnemy(u)) bomderPotentialTargets[static_cast<int>(id)].push_back(u);
    }
  }
}

}  // namespace Windows
