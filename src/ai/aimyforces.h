// The first opponent's own forces: groups of own units with a task, the
// countries they work on, and the forces that own every group.
#pragma once

#include "ai/aiunit.h"
#include "rules/data/helpers.h"

namespace Windows {

class XCountry;
class XGameData;
class XUnit;

// Task of a group (the label ShowTask shows).
enum AI_TASK : int32_t {
  TSK_COMBAT = 0,     // "cmb": enemy groups in contact
  TSK_INVASION = 1,   // "inv": moves on its target's capital
  TSK_PURSUE = 2,     // "prs": attacks its victim
  TSK_AVOID = 3,      // "avd": holds a country
  TSK_MOBILE = 4,     // "mbl": a transport group; never changes
  TSK_MOVE = 5,       // "mov": moves toward its victim
  TSK_READY = 6,      // "rdy": idle
  TSK_ANY = 7,        // wildcard of the queries
};

enum AI_DUTY : int32_t { DT_NONE = 0, DT_AMPH = 1, DT_LAND = 2, DT_NAVAL = 3, DT_ANY = 4 };

enum AI_VIRTUAL_GROUP_TYPE : int32_t {
  VGT_NONE = 0,        // a group of units
  VGT_GUERILLA = 1,    // guerrilla money of an invaded country
  VGT_TREASURE = 2,    // bank money of a country under total control
  VGT_DISCLOSURE = 3,  // money of a hidden ally
  VGT_ANY = 4,
};

// A group of own units. Members stand in descending order of value
// (transports aside), a new unit after members of equal value.
class aiMyGroup {
 public:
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
  // Deletes the members whose unit has fewer than 1 hit point.
  void RemoveDead();
  virtual bool IsDegenerate() const { return mMembers.empty(); }

  int GetID() const { return mId; }
  AI_TASK GetTask() const { return mTask; }
  // Ignored while the task is TSK_MOBILE.
  void SetTask(AI_TASK task);
  AI_DUTY GetDuty() const { return mDuty; }
  const XCountry* GetBase() const { return mBase; }
  const myList<aiMyUnit*>& GetMembers() const { return mMembers; }
  // Shows " G<id>:<label>" over every member.
  void ShowTask() const;

  static int next_id;
  static XGameData* pData;

 private:
  int mId = 0;
  AI_TASK mTask = TSK_READY;
  AI_DUTY mDuty = DT_LAND;
  const XCountry* mTarget = nullptr;
  const XCountry* mBase = nullptr;
  myList<aiMyUnit*> mMembers;
};

// Every own group, in creation order; owns them.
class aiMyForces {
 public:
  // Registers itself as the plans' own forces.
  aiMyForces();
  ~aiMyForces();
  aiMyForces(const aiMyForces&) = delete;
  aiMyForces& operator=(const aiMyForces&) = delete;

  // A new group, appended.
  aiMyGroup* CreateGroup(AI_TASK task, const XCountry* target, const XCountry* base);
  const myList<aiMyGroup*>& GetGroups() const { return mGroups; }

  // Steps of the turn that the strategic groups fill; until then they leave
  // the forces as they are.
  void Group(const myList<XUnit*>& units) {}
  void CreateVirtualGroups(AI_VIRTUAL_GROUP_TYPE type) {}
  void RemoveNotUsedVirtualGroups() {}
  void DismissGroups() {}

  // RemoveDead on every group, then the groups left without members go.
  void RemoveDead();
  void ShowTask() const;

  static XGameData* pData;

 private:
  myList<aiMyGroup*> mGroups;
};

}  // namespace Windows
