// Enemy groups and forces of the first opponent, and the clustering of the
// enemy units into groups.
#include "ai/forces/aienforces.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "ai/core/aiplanlink.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

// Sorts enemy units into groups that share a country and can fire on one another. UpdateGroups
// pools new wrappers with those of the live groups, lets aiGrouper cluster the pool afresh, and
// then hands a new group's members back to an old group where the two match one to one. Fire reach
// is asked through aiFireCache, which runs the search once per unit. Dead wrappers pass through
// two steps: RemoveDead sets them aside, and UpdateUnits frees them after renewing the carrier
// pointers that may name them.
int aiEnGroup::next_id = 0;
XGameData* aiEnGroup::pData = nullptr;
XGameData* aiEnForces::pData = nullptr;

namespace {

// Null counts as id 0, so two units standing in no country are in the same one.
bool SameCountry(const XCountry* a, const XCountry* b) {
  return (a ? a->id : 0) == (b ? b->id : 0);
}

}  // namespace

// ---- aiFireCache

aiFireCache::Entry& aiFireCache::Get(const XUnit* unit) {
  // The key is the unit id alone and an entry is never refreshed, so a cache must not be kept
  // across a unit's move. Without game data the entry stays empty and the unit fires on nothing.
  auto [it, added] = mEntries.try_emplace(unit->id);
  Entry& e = it->second;
  if (added && pData) {
    myList<XPOS> hexes;
    pData->GetAvailFire(hexes, unit, mProhibited, 0, false);
    const int64_t w = pData->logic_map ? pData->logic_map->GetWidth() : 0;
    e.hexes.assign(hexes.begin(), hexes.end());
    e.sorted.reserve(e.hexes.size());
    // Each hex becomes one number for the binary search in Fires: on a map 10 wide, (3, 2) gives 3
    // + 10 * 2 = 23.
    for (const XPOS& p : e.hexes) e.sorted.push_back(p.x + w * p.y);
    std::sort(e.sorted.begin(), e.sorted.end());
  }
  return e;
}

const std::vector<XPOS>& aiFireCache::Hexes(const XUnit* unit) {
  return Get(unit).hexes;
}

bool aiFireCache::Fires(const XUnit* unit, XPOS at) {
  const Entry& e = Get(unit);
  const int64_t w = pData && pData->logic_map ? pData->logic_map->GetWidth() : 0;
  // Without the x limit a position off the map could match a real hex: at width 10, (13, 1) also
  // gives 23, the number of (3, 2).
  if (at.x < 0 || at.y < 0 || at.x >= w) return false;
  return std::binary_search(e.sorted.begin(), e.sorted.end(), at.x + w * at.y);
}

// ---- aiEnGroup

aiEnGroup::aiEnGroup(AI_ENGROUP_TYPE kind, XCountry* target, XCountry* home)
    : mId(next_id++), mKind(kind), mTarget(target), mHome(home) {}

aiEnGroup::~aiEnGroup() {
  for (aiEnUnit* u : mMembers) delete u;
  FreeDead();
}

// A newcomer goes behind members of equal value: adding 5 to 9, 5, 2 puts it just before the 2.
// UpdateGroups depends on the group field staying untouched, since it tells which old group a
// wrapper came from.
void aiEnGroup::Add(aiEnUnit* unit) {
  const int value = unit->GetValue();
  auto at = mMembers.begin();
  while (at != mMembers.end() && (*at)->GetValue() >= value) ++at;
  mMembers.insert(at, unit);
}

aiEnUnit* aiEnGroup::Add(XUnit* unit) {
  auto* wrapper = new aiEnUnit(unit);
  Add(wrapper);
  wrapper->pGroup = this;
  return wrapper;
}

bool aiEnGroup::IsMember(const XUnit* unit) const {
  if (!unit) return false;
  for (const aiEnUnit* u : mMembers)
    if (u->pUnit->id == unit->id) return true;
  return false;
}

int aiEnGroup::GetValue() const {
  int sum = 0;
  for (const aiEnUnit* u : mMembers)
    if (!u->IsInside()) sum += u->GetValue();
  return sum;
}

// Unlike GetValue, this also counts members inside a transport.
int aiEnGroup::GetTotalHP() const {
  int sum = 0;
  for (const aiEnUnit* u : mMembers) sum += u->GetHP();
  return sum;
}

int aiEnGroup::GetValueOf(AI_UNIT_KIND kind) const {
  int n = 0;
  for (const aiEnUnit* u : mMembers)
    if (u->GetKind() == kind) ++n;
  // The sum uses the kind's table value, not the members' own GetValue as the ability overload
  // does; without a typer it is 0.
  if (n == 0 || !aiTyper::theTyper) return 0;
  return n * aiTyper::theTyper->GetValue(kind);
}

int aiEnGroup::GetValueOf(UNIT_ABILITY ability) const {
  int sum = 0;
  for (const aiEnUnit* u : mMembers)
    if (u->GetAbility() == ability) sum += u->GetValue();
  return sum;
}

XPOS aiEnGroup::GetCenter() const {
  if (mMembers.empty()) {
    QN_assert_failed("lstMembers.size()", __FILE__, __LINE__);
    return XPOS(0, 0);
  }
  int64_t sx = 0, sy = 0;
  for (const aiEnUnit* u : mMembers) {
    sx += u->GetPos().x;
    sy += u->GetPos().y;
  }
  const auto n = static_cast<int64_t>(mMembers.size());
  // The mean need not be a member's position, so it is snapped to one. Members at (2, 2), (4, 4)
  // and (9, 3) sum to (15, 9), and the search looks around (5, 3).
  return NearestMember(mMembers, XPOS(static_cast<int32_t>(sx / n), static_cast<int32_t>(sy / n)));
}

bool aiEnGroup::CanBeDamaged(const aiEnUnit* unit, aiFireCache& fire) const {
  for (const aiEnUnit* m : mMembers)
    if (fire.Fires(unit->pUnit, m->GetPos())) return true;
  return false;
}

bool aiEnGroup::CanBeDamaged(aiEnUnit* unit, const myTable<bool>& prohibited) const {
  // This cache lasts for one call only. Callers testing many units should share one through the
  // other overload, or the searches are repeated.
  aiFireCache fire(pData, prohibited);
  return CanBeDamaged(static_cast<const aiEnUnit*>(unit), fire);
}

bool aiEnGroup::CanDamage(XPOS pos, aiFireCache& fire) const {
  for (const aiEnUnit* m : mMembers)
    if (fire.Fires(m->pUnit, pos)) return true;
  return false;
}

bool aiEnGroup::CanDamage(XPOS pos, const myTable<bool>& prohibited) const {
  aiFireCache fire(pData, prohibited);
  return CanDamage(pos, fire);
}

bool aiEnGroup::CanDamage(const myTable<bool>& marked, const myTable<bool>& prohibited) const {
  aiFireCache fire(pData, prohibited);
  for (const aiEnUnit* m : mMembers)
    for (const XPOS& p : fire.Hexes(m->pUnit))
      if (marked.GetWidth() > p.x && marked.GetHeight() > p.y && p.x >= 0 && p.y >= 0 &&
          marked(p.x, p.y))
        return true;
  return false;
}

void aiEnGroup::RemoveDead() {
  for (auto it = mMembers.begin(); it != mMembers.end();) {
    if ((*it)->IsDead()) {
      mDead.push_back(*it);
      it = mMembers.erase(it);
    } else {
      ++it;
    }
  }
  // aiEnForces::RemoveDead reads this flag right afterwards to move the group to the dropped list.
  if (mMembers.empty()) mAlive = 0;
}

void aiEnGroup::FreeDead() {
  for (aiEnUnit* u : mDead) delete u;
  mDead.clear();
}

void aiEnGroup::UpdateThoughts(const char* text) const {
  for (aiEnUnit* u : mMembers) u->pUnit->ChangeThoughts(text, false);
}

void aiEnGroup::ShowTask() const {
  // Indexed by the kind, so the order must follow AI_ENGROUP_TYPE; the range check below keeps the
  // index inside the table.
  static constexpr const char* kLabels[] = {"inv", "cmb", "act", "sbt", "trg", "brd", "dfn"};
  if (mKind < EGT_INVADER || mKind > EGT_DEFENDER) {
    QN_assert_failed("0", __FILE__, __LINE__);
    return;
  }
  // The longest text is 2 + 11 + 1 + 3 = 17 characters with an 11-character id, which fits with
  // its terminator.
  char text[32];
  std::snprintf(text, sizeof text, " G%d:%s", mId, kLabels[mKind]);
  for (aiEnUnit* u : mMembers) u->pUnit->ChangeThoughts(text, true);
}

// ---- aiEnForces

aiEnForces::aiEnForces() {
  aiPlanLink::enForces = this;
}

aiEnForces::~aiEnForces() {
  for (aiEnGroup* g : mGroups) delete g;
  for (aiEnGroup* g : mDropped) delete g;
  // A newer instance may have registered itself since, and its registration must survive.
  if (aiPlanLink::enForces == this) aiPlanLink::enForces = nullptr;
}

aiEnGroup* aiEnForces::CreateGroup(AI_ENGROUP_TYPE kind, XCountry* home, XCountry* target) {
  // The constructor takes target before home, the reverse of this method's order.
  mGroups.push_back(new aiEnGroup(kind, target, home));
  return mGroups.back();
}

void aiEnForces::UpdateGroups(const aiManagerLink* manager, const myList<XUnit*>& enemyUnits) {
  // No member may keep a carrier in a group about to be freed.
  for (aiEnGroup* g : mGroups)
    for (aiEnUnit* u : g->GetMembers()) u->pCarrier = nullptr;
  for (aiEnGroup* g : mDropped) delete g;
  mDropped.clear();

  myList<aiEnUnit*> pool;
  // GetUnit searches the live groups, so this must run before they are spliced away, or known
  // units would be wrapped twice.
  for (XUnit* unit : enemyUnits)
    if (aiUnit::HasKind(unit) && !GetUnit(unit)) pool.push_back(new aiEnUnit(unit));
  for (aiEnGroup* g : mGroups)
    for (aiEnUnit* u : g->GetMembers()) pool.push_back(u);
  // This empties mGroups, so that the clustering fills it with new groups only. The old groups
  // stay allocated because the wrappers' group fields still point to them.
  mDropped.splice(mDropped.end(), mGroups);

  aiGrouper(nullptr, this, pData, manager).SelectGroups(pool);

  // Old group id -> the new groups whose members all came from it.
  std::map<int, std::vector<aiEnGroup*>> fed;
  for (aiEnGroup* g : mGroups) {
    const aiEnGroup* from = nullptr;
    bool one = true;
    for (const aiEnUnit* u : g->GetMembers()) {
      // A wrapper with no group yet does not count against a match: two members from old group 4
      // and one newly seen unit still count as fed by group 4 alone.
      if (!u->pGroup) continue;
      if (from && from->GetID() != u->pGroup->GetID()) one = false;
      from = u->pGroup;
    }
    if (from && one) fed[from->GetID()].push_back(g);
  }

  for (auto it = mDropped.begin(); it != mDropped.end();) {
    aiEnGroup* old = *it;
    old->FreeDead();
    // Its members now live in the new groups.
    old->GetMembers().clear();
    auto f = fed.find(old->GetID());
    // If an old group splits in two, both halves keep their new ids and the old group stays
    // dropped. If two old groups merge, the new one is fed by neither, and both stay dropped.
    if (f != fed.end() && f->second.size() == 1) {
      aiEnGroup* fresh = f->second.front();
      // The swap leaves the new group empty, so deleting it below does not delete the wrappers.
      // The old group's kind and opponents are left as they were.
      old->GetMembers().swap(fresh->GetMembers());
      old->SetHome(fresh->GetHome());
      old->SetTarget(fresh->GetTarget());
      mGroups.remove_if([&](const aiEnGroup* g) { return g->GetID() == fresh->GetID(); });
      delete fresh;
      mGroups.push_back(old);
      it = mDropped.erase(it);
    } else {
      old->SetAlive(false);
      ++it;
    }
  }

  // Only now may the group fields change, since the matching above read the old ones.
  for (aiEnGroup* g : mGroups)
    for (aiEnUnit* u : g->GetMembers()) u->pGroup = g;
}

void aiEnForces::UpdateUnits() {
  for (aiEnGroup* g : mGroups)
    for (aiEnUnit* u : g->GetMembers()) {
      XUnit* host = pData && u->pUnit->host ? pData->GetUnit(u->pUnit->host) : nullptr;
      // GetUnit sees live members only, so a carrier taken out by RemoveDead becomes null here,
      // before its wrapper is freed below.
      u->pCarrier = GetUnit(host);
    }
  for (aiEnGroup* g : mGroups) g->FreeDead();
  // Groups emptied by RemoveDead wait in this list with their dead wrappers still in hand.
  for (aiEnGroup* g : mDropped) g->FreeDead();
}

void aiEnForces::RemoveDead() {
  for (auto it = mGroups.begin(); it != mGroups.end();) {
    (*it)->RemoveDead();
    if (!(*it)->IsAlive()) {
      mDropped.push_back(*it);
      it = mGroups.erase(it);
    } else {
      ++it;
    }
  }
}

aiEnGroup* aiEnForces::GetGroup(int id) const {
  for (aiEnGroup* g : mGroups)
    if (g->GetID() == id) return g;
  QN_assert_failed("0", __FILE__, __LINE__);
  return nullptr;
}

void aiEnForces::GetGroups(myList<aiEnGroup*>& list, const XCountry* target,
                           const XCountry* home) const {
  for (aiEnGroup* g : mGroups) {
    // With a target given, a group that has none is left out; the home filter works the same way.
    if (target && !(g->GetTarget() && g->GetTarget()->id == target->id)) continue;
    if (home && !(g->GetHome() && g->GetHome()->id == home->id)) continue;
    list.push_back(g);
  }
}

void aiEnForces::GetInvaders(myList<aiEnGroup*>& list, const XCountry* country) const {
  for (aiEnGroup* g : mGroups)
    for (const aiEnUnit* u : g->GetMembers())
      if (pData && SameCountry(pData->GetCountry(u->GetPos()), country)) {
        list.push_back(g);
        // One matching member is enough, and stopping here lists the group once.
        break;
      }
}

void aiEnForces::GetUnits(myList<aiEnUnit*>& list) const {
  for (aiEnGroup* g : mGroups)
    for (aiEnUnit* u : g->GetMembers()) list.push_back(u);
}

aiEnUnit* aiEnForces::GetUnit(const XUnit* unit) const {
  if (!unit) return nullptr;
  // The match is by id, not by pointer, over live groups only; dead wrappers set aside are not
  // found.
  for (aiEnGroup* g : mGroups)
    for (aiEnUnit* u : g->GetMembers())
      if (u->pUnit->id == unit->id) return u;
  return nullptr;
}

aiEnGroup* aiEnForces::GetGroupFor(const XUnit* unit) const {
  for (aiEnGroup* g : mGroups)
    if (g->IsMember(unit)) return g;
  return nullptr;
}

void aiEnForces::ShowTask() const {
  for (const aiEnGroup* g : mGroups) g->ShowTask();
}

void aiEnForces::FlushFireRangeBuffers() {
  for (aiEnGroup* g : mGroups)
    for (aiEnUnit* u : g->GetMembers()) u->FlushFireRangeBuffer();
}

// ---- aiGrouper: clustering

void aiGrouper::SelectGroups(myList<aiEnUnit*>& pool) {
  static myTable<bool> prohibited;
  if (!pData || !pData->logic_map) {
    // The pool is owned here even when nothing can be clustered, so its wrappers are deleted.
    // UpdateGroups then clears the old member lists without touching them.
    for (aiEnUnit* u : pool) delete u;
    pool.clear();
    return;
  }
  pData->BuildSoftProhibitedTbl(prohibited, pData->GetOpponentColor());
  aiFireCache fire(pData, prohibited);
  // Each round takes at least one wrapper out, so the loop ends; a unit that nothing joins forms a
  // group of its own.
  while (!pool.empty()) {
    aiEnUnit* first = pool.front();
    pool.pop_front();
    aiEnGroup* group = pEnForces->CreateGroup(EGT_DEFENDER, pData->GetCountry(first->GetPos()));
    group->Add(first);
    CondenseAround(pool, group, fire);
  }
}

void aiGrouper::CondenseAround(myList<aiEnUnit*>& pool, aiEnGroup* group, aiFireCache& fire) {
  // Passes repeat until one adds nobody, because each new member can bring others into reach. If C
  // is linked only to B and stands before it in the pool, the first pass skips C and adds B, and
  // the second adds C.
  for (bool added = true; added;) {
    added = false;
    for (auto it = pool.begin(); it != pool.end();) {
      aiEnUnit* w = *it;
      // The country test comes first and spares the fire searches for units elsewhere. Fire in
      // either direction is enough to join.
      const bool fits = SameCountry(pData->GetCountry(w->GetPos()), group->GetHome()) &&
                        (group->CanDamage(w->GetPos(), fire) || group->CanBeDamaged(w, fire));
      if (fits) {
        group->Add(w);
        it = pool.erase(it);
        added = true;
      } else {
        ++it;
      }
    }
  }
}

}  // namespace Windows
