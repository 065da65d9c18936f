// A plan of the first opponent's strategic manager: the own groups working
// on one target country, the enemy groups defending it, its bases, force
// estimates, priority and type; and the free functions of plan priority,
// efficiency and closeness of groups.
#pragma once

#include <cstdint>

#include "ai/core/aiplanlink.h"
#include "ai/forces/aimyforces.h"
#include "rules/data/helpers.h"
#include "rules/data/hooks.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class XStream;
class aiBlockIn;
class aiEnGroup;
class aiEnForces;
class aiEnUnit;
class aiMyGroup;
class aiMyUnit;

enum AI_PLAN : int32_t {
  PLN_OFFENSIVE = 0,  // "OFN"
  PLN_DEFENSIVE = 1,  // "DFN"
  PLN_HUNT = 2,       // "DRG"; nothing computes it
  PLN_AVIATION = 3,   // the aviation plan; provisional type while loading
};

class aiPlan : public aiPlanLink {
 public:
  // The distance the nearest-group searches start from.
  static constexpr int FAR = 16843009;
  // Real groups with more units are split by JoinGroups.
  static constexpr size_t MAX_GROUP_UNITS = 25;

  // No groups; stored factor 1.5; the bases are computed when the target is
  // set (null only for the aviation plan).
  aiPlan(AI_PLAN type, const XCountry* target);
  // Releases every group.
  ~aiPlan() override;
  aiPlan(const aiPlan&) = delete;
  aiPlan& operator=(const aiPlan&) = delete;

  // The target's id; 0 without a target.
  int GetID() const override;
  // Both null, or both set with one id.
  static bool AreSameID(const aiPlan* a, const aiPlan* b);
  const XCountry* GetTarget() const { return mTarget; }
  const myList<aiMyGroup*>& GetGroups() const { return mGroups; }
  double GetPriority() const { return mPriority; }
  void SetPriority(double priority) { mPriority = priority; }
  double GetStoredFactor() const { return mFactor; }
  const myList<const XCountry*>& GetBases() const { return mBases; }
  const myList<aiEnGroup*>& GetEnemies() const { return mEnemies; }

  // ---- Membership

  // Reports "! pMyGroup->GetPlan()" for a planned group (and adds it all the
  // same); appends it and makes this its plan; a real group that is not
  // degenerate gets the country at its centre as base; the group's target
  // becomes the plan's.
  void Add(aiMyGroup* group) override;
  // Takes the group (by id) out; "0" when absent. Its turns become 0.0 (the
  // old ones kept as previous); a real non-degenerate group's target and
  // base become the country at its centre, otherwise its target is cleared.
  void Remove(aiMyGroup* group) override;
  // Every group leaves free and ready.
  void RemoveAllGroups();
  // Every group leaves, and nothing else of it is touched (its units may be
  // gone, as when the manager goes with the game's last turn).
  void DetachAllGroups();
  // The same for all groups but holders (avoiding in their own base) and
  // pursuers.
  void RemoveAlmostAllGroups();
  // The first group of duty DT_LAND, or null.
  aiMyGroup* GetMainGroup() const;
  bool IsMember(const aiMyGroup* group) const;
  void GetMyUnits(myList<aiMyUnit*>& list) const;
  void GetEnUnits(myList<aiEnUnit*>& list) const;

  // ---- Enemies

  void UpdateEnemies(const myList<aiEnGroup*>& list) { mEnemies = list; }
  bool IsEnemy(const aiEnGroup* group) const;
  bool HasCommonEnemies(const aiMyGroup* group) const;
  // The enemy whose centre is nearest the group's (the first of equals);
  // strict skips targets; a naval group skips enemies standing in a country.
  aiEnGroup* GetNearestEnGroup(const aiMyGroup* group, bool strict) const;

  // ---- Estimates

  double GetValueOfMyForces(AI_UNIT_KIND kind) const;
  // Group values, weighted by GetFactorOfEfficiency(duty, turns) when asked.
  double GetEstMyForces(bool weighted) const;
  double GetEstMyLandForces(bool weighted) const;
  double GetEstMyNavalForces(bool weighted) const;
  // Enemy groups, guerrilla money of an unattacked target (x1.3) and the
  // money of enemy-held countries around it (x1.5).
  double GetEstEnForces() const;
  double GetEstEnLandForces() const;
  double GetEstEnNavalForces() const;
  // Enemy over own estimate; infinite or NaN when the own one is 0.
  double GetEstEnToMyRatio(bool weighted) const;
  double GetEstEnToMyLandRatio(bool weighted) const;
  double GetEstEnToMyNavalRatio(bool weighted) const;
  // The own forces m are not above k times the enemy's, k = 2.5 - m / 16
  // held to 1.5..2.0 (naval: strictly below).
  bool IsLandSupportNeeded(bool weighted) const;
  bool IsNavalSupportNeeded(bool weighted) const;
  bool IsSupportNeeded(bool weighted) const;
  // The factor of the support need for own forces m.
  static double SupportFactor(double m);

  // ---- State

  // The side has total control of the target.
  bool IsCompleted() const;
  // No groups; for the aviation plan, the side has no planes.
  bool IsDegenerate() const;
  // PLN_DEFENSIVE when the enemy's land forces are at least 1.5 times the
  // weighted own ones, else PLN_OFFENSIVE.
  AI_PLAN GetType() const;
  AI_PLAN GetPlanType() const { return mType; }
  void SetPlanType(AI_PLAN type) { mType = type; }
  // Turns, type, then the tasks and victims of the groups.
  void Update();
  // The hunt of a plan of type PLN_HUNT (which no estimate gives): while the
  // main group stays twice as strong as its enemies, the farthest free
  // saboteur group gets a pursuing group of twice its value made of the
  // nearest land units; the last one formed goes back into the main group.
  void HuntSplit();
  // The saved-game block (aiblock.cpp): the plan's record from its type on.
  // Load takes each group that has no plan yet and appends each base once.
  bool Save(XStream& stream) const;
  bool Load(aiBlockIn& in, const aiMyForces& mine, const aiEnForces& enemies);
  // "P <id> : G.. vs G.." as one debug line.
  void ShowStatusQuo() const;
  // A display order (code 164) over the target's city with the plan's text.
  void Show(COMMAND_DATA& cd) const;

  // ---- Priority, bases, goals

  void UpdatePriority();
  // Appends the target's neighbours under the side's total control.
  static void GetBases(myList<const XCountry*>& out, const XCountry* target);
  void UpdateBases();
  // Every base is under the side's total control (true without bases).
  bool AreBasesOK() const;
  bool IsTargetSuspiciousVirgin() const;
  // The target, a ring of one hex around it and the hexes next to its
  // defenders.
  void BuildToTbl(myTable<bool>& out, const myTable<bool>& prohibited) const;
  // The hexes from which the unit, within `turns`, can fire on the target's
  // defenders (or on the target while it has guerrilla money); widened by a
  // hex with `ring`.
  void BuildToTbl(myTable<bool>& out, const aiMyUnit* unit, int turns, bool ring,
                  const myTable<bool>& prohibited,
                  const myTable<bool>& reachProhibited) const override;
  // Joins groups that are close (see the .cpp) and splits real groups of
  // more than MAX_GROUP_UNITS units.
  void JoinGroups(const myTable<bool>& prohibited, aiMyGroup* except, bool strict);

  // ---- Holders and searches

  void GetEnHolders(myList<aiEnUnit*>& list) const;
  void GetMyHolders(myList<aiMyUnit*>& list) const;
  int GetEnHoldersTotalHP() const;
  int GetMyHoldersTotalHP() const;
  // 1.5 x (fire power of the enemies able to fire on the holders + the
  // target's guerrilla money) is at least the holders' hit points.
  bool IsInvasionPhase() const;
  // The group of a fighting unit standing in the country, else of any unit
  // there, else of the first that can reach it this turn; only groups that
  // can be supported.
  aiMyGroup* GetGroupToSupport(const XCountry* country, const myTable<bool>& prohibited) const;
  // Appends the plan's transport groups, in the plan's order.
  void GetMyGroups(myList<aiMyMobileGroup*>& list) const;
  // Every transport group drops its latecomers; each unit that left one
  // goes into a new invading group of this plan.
  void SeparateMobileGroups();
  // Transport groups without passengers leave the plan.
  void RemoveTransportsWithoutPassangers();
  // The saboteur group farthest from the plan's groups, not an enemy of the
  // main group; null when none.
  aiEnGroup* GetFreeFarestEnGroup() const;
  // The unit of a land group of the plan nearest the enemy group by
  // movement cost; null when none is reached.
  aiMyUnit* GetFreeNearestUnit(const aiEnGroup* enemy) const;

 private:
  void Release(aiMyGroup* group);

  AI_PLAN mType = PLN_OFFENSIVE;
  const XCountry* mTarget = nullptr;
  myList<aiEnGroup*> mEnemies;
  double mFactor = 1.5;
  double mPriority = 0.0;
  myList<const XCountry*> mBases;
  myList<aiMyGroup*> mGroups;
};

// a before b when a's priority is greater; NaN counts as +infinity.
bool GreaterPriority(const aiPlan* a, const aiPlan* b);

// The worth of attacking the country (may be negative).
double GetPriorityOfFuturePlan(const XGameData* game, const XCountry* country);
// 1 / (1 + 0.2 t^1.5), times 0.2 for DT_AMPH and 0.4 for DT_NAVAL; "0" and
// 0.0 for any other duty than those and DT_NONE, DT_LAND.
double GetFactorOfEfficiency(AI_DUTY duty, double turns);
// For some unit u of a, u can damage b or b can damage u.
bool AreClose(const aiMyGroup* a, const aiMyGroup* b, aiContactCache& contacts);
// One group can move onto a hex of the other's units.
bool AreVeryClose(const aiMyGroup* a, const aiMyGroup* b, aiContactCache& contacts);

}  // namespace Windows
