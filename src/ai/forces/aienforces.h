// The first opponent's picture of the enemy: groups of enemy units that stand
// together, and the forces that own them.
#pragma once

#include "ai/core/aiunit.h"
#include "rules/data/helpers.h"

namespace Windows {

class XCountry;
class XGameData;
class XUnit;
class aiManager;

// What an enemy group means to the opponent (the label ShowTask shows).
enum AI_ENGROUP_TYPE : int32_t {
  EGT_INVADER = 0,   // "inv"
  EGT_COMBAT = 1,    // "cmb"
  EGT_ACTIVE = 2,    // "act"
  EGT_SABOTEUR = 3,  // "sbt"
  EGT_TARGET = 4,    // "trg"
  EGT_BORDER = 5,    // "brd"
  EGT_DEFENDER = 6,  // "dfn"
};

// Enemy units in descending order of value; owns them.
class aiEnGroup {
 public:
  // Takes the next id; alive.
  aiEnGroup(AI_ENGROUP_TYPE kind, XCountry* target, XCountry* home);
  ~aiEnGroup();
  aiEnGroup(const aiEnGroup&) = delete;
  aiEnGroup& operator=(const aiEnGroup&) = delete;

  // Wraps the unit; it goes before the first member of lower value.
  aiEnUnit* Add(XUnit* unit);
  // Deletes the members with fewer than 1 hit point; a group left empty is
  // no longer alive.
  void RemoveDead();
  // Shows " G<id>:<label>" over every member.
  void ShowTask() const;

  int GetID() const { return mId; }
  AI_ENGROUP_TYPE GetKind() const { return mKind; }
  void SetKind(AI_ENGROUP_TYPE kind) { mKind = kind; }
  XCountry* GetHome() const { return mHome; }
  XCountry* GetTarget() const { return mTarget; }
  // Sum of the members' values.
  int GetValue() const;
  bool IsAlive() const { return mAlive != 0; }
  const myList<aiEnUnit*>& GetMembers() const { return mMembers; }

  static int next_id;
  static XGameData* pData;

 private:
  int mId = 0;
  AI_ENGROUP_TYPE mKind = EGT_DEFENDER;
  XCountry* mTarget = nullptr;
  XCountry* mHome = nullptr;
  int mAlive = 1;
  myList<aiEnUnit*> mMembers;
};

// The live enemy groups and those dropped since the last regrouping (kept
// so pointers to them stay valid); owns both.
class aiEnForces {
 public:
  // Registers itself as the plans' enemy forces.
  aiEnForces();
  ~aiEnForces();
  aiEnForces(const aiEnForces&) = delete;
  aiEnForces& operator=(const aiEnForces&) = delete;

  // A new live group, appended.
  aiEnGroup* CreateGroup(AI_ENGROUP_TYPE kind, XCountry* home = nullptr,
                         XCountry* target = nullptr);
  const myList<aiEnGroup*>& GetGroups() const { return mGroups; }

  // The regrouping of the enemy units, filled by the enemy grouping; until
  // then the groups stay as they are.
  void UpdateGroups(const aiManager* manager, const myList<XUnit*>& enemyUnits) {}
  // RemoveDead on every live group; groups left empty are dropped.
  void RemoveDead();
  void ShowTask() const;
  // Frees the fire-range tables of every member of every live group.
  void FlushFireRangeBuffers();

  static XGameData* pData;

 private:
  myList<aiEnGroup*> mDropped;
  myList<aiEnGroup*> mGroups;
};

}  // namespace Windows
