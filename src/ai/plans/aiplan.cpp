// Plans of the first opponent: group membership, enemies, force estimates,
// support need, the update of their groups, priority, bases, goal tables,
// joining and the searches of the hunt.
#include "ai/plans/aiplan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ai/core/aiutil.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Gives null while the static game data is not set; IsCountry then takes that null as no match.
const XCountry* CountryAt(const XPOS& p) {
  return aiPlan::pData ? aiPlan::pData->GetCountry(p) : nullptr;
}

const XCountry* CountryAtCenter(const aiMyGroup* g) {
  return CountryAt(g->GetCenter());
}

// Compares ids, not pointers. A null on either side is no match, so two nulls do not match either.
bool IsCountry(const XCountry* c, const XCountry* target) {
  return c && target && c->id == target->id;
}

COLOR SideColor() {
  return aiPlan::pData && aiPlan::pData->player ? aiPlan::pData->player->color : COLOR_NONE;
}

COLOR EnemyColor() {
  return XGameData::GetOpponentColor(SideColor());
}

// The static empty list lets callers loop over a reference even when the shared utility object
// does not exist.
const myList<XCountry*>& Neighbors(const XCountry* c) {
  static const myList<XCountry*> none;
  return aiUtil::theUtil ? aiUtil::theUtil->GetNeighborsOf(c) : none;
}

// Resizes a work table to the map and clears it.
void ClearToMap(myTable<bool>& t) {
  // Uses pData and its map unchecked, so each caller tests both before it comes here.
  const XLogicMap* map = aiPlan::pData->logic_map;
  // The static work tables are reused from call to call, so a resize happens only when the map's
  // size differs; the fill then wipes the marks of the last call.
  if (t.GetWidth() != map->GetWidth() || t.GetHeight() != map->GetHeight())
    t.resize(map->GetWidth(), map->GetHeight());
  t.fill(false);
}

void Mark(myTable<bool>& t, const myList<XPOS>& hexes) {
  // Hexes outside the table are skipped, so a flood or a unit position off the map cannot write
  // past its edge.
  for (const XPOS& p : hexes)
    if (p.x >= 0 && p.y >= 0 && p.x < t.GetWidth() && p.y < t.GetHeight()) t(p.x, p.y) = true;
}

void CountryHexes(const XCountry* c, myList<XPOS>& out) {
  if (!c) return;
  out.insert(out.end(), c->land_hexes.begin(), c->land_hexes.end());
  out.insert(out.end(), c->sea_hexes.begin(), c->sea_hexes.end());
}

// One-hex widening of the hexes (the flood of a flier with one step).
void Widen(const myList<XPOS>& from, const myTable<bool>& prohibited, myList<XPOS>& out) {
  aiPlan::pData->logic_map->GetNearestAreas(out, UA_FLY, from, 10, 10, true, prohibited, true,
                                            false);
}

bool IsHolderGroup(const aiMyGroup* g) {
  // These are the groups RemoveAlmostAllGroups leaves in the plan: avoiding groups whose base is
  // the target country itself, and pursuing groups wherever they are.
  return (g->GetTask() == TSK_AVOID && g->GetBase() && IsCountry(g->GetBase(), g->GetTarget())) ||
         g->GetTask() == TSK_PURSUE;
}

}  // namespace

// ---- Construction and membership

aiPlan::aiPlan(AI_PLAN type, const XCountry* target) : mType(type), mTarget(target) {
  if (mTarget) UpdateBases();
}

aiPlan::~aiPlan() {
  // Groups are released, not deleted, so they outlive the plan and no longer point to it.
  RemoveAllGroups();
}

int aiPlan::GetID() const {
  // A plan without a target has id 0, so AreSameID takes two such plans as the same.
  return mTarget ? mTarget->id : 0;
}

bool aiPlan::AreSameID(const aiPlan* a, const aiPlan* b) {
  if (!a || !b) return !a && !b;
  return a->GetID() == b->GetID();
}

void aiPlan::Add(aiMyGroup* group) {
  if (group->GetPlan()) QN_assert_failed("! pMyGroup->GetPlan()", __FILE__, __LINE__);
  mGroups.push_back(group);
  group->SetPlan(this);
  const bool real = group->GetVirtualType() == VGT_NONE;
  // The base is read from the group's centre, so a group must have its units before it is added. A
  // virtual or degenerate group keeps the base it came with.
  if (real && !group->IsDegenerate()) group->SetBase(CountryAtCenter(group));
  group->SetTarget(mTarget);
  if (real)
    report("G%d was added to P%d", group->GetID(), GetID());
  else
    report("Support P%d by G%d(C%d)", GetID(), group->GetID(),
           group->GetBase() ? group->GetBase()->id : 0);
}

void aiPlan::Remove(aiMyGroup* group) {
  // The search goes by id, so the pointer passed in need not be the one stored.
  auto it = mGroups.begin();
  while (it != mGroups.end() && (*it)->GetID() != group->GetID()) ++it;
  if (it == mGroups.end()) {
    QN_assert_failed("0", __FILE__, __LINE__);
    return;
  }
  mGroups.erase(it);
  group->SetPlan(nullptr);
  group->SetTurnsToTarget(0.0);
  // Only a real group with something in it falls back to the country it stands in; others lose
  // their target. The task is left as it was, unlike in Release.
  if (group->GetVirtualType() == VGT_NONE && !group->IsDegenerate()) {
    const XCountry* c = CountryAtCenter(group);
    group->SetTarget(c);
    group->SetBase(c);
  } else {
    group->SetTarget(nullptr);
  }
  report("G%d was removed from P%d", group->GetID(), GetID());
}

// Leaves mGroups alone so that callers can use it while walking the list; they must erase the
// entry or clear the list themselves.
void aiPlan::Release(aiMyGroup* g) {
  g->SetPlan(nullptr);
  g->SetTask(TSK_READY);
  if (!g->IsDegenerate()) {
    const XCountry* c = CountryAtCenter(g);
    g->SetTarget(c);
    g->SetBase(c);
  }
}

void aiPlan::RemoveAllGroups() {
  for (aiMyGroup* g : mGroups) Release(g);
  mGroups.clear();
}

// Cuts only the link to the plan. Task, target and base stay as they were, whereas RemoveAllGroups
// resets all three.
void aiPlan::DetachAllGroups() {
  for (aiMyGroup* g : mGroups) g->SetPlan(nullptr);
  mGroups.clear();
}

void aiPlan::RemoveAlmostAllGroups() {
  for (auto it = mGroups.begin(); it != mGroups.end();) {
    if (IsHolderGroup(*it)) {
      ++it;
    } else {
      // The release comes first because the erase ends the iterator that leads to the group; erase
      // returns the next one to go on from.
      Release(*it);
      it = mGroups.erase(it);
    }
  }
}

aiMyGroup* aiPlan::GetMainGroup() const {
  // The first group with land duty in list order counts as the main one, so the order in which
  // groups were added decides. Null when none has that duty.
  for (aiMyGroup* g : mGroups)
    if (g->GetDuty() == DT_LAND) return g;
  return nullptr;
}

bool aiPlan::IsMember(const aiMyGroup* group) const {
  for (const aiMyGroup* g : mGroups)
    if (g->GetID() == group->GetID()) return true;
  return false;
}

void aiPlan::GetMyUnits(myList<aiMyUnit*>& list) const {
  for (const aiMyGroup* g : mGroups)
    for (aiMyUnit* u : g->GetMembers()) list.push_back(u);
}

void aiPlan::GetEnUnits(myList<aiEnUnit*>& list) const {
  for (const aiEnGroup* g : mEnemies)
    for (aiEnUnit* u : g->GetMembers()) list.push_back(u);
}

// ---- Enemies

bool aiPlan::IsEnemy(const aiEnGroup* group) const {
  for (const aiEnGroup* g : mEnemies)
    if (g->GetID() == group->GetID()) return true;
  return false;
}

bool aiPlan::HasCommonEnemies(const aiMyGroup* group) const {
  for (const aiEnGroup* g : mEnemies)
    if (group->IsEnemy(g)) return true;
  return false;
}

aiEnGroup* aiPlan::GetNearestEnGroup(const aiMyGroup* group, bool strict) const {
  aiEnGroup* best = nullptr;
  int bestDistance = FAR;
  const XPOS from = group->GetCenter();
  for (aiEnGroup* e : mEnemies) {
    // A strict search passes over enemy groups that HuntSplit has already given to a hunting
    // group.
    if (strict && e->GetKind() == EGT_TARGET) continue;
    // Naval groups are matched only with enemies that have no home, so the result can be null
    // although mEnemies is not empty.
    if (group->GetDuty() == DT_NAVAL && e->GetHome()) continue;
    const int d = HexDistance(e->GetCenter(), from);
    // On equal distances the earlier group in the list stays chosen.
    if (d < bestDistance) {
      bestDistance = d;
      best = e;
    }
  }
  return best;
}

// ---- Estimates

double aiPlan::GetValueOfMyForces(AI_UNIT_KIND kind) const {
  double sum = 0.0;
  for (const aiMyGroup* g : mGroups) sum += g->GetValueOf(kind);
  return sum;
}

namespace {

// The weighted value depends on the group's stored turns to the target, so it is only as fresh as
// the last SetTurnsToTarget, which Update makes for each group.
double Weighted(const aiMyGroup* g, bool weighted) {
  const double v = g->GetValue();
  return weighted ? v * GetFactorOfEfficiency(g->GetDuty(), g->GetTurnsToTarget()) : v;
}

}  // namespace

double aiPlan::GetEstMyForces(bool weighted) const {
  double sum = 0.0;
  for (const aiMyGroup* g : mGroups) sum += Weighted(g, weighted);
  return sum;
}

// Every duty except naval counts as land here, amphibious groups and groups without a duty
// included.
double aiPlan::GetEstMyLandForces(bool weighted) const {
  double sum = 0.0;
  for (const aiMyGroup* g : mGroups)
    if (g->GetDuty() != DT_NAVAL) sum += Weighted(g, weighted);
  return sum;
}

double aiPlan::GetEstMyNavalForces(bool weighted) const {
  double sum = 0.0;
  for (const aiMyGroup* g : mGroups)
    if (g->GetDuty() == DT_NAVAL) sum += Weighted(g, weighted);
  return sum;
}

namespace {

// Guerrillas count against us at 1.3 each, so 4 of them add 5.2. They add nothing once the other
// side has attacked the country.
double GuerrillaTerm(const XCountry* target) {
  if (!target || target->WasAttackedBy(EnemyColor())) return 0.0;
  return 1.3 * target->am.amGuerilla;
}

}  // namespace

double aiPlan::GetEstEnForces() const {
  double e = 0.0;
  for (const aiEnGroup* g : mEnemies) e += g->GetValue();
  if (!mTarget) return e;
  e += GuerrillaTerm(mTarget);
  // A country wholly under enemy control adds 1.5 times its bank plus the smaller of its two
  // revenue figures: bank 4 with revenues 3 and 5 gives 1.5 * (4 + 3) = 10.5. Target and
  // neighbours are both counted, but only in this total, so the land and naval estimates can add
  // up to less.
  auto held = [&](const XCountry* k) {
    if (!pData || !pData->IsEnemyTotalControl(k)) return;
    const double revenue = std::min(k->am.amTotalRevenue, k->am.amRevenueDoze);
    e += 1.5 * (k->nBank + revenue);
  };
  for (const XCountry* k : Neighbors(mTarget)) held(k);
  held(mTarget);
  return e;
}

double aiPlan::GetEstEnLandForces() const {
  double e = 0.0;
  for (const aiEnGroup* g : mEnemies)
    if (g->GetHome()) e += g->GetValue();
  return e + GuerrillaTerm(mTarget);
}

double aiPlan::GetEstEnNavalForces() const {
  double e = 0.0;
  for (const aiEnGroup* g : mEnemies)
    if (!g->GetHome()) e += g->GetValue();
  return e;
}

double aiPlan::GetEstEnToMyRatio(bool weighted) const {
  // The quotient is of doubles: with no forces of ours it is infinite, or NaN when the enemy
  // estimate is zero as well.
  return GetEstEnForces() / GetEstMyForces(weighted);
}

double aiPlan::GetEstEnToMyLandRatio(bool weighted) const {
  return GetEstEnLandForces() / GetEstMyLandForces(weighted);
}

double aiPlan::GetEstEnToMyNavalRatio(bool weighted) const {
  return GetEstEnNavalForces() / GetEstMyNavalForces(weighted);
}

double aiPlan::SupportFactor(double m) {
  // The margin asked for shrinks as our force grows: 2.0 up to a strength of 8, 1.75 at 12, and
  // 1.5 from 16 on.
  return std::clamp(2.5 - 0.0625 * m, 1.5, 2.0);
}

bool aiPlan::IsLandSupportNeeded(bool weighted) const {
  const double m = GetEstMyLandForces(weighted);
  // Equality counts as a need, so a plan with no land forces on either side still asks for
  // support. With 12 of ours against 7 the bar is 1.75 * 7 = 12.25, and support is needed.
  return m <= SupportFactor(m) * GetEstEnLandForces();
}

bool aiPlan::IsNavalSupportNeeded(bool weighted) const {
  const double m = GetEstMyNavalForces(weighted);
  // The comparison is strict, unlike the land one: with no ships on either side, 0 < 0 is false
  // and no fleet is called for.
  return m < SupportFactor(m) * GetEstEnNavalForces();
}

bool aiPlan::IsSupportNeeded(bool weighted) const {
  return IsLandSupportNeeded(weighted) || IsNavalSupportNeeded(weighted);
}

// ---- State

bool aiPlan::IsCompleted() const {
  return mTarget && pData && mTarget->isTotalControl(SideColor(), pData->logic_map);
}

bool aiPlan::IsDegenerate() const {
  // A plan with a target lives as long as it has a group; a plan without one is judged by aircraft
  // instead.
  if (mTarget) return mGroups.empty();
  if (!pData) return true;
  // The aviation plan: the side has no aircraft at its capitals.
  for (unsigned id = 1; id < XCountryList::SLOTS; ++id) {
    const XCountry* c = pData->GetCountry(id);
    if (c && c->colCapitalColor == SideColor() && pData->GetPlanesNumber(id) > 0) return false;
  }
  return true;
}

AI_PLAN aiPlan::GetType() const {
  // Defensive from 1.5 times our weighted land strength on, for example 15 against 10, and also
  // when both sides are zero. The weights use the turns to the target, so those must be set first.
  return GetEstEnLandForces() >= 1.5 * GetEstMyLandForces(true) ? PLN_DEFENSIVE : PLN_OFFENSIVE;
}

void aiPlan::Update() {
  if (!pData || !pData->logic_map) return;
  static myTable<bool> tblIsProhibited;
  static myTable<bool> tblTo;
  // The order matters: the invasion step adds to the table the soft step has built, and the goal
  // table and the turn counts both read the result.
  pData->BuildSoftProhibitedTbl(tblIsProhibited, SideColor());
  if (aiUtil::theUtil) aiUtil::theUtil->FillInvasionProhibitedTbl(tblIsProhibited, mTarget);
  BuildToTbl(tblTo, tblIsProhibited);

  // Turns come before the type, because GetType weighs our groups by them.
  for (aiMyGroup* g : mGroups) g->SetTurnsToTarget(g->GetTurnsTo(tblTo, tblIsProhibited));
  mType = GetType();

  for (aiMyGroup* g : mGroups) {
    if (g->GetDuty() == DT_NONE && !g->GetVictim()) {
      g->ChangeDuty(DT_LAND);
    }
    // The combat task set here shields a group from the offensive step below, which changes only
    // groups that invade, move or are ready.
    if (g->HasMainEnemies()) g->SetTask(TSK_COMBAT);
  }
  if (mType < PLN_HUNT) {
    for (aiMyGroup* g : mGroups)
      if (g->GetDuty() == DT_NONE) {
        g->ChangeDuty(DT_LAND);
        g->SetVictim(nullptr);
        g->SetTask(TSK_READY);
      }
  }
  if (mType == PLN_OFFENSIVE || mType == PLN_HUNT) {
    // Avoiding is left over from a defensive update. Without this reset the offensive step below
    // would skip these groups, since it does not accept that task.
    for (aiMyGroup* g : mGroups)
      if (g->GetTask() == TSK_AVOID) g->SetTask(TSK_READY);
  }
  if (mType == PLN_HUNT) HuntSplit();

  if (mType == PLN_DEFENSIVE) {
    for (aiMyGroup* g : mGroups) {
      if (g->GetDuty() == DT_NAVAL) continue;
      if (g->GetTask() == TSK_PURSUE) {
        g->ChangeDuty(DT_LAND);
        g->SetVictim(nullptr);
      }
      g->SetTask(g->HasEnemies() ? TSK_COMBAT : TSK_AVOID);
    }
  } else if (mType == PLN_OFFENSIVE || mType == PLN_HUNT) {
    for (aiMyGroup* g : mGroups) {
      const AI_TASK t = g->GetTask();
      if (t != TSK_INVASION && t != TSK_READY && t != TSK_MOVE) continue;
      if (mEnemies.empty()) {
        // With no enemies left, a target whose capital is already ours needs no invasion, so the
        // group just stands ready.
        const bool ours = mTarget && mTarget->colCapitalColor == SideColor();
        g->SetTask(ours ? TSK_READY : TSK_INVASION);
      } else {
        // Enemies not yet assigned to a hunting group are preferred; the looser search is a
        // fallback for when only assigned ones remain.
        aiEnGroup* victim = GetNearestEnGroup(g, true);
        g->SetVictim(victim ? victim : GetNearestEnGroup(g, false));
        g->SetTask(TSK_MOVE);
      }
    }
  }

  // Naval groups come last, so this choice overrides the tasks set above. One in combat keeps its
  // task only while it has enemies it can fight under the prohibited table.
  for (aiMyGroup* g : mGroups) {
    if (g->GetDuty() != DT_NAVAL) continue;
    if (g->GetTask() == TSK_COMBAT && g->HasEnemiesToCombat(tblIsProhibited)) continue;
    if (!mEnemies.empty()) {
      aiEnGroup* victim = GetNearestEnGroup(g, true);
      g->SetVictim(victim ? victim : GetNearestEnGroup(g, false));
      g->SetTask(TSK_MOVE);
    }
    // A naval group finds no victim when every enemy group has a home, and must then not be left
    // with the move task.
    if (!g->GetVictim()) g->SetTask(TSK_READY);
  }
}

// Each round forms one hunting group against the farthest free enemy and fills it from the land
// groups. The rounds end when no free enemy is left, or when a split fails and is undone.
void aiPlan::HuntSplit() {
  aiMyGroup* main = GetMainGroup();
  // The negated comparison also stops on a NaN ratio, which a plain test for more than 0.5 would
  // let through.
  if (!main || !myForces || mEnemies.size() < 2 || !(main->GetEnToMyRatio() <= 0.5)) return;
  for (;;) {
    aiEnGroup* e = GetFreeFarestEnGroup();
    if (!e) return;
    aiMyGroup* h = myForces->CreateGroup(TSK_PURSUE, nullptr, mTarget);
    h->SetVictim(e);
    // Without a duty the new group is passed over by GetFreeNearestUnit, which draws on land
    // groups only. With land duty its own units could be picked again and the filling loop would
    // not progress.
    h->ChangeDuty(DT_NONE);
    // GetFreeFarestEnGroup accepts only saboteurs, so the new kind keeps this enemy from being
    // returned in the next round.
    e->SetKind(EGT_TARGET);
    Add(h);
    // The hunters need twice the enemy's value: against 3, units are added until the group is
    // worth at least 6 or no unit can be found.
    while (h->GetValue() < 2 * e->GetValue()) {
      aiMyUnit* u = GetFreeNearestUnit(e);
      if (!u) break;
      if (aiMyGroup* from = u->GetGroup()) from->Remove(u);
      h->Add(u);
    }
    const bool strong = h->GetValue() >= 2 * e->GetValue();
    if (strong && main->GetEnToMyRatio() <= 0.5) continue;
    // The failed group leaves the plan before it is merged, so mGroups does not keep an entry for
    // it. All its units go to the main group, even those taken from other land groups.
    Remove(h);
    myForces->Join(main, h);
    e->SetKind(EGT_DEFENDER);
    return;
  }
}

void aiPlan::ShowStatusQuo() const {
  std::string text = "P " + std::to_string(GetID()) + " :";
  for (const aiMyGroup* g : mGroups) text.append(" G").append(std::to_string(g->GetID()));
  text.append(" vs");
  for (const aiEnGroup* g : mEnemies) text.append(" G").append(std::to_string(g->GetID()));
  report(text.c_str());
}

void aiPlan::Show(COMMAND_DATA& cd) const {
  static constexpr const char* kLabels[] = {"OFN", "DFN", "DRG"};
  const char* label = "";
  if (mType >= PLN_OFFENSIVE && mType <= PLN_HUNT)
    label = kLabels[mType];
  else
    QN_assert_failed("0", __FILE__, __LINE__);
  std::string text = label;
  text.append(" ").append(std::to_string(GetID())).append(" :");
  for (const aiMyGroup* g : mGroups) text.append(" G").append(std::to_string(g->GetID()));
  text.append(" vs");
  for (const aiEnGroup* g : mEnemies) text.append(" G").append(std::to_string(g->GetID()));
  cd = COMMAND_DATA{};
  cd.code = 164;
  cd.id = XCountryList::GetCityID(static_cast<unsigned>(GetID()));
  cd.id2 = 1;
  cd.amount = 1.0f;
  // snprintf cuts the text to the buffer's size, so a plan with many groups loses the end of the
  // line, the two estimates first.
  std::snprintf(cd.text, sizeof cd.text, "%s (%f vs %f)", text.c_str(), GetEstMyForces(true),
                GetEstEnForces());
}

// ---- Priority, bases, goals

void aiPlan::UpdatePriority() {
  mPriority = GetPriorityOfFuturePlan(pData, mTarget);
}

void aiPlan::GetBases(myList<const XCountry*>& out, const XCountry* target) {
  if (!pData) return;
  for (const XCountry* n : Neighbors(target))
    if (pData->IsMyTotalControl(n)) out.push_back(n);
}

void aiPlan::UpdateBases() {
  // GetBases appends to its list, so the old bases must go first or they would appear twice.
  mBases.clear();
  GetBases(mBases, mTarget);
}

bool aiPlan::AreBasesOK() const {
  // Checks only the stored bases: an empty list passes, and a neighbour gained since the last
  // UpdateBases goes unnoticed.
  for (const XCountry* b : mBases)
    if (!pData || !pData->IsMyTotalControl(b)) return false;
  return true;
}

bool aiPlan::IsTargetSuspiciousVirgin() const {
  if (!mTarget || !mTarget->isVirgin()) return false;
  for (const XCountry* n : Neighbors(mTarget)) {
    const double p = aiUtil::theUtil ? aiUtil::theUtil->GetProbabilityToBeEnSecretAlly(n) : 0.0;
    if (p > 0.0) return true;
    // A neighbour that is no longer virgin and not under our territorial control is enough, even
    // with no chance of a secret alliance.
    if (!n->isVirgin() && !(pData && pData->IsMyTerritoryControl(n))) return true;
  }
  return false;
}

// The goal is the union of two areas, each widened by one hex: the target country with its sea
// hexes, and the positions of the enemy units. Without a map the table is left untouched.
void aiPlan::BuildToTbl(myTable<bool>& out, const myTable<bool>& prohibited) const {
  if (!pData || !pData->logic_map) return;
  ClearToMap(out);
  myList<XPOS> starts, reached;
  CountryHexes(mTarget, starts);
  Widen(starts, prohibited, reached);
  Mark(out, reached);
  myList<aiEnUnit*> enemies;
  GetEnUnits(enemies);
  starts.clear();
  for (const aiEnUnit* u : enemies) starts.push_back(u->GetPos());
  reached.clear();
  Widen(starts, prohibited, reached);
  Mark(out, reached);
}

void aiPlan::GetMyGroups(myList<aiMyMobileGroup*>& list) const {
  for (aiMyGroup* g : mGroups)
    if (g->GetTask() == TSK_MOBILE)
      if (auto* m = dynamic_cast<aiMyMobileGroup*>(g)) list.push_back(m);
}

void aiPlan::SeparateMobileGroups() {
  // The transport groups are collected first because Add below extends mGroups. Each unit left
  // over then gets an invasion group of its own, based where it stands.
  myList<aiMyMobileGroup*> mobiles;
  GetMyGroups(mobiles);
  myList<aiMyUnit*> left;
  for (aiMyMobileGroup* g : mobiles) {
    g->DropLatecomers();
    g->MoveFreeUnitsTo(left);
  }
  if (!myForces) return;
  for (aiMyUnit* u : left) {
    aiMyGroup* g = myForces->CreateGroup(TSK_INVASION, mTarget, CountryAt(u->GetPos()));
    g->Add(u);
    if (u->GetAbility() == UA_AMPHIBIOUS) g->ChangeDuty(DT_AMPH);
    Add(g);
  }
}

void aiPlan::RemoveTransportsWithoutPassangers() {
  myList<aiMyMobileGroup*> mobiles;
  // Works on a separate list, since Remove erases from mGroups.
  GetMyGroups(mobiles);
  for (aiMyMobileGroup* g : mobiles) {
    myList<aiMyUnit*> passengers;
    g->GetPassangers(passengers);
    if (passengers.empty()) Remove(g);
  }
}

// Works backwards from the goal: first the hexes from which the unit's range covers it, then the
// hexes from which the unit gets there within the given turns.
void aiPlan::BuildToTbl(myTable<bool>& out, const aiMyUnit* unit, int turns, bool ring,
                        const myTable<bool>& prohibited,
                        const myTable<bool>& reachProhibited) const {
  if (!pData || !pData->logic_map) return;
  const XLogicMap* map = pData->logic_map;
  myList<XPOS> starts, area;
  int budget = 10 * unit->GetMaxWR();
  if (!mTarget || mTarget->am.amGuerilla < 1) {
    myList<aiEnUnit*> enemies;
    GetEnUnits(enemies);
    for (const aiEnUnit* e : enemies) starts.push_back(e->GetPos());
    // A unit with range 0 still gets a budget of 10, one hex, because it has to come next to an
    // enemy; range 3 gives 30. Against a country with guerrillas the plain range is used.
    budget = 10 * std::max(unit->GetMaxWR(), 1);
  } else {
    CountryHexes(mTarget, starts);
  }
  map->GetNearestAreas(area, UA_FLY, starts, 10, budget, true, reachProhibited, true, false);
  myList<XPOS> reach;
  // A unit that is not inside has 10 points less to spend, so 60 becomes 50.
  const int mp = unit->GetMP(turns) - (unit->IsInside() ? 0 : 10);
  map->GetNearestAreas(reach, unit->GetAbility(), area, unit->GetMaxMP(), mp, true, reachProhibited,
                       true, true);
  const UNIT_ABILITY ua = unit->GetAbility();
  // The floods know only reachProhibited; the other table is applied to their result, so a path
  // may cross hexes that are removed here as places to be. Bounds are tested before the lookup, as
  // the table may be smaller than the area.
  reach.remove_if([&](const XPOS& p) {
    const bool off =
        p.x < 0 || p.y < 0 || p.x >= prohibited.GetWidth() || p.y >= prohibited.GetHeight();
    return (!off && prohibited(p.x, p.y)) || map->GetCostOfMoving(p, ua) == COST_IMPASSABLE;
  });
  ClearToMap(out);
  if (ring) {
    myList<XPOS> wide;
    // The widening follows the filter, so the added ring can contain hexes the filter would have
    // removed.
    map->GetNearestAreas(wide, UA_FLY, reach, 10, 10, true, reachProhibited, true, false);
    Mark(out, wide);
  } else {
    Mark(out, reach);
  }
}

void aiPlan::JoinGroups(const myTable<bool>& prohibited, aiMyGroup* except, bool strict) {
  if (!myForces) return;
  const bool virgin = mTarget && mTarget->isVirgin();
  aiContactCache contacts(prohibited);
  auto joinable = [&](const aiMyGroup* a, const aiMyGroup* b) {
    if (except && (a->GetID() == except->GetID() || b->GetID() == except->GetID())) return false;
    if (!a->CanJoin() || !b->CanJoin() || a->GetDuty() != b->GetDuty()) return false;
    if (strict && (a->GetValueOf(UK_TOWR) >= 1 || b->GetValueOf(UK_TOWR) >= 1)) return false;
    // Touching groups need a common enemy unless one can move onto the other. When not strict, a
    // virgin target lets two groups without enemies join at any distance.
    return (AreClose(a, b, contacts) && HaveCommonEnemies(a, b)) || AreVeryClose(a, b, contacts) ||
           (!strict && virgin && !a->HasEnemies() && !b->HasEnemies());
  };
  // The first joinable pair in list order; each join starts the scan again.
  auto findPair = [&](aiMyGroup*& a, aiMyGroup*& b) {
    for (auto i = mGroups.begin(); i != mGroups.end(); ++i)
      for (auto j = std::next(i); j != mGroups.end(); ++j)
        if (joinable(*i, *j)) {
          a = *i;
          b = *j;
          return true;
        }
    return false;
  };
  // A join removes an entry from mGroups and ends the iterators, hence the new scan each time.
  // Every join makes the list shorter, so the loop ends.
  for (aiMyGroup *a = nullptr, *b = nullptr; findPair(a, b);) {
    // The task with the lower enum value survives. With equal tasks the more valuable group does,
    // say 8 over 5, and with equal values too the later one in the list.
    const bool aSurvives = a->GetTask() < b->GetTask() ||
                           (a->GetTask() == b->GetTask() && a->GetValue() > b->GetValue());
    aiMyGroup* survivor = aSurvives ? a : b;
    aiMyGroup* other = aSurvives ? b : a;
    Remove(other);
    myForces->Join(survivor, other);
    survivor->SetBase(CountryAtCenter(survivor));
  }

  // The copy is needed because Add appends to mGroups inside the loop; groups made here are
  // therefore not split again in this pass.
  const myList<aiMyGroup*> copy = mGroups;
  for (aiMyGroup* g : copy) {
    if (g->GetVirtualType() != VGT_NONE) continue;
    while (g->GetMembers().size() > MAX_GROUP_UNITS) {
      aiMyGroup* n = myForces->CreateGroup(TSK_READY, g->GetTarget(), g->GetBase());
      n->ChangeDuty(g->GetDuty());
      aiMyUnit* first = g->GetMembers().front();
      g->Remove(first);
      n->Add(first);
      // Must follow the adding of the first unit: Add takes the base from the group's centre, and
      // that base decides below which units go along.
      Add(n);
      bool moved = false;
      const myList<aiMyUnit*> rest = g->GetMembers();
      for (aiMyUnit* u : rest) {
        const XCountry* at = CountryAt(u->GetPos());
        const bool fits = at ? IsCountry(at, n->GetBase()) : !n->GetBase();
        if (!fits) continue;
        g->Remove(u);
        n->Add(u);
        moved = true;
      }
      // When no other unit shared the first one's country, the splitting stops, even if the group
      // is still above the limit; otherwise it could crumble into single units.
      if (g->IsDegenerate() || !moved) break;
    }
  }
  // Left until the loop is over, because the copy still points to groups that may have been
  // emptied.
  myForces->RemoveDegenerateGroups();
}

// ---- Holders and searches

void aiPlan::GetEnHolders(myList<aiEnUnit*>& list) const {
  for (const aiEnGroup* g : mEnemies)
    for (aiEnUnit* u : g->GetMembers())
      if (IsCountry(CountryAt(u->GetPos()), mTarget)) list.push_back(u);
}

void aiPlan::GetMyHolders(myList<aiMyUnit*>& list) const {
  for (const aiMyGroup* g : mGroups)
    for (aiMyUnit* u : g->GetMembers())
      if (IsCountry(CountryAt(u->GetPos()), mTarget)) list.push_back(u);
}

int aiPlan::GetEnHoldersTotalHP() const {
  myList<aiEnUnit*> list;
  GetEnHolders(list);
  int sum = 0;
  for (const aiEnUnit* u : list) sum += u->GetHP();
  return sum;
}

int aiPlan::GetMyHoldersTotalHP() const {
  myList<aiMyUnit*> list;
  GetMyHolders(list);
  int sum = 0;
  for (const aiMyUnit* u : list) sum += u->GetHP();
  return sum;
}

bool aiPlan::IsInvasionPhase() const {
  if (!pData || !pData->logic_map) return true;
  static myTable<bool> tblIsMeHere;
  static myTable<bool> tblIsProhibitedForEnemy;
  ClearToMap(tblIsMeHere);
  myList<aiMyUnit*> holders;
  GetMyHolders(holders);
  myList<XPOS> positions;
  for (const aiMyUnit* u : holders) positions.push_back(u->GetPos());
  Mark(tblIsMeHere, positions);
  pData->BuildSoftProhibitedTbl(tblIsProhibitedForEnemy, EnemyColor());
  int fire = 0;
  myList<aiEnUnit*> enemies;
  GetEnUnits(enemies);
  myList<XPOS> hexes;
  for (const aiEnUnit* e : enemies) {
    hexes.clear();
    pData->GetAvailFire(hexes, e->pUnit, tblIsProhibitedForEnemy, 0, false);
    for (const XPOS& p : hexes)
      if (p.x >= 0 && p.y >= 0 && p.x < tblIsMeHere.GetWidth() && p.y < tblIsMeHere.GetHeight() &&
          tblIsMeHere(p.x, p.y)) {
        fire += e->GetWD();
        // An enemy unit counts once, however many of our holders it can reach.
        break;
      }
  }
  const int guerrilla = mTarget ? mTarget->am.amGuerilla : 0;
  // With fire 6 and 2 guerrillas the threat is 1.5 * 8 = 12, so holders with 12 points are still
  // in the invasion phase and those with 13 are not. With no holders it is always true.
  return 1.5 * (fire + guerrilla) >= GetMyHoldersTotalHP();
}

aiMyGroup* aiPlan::GetGroupToSupport(const XCountry* country,
                                     const myTable<bool>& prohibited) const {
  myList<aiMyUnit*> units;
  GetMyUnits(units);
  // The passes below use the group unchecked, so units without one must go here. A fighting group
  // in the country comes first, then one standing there, then one that can move in.
  units.remove_if(
      [](const aiMyUnit* u) { return !u->GetGroup() || !u->GetGroup()->CanBeSupported(); });
  for (const aiMyUnit* u : units)
    if (IsCountry(CountryAt(u->GetPos()), country) && u->GetGroup()->GetTask() == TSK_COMBAT)
      return u->GetGroup();
  for (const aiMyUnit* u : units)
    if (IsCountry(CountryAt(u->GetPos()), country)) return u->GetGroup();
  if (!pData || !pData->logic_map || !country) return nullptr;
  const XLogicMap* map = pData->logic_map;
  myList<XPOS> reach;
  for (const aiMyUnit* u : units) {
    reach.clear();
    pData->GetAvailMovement(reach, u->pUnit, prohibited, 0, false);
    for (const XPOS& p : reach) {
      // Only hexes whose coordinates differ by an even number are looked up on the map.
      const bool valid = p.x >= 0 && p.y >= 0 && p.x < map->GetWidth() && p.y < map->GetHeight() &&
                         (p.x - p.y) % 2 == 0;
      if (valid && map->GetCountry(p.x, p.y) == static_cast<uint32_t>(country->id))
        return u->GetGroup();
    }
  }
  return nullptr;
}

aiEnGroup* aiPlan::GetFreeFarestEnGroup() const {
  const aiMyGroup* main = GetMainGroup();
  aiEnGroup* best = nullptr;
  int bestDistance = 0;
  for (aiEnGroup* e : mEnemies) {
    if (e->GetKind() != EGT_SABOTEUR || (main && main->IsEnemy(e))) continue;
    int nearest = FAR;
    const XPOS c = e->GetCenter();
    // An enemy is as far as our nearest group: distances 3 and 7 count as 3, so one at 5 and 6 is
    // chosen before it. One at distance 0 is not chosen at all.
    for (const aiMyGroup* g : mGroups) nearest = std::min(nearest, HexDistance(c, g->GetCenter()));
    if (nearest > bestDistance) {
      bestDistance = nearest;
      best = e;
    }
  }
  return best;
}

aiMyUnit* aiPlan::GetFreeNearestUnit(const aiEnGroup* enemy) const {
  if (!pData || !pData->logic_map) return nullptr;
  static myTable<bool> tblIsProhibited;
  static myTable<int> aShortest;
  pData->BuildVerySoftProhibitedTbl(tblIsProhibited, SideColor());
  myList<XPOS> starts;
  for (const aiEnUnit* u : enemy->GetMembers()) starts.push_back(u->GetPos());
  // One flood from all the enemy's units together gives the costs, so each of our units needs just
  // a lookup instead of a search of its own.
  pData->logic_map->GetNearestAreas(aShortest, UNIT_ABILITY(1), starts, 10, 500, true,
                                    tblIsProhibited, COST_IMPASSABLE);
  aiMyUnit* best = nullptr;
  // Starting at the impassable cost with a strict comparison leaves out units the flood did not
  // reach; null is returned if that holds for all.
  int least = COST_IMPASSABLE;
  for (const aiMyGroup* g : mGroups) {
    if (g->GetDuty() != DT_LAND) continue;
    for (aiMyUnit* u : g->GetMembers()) {
      const XPOS p = u->GetPos();
      const int cost = aShortest(p.x, p.y);
      if (cost < least) {
        least = cost;
        best = u;
      }
    }
  }
  return best;
}

// ---- Free functions

bool GreaterPriority(const aiPlan* a, const aiPlan* b) {
  // NaN compares false with everything and would break the ordering a sort relies on, so it ranks
  // as infinity, ahead of all finite priorities.
  const auto key = [](double p) { return std::isnan(p) ? HUGE_VAL : p; };
  return key(a->GetPriority()) > key(b->GetPriority());
}

double GetPriorityOfFuturePlan(const XGameData* game, const XCountry* c) {
  if (!game || !c || !game->player) return 0.0;
  const COLOR enemy = game->GetOpponentColor();
  double p = 0.0;
  if (c->isDisclosed()) p += 1.5 * c->am.amContribution;
  p += game->IsEnemyTotalControl(c) ? 1.5 * c->am.amTotalRevenue : double(c->am.amTotalRevenue);
  // Guerrillas help us where the other side has attacked and resist us elsewhere: 2 of them give
  // +2, or -2, or -6 in a virgin country.
  if (c->WasAttackedBy(enemy))
    p += c->am.amGuerilla;
  else
    p -= (c->isVirgin() ? 3.0 : 1.0) * c->am.amGuerilla;
  // Attacking a virgin country is made less attractive by neighbours the enemy holds or may be
  // secretly allied with.
  if (c->isVirgin()) {
    for (const XCountry* n : Neighbors(c)) {
      if (game->IsEnemyTotalControl(n)) p -= n->am.amTotalRevenue;
      const double ally =
          aiUtil::theUtil ? aiUtil::theUtil->GetProbabilityToBeEnSecretAlly(n) : 0.0;
      p -= ally * n->am.amDisclosure;
    }
  }
  const auto listed = [&](const myList<unsigned int>& list) {
    return std::find(list.begin(), list.end(), static_cast<unsigned>(c->id)) != list.end();
  };
  // The two bonuses add up, so a country on both victory lists gains 100.
  if (listed(game->player->victory_list)) p += 50.0;
  if (game->opponent && listed(game->opponent->victory_list)) p += 50.0;
  return p;
}

double GetFactorOfEfficiency(AI_DUTY duty, double turns) {
  // The factor is 1 at the target and falls with distance: at 4 turns it is 1 / (1 + 0.2 * 8),
  // about 0.38, which leaves a naval group about 0.15 and an amphibious one about 0.08.
  const double f = 1.0 / (1.0 + 0.2 * std::pow(turns, 1.5));
  switch (duty) {
    case DT_AMPH:
      return f * 0.2;
    case DT_NONE:
    case DT_LAND:
      return f;
    case DT_NAVAL:
      return f * 0.4;
    default:
      QN_assert_failed("0", __FILE__, __LINE__);
      return 0.0;
  }
}

bool AreClose(const aiMyGroup* a, const aiMyGroup* b, aiContactCache& contacts) {
  // Both directions are asked of b for each unit of a, so one loop is enough.
  for (const aiMyUnit* u : a->GetMembers())
    if (b->CanBeDamaged(u, contacts) || b->CanDamage(u->GetPos(), contacts)) return true;
  return false;
}

bool AreVeryClose(const aiMyGroup* a, const aiMyGroup* b, aiContactCache& contacts) {
  // CanMoveOn covers one direction only, so the second loop asks the same with the groups
  // exchanged.
  for (const aiMyUnit* u : a->GetMembers())
    if (b->CanMoveOn(u->GetPos(), contacts)) return true;
  for (const aiMyUnit* u : b->GetMembers())
    if (a->CanMoveOn(u->GetPos(), contacts)) return true;
  return false;
}

}  // namespace Windows
