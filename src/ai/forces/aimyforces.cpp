// Own groups and forces of the first opponent.
#include "ai/forces/aimyforces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ai/forces/aienforces.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

// Source of the ids given out in the constructor. Groups are matched by id in many places here, so
// two living groups must not share one.
int aiMyGroup::next_id = 0;
// Groups and forces each read their own static pointer, so both have to be set before grouping.
XGameData* aiMyGroup::pData = nullptr;
XGameData* aiMyForces::pData = nullptr;

namespace {

const char* TaskLabel(AI_TASK task) {
  // The labels are indexed by the task value and must keep the order of AI_TASK. Values outside
  // the range up to TSK_ANY give an empty text.
  static constexpr const char* kLabels[] = {"cmb", "inv", "prs", "avd", "mbl", "mov", "rdy"};
  return task >= TSK_COMBAT && task < TSK_ANY ? kLabels[task] : "";
}

const XCountry* GroupCountryAt(const XPOS& p) {
  return aiMyGroup::pData ? aiMyGroup::pData->GetCountry(p) : nullptr;
}

// A missing country counts as id 0, so two places without a country match each other.
bool SameCountryOfGroups(const XCountry* a, const XCountry* b) {
  return (a ? a->id : 0) == (b ? b->id : 0);
}

// Extra turns of the reach: after the combat the next turn's movement counts.
int ReachTurns() {
  return aiMyGroup::pData && aiMyGroup::pData->game_phase > GPH_COMBAT ? 1 : 0;
}

}  // namespace

// ---- aiMyGroup

aiMyGroup::aiMyGroup(AI_TASK task, const XCountry* target, const XCountry* base)
    : mId(next_id++), mTask(task), mTarget(target), mBase(base) {
  report(" G%d : was created", mId);
}

// The group owns its units. Those that are to live on in another group must be taken out before it
// is deleted.
aiMyGroup::~aiMyGroup() {
  report(" G%d : was erased", mId);
  for (aiMyUnit* u : mMembers) delete u;
}

// Wraps the board unit in a new aiMyUnit, which then belongs to the group.
void aiMyGroup::Add(XUnit* unit) {
  Add(new aiMyUnit(unit));
}

// Keeps the members in falling order of value, behind a land transport. Adding 6 to 8, 5, 5 puts
// it after the 8, and adding another 5 puts it last. The unit must have left its former group, or
// the assertion fails.
void aiMyGroup::Add(aiMyUnit* unit) {
  if (unit->GetGroup()) QN_assert_failed("! pUnit->GetGroup()", __FILE__, __LINE__);
  const int value = unit->GetValue();
  auto at = mMembers.begin();
  while (at != mMembers.end() && ((*at)->GetKind() == UK_LTRN || (*at)->GetValue() >= value)) ++at;
  mMembers.insert(at, unit);
  unit->pGroup = this;
}

// Detaches the unit without deleting it, so the caller becomes responsible for it. A unit that is
// not a member is ignored.
void aiMyGroup::Remove(aiMyUnit* unit) {
  for (auto it = mMembers.begin(); it != mMembers.end(); ++it) {
    if ((*it)->GetID() == unit->GetID()) {
      (*it)->pGroup = nullptr;
      mMembers.erase(it);
      return;
    }
  }
}

// Empties the group without deleting the units. Callers copy the member list beforehand, or the
// units could no longer be reached through it.
void aiMyGroup::RemoveAll() {
  for (aiMyUnit* u : mMembers) u->pGroup = nullptr;
  mMembers.clear();
}

// Deletes units without hit points. The group may be left empty; aiMyForces::RemoveDead clears up
// such groups afterwards.
void aiMyGroup::RemoveDead() {
  for (auto it = mMembers.begin(); it != mMembers.end();) {
    if ((*it)->GetHP() < 1) {
      delete *it;
      it = mMembers.erase(it);
    } else {
      ++it;
    }
  }
}

int aiMyGroup::GetValue() const {
  int sum = 0;
  for (const aiMyUnit* u : mMembers) sum += u->GetValue();
  return sum;
}

// The comparison depends on the order of AI_DUTY: duties up to and including DT_NONE bar joining.
bool aiMyGroup::CanJoin() const {
  return mTask != TSK_PURSUE && mTask != TSK_MOBILE && mDuty > DT_NONE;
}

// A mobile group keeps its task for good, because CreateGroup chose its class by that task.
void aiMyGroup::SetTask(AI_TASK task) {
  if (mTask != TSK_MOBILE) mTask = task;
}

// Amphibious and naval abilities set the duty and remember the one before; other abilities change
// nothing. Group relies on this duty to keep unsuitable units out.
void aiMyGroup::ApplyAbility(UNIT_ABILITY ability) {
  if (ability == UA_AMPHIBIOUS) {
    mPrevDuty = mDuty;
    mDuty = DT_AMPH;
  } else if (ability == UA_NAVAL) {
    mPrevDuty = mDuty;
    mDuty = DT_NAVAL;
  }
}

// Without a set target, the country under the group's centre stands in, so the answer can change
// as the units move.
const XCountry* aiMyGroup::GetTarget() const {
  return mTarget ? mTarget : GroupCountryAt(GetCenter());
}

void aiMyGroup::SetTurnsToTarget(double turns) {
  mPrevTurnsToTarget = mTurnsToTarget;
  mTurnsToTarget = turns;
}

// Averages the positions weighted by value and passes the result to NearestMember. Value 3 at x 10
// and value 1 at x 14 give 44 / 4 = 11. The sums are 64 bits wide so that the products cannot
// overflow in ordinary play.
XPOS aiMyGroup::GetCenter() const {
  int64_t value = 0, sx = 0, sy = 0;
  for (const aiMyUnit* u : mMembers) {
    const int v = u->GetValue();
    const XPOS p = u->GetPos();
    value += v;
    sx += static_cast<int64_t>(p.x) * v;
    sy += static_cast<int64_t>(p.y) * v;
  }
  // Guards the division. A group without units, such as a virtual one, reports its stored position
  // instead.
  if (value == 0) return mPosition;
  return NearestMember(mMembers,
                       XPOS(static_cast<int32_t>(sx / value), static_cast<int32_t>(sy / value)));
}

void aiMyGroup::Stand(bool stand) {
  for (aiMyUnit* u : mMembers) u->bStand = stand ? 1 : 0;
}

// Marks a living victim as EGT_TARGET again, and drops a dead one. The pointer is followed here,
// so the enemy group must not have been deleted before this call.
void aiMyGroup::UpdateVictim() {
  if (!pVictim) return;
  if (pVictim->IsAlive()) {
    pVictim->SetKind(EGT_TARGET);
  } else {
    pVictim = nullptr;
    if (mTask != TSK_MOBILE) mTask = TSK_READY;
  }
}

// Settles duty and task after the situation has changed. The duty is checked first, then enemies
// force combat, and the switch ends tasks that have run their course.
void aiMyGroup::UpdateTask() {
  const int value = GetValue();
  // Comparing values tells whether the whole group is amphibious: 12 of 12 passes, while an added
  // land unit of value 2 makes it 12 of 14.
  if (GetValueOf(UA_AMPHIBIOUS) == value) {
    if (mDuty != DT_AMPH) QN_assert_failed("GetDuty() == DT_AMPH", __FILE__, __LINE__);
    ApplyAbility(UA_AMPHIBIOUS);
  }
  if (GetValueOf(UA_NAVAL) == value) {
    if (mDuty != DT_NAVAL) QN_assert_failed("GetDuty() == DT_NAVAL", __FILE__, __LINE__);
    ApplyAbility(UA_NAVAL);
  }
  // Facing enemies overrides an invasion or readiness. Pursuing and mobile groups keep their task.
  if (HasEnemies() && mTask != TSK_PURSUE && mTask != TSK_MOBILE) mTask = TSK_COMBAT;
  switch (mTask) {
    case TSK_INVASION:
      if (mTarget) {
        // One member standing on the target's capital is enough to end the invasion.
        for (const aiMyUnit* u : mMembers) {
          const XPOS p = u->GetPos();
          if (mTarget->IsCapital(p.x, p.y)) {
            mTask = TSK_READY;
            break;
          }
        }
      }
      break;
    case TSK_COMBAT:
      if (!HasEnemies()) mTask = TSK_READY;
      break;
    case TSK_PURSUE:
      // The pointer is null once UpdateVictim has found the victim dead, so that call has to come
      // first for the pursuit to end here.
      if (!pVictim) mTask = TSK_READY;
      break;
    default:
      break;
  }
}

void aiMyGroup::UpdateThoughts(const char* text) const {
  for (aiMyUnit* u : mMembers) u->pUnit->ChangeThoughts(text, true);
}

void aiMyGroup::ShowTask() const {
  char text[32];
  // A combat group with id 12 shows as " G12:cmb".
  std::snprintf(text, sizeof text, " G%d:%s", mId, TaskLabel(mTask));
  UpdateThoughts(text);
}

int aiMyGroup::GetValueOf(AI_UNIT_KIND kind) const {
  int sum = 0;
  for (const aiMyUnit* u : mMembers)
    if (u->GetKind() == kind) sum += u->GetValue();
  return sum;
}

int aiMyGroup::GetValueOf(UNIT_ABILITY ability) const {
  int sum = 0;
  for (const aiMyUnit* u : mMembers)
    if (u->GetAbility() == ability) sum += u->GetValue();
  return sum;
}

int aiMyGroup::GetEnValue() const {
  int sum = 0;
  for (const aiEnGroup* g : mEnemies) sum += g->GetValue();
  return sum;
}

// Enemy value 15 against own value 10 gives 1.5. The division is in floating point, so a group
// without value yields infinity, or not-a-number if the enemies have none either.
double aiMyGroup::GetEnToMyRatio() const {
  return static_cast<double>(GetEnValue()) / static_cast<double>(GetValue());
}

int aiMyGroup::GetFirePower() const {
  int sum = 0;
  for (const aiMyUnit* u : mMembers) sum += u->GetWD();
  return sum;
}

// The weakest unit of the kind decides, and its utility must exceed 0.1. Without such a unit the
// start value stands and the answer is true.
bool aiMyGroup::GetUtility(AI_UNIT_KIND kind) const {
  double least = 1000.0;
  for (const aiMyUnit* u : mMembers)
    if (u->GetKind() == kind && u->dUtility < least) least = u->dUtility;
  return least > 0.1;
}

bool aiMyGroup::IsMember(const XUnit* unit) const {
  for (const aiMyUnit* u : mMembers)
    if (u->pUnit->id == unit->id) return true;
  return false;
}

// Solid means that units of the first member's kind hold the group's whole value. An empty group
// asserts and then counts as solid.
bool aiMyGroup::IsSolid() const {
  if (mMembers.empty()) {
    QN_assert_failed("lstMembers.size()", __FILE__, __LINE__);
    return true;
  }
  return GetValueOf(mMembers.front()->GetKind()) == GetValue();
}

// Stores a pointer without owning it. Callers test IsEnemy first, because a second entry for the
// same group fails the assertion.
void aiMyGroup::AddEnemy(aiEnGroup* group) {
  if (IsEnemy(group)) QN_assert_failed("! IsEnemy( pGroup )", __FILE__, __LINE__);
  mEnemies.push_back(group);
}

// Matches by id; asking to remove a group that is not listed fails the assertion.
void aiMyGroup::RemoveEnemy(aiEnGroup* group) {
  for (auto it = mEnemies.begin(); it != mEnemies.end(); ++it) {
    if ((*it)->GetID() == group->GetID()) {
      mEnemies.erase(it);
      return;
    }
  }
  QN_assert_failed("0", __FILE__, __LINE__);
}

bool aiMyGroup::IsEnemy(const aiEnGroup* group) const {
  for (const aiEnGroup* g : mEnemies)
    if (g->GetID() == group->GetID()) return true;
  return false;
}

void aiMyGroup::GetEnUnits(myList<aiEnUnit*>& list) const {
  for (const aiEnGroup* g : mEnemies)
    for (aiEnUnit* u : g->GetMembers()) list.push_back(u);
}

// True if one of the enemy groups has its home in the country this group is aimed at.
bool aiMyGroup::HasMainEnemies() const {
  const XCountry* target = GetTarget();
  for (const aiEnGroup* g : mEnemies)
    if (g->GetHome() && target && g->GetHome()->id == target->id) return true;
  return false;
}

bool aiMyGroup::HasEnemiesToCombat(const myTable<bool>& prohibited) const {
  // One cache serves all enemy units, so the reach of each own unit is worked out once at most.
  aiContactCache contacts(prohibited);
  for (const aiEnGroup* g : mEnemies)
    for (const aiEnUnit* u : g->GetMembers())
      if (CanDamage(u->GetPos(), contacts)) return true;
  return false;
}

// Works out the reach on the first request for a unit and returns the stored list after that. The
// cache is therefore valid only while units stay put and the prohibited table is unchanged.
// Without game data the list stays empty.
const myList<XPOS>& aiContactCache::Reach(const aiUnit* unit) {
  auto [it, added] = mReach.try_emplace(unit->pUnit->id);
  XGameData* data = aiMyGroup::pData;
  if (added && data)
    data->GetAvailMovement(it->second, unit->pUnit, mProhibited, ReachTurns(), false);
  return it->second;
}

// Stores the hexes an enemy can fire at as single numbers, x plus map width times y: on a map 40
// wide, hex (3, 2) becomes 83. Hexes off the map are left out.
const aiContactCache::Fire& aiContactCache::FireOf(const aiUnit* unit) {
  auto [it, added] = mFire.try_emplace(unit->pUnit->id);
  XGameData* data = aiMyGroup::pData;
  if (added && data && data->logic_map) {
    myList<XPOS> hexes;
    data->GetAvailFire(hexes, unit->pUnit, mProhibited, 0, false);
    Fire& f = it->second;
    f.any = !hexes.empty();
    const int w = data->logic_map->GetWidth(), h = data->logic_map->GetHeight();
    for (const XPOS& p : hexes)
      if (p.x >= 0 && p.y >= 0 && p.x < w && p.y < h) f.cells.push_back(p.x + int64_t{w} * p.y);
    // CanBeDamaged uses a binary search, which needs the cells in order.
    std::sort(f.cells.begin(), f.cells.end());
  }
  return it->second;
}

// This form and the two after it build a cache for a single question. Loops over many units should
// pass a shared cache instead, or the same reach is computed again each time.
bool aiMyGroup::CanMoveOn(const XPOS& pos, const myTable<bool>& prohibited) const {
  aiContactCache contacts(prohibited);
  return CanMoveOn(pos, contacts);
}

bool aiMyGroup::CanDamage(const XPOS& pos, const myTable<bool>& prohibited) const {
  aiContactCache contacts(prohibited);
  return CanDamage(pos, contacts);
}

bool aiMyGroup::CanBeDamaged(const aiUnit* enemy, const myTable<bool>& prohibited) const {
  aiContactCache contacts(prohibited);
  return CanBeDamaged(enemy, contacts);
}

bool aiMyGroup::CanMoveOn(const XPOS& pos, aiContactCache& contacts) const {
  for (const aiMyUnit* u : mMembers)
    for (const XPOS& h : contacts.Reach(u))
      if (h == pos) return true;
  return false;
}

// Tests the weapon range from each hex a member can reach, not just from where it stands. With a
// range of 2 to 3, a hex at distance 1 from the goal does not count, but one at distance 2 does.
bool aiMyGroup::CanDamage(const XPOS& pos, aiContactCache& contacts) const {
  for (const aiMyUnit* u : mMembers) {
    const int lo = u->GetMinWR(), hi = u->GetMaxWR();
    for (const XPOS& h : contacts.Reach(u)) {
      const int d = HexDistance(h, pos);
      if (lo <= d && d <= hi) return true;
    }
  }
  return false;
}

// Asks whether the enemy's fire covers a hex that a member could move to, so a group can be in
// contact without being under fire where it stands.
bool aiMyGroup::CanBeDamaged(const aiUnit* enemy, aiContactCache& contacts) const {
  if (!pData || !pData->logic_map) return false;
  const aiContactCache::Fire& fire = contacts.FireOf(enemy);
  // Leaves before the members' reach has to be worked out.
  if (!fire.any) return false;
  // The bounds must be tested before the cell number is formed. On a map 40 wide, (-1, 1) would
  // give 39, the number of the real hex (39, 0).
  const int w = pData->logic_map->GetWidth(), h = pData->logic_map->GetHeight();
  for (const aiMyUnit* u : mMembers)
    for (const XPOS& p : contacts.Reach(u))
      if (p.x >= 0 && p.y >= 0 && p.x < w && p.y < h &&
          std::binary_search(fire.cells.begin(), fire.cells.end(), p.x + int64_t{w} * p.y))
        return true;
  return false;
}

// Average number of turns until the units can fire at the target, weighted by their value.
double aiMyGroup::GetTurnsTo(const myTable<bool>& target, const myTable<bool>& prohibited) const {
  double sum = 0.0;
  myList<PandR> path;
  for (const aiMyUnit* u : mMembers) {
    int cost = pData
                   ? pData->GetOptimalPathAndCost(path, u->pUnit, target, u->GetMP(100), prohibited)
                   : COST_IMPASSABLE;
    // Longer weapons shorten the way by 10 for each hex of range beyond the first. Cost 60 with
    // range 3 becomes 40; range 1 leaves it at 60. Below zero it is set to 0, as the unit is
    // already in range.
    int a = cost - 10 * u->GetMaxWR() + 10;
    if (a < 0) a = 0;
    sum += u->GetValue() * u->GetTurnsNeeded(a);
  }
  // A group without members gives not-a-number here, which LessTurnsToTarget places at the end.
  return sum / static_cast<double>(GetValue());
}

bool aiMyGroup::CanBeSupported() const {
  return mTask != TSK_MOBILE && mDuty != DT_AMPH && mDuty != DT_NAVAL;
}

// Only a group that serves a plan is split, since DismissGroups hands the parts back to that plan.
bool aiMyGroup::CanBeDismissed() const {
  return mTask != TSK_PURSUE && mTask != TSK_MOBILE && mDuty != DT_NONE && pPlan;
}

bool LessTurnsToTarget(const aiMyGroup* a, const aiMyGroup* b) {
  // Not-a-number (a group without value) sorts as infinite.
  const auto key = [](double t) { return std::isnan(t) ? HUGE_VAL : t; };
  return key(a->GetTurnsToTarget()) < key(b->GetTurnsToTarget());
}

bool HaveCommonEnemies(const aiMyGroup* a, const aiMyGroup* b) {
  for (const aiEnGroup* g : a->GetEnemies())
    if (b->IsEnemy(g)) return true;
  return false;
}

// ---- aiMyVirtualGroup

aiMyVirtualGroup::aiMyVirtualGroup(AI_VIRTUAL_GROUP_TYPE type, const XCountry* target,
                                   const XCountry* base)
    : aiMyGroup(TSK_READY, target, base), mType(type) {
  // A virtual group has no units, so GetCenter falls back to this position at the capital.
  if (base) SetPosition(base->capital.capital_position[0]);
}

// The purchases belong to the virtual group and go with it.
aiMyVirtualGroup::~aiMyVirtualGroup() {
  for (AI_PURCHASE* p : mPurchases) delete p;
}

// A value set explicitly comes first; otherwise the base country's current amount for the type is
// used. Setting 0 therefore returns the group to that amount.
int aiMyVirtualGroup::GetValue() const {
  if (mValue != 0) return mValue;
  const XCountry* base = GetBase();
  if (!base) return 0;
  switch (mType) {
    case VGT_GUERILLA:
      return base->am.amGuerilla;
    case VGT_TREASURE:
      return base->nBank;
    case VGT_DISCLOSURE:
      return base->am.amDisclosure;
    default:
      return 0;
  }
}

// Estimates the way for units that do not exist yet, from a typical kind's movement, ability and
// range.
double aiMyVirtualGroup::GetTurnsTo(const myTable<bool>& target,
                                    const myTable<bool>& prohibited) const {
  const aiTyper* typer = aiTyper::theTyper;
  if (!pData || !pData->logic_map || !typer) return NO_TURNS;
  AI_UNIT_KIND kind = GetDuty() == DT_AMPH ? UK_AMPH : GetDuty() == DT_NAVAL ? UK_DSTR : UK_INFA;
  myList<XPOS> starts;
  // The first purchase stands for the whole group, with its kind and place. Without purchases the
  // duty chooses the kind, and the path may start from any land or sea hex of the base.
  if (!mPurchases.empty()) {
    kind = mPurchases.front()->kind;
    starts.push_back(mPurchases.front()->pos);
  } else if (const XCountry* base = GetBase()) {
    for (const XPOS& p : base->land_hexes) starts.push_back(p);
    for (const XPOS& p : base->sea_hexes) starts.push_back(p);
  }
  myList<PandR> path;
  const int mp = typer->GetMP(kind);
  const int cost =
      pData->logic_map->GetOptimalPathAndCost(path, typer->GetAbility(kind), starts, target, mp,
                                              COST_IMPASSABLE, prohibited, false, COST_IMPASSABLE);
  // The same allowance for weapon range as in aiMyGroup::GetTurnsTo.
  int a = cost - 10 * typer->GetMaxWR(kind) + 10;
  if (a < 0) a = 0;
  return static_cast<double>(a) / static_cast<double>(mp);
}

// ---- aiMyForces

aiMyForces::aiMyForces() {
  // Registers these forces for the plans to find.
  aiPlanLink::myForces = this;
}

aiMyForces::~aiMyForces() {
  for (aiMyGroup* g : mGroups) delete g;
  // The link is cleared only if it still points here, so forces created later are not unregistered
  // by mistake.
  if (aiPlanLink::myForces == this) aiPlanLink::myForces = nullptr;
}

// Builds all groups anew from the given units. The old groups and their unit objects are deleted,
// so pointers to them from before the call become invalid.
void aiMyForces::Group(const myList<XUnit*>& units) {
  myTable<bool> soft;
  if (pData && pData->player) pData->BuildSoftProhibitedTbl(soft, pData->player->color);
  aiContactCache contacts(soft);
  myList<aiMyUnit*> pool;
  // Units without a kind the planner knows take no part in the grouping.
  for (XUnit* u : units)
    if (aiUnit::HasKind(u)) pool.push_back(new aiMyUnit(u));
  for (aiMyGroup* g : mGroups) delete g;
  mGroups.clear();
  while (!pool.empty()) {
    aiMyUnit* first = pool.front();
    pool.pop_front();
    const XCountry* country = GroupCountryAt(first->GetPos());
    const bool transport = first->GetKind() == UK_LTRN;
    aiMyGroup* group = CreateGroup(transport ? TSK_MOBILE : TSK_READY, country, country);
    group->Add(first);
    group->ApplyAbility(first->GetAbility());
    // A land transport starts a mobile group on its own; passengers are not assigned here.
    if (transport) continue;
    // Each unit added can bring others into contact, so the pool is searched until a full pass
    // adds none. If C touches only B and comes before it in the pool, the first pass refuses C but
    // takes B, and the second takes C.
    for (bool added = true; added;) {
      added = false;
      for (auto it = pool.begin(); it != pool.end();) {
        aiMyUnit* w = *it;
        const UNIT_ABILITY ability = w->GetAbility();
        // A unit fits if its ability suits the duty, it stands in the group's base country, and
        // either side could bring the other's area under fire. Land transports are left for groups
        // of their own.
        const bool fits =
            w->GetKind() != UK_LTRN && (group->GetDuty() != DT_AMPH || ability == UA_AMPHIBIOUS) &&
            (group->GetDuty() != DT_NAVAL || ability == UA_NAVAL) &&
            SameCountryOfGroups(GroupCountryAt(w->GetPos()), group->GetBase()) &&
            (group->CanDamage(w->GetPos(), contacts) || group->CanBeDamaged(w, contacts));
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
}

// The list owns the new group and the caller gets a pointer for further setup. Taking the last
// entry relies on Append adding at the end.
aiMyGroup* aiMyForces::CreateGroup(AI_TASK task, const XCountry* target, const XCountry* base) {
  if (task == TSK_MOBILE)
    Append(new aiMyMobileGroup(target, base));
  else
    Append(new aiMyGroup(task, target, base));
  return mGroups.back();
}

// Creates a group of the given type for each enabled country that meets that type's condition,
// with the country as both target and base.
void aiMyForces::CreateVirtualGroups(AI_VIRTUAL_GROUP_TYPE type) {
  if (!pData || !pData->player) return;
  const COLOR own = pData->player->color;
  for (unsigned id = 1; id < XCountryList::SLOTS; ++id) {
    const XCountry* c = pData->GetCountry(id);
    if (!c || c->bDisabled) continue;
    bool make = false;
    switch (type) {
      case VGT_GUERILLA:
        make = c->am.amGuerilla != 0 && c->isMustSetupGuerilla(own);
        break;
      case VGT_DISCLOSURE:
        make = pData->IsHiddenAlly(c) != 0;
        break;
      case VGT_TREASURE:
        make = pData->IsMyTotalControl(c) && c->nBank != 0;
        break;
      default:
        break;
    }
    if (make) Append(new aiMyVirtualGroup(type, c, c));
  }
}

// An unknown id fails the assertion and returns null.
aiMyGroup* aiMyForces::GetGroup(int id) const {
  for (aiMyGroup* g : mGroups)
    if (g->GetID() == id) return g;
  QN_assert_failed("0", __FILE__, __LINE__);
  return nullptr;
}

// Appends the groups that pass all filters at once. A null country or an ANY value switches its
// filter off. The target is asked through GetTarget, so a group without a set target matches by
// the country under its centre.
void aiMyForces::GetGroups(myList<aiMyGroup*>& list, bool freeOnly, const XCountry* base,
                           const XCountry* target, AI_TASK task, AI_VIRTUAL_GROUP_TYPE type,
                           AI_DUTY duty) const {
  for (aiMyGroup* g : mGroups) {
    if (freeOnly && g->GetPlan()) continue;
    if (task != TSK_ANY && g->GetTask() != task) continue;
    if (type != VGT_ANY && g->GetVirtualType() != type) continue;
    if (duty != DT_ANY && g->GetDuty() != duty) continue;
    if (base && !(g->GetBase() && g->GetBase()->id == base->id)) continue;
    if (target) {
      const XCountry* t = g->GetTarget();
      if (!(t && t->id == target->id)) continue;
    }
    list.push_back(g);
  }
}

void aiMyForces::GetVirtualGroups(myList<aiMyGroup*>& list, AI_VIRTUAL_GROUP_TYPE type) const {
  for (aiMyGroup* g : mGroups)
    if (type == VGT_ANY || g->GetVirtualType() == type) list.push_back(g);
}

// Free means nothing has been bought for it and it has no plan, or belongs to the plan passed in.
// A null country matches groups without a base.
aiMyVirtualGroup* aiMyForces::GetFreeVirtualGroup(const XCountry* country,
                                                  const aiPlanLink* plan) const {
  for (aiMyGroup* g : mGroups) {
    if (g->GetVirtualType() == VGT_NONE) continue;
    // The cast relies on ordinary groups reporting VGT_NONE, which the line before has skipped.
    auto* v = static_cast<aiMyVirtualGroup*>(g);
    if (!SameCountryOfGroups(v->GetBase(), country) || !v->GetPurchases().empty()) continue;
    if (v->GetPlan() && !(plan && v->GetPlan()->GetID() == plan->GetID())) continue;
    return v;
  }
  return nullptr;
}

// Splits a virtual group in two. The old one keeps the given value and the returned one takes the
// rest: 10 split at 4 leaves 4 in the old group and 6 in the new.
aiMyVirtualGroup* aiMyForces::SeparateGroup(aiMyVirtualGroup* from, int value) {
  if (!(from->GetValue() > value))
    QN_assert_failed("pBaseGroup->GetValue() > nValue", __FILE__, __LINE__);
  auto* part = new aiMyVirtualGroup(from->GetVirtualType(), from->GetBase(), from->GetBase());
  if (aiPlanLink* plan = from->GetPlan()) {
    // The part joins the same plan and takes over the turn estimate.
    plan->Add(part);
    part->SetTurnsToTarget(from->GetTurnsToTarget());
  }
  // The remainder has to be read before the old group's value is changed; the other way round, 10
  // split at 4 would give 4 - 4 = 0.
  part->SetValue(from->GetValue() - value);
  from->SetValue(value);
  Append(part);
  return part;
}

// Moves all units into one group and deletes the other, so the caller must not use from
// afterwards.
void aiMyForces::Join(aiMyGroup* into, aiMyGroup* from) {
  report(" G%d join to G%d", from->GetID(), into->GetID());
  const myList<aiMyUnit*> members = from->GetMembers();
  // The units must leave the old group first: Add asserts on a unit that has a group, and the old
  // group's destructor would delete them.
  from->RemoveAll();
  for (aiMyUnit* u : members) into->Add(u);
  Remove(from);
  // The new members may have shifted the centre into another country.
  into->SetBase(GroupCountryAt(into->GetCenter()));
}

// Deletes the group together with the units still in it. Nothing happens if no group has the id.
void aiMyForces::Remove(aiMyGroup* group) {
  const int id = group->GetID();
  for (auto it = mGroups.begin(); it != mGroups.end(); ++it) {
    if ((*it)->GetID() == id) {
      delete *it;
      mGroups.erase(it);
      return;
    }
  }
}

void aiMyForces::RemoveDead() {
  for (aiMyGroup* g : mGroups) g->RemoveDead();
  // Runs after the units are gone, so that groups emptied just now are removed too.
  RemoveDegenerateGroups();
}

void aiMyForces::RemoveDegenerateGroups() {
  for (auto it = mGroups.begin(); it != mGroups.end();) {
    if ((*it)->IsDegenerate()) {
      // The plan is told while the group still exists.
      if (aiPlanLink* plan = (*it)->GetPlan()) plan->Remove(*it);
      delete *it;
      it = mGroups.erase(it);
    } else {
      ++it;
    }
  }
}

// Clears away virtual groups no plan has taken up. Having no plan, they can be deleted without
// telling one.
void aiMyForces::RemoveNotUsedVirtualGroups() {
  for (auto it = mGroups.begin(); it != mGroups.end();) {
    if ((*it)->GetVirtualType() != VGT_NONE && !(*it)->GetPlan()) {
      delete *it;
      it = mGroups.erase(it);
    } else {
      ++it;
    }
  }
}

// The type is compared exactly, so VGT_ANY is no wildcard here. Groups of the type are expected to
// have left their plans beforehand.
void aiMyForces::RemoveVirtualGroups(AI_VIRTUAL_GROUP_TYPE type) {
  for (auto it = mGroups.begin(); it != mGroups.end();) {
    if ((*it)->GetVirtualType() == type) {
      if (aiPlanLink* plan = (*it)->GetPlan()) {
        QN_assert_failed("! pGroup->GetPlan()", __FILE__, __LINE__);
        // The plan must not keep a pointer to the deleted group.
        plan->Remove(*it);
      }
      delete *it;
      it = mGroups.erase(it);
    } else {
      ++it;
    }
  }
}

// Splits each group that can be dismissed into groups of one unit, all staying with the same plan.
void aiMyForces::DismissGroups() {
  // CreateGroup adds to mGroups during the loop; the copy keeps the new groups from being visited.
  const myList<aiMyGroup*> snapshot = mGroups;
  for (aiMyGroup* group : snapshot) {
    if (!group->CanBeDismissed() || group->IsDegenerate()) continue;
    const myList<aiMyUnit*> members = group->GetMembers();
    group->RemoveAll();
    auto it = members.begin();
    // The first member, normally the most valuable, stays in the old group, which keeps its id and
    // its plan.
    group->Add(*it);
    group->ApplyAbility((*it)->GetAbility());
    group->SetBase(GroupCountryAt(group->GetCenter()));
    myList<aiMyGroup*> made;
    for (++it; it != members.end(); ++it) {
      aiMyGroup* one = CreateGroup(TSK_READY, group->GetTarget(), group->GetBase());
      one->Add(*it);
      one->ApplyAbility((*it)->GetAbility());
      // Each single unit gets the country it stands in as base, which may differ from that of the
      // old group.
      one->SetBase(GroupCountryAt(one->GetCenter()));
      made.push_back(one);
    }
    if (aiPlanLink* plan = group->GetPlan())
      for (aiMyGroup* one : made) plan->Add(one);
  }
}

void aiMyForces::UpdateTask() {
  for (aiMyGroup* g : mGroups) g->UpdateTask();
}

void aiMyForces::ShowTask() const {
  for (const aiMyGroup* g : mGroups) g->ShowTask();
}

}  // namespace Windows
