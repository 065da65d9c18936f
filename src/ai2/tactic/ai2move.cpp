// The move search: one simultaneous step of a group per candidate, and the
// storage that keeps the best candidates.
#include "ai2/tactic/ai2move.h"

#include <memory>
#include <vector>

#include "ai2/tactic/ai2tacticrecords.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unittype.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"

namespace Windows {

// Map-sized tables of an estimate, kept by the storage between the estimates
// of one search and reset only where the last estimate wrote.
struct ai2MoveScratch {
  // Index of the unit standing on the hex at the start of the step, -1 when none.
  myTable<int> occupant;
  // Index of the unit whose target is the hex, -1 when none. A hex has at most one such unit.
  myTable<int> assigned;
  myTable<ai2MoveHexData> hexData;
  // Hexes to reset before the next estimate; repeats do no harm.
  std::vector<XPOS> touched;

  // Must run before an estimate uses the tables. At an unchanged size only the touched hexes are
  // reset, so the cost follows the number of units and not the size of the map.
  void Prepare(int width, int height) {
    if (occupant.GetWidth() != width || occupant.GetHeight() != height) {
      occupant.resize(width, height);
      assigned.resize(width, height);
      hexData.resize(width, height);
      occupant.fill(-1);
      assigned.fill(-1);
      touched.clear();
      return;
    }
    for (const XPOS& p : touched) {
      occupant[p] = -1;
      assigned[p] = -1;
      hexData[p].count = 0;
    }
    touched.clear();
  }
};

namespace {

double Des(const ai2TacticMyUnit& u, const XPOS& p) {
  return (*u.des)[p];
}

void PutGrowing(ai2MoveHeap& heap, const ai2MoveHeapItem& item) {
  // Makes room before the heap is full: at capacity 40 and 39 items it grows to 82. The added 2
  // lets even a capacity of 0 grow.
  if (heap.GetCount() + 1 >= heap.GetCapacity()) heap.Grow(2 * heap.GetCapacity() + 2);
  heap.Put(item);
}

}  // namespace

// ---- ai2Move ------------------------------------------------------------------

ai2Move::ai2Move(XLogicMap* aMap, myTable<bool>* aProhibited, ai2MoveStorage* aStorage)
    : map(aMap), prohibited(aProhibited), storage(aStorage) {}

ai2Move::~ai2Move() = default;

// The successor works on copies of the records, so this candidate keeps its own path and estimate.
// After AddNewMove the storage owns the successor and may already have deleted it, so it must not
// be used here again.
int ai2Move::RecGen() {
  auto* next = new ai2Move(map, prohibited, storage);
  next->units = units;
  if (next->GetEst())
    storage->AddNewMove(next);
  else
    delete next;
  return 0;
}

// Repeatedly improves an assignment of units to hexes: each iteration finds the unit with the
// greatest gain and shifts others along a chain to make room. The records are changed only after
// the last check, so a failure leaves them at their old step.
int ai2Move::GetEst() {
  const int n = units.GetSize();
  auto fail = [this] {
    estimate = kMoveFailed;
    return 0;
  };
  if (n == 0 || !map || !prohibited) return fail();
  for (const ai2TacticMyUnit& u : units) {
    // A record holds seven positions: a seventh step has no room.
    if (u.step < 0 || u.step + 1 >= kTacticPathLength || !u.unit || !u.des) return fail();
    if (!map->IsValid(u.path[u.step])) return fail();
  }

  // Without a storage, the estimate uses tables of its own, freed on return.
  std::unique_ptr<ai2MoveScratch> own;
  ai2MoveScratch* scratch = storage ? storage->Scratch() : nullptr;
  if (!scratch) scratch = (own = std::make_unique<ai2MoveScratch>()).get();
  ai2MoveScratch& t = *scratch;
  t.Prepare(map->GetWidth(), map->GetHeight());
  myTable<int>& occupant = t.occupant;
  myTable<int>& assigned = t.assigned;
  myTable<ai2MoveHexData>& hexData = t.hexData;

  unitData.resize(n);
  ai2MoveHeap heap(kMoveHeapPerUnit * n);

  bool distinct = true;
  for (int i = 0; i < n; ++i) {
    const XPOS p = units[i].path[units[i].step];
    if (occupant[p] != -1) distinct = false;
    occupant[p] = i;
    // Noted before the check for shared hexes can fail, so the next Prepare also cleans up after a
    // failed estimate.
    t.touched.push_back(p);
    unitData[i].target = NO_XPOS;
    unitData[i].chain = -1;
  }
  if (!distinct) return fail();

  // Candidates: the own hex, then each neighbour on the map that is not
  // prohibited and that the movement points left can pay for.
  for (int i = 0; i < n; ++i) {
    const ai2TacticMyUnit& u = units[i];
    ai2MoveUnitData& d = unitData[i];
    const XPOS p = u.path[u.step];
    const UNIT_ABILITY ability = u.unit->m_info->ability;
    static constexpr int kOrder[7] = {HS_SELF, HS_0, HS_1, HS_2, HS_3, HS_4, HS_5};
    for (const int side : kOrder) {
      const XPOS h = p + XLogicMap::pShifts[side];
      // The own hex skips the checks for prohibition and cost, so staying is a candidate even with
      // no movement points left.
      if (side != HS_SELF) {
        if (!map->IsValid(h) || !prohibited->IsValid(h.x, h.y) || (*prohibited)[h]) continue;
        if (u.mp[u.step] - map->GetCostOfMoving(h, ability) < 0) continue;
      }
      ai2MoveHexData& hd = hexData[h];
      if (hd.count >= kMoveHexUnits) continue;
      d.candidates[d.nCandidates++] = h;
      hd.units[hd.count++] = i;
      // Later writes to the assigned table go only to candidate hexes, so noting them here covers
      // those writes too.
      t.touched.push_back(h);
    }
  }

  int stamps = 0;
  for (int iteration = 0; iteration < kMoveMaxIterations; ++iteration) {
    // a. Cycle check: follow every unit's target to the unit standing there.
    for (ai2MoveUnitData& d : unitData) d.locked = 0;
    // Stamps keep growing over the iterations, so a chain number of at least this value was given
    // in the current one. Old numbers need no reset.
    const int first = stamps;
    for (int u = 0; u < n; ++u) {
      if (unitData[u].chain >= first) continue;
      const int c = stamps++;
      int cur = u;
      for (;;) {
        unitData[cur].chain = c;
        const XPOS tgt = unitData[cur].target;
        if (tgt == NO_XPOS || tgt == units[cur].path[units[cur].step]) break;
        const int next = occupant[tgt];
        if (next == -1) break;
        // The chain has come back to its start, as when two units want to swap hexes. No order of
        // single moves could carry that out, so the whole estimate fails. Targets and starting
        // hexes are both unique, so a loop reached from a unit always contains that unit.
        if (next == u) return fail();
        if (unitData[next].chain >= first) break;  // reached an earlier chain
        cur = next;
      }
    }

    // b. Direct options.
    for (int i = 0; i < n; ++i) {
      ai2MoveUnitData& d = unitData[i];
      // A unit without a target gets a large bonus, which puts it ahead of mere improvements.
      // Otherwise the gain is the difference: leaving a target worth 5 for a hex worth 8 gains 3.
      const double base = d.target == NO_XPOS ? kMoveNewTarget : -Des(units[i], d.target);
      double best = kMoveFailed;
      XPOS bestHex = NO_XPOS;
      for (int k = 0; k < d.nCandidates; ++k) {
        const XPOS h = d.candidates[k];
        if (assigned[h] != -1) continue;
        const int j = occupant[h];
        // A hex where another unit stands is open only if that unit already has a target, and only
        // if it is in another chain, since entering a hex of the own chain could close a loop.
        if (j != -1 && j != i && (unitData[j].target == NO_XPOS || unitData[j].chain == d.chain))
          continue;
        const double value = base + Des(units[i], h);
        if (value > best) {
          best = value;
          bestHex = h;
        }
      }
      d.gain = best;
      if (bestHex != NO_XPOS) {
        d.via = bestHex;
        // Offers the current target to other units at the price of this gain. A unit without a
        // target frees nothing, and its item is skipped when it leaves the heap.
        PutGrowing(heap, {d.target, best});
      }
    }

    // c. Heap phase: a unit may take a hex that another one frees.
    while (!heap.IsEmpty()) {
      const ai2MoveHeapItem item = heap.Get();
      if (item.hex == NO_XPOS) continue;
      const XPOS h = item.hex;
      // The holder's gain has now been passed on, so it is fixed for this iteration. Changing its
      // via later would break the chain that others build on it.
      if (assigned[h] != -1) unitData[assigned[h]].locked = 1;
      const ai2MoveHexData& hd = hexData[h];
      const int standing = occupant[h];
      for (int k = 0; k < hd.count; ++k) {
        const int w = hd.units[k];
        ai2MoveUnitData& d = unitData[w];
        if (d.locked) continue;
        if (standing != -1 && standing != w && unitData[standing].chain == d.chain) continue;
        if (d.target == h) continue;
        const double base = d.target == NO_XPOS ? kMoveNewTarget : -Des(units[w], d.target);
        // Own change plus the gain of the chain that frees the hex. Moving from a target worth 4
        // to a hex worth 7 that is freed at a gain of 2 gives 7 - 4 + 2 = 5.
        const double value = base + Des(units[w], h) + item.value;
        if (d.gain + kMoveMinImprovement <= value) {
          d.gain = value;
          d.via = h;
          PutGrowing(heap, {d.target, value});
        }
      }
    }

    // d. Choice.
    int b = 0;
    for (int i = 1; i < n; ++i)
      if (unitData[i].gain > unitData[b].gain) b = i;
    // This exit comes after the cycle check of the same iteration, so the assignment it leaves has
    // no loop. Of equal gains the lower unit index was chosen.
    if (unitData[b].gain <= kMoveMinGain) break;

    // e. Augmenting along the vias.
    if (unitData[b].target != NO_XPOS) assigned[unitData[b].target] = -1;
    for (int guard = 0; guard <= n; ++guard) {
      ai2MoveUnitData& d = unitData[b];
      const XPOS h = d.via;
      d.target = h;
      d.value = Des(units[b], h);
      const int previous = assigned[h];
      assigned[h] = b;
      // Ends when the hex had no holder. Otherwise the displaced unit follows its own via: unit 0
      // takes a hex from unit 1, and unit 1 moves on to a free one.
      if (previous == -1 || previous == b) break;
      b = previous;
    }
  }

  double sum = 0.0;
  bool moves = false;
  for (int i = 0; i < n; ++i) {
    const ai2MoveUnitData& d = unitData[i];
    // One unit left without a hex fails the step for the whole group.
    if (d.target == NO_XPOS) return fail();
    sum += d.value;
    if (d.target != units[i].path[units[i].step]) moves = true;
  }
  // A step in which everyone stays is refused, so the search does not go on with copies of the
  // same position.
  if (!moves) return fail();
  // Only the hexes reached count; the parent's estimate is not added. Candidates of different
  // depth are thus compared by their final positions.
  estimate = sum;
  for (int i = 0; i < n; ++i) {
    ai2TacticMyUnit& u = units[i];
    const XPOS from = u.path[u.step];
    const XPOS to = unitData[i].target;
    const int mp = u.mp[u.step];
    ++u.step;
    u.path[u.step] = to;
    u.mp[u.step] = to == from ? mp : mp - map->GetCostOfMoving(to, u.unit->m_info->ability);
  }
  return 1;
}

// Replays the paths from position 1 up to the step of the first record, and so relies on all
// records having the same step. GetEst keeps this true by advancing them together.
void ai2Move::ApplyMove(XGameData* gameData) {
  const int n = units.GetSize();
  if (n == 0 || !gameData || !gameData->turn_history) return;
  const int last = units[0].step;
  std::vector<char> done(n);
  for (int t = 1; t <= last && t < kTacticPathLength; ++t) {
    std::fill(done.begin(), done.end(), 0);
    // Repeats passes until none issues a step. If unit 0 goes to the hex unit 1 is leaving, the
    // first pass handles unit 1 and the second unit 0. Units in a loop would all wait and be left
    // out, which the cycle check in GetEst prevents.
    for (bool progress = true; progress;) {
      progress = false;
      for (int i = 0; i < n; ++i) {
        if (done[i]) continue;
        const XPOS to = units[i].path[t];
        bool waits = false;
        for (int j = 0; j < n && !waits; ++j)
          waits = j != i && !done[j] && units[j].path[t - 1] == to;
        if (waits) continue;
        done[i] = 1;
        progress = true;
        const XPOS from = units[i].path[t - 1];
        if (from != to)
          gameData->turn_history->Add(new XMoveCmd(units[i].unit->id, from, to), false, false);
      }
    }
  }
}

// ---- ai2MoveStorage -----------------------------------------------------------

ai2MoveStorage::ai2MoveStorage() = default;

namespace {

// The scratch of the searches of this thread: an estimate leaves it clean
// but for what it wrote, which the next one resets.
thread_local ai2MoveScratch tMoveScratch;

}  // namespace

// Storages on one thread get the same tables, so an estimate must finish before another starts on
// that thread.
ai2MoveScratch* ai2MoveStorage::Scratch() {
  return &tMoveScratch;
}

ai2MoveStorage::~ai2MoveStorage() {
  for (ai2Move* m : candidates)
    if (m != root) delete m;
  for (ai2Move* m : expanded)
    if (m != root) delete m;
}

// The caller must not use the candidate afterwards unless it is the root, as it may be deleted at
// once. With 1, 3, 3, 5, 8 waiting, a new 3 removes the 1 and goes in front of the other two; a
// new 1 is itself dropped.
void ai2MoveStorage::AddNewMove(ai2Move* move) {
  if (!move) return;
  if (!root) root = move;
  if (candidates.empty()) {
    candidates.push_back(move);
    return;
  }
  if (static_cast<int>(candidates.size()) >= kMaxCandidates) {
    ai2Move* worst = candidates.front();
    if (worst->estimate >= move->estimate) {
      if (move != root) delete move;
      return;
    }
    if (worst != root) delete worst;
    candidates.pop_front();
  }
  auto it = candidates.begin();
  while (it != candidates.end() && (*it)->estimate < move->estimate) ++it;
  candidates.insert(it, move);
}

int ai2MoveStorage::SelectBestMoves() {
  if (candidates.empty()) return 0;
  // The list is in ascending order, so the weakest candidates leave from the front.
  while (static_cast<int>(candidates.size()) > kExpandPerGeneration) {
    if (candidates.front() != root) delete candidates.front();
    candidates.pop_front();
  }
  RecGen();
  return 1;
}

void ai2MoveStorage::RecGen() {
  myList<ai2Move*> generation;
  // Emptying the waiting list first lets the successors, which arrive through AddNewMove, compete
  // only with each other. It also keeps the loop from running over a list that changes.
  generation.swap(candidates);
  for (ai2Move* m : generation) m->RecGen();
  for (ai2Move* m : generation) expanded.push_back(m);
}

ai2Move* ai2MoveStorage::GetBestMove() const {
  ai2Move* best = nullptr;
  // Parents and successors are compared alike, so an early candidate wins if later steps only led
  // to less desirable hexes.
  for (ai2Move* m : expanded)
    if (!best || m->estimate >= best->estimate) best = m;
  return best;
}

}  // namespace Windows
