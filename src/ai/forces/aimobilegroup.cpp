// Transport groups: the land transport and its passengers, and the
// maneuvers that bring passengers aboard, carry them towards the goal of
// their plan and set them down there.
#include <iterator>

#include "ai/core/aimove.h"
#include "ai/forces/aimyforces.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

constexpr const char* kSource = "Original_Source/cpp/aiMyMobileGroup";
// The numbers of further turns the goal searches try.
constexpr int kTurnSteps = 15;
// The danger of a hex no passenger is picked up from.
constexpr int kNoDanger = 1;

// Null while no game data is set, which is why the searches below test the result before using it.
const XLogicMap* Map() {
  return aiMyGroup::pData ? aiMyGroup::pData->logic_map : nullptr;
}

XPOS Last(const myList<PandR>& path, XPOS otherwise) {
  return path.empty() ? otherwise : path.back().pos;
}

}  // namespace

aiMyMobileGroup::aiMyMobileGroup(const XCountry* target, const XCountry* base)
    : aiMyGroup(TSK_MOBILE, target, base) {}

// Units freed but not yet fetched with MoveFreeUnitsTo still belong to this group and are deleted
// here. The base destructor deletes the members.
aiMyMobileGroup::~aiMyMobileGroup() {
  for (aiMyUnit* u : mFree) delete u;
  mFree.clear();
}

// The extra one is the transport itself: with 2 slots the group is complete at 3 members.
bool aiMyMobileGroup::IsComplete() const {
  return pTransport &&
         static_cast<int>(GetMembers().size()) == pTransport->pUnit->m_info->slots + 1;
}

// Add the transport before its passengers. The base class inserts later units behind a land
// transport, and GetPassangers relies on finding it in first place.
void aiMyMobileGroup::Add(aiMyUnit* unit) {
  if (unit->GetKind() == UK_LTRN) {
    if (pTransport) QN_assert_failed("! pTransport", kSource, __LINE__);
    pTransport = unit;
  } else if (IsComplete()) {
    QN_assert_failed("! IsComplete()", kSource, __LINE__);
  }
  aiMyGroup::Add(unit);
}

void aiMyMobileGroup::Remove(aiMyUnit* unit) {
  // The pointer is cleared along with the membership, so the maneuvers, which test pTransport, do
  // not drive a unit that has left.
  if (unit->GetKind() == UK_LTRN) pTransport = nullptr;
  aiMyGroup::Remove(unit);
}

// The transport alone decides the time; the passengers' own movement plays no part. Without a
// transport or a map the answer is NO_TURNS.
double aiMyMobileGroup::GetTurnsTo(const myTable<bool>& target,
                                   const myTable<bool>& prohibited) const {
  const XLogicMap* map = Map();
  if (!pTransport || !map) return NO_TURNS;
  myList<PandR> path;
  const int cost = map->GetOptimalPathAndCost(path, pTransport->pUnit, target,
                                              pTransport->GetMP(100), prohibited);
  return pTransport->GetTurnsNeeded(cost);
}

// Appends all members but the first, without clearing the list. An empty group fails the
// assertion, so callers check for that beforehand.
void aiMyMobileGroup::GetPassangers(myList<aiMyUnit*>& out) const {
  const myList<aiMyUnit*>& members = GetMembers();
  if (members.empty()) {
    QN_assert_failed("! lstMembers.empty()", kSource, __LINE__);
    return;
  }
  out.insert(out.end(), std::next(members.begin()), members.end());
}

// Hands the freed units and their ownership to the caller. This has to happen before the next
// maneuver, since GetManeuver returns null while freed units are waiting.
void aiMyMobileGroup::MoveFreeUnitsTo(myList<aiMyUnit*>& out) {
  out.insert(out.end(), mFree.begin(), mFree.end());
  mFree.clear();
}

// Being inside something is not enough: the unit's id must also stand in one of this transport's
// slots.
bool aiMyMobileGroup::IsAboard(const aiMyUnit* unit) const {
  if (!pTransport || !unit->IsInside()) return false;
  const XUnit* t = pTransport->pUnit;
  for (int i = 0; i < t->m_info->slots && i < XUnit::MAX_TRANSPORT; ++i)
    if (t->GetLoaded(i) == unit->GetID()) return true;
  return false;
}

void aiMyMobileGroup::DropLatecomers() {
  // Free changes the member list, so the loop runs over a separate list of passengers.
  myList<aiMyUnit*> passengers;
  if (!GetMembers().empty()) GetPassangers(passengers);
  for (aiMyUnit* u : passengers)
    if (!IsAboard(u)) Free(u);
}

// Takes the unit out of the group but keeps it owned in mFree until MoveFreeUnitsTo is called.
void aiMyMobileGroup::Free(aiMyUnit* unit) {
  Remove(unit);
  mFree.push_back(unit);
}

void aiMyMobileGroup::Goal(myTable<bool>& out, const aiMyUnit* unit, int k, bool ring,
                           const myTable<bool>& hard, const myTable<bool>& soft) const {
  BuildToTblOf(GetPlan(), out, unit, k, ring, hard, soft);
}

// Builds a move that starts from the members' present hexes and changes only the units named in
// steps; the others stay put. The hexes match the members by index, so a unit must still be a
// member when it is named here.
aiMove* aiMyMobileGroup::Maneuver(
    std::initializer_list<std::pair<const aiMyUnit*, XPOS>> steps) const {
  myVector<aiMyUnit*> members;
  ListToVector(members, GetMembers());
  aiMove* start = new aiMove(members);
  myVector<XPOS> to = start->vPos;
  for (const auto& [unit, hex] : steps)
    for (int i = 0; i < members.size(); ++i)
      if (members[i]->GetID() == unit->GetID()) to[i] = hex;
  return new aiMove(to, start);
}

// Collecting passengers comes first, then setting one down, then driving on. Whichever branch
// yields no move falls through to AlarmDrop. While a passenger is worth fetching, unloading and
// driving are not tried, even if the approach fails.
aiMove* aiMyMobileGroup::GetManeuver(const myTable<bool>& hard, const myTable<bool>& soft,
                                     const myTable<int>& danger) {
  if (!mFree.empty()) {
    report("NULL MANEUVER");
    return nullptr;
  }
  if (!pTransport) return nullptr;
  report("Maneuver of %d", GetID());
  if (aiMyUnit* p = GetUnitToLoad(hard, soft, danger)) {
    aiMove* m = nullptr;
    // A neighbouring passenger can step straight aboard; otherwise both units first move towards
    // each other.
    if (HexDistance(p->GetPos(), pTransport->GetPos()) == 1) {
      report("Load %d by %d", p->GetID(), pTransport->GetID());
      m = Load(p);
    } else {
      report("CloseUp %d to %d", p->GetID(), pTransport->GetID());
      m = CloseUp(p, hard);
    }
    if (m) return m;
  } else if (GetMembers().size() >= 2) {
    report("TRY TO UNLOAD");
    aiMove* m = Unload(hard, soft);
    if (!m) {
      report("DRIVE of %d ", pTransport->GetID());
      m = Drive(hard, soft, danger);
    } else {
      report("UNLOAD by %d", pTransport->GetID());
    }
    if (m) return m;
  }
  return AlarmDrop(hard, soft, danger);
}

// Chooses the passenger to fetch next. Those aboard, with fewer than 10 movement points or on a
// hex in danger are passed over. Neighbours get a fixed high score; the rest score the turns of
// the detour by their hex to the goal, and the longest detour wins.
aiMyUnit* aiMyMobileGroup::GetUnitToLoad(const myTable<bool>& hard, const myTable<bool>& soft,
                                         const myTable<int>& danger) const {
  static myTable<bool> tblIsTo, tbl2IsTo;
  const XLogicMap* map = Map();
  if (!pTransport || !map) return nullptr;
  const aiMyUnit* t = pTransport;
  const int perTurn = t->GetMaxMP();
  myList<aiMyUnit*> passengers;
  GetPassangers(passengers);
  aiMyUnit* best = nullptr;
  double bestScore = -1.0;
  myList<PandR> path;
  for (aiMyUnit* p : passengers) {
    if (IsAboard(p) || p->GetMP(0) < 10 || danger[p->GetPos()] >= kNoDanger) continue;
    double score = 0.0;
    if (HexDistance(p->GetPos(), t->GetPos()) == 1) {
      score = 16843009.0;
    } else {
      int found = -1;
      int cost = COST_IMPASSABLE;
      // Looks for the first number of further turns where allowing one more would not save over
      // one turn of driving. With 60 points per turn, costs of 200 now and 130 later fail, as 200
      // exceeds 190; with 150 later, 200 is within 210 and the search stops.
      for (int k = 0; k < kTurnSteps && found < 0; ++k) {
        Goal(tblIsTo, p, k, true, hard, soft);
        const int c1 =
            map->GetOptimalPathAndCost(path, t->pUnit, p->GetPos(), tblIsTo, t->GetMP(100), soft);
        if (c1 == COST_IMPASSABLE) continue;
        Goal(tbl2IsTo, t, k + 1, true, hard, soft);
        const int c2 =
            map->GetOptimalPathAndCost(path, t->pUnit, p->GetPos(), tbl2IsTo, t->GetMP(100), soft);
        if (c1 <= c2 + perTurn) {
          found = k;
          cost = c1;
        }
      }
      if (found < 0) continue;
      score = static_cast<double>(cost) / perTurn;
    }
    // The start value of -1 lets a score of 0 win, and on equal scores the earlier member stays
    // chosen.
    if (score > bestScore) {
      bestScore = score;
      best = p;
    }
  }
  return best;
}

// Moves both units towards each other in one maneuver. The transport's drive is cut to the points
// it has now, and the passenger then heads for the hex where that drive ends.
aiMove* aiMyMobileGroup::CloseUp(aiMyUnit* p, const myTable<bool>& hard) {
  const XLogicMap* map = Map();
  const aiMyUnit* t = pTransport;
  if (!t || !map || (p->GetMP(0) == 0 && t->GetMP(0) == 0)) return nullptr;
  myList<PandR> drive;
  map->GetOptimalPathAndCost(drive, t->pUnit, p->GetPos(), t->GetMP(100), hard, 1);
  while (!drive.empty() && drive.back().cost > t->GetMP(0)) drive.pop_back();
  // If the transport cannot advance, the meeting hex is where it already stands.
  const XPOS meet = Last(drive, t->GetPos());
  myList<PandR> walk;
  // Ten points are held back from the walk, the same amount GetUnitToLoad demands of a passenger.
  // One with 60 points is searched with 50.
  const int cost = map->GetOptimalPathAndCost(walk, p->pUnit, meet, p->GetMP(0) - 10, hard, 1);
  // One approaching unit is enough; the maneuver is dropped only if the transport has no drive and
  // the passenger has no path.
  if (drive.empty() && cost == COST_IMPASSABLE) return nullptr;
  return Maneuver({{t, meet}, {p, Last(walk, p->GetPos())}});
}

// Boarding is expressed as a move onto the transport's own hex.
aiMove* aiMyMobileGroup::Load(aiMyUnit* p) {
  if (!pTransport) return nullptr;
  return Maneuver({{p, pTransport->GetPos()}});
}

// Prefers the passenger aboard with the most movement points left. Value weighs a tenth, so 30
// points with value 5 give 30.5 and lose to 31 points with value 0. Null means nobody is aboard.
aiMyUnit* aiMyMobileGroup::GetUnitToUnload() const {
  myList<aiMyUnit*> passengers;
  if (GetMembers().empty()) return nullptr;
  GetPassangers(passengers);
  aiMyUnit* best = nullptr;
  double bestScore = 0.0;
  for (aiMyUnit* u : passengers) {
    if (!IsAboard(u)) continue;
    const double score = u->GetMP(0) + 0.1 * u->GetValue();
    if (!best || score > bestScore) {
      best = u;
      bestScore = score;
    }
  }
  return best;
}

// Sets one passenger down if it can enter the goal area in a single step. The goal is searched
// with the transport's ability first, to settle how many further turns to allow, and then with the
// passenger's own ability and points.
aiMove* aiMyMobileGroup::Unload(const myTable<bool>& hard, const myTable<bool>& soft) {
  static myTable<bool> tblIsTo, tbl2IsTo;
  const XLogicMap* map = Map();
  if (!map || !pTransport || GetMembers().size() == 1) return nullptr;
  aiMyUnit* u = GetUnitToUnload();
  if (!u) return nullptr;
  const aiMyUnit* t = pTransport;
  const int perTurn = t->GetMaxMP();
  const UNIT_ABILITY ability = t->GetAbility();
  myList<PandR> path;
  bool found = false;
  for (int k = 0; k < kTurnSteps && !found; ++k) {
    Goal(tblIsTo, u, k, false, hard, soft);
    const int c1 = map->GetOptimalPathAndCost(path, ability, t->GetPos(), tblIsTo, perTurn,
                                              t->GetMP(100), hard, true, COST_IMPASSABLE);
    if (c1 == COST_IMPASSABLE) continue;
    Goal(tbl2IsTo, u, k + 1, false, hard, soft);
    const int c2 = map->GetOptimalPathAndCost(path, ability, t->GetPos(), tbl2IsTo, perTurn,
                                              t->GetMP(100), hard, true, COST_IMPASSABLE);
    // Here equality is not enough. With 60 points per turn, costs of 120 and 60 keep the search
    // going, since 120 is not below 120.
    found = c1 < c2 + perTurn;
  }
  if (!found) return nullptr;
  myList<PandR> step;
  // tblIsTo still holds the goal of the accepted turn count, because the loop ends as soon as
  // found is set.
  map->GetOptimalPathAndCost(step, u->GetAbility(), u->GetPos(), tblIsTo, u->GetMaxMP(),
                             u->GetMP(0), hard, true, COST_IMPASSABLE);
  // A longer path means the transport is not close enough yet. The null result makes GetManeuver
  // try Drive instead.
  if (step.size() != 1) return nullptr;
  // The move has to be built before Free, which removes the unit from the members that Maneuver
  // searches.
  aiMove* m = Maneuver({{u, step.front().pos}});
  Free(u);
  return m;
}

// Carries the passengers towards the goal of the one that would be unloaded first, using the same
// turn search as Unload but with the path of the transport.
aiMove* aiMyMobileGroup::Drive(const myTable<bool>& hard, const myTable<bool>& soft,
                               const myTable<int>& danger) {
  static myTable<bool> tblIsTo, tbl2IsTo;
  const XLogicMap* map = Map();
  const aiMyUnit* t = pTransport;
  if (!map || !t) return nullptr;
  const aiMyUnit* u = GetUnitToUnload();
  if (!u) return nullptr;
  const int perTurn = t->GetMaxMP();
  myList<PandR> route, other;
  bool found = false;
  for (int k = 0; k < kTurnSteps && !found; ++k) {
    Goal(tblIsTo, u, k, false, hard, soft);
    const int c1 = map->GetOptimalPathAndCost(route, t->pUnit, tblIsTo, t->GetMP(100), hard);
    if (c1 == COST_IMPASSABLE) continue;
    Goal(tbl2IsTo, u, k + 1, false, hard, soft);
    const int c2 = map->GetOptimalPathAndCost(other, t->pUnit, tbl2IsTo, t->GetMP(100), hard);
    found = c1 < c2 + perTurn;
  }
  if (!found || route.empty()) return nullptr;
  // The transport stops one hex short of the goal area.
  myList<PandR> drive(route.begin(), std::prev(route.end()));
  if (!drive.empty()) {
    // If the transport arrives this turn and the passenger can still pay for the last hex, the
    // drive is kept whole and danger is ignored. Otherwise its end is cut back, first from hexes
    // whose danger reaches the transport's hit points, then to what it can afford now.
    const bool reaches = drive.back().cost <= t->GetMP(0) &&
                         u->GetMP(0) >= map->GetCostOfMoving(route.back().pos, u->GetAbility());
    if (!reaches) {
      while (!drive.empty() && danger[drive.back().pos] >= t->GetHP()) {
        drive.pop_back();
        route.pop_back();
      }
      while (!drive.empty() && drive.back().cost > t->GetMP(0)) {
        drive.pop_back();
        route.pop_back();
      }
    }
  }
  // A goal just one hex away leaves nothing to drive, as does a route cut back completely.
  if (drive.empty()) return nullptr;
  return Maneuver({{t, drive.back().pos}});
}

// Last resort when no other move was found: puts one passenger out if the transport is in serious
// danger. Any turn count that gives the passenger a path is accepted, without weighing a later
// one.
aiMove* aiMyMobileGroup::AlarmDrop(const myTable<bool>& hard, const myTable<bool>& soft,
                                   const myTable<int>& danger) {
  static myTable<bool> tblIsTo;
  const XLogicMap* map = Map();
  const aiMyUnit* t = pTransport;
  if (!map || !t || GetMembers().size() == 1) return nullptr;
  aiMyUnit* u = GetUnitToUnload();
  if (!u) return nullptr;
  // The alarm starts at half the transport's hit points. With 10 points, danger 5 triggers it and
  // danger 4 does not.
  if (2 * danger[t->GetPos()] < t->GetHP()) return nullptr;
  report("Alarm");
  myList<PandR> path;
  bool found = false;
  for (int k = 0; k < kTurnSteps && !found; ++k) {
    Goal(tblIsTo, u, k, false, hard, soft);
    found = map->GetOptimalPathAndCost(path, u->GetAbility(), u->GetPos(), tblIsTo, u->GetMaxMP(),
                                       u->GetMP(0), hard, true, COST_IMPASSABLE) != COST_IMPASSABLE;
  }
  if (!found || path.empty()) return nullptr;
  // Only the first hex of the path is used, so the unit merely gets out in the direction of the
  // goal.
  aiMove* m = Maneuver({{u, path.front().pos}});
  Free(u);
  report("Alarm Dropped");
  return m;
}

}  // namespace Windows
