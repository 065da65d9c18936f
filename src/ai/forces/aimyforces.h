// The first opponent's own forces: groups of own units with a task, the
// countries they work on, and the forces that own every group.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ai/core/aiplanlink.h"
#include "ai/core/aiunit.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class XStream;
class XUnit;
class aiBlockIn;
class aiEnGroup;
class aiEnForces;
class aiMyForces;
class aiMyGroup;

// Task of a group (the label ShowTask shows).
enum AI_TASK : int32_t {
  TSK_COMBAT = 0,    // "cmb": enemy groups in contact
  TSK_INVASION = 1,  // "inv": moves on its target's capital
  TSK_PURSUE = 2,    // "prs": attacks its victim
  TSK_AVOID = 3,     // "avd": holds a country
  TSK_MOBILE = 4,    // "mbl": a transport group; never changes
  TSK_MOVE = 5,      // "mov": moves toward its victim
  TSK_READY = 6,     // "rdy": idle
  TSK_ANY = 7,       // wildcard of the queries
};

enum AI_DUTY : int32_t { DT_NONE = 0, DT_AMPH = 1, DT_LAND = 2, DT_NAVAL = 3, DT_ANY = 4 };

enum AI_VIRTUAL_GROUP_TYPE : int32_t {
  VGT_NONE = 0,        // a group of units
  VGT_GUERILLA = 1,    // guerrilla money of an invaded country
  VGT_TREASURE = 2,    // bank money of a country under total control
  VGT_DISCLOSURE = 3,  // money of a hidden ally
  VGT_ANY = 4,
};

// The reach (aiMyGroup's) and the fired-on hexes of units, searched once per
// unit id for one prohibition table (which must outlive the cache), for the
// loops that ask many groups about many units while no unit moves.
class aiContactCache {
 public:
  explicit aiContactCache(const myTable<bool>& prohibited) : mProhibited(prohibited) {}
  aiContactCache(const aiContactCache&) = delete;
  aiContactCache& operator=(const aiContactCache&) = delete;

  // The unit's movement this turn, one turn more after the combat phase, in
  // the order the search found it.
  const myList<XPOS>& Reach(const aiUnit* unit);
  // The hexes the unit can fire on this turn: whether the search found any,
  // and the cells (x + width * y) of those on the map, ascending.
  struct Fire {
    bool any = false;
    std::vector<int64_t> cells;
  };
  const Fire& FireOf(const aiUnit* unit);

 private:
  const myTable<bool>& mProhibited;
  std::unordered_map<uint32_t, myList<XPOS>> mReach;
  std::unordered_map<uint32_t, Fire> mFire;
};

// A group of own units. Members stand in descending order of value
// (transports aside), a new unit after members of equal value.
class aiMyGroup {
 public:
  // The impassable cost as a number: turns to target of a new group.
  static constexpr double NO_TURNS = 16843009.0;

  // Takes the next id; duty DT_LAND.
  aiMyGroup(AI_TASK task, const XCountry* target, const XCountry* base);
  // Deletes the members.
  virtual ~aiMyGroup();
  aiMyGroup(const aiMyGroup&) = delete;
  aiMyGroup& operator=(const aiMyGroup&) = delete;

  virtual AI_VIRTUAL_GROUP_TYPE GetVirtualType() const { return VGT_NONE; }
  // Wraps the unit and adds the wrapper.
  void Add(XUnit* unit);
  // Reports "! pUnit->GetGroup()" for a unit of a group; inserts it by value
  // and makes this group its group.
  virtual void Add(aiMyUnit* unit);
  // Takes the member with the unit's id out and clears its group; the
  // wrapper is not deleted.
  virtual void Remove(aiMyUnit* unit);
  // Clears every member's group and empties the list; wrappers are kept.
  void RemoveAll();
  // Deletes the members whose unit has fewer than 1 hit point.
  void RemoveDead();
  // Sum of the members' values.
  virtual int GetValue() const;
  virtual bool IsDegenerate() const { return mMembers.empty(); }
  // Value-weighted mean turns until the members can fire on a hex marked in
  // target; infinite or NaN for a group without value.
  virtual double GetTurnsTo(const myTable<bool>& target, const myTable<bool>& prohibited) const;
  // Neither pursuing nor mobile, and a duty above DT_NONE.
  virtual bool CanJoin() const;

  int GetID() const { return mId; }
  AI_TASK GetTask() const { return mTask; }
  // Ignored while the task is TSK_MOBILE.
  void SetTask(AI_TASK task);
  AI_DUTY GetDuty() const { return mDuty; }
  AI_DUTY GetPrevDuty() const { return mPrevDuty; }
  void SetDuty(AI_DUTY duty) { mDuty = duty; }
  // The duty becomes the previous one, then the given duty is set.
  void ChangeDuty(AI_DUTY duty) {
    mPrevDuty = mDuty;
    mDuty = duty;
  }
  // The previous duty becomes the duty; ability 2 makes it DT_AMPH, 3 DT_NAVAL.
  void ApplyAbility(UNIT_ABILITY ability);
  const XCountry* GetBase() const { return mBase; }
  void SetBase(const XCountry* base) { mBase = base; }
  // The target country, or the country at the centre when there is none.
  const XCountry* GetTarget() const;
  void SetTarget(const XCountry* target) { mTarget = target; }
  aiPlanLink* GetPlan() const { return pPlan; }
  void SetPlan(aiPlanLink* plan) { pPlan = plan; }
  aiEnGroup* GetVictim() const { return pVictim; }
  void SetVictim(aiEnGroup* victim) { pVictim = victim; }
  XPOS GetPosition() const { return mPosition; }
  void SetPosition(XPOS pos) { mPosition = pos; }
  double GetTurnsToTarget() const { return mTurnsToTarget; }
  double GetPrevTurnsToTarget() const { return mPrevTurnsToTarget; }
  // Keeps the last value as the previous one.
  void SetTurnsToTarget(double turns);
  void SetPrevTurnsToTarget(double turns) { mPrevTurnsToTarget = turns; }
  const myList<aiMyUnit*>& GetMembers() const { return mMembers; }

  // The member nearest the value-weighted centre (the earliest of equally
  // near ones); the search starts at (0, 0), which stays the result when no
  // member is strictly nearer. The position field for a group without value.
  XPOS GetCenter() const;
  void Stand(bool stand);
  // A live victim becomes EGT_TARGET; a dead one is cleared and the task,
  // unless mobile, becomes TSK_READY.
  void UpdateVictim();
  // Duty from the members' abilities, then the task from enemies, victim and
  // position.
  void UpdateTask();
  // Shows the text over every member.
  void UpdateThoughts(const char* text) const;
  // Shows " G<id>:<label>" over every member.
  void ShowTask() const;

  int GetValueOf(AI_UNIT_KIND kind) const;
  int GetValueOf(UNIT_ABILITY ability) const;
  int GetEnValue() const;
  double GetEnToMyRatio() const;
  int GetFirePower() const;
  bool GetUtility(AI_UNIT_KIND kind) const;
  bool IsMember(const XUnit* unit) const;
  // All value in the first member's kind; an empty group is reported and solid.
  bool IsSolid() const;

  void AddEnemy(aiEnGroup* group);
  void RemoveEnemy(aiEnGroup* group);
  void ClearEnemies() { mEnemies.clear(); }
  bool HasEnemies() const { return !mEnemies.empty(); }
  bool IsEnemy(const aiEnGroup* group) const;
  const myList<aiEnGroup*>& GetEnemies() const { return mEnemies; }
  void GetEnUnits(myList<aiEnUnit*>& list) const;
  // Some enemy group has its home in GetTarget().
  bool HasMainEnemies() const;
  bool HasEnemiesToCombat(const myTable<bool>& prohibited) const;

  // Reach of the members: this turn's movement, one turn more after the
  // combat phase.
  bool CanMoveOn(const XPOS& pos, const myTable<bool>& prohibited) const;
  bool CanDamage(const XPOS& pos, const myTable<bool>& prohibited) const;
  bool CanBeDamaged(const aiUnit* enemy, const myTable<bool>& prohibited) const;
  // The same with the searches taken from (and kept in) `contacts`.
  bool CanMoveOn(const XPOS& pos, aiContactCache& contacts) const;
  bool CanDamage(const XPOS& pos, aiContactCache& contacts) const;
  bool CanBeDamaged(const aiUnit* enemy, aiContactCache& contacts) const;

  bool CanBeSupported() const;
  bool CanBeDismissed() const;

  // The saved-game block (aiblock.cpp): the group's record from its id on.
  // Load takes only living units of the side with a kind, each once.
  bool Save(XStream& stream) const;
  bool Load(aiBlockIn& in);

  // Whether the group may enter its target this turn.
  int bInvasion = 0;

  static int next_id;
  static XGameData* pData;

 private:
  int mId = 0;
  AI_TASK mTask = TSK_READY;
  AI_DUTY mDuty = DT_LAND;
  AI_DUTY mPrevDuty = DT_LAND;
  const XCountry* mTarget = nullptr;
  const XCountry* mBase = nullptr;
  myList<aiEnGroup*> mEnemies;
  aiEnGroup* pVictim = nullptr;
  aiPlanLink* pPlan = nullptr;
  XPOS mPosition;
  myList<aiMyUnit*> mMembers;
  double mTurnsToTarget = NO_TURNS;
  double mPrevTurnsToTarget = NO_TURNS;
};

// Smaller turns to target first; not-a-number counts as infinite.
bool LessTurnsToTarget(const aiMyGroup* a, const aiMyGroup* b);
// Some enemy group of a is an enemy of b.
bool HaveCommonEnemies(const aiMyGroup* a, const aiMyGroup* b);

// A unit kind to buy and the hex to place it on.
struct AI_PURCHASE {
  AI_UNIT_KIND kind = UK_INFA;
  XPOS pos;
};

// Money to spend in one country, standing for units to come.
class aiMyVirtualGroup : public aiMyGroup {
 public:
  // Position: the base country's capital.
  aiMyVirtualGroup(AI_VIRTUAL_GROUP_TYPE type, const XCountry* target, const XCountry* base);
  ~aiMyVirtualGroup() override;

  AI_VIRTUAL_GROUP_TYPE GetVirtualType() const override { return mType; }
  // The value field when set, else the base country's money of the type.
  int GetValue() const override;
  bool IsDegenerate() const override { return false; }
  double GetTurnsTo(const myTable<bool>& target, const myTable<bool>& prohibited) const override;
  bool CanJoin() const override { return false; }

  void SetValue(int value) { mValue = value; }
  myList<AI_PURCHASE*>& GetPurchases() { return mPurchases; }
  const myList<AI_PURCHASE*>& GetPurchases() const { return mPurchases; }

 private:
  AI_VIRTUAL_GROUP_TYPE mType = VGT_NONE;
  int mValue = 0;
  myList<AI_PURCHASE*> mPurchases;
};

class aiMove;

// A group built around one land transport: the transport first, then the
// passengers it is to carry. Its maneuvers are one small step of its turn
// each: a pair of moves (a start move of the members and a move with one
// target hex per member, whose parent it is), which the caller executes and
// deletes. Members that leave during the turn wait in the free list.
class aiMyMobileGroup : public aiMyGroup {
 public:
  // Task TSK_MOBILE, no transport yet.
  aiMyMobileGroup(const XCountry* target, const XCountry* base);
  // Deletes the units still in the free list (nobody else holds them).
  ~aiMyMobileGroup() override;

  // As many members as the transport has passenger places, plus one.
  bool IsComplete() const;
  using aiMyGroup::Add;
  // A land transport becomes the transport ("! pTransport" when there is
  // one already); another unit is reported when the group is complete.
  void Add(aiMyUnit* unit) override;
  void Remove(aiMyUnit* unit) override;
  // Turns the transport needs to reach the target table; NO_TURNS without
  // a transport.
  double GetTurnsTo(const myTable<bool>& target, const myTable<bool>& prohibited) const override;

  aiMyUnit* GetTransport() const { return pTransport; }
  // Appends every member but the first.
  void GetPassangers(myList<aiMyUnit*>& out) const;
  const myList<aiMyUnit*>& GetFreeUnits() const { return mFree; }
  // Appends the free units and empties the free list.
  void MoveFreeUnitsTo(myList<aiMyUnit*>& out);
  // Passengers not aboard leave for the free list.
  void DropLatecomers();
  // The passenger is inside this group's transport.
  bool IsAboard(const aiMyUnit* unit) const;

  // The next maneuver (the child move of a new pair), or null. The hard
  // table holds the hexes our units may not enter, the soft one those they
  // should avoid, the danger table the enemy fire power on every hex.
  aiMove* GetManeuver(const myTable<bool>& hard, const myTable<bool>& soft,
                      const myTable<int>& danger);
  aiMyUnit* GetUnitToLoad(const myTable<bool>& hard, const myTable<bool>& soft,
                          const myTable<int>& danger) const;
  aiMove* CloseUp(aiMyUnit* passenger, const myTable<bool>& hard);
  aiMove* Load(aiMyUnit* passenger);
  aiMyUnit* GetUnitToUnload() const;
  aiMove* Unload(const myTable<bool>& hard, const myTable<bool>& soft);
  aiMove* Drive(const myTable<bool>& hard, const myTable<bool>& soft, const myTable<int>& danger);
  aiMove* AlarmDrop(const myTable<bool>& hard, const myTable<bool>& soft,
                    const myTable<int>& danger);

 private:
  // A pair of moves in which the named members go to the given hexes.
  aiMove* Maneuver(std::initializer_list<std::pair<const aiMyUnit*, XPOS>> steps) const;
  // The goal area of the group's plan for the unit within k turns.
  void Goal(myTable<bool>& out, const aiMyUnit* unit, int k, bool ring, const myTable<bool>& hard,
            const myTable<bool>& soft) const;
  // The unit leaves for the free list.
  void Free(aiMyUnit* unit);

  aiMyUnit* pTransport = nullptr;
  myList<aiMyUnit*> mFree;
};

// Every own group, in creation order; owns them.
class aiMyForces {
 public:
  // Registers itself as the plans' own forces.
  aiMyForces();
  ~aiMyForces();
  aiMyForces(const aiMyForces&) = delete;
  aiMyForces& operator=(const aiMyForces&) = delete;

  // Groups every own unit with a kind (no cities) around the first free
  // one, by contact within one country; transports alone, amphibious and
  // naval groups pure.
  void Group(const myList<XUnit*>& units);
  // A new group, appended.
  aiMyGroup* CreateGroup(AI_TASK task, const XCountry* target, const XCountry* base);
  // A virtual group for every enabled country that meets the type's test.
  void CreateVirtualGroups(AI_VIRTUAL_GROUP_TYPE type);
  // Null, after the assertion "0", when no group has the id.
  aiMyGroup* GetGroup(int id) const;
  const myList<aiMyGroup*>& GetGroups() const { return mGroups; }
  // Appends every group passing all tests; the wildcards and null countries
  // pass everything.
  void GetGroups(myList<aiMyGroup*>& list, bool freeOnly, const XCountry* base,
                 const XCountry* target, AI_TASK task, AI_VIRTUAL_GROUP_TYPE type,
                 AI_DUTY duty) const;
  void GetVirtualGroups(myList<aiMyGroup*>& list, AI_VIRTUAL_GROUP_TYPE type) const;
  aiMyVirtualGroup* GetFreeVirtualGroup(const XCountry* country, const aiPlanLink* plan) const;
  // Splits the money: from keeps value, the new group (appended) the rest.
  aiMyVirtualGroup* SeparateGroup(aiMyVirtualGroup* from, int value);
  // Moves from's members into `into` and deletes from.
  void Join(aiMyGroup* into, aiMyGroup* from);
  // Deletes the group with the group's id (nothing when absent).
  void Remove(aiMyGroup* group);
  // RemoveDead on every group, then the groups left without members go.
  void RemoveDead();
  void RemoveDegenerateGroups();
  void RemoveNotUsedVirtualGroups();
  // Deletes every group of the type; a planned one is reported and leaves
  // its plan first.
  void RemoveVirtualGroups(AI_VIRTUAL_GROUP_TYPE type);
  // Splits every planned group that may be dismissed into one-unit groups
  // that keep its target and plan.
  void DismissGroups();
  void UpdateTask();
  void ShowTask() const;

  // The saved-game block's own groups and the id counter (aiblock.cpp).
  bool Save(XStream& stream) const;
  bool Load(aiBlockIn& in);

  static XGameData* pData;

 private:
  void Append(aiMyGroup* group) { mGroups.push_back(group); }

  myList<aiMyGroup*> mGroups;
};

}  // namespace Windows
