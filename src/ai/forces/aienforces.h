// The first opponent's picture of the enemy: groups of enemy units that stand
// together, the forces that own them, and the clustering that forms them.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ai/core/aiunit.h"
#include "rules/data/helpers.h"

namespace Windows {

class XCountry;
class XGameData;
class XStream;
class XUnit;
class aiBlockIn;
class aiManagerLink;
class aiMyForces;
class aiMyGroup;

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

// The hexes each unit can fire on this turn, searched once per unit id for
// one prohibition table (which must outlive the cache).
class aiFireCache {
 public:
  aiFireCache(const XGameData* data, const myTable<bool>& prohibited)
      : pData(data), mProhibited(prohibited) {}

  // In the order the search found them.
  const std::vector<XPOS>& Hexes(const XUnit* unit);
  bool Fires(const XUnit* unit, XPOS at);

 private:
  struct Entry {
    std::vector<XPOS> hexes;
    std::vector<int64_t> sorted;  // x + width * y, ascending
  };
  Entry& Get(const XUnit* unit);

  const XGameData* pData = nullptr;
  const myTable<bool>& mProhibited;
  std::unordered_map<uint32_t, Entry> mEntries;
};

// Enemy units in descending order of value; owns them.
class aiEnGroup {
 public:
  // Take the next id; alive.
  explicit aiEnGroup(AI_ENGROUP_TYPE kind) : aiEnGroup(kind, nullptr, nullptr) {}
  aiEnGroup(AI_ENGROUP_TYPE kind, XCountry* target, XCountry* home);
  // Deletes the members; the opponents are only forgotten.
  ~aiEnGroup();
  aiEnGroup(const aiEnGroup&) = delete;
  aiEnGroup& operator=(const aiEnGroup&) = delete;

  // Inserts before the first member of lower value; the unit's group field
  // is left as it is.
  void Add(aiEnUnit* unit);
  // Wraps the unit and adds the wrapper, whose group becomes this one.
  aiEnUnit* Add(XUnit* unit);
  bool IsMember(const XUnit* unit) const;
  // Takes the members with fewer than 1 hit point out; their wrappers are
  // kept until FreeDead (carriers may still name them). A group left empty
  // is no longer alive.
  void RemoveDead();
  // Deletes the wrappers RemoveDead took out.
  void FreeDead();
  // Shows " G<id>:<label>" over every member; "0" is reported for a kind
  // outside the table.
  void ShowTask() const;
  void UpdateThoughts(const char* text) const;

  int GetID() const { return mId; }
  AI_ENGROUP_TYPE GetKind() const { return mKind; }
  void SetKind(AI_ENGROUP_TYPE kind) { mKind = kind; }
  XCountry* GetHome() const { return mHome; }
  void SetHome(XCountry* home) { mHome = home; }
  XCountry* GetTarget() const { return mTarget; }
  void SetTarget(XCountry* target) { mTarget = target; }
  // Sum of the members' values, members inside a transport left out.
  int GetValue() const;
  int GetTotalHP() const;
  // Members of the kind times the kind's value.
  int GetValueOf(AI_UNIT_KIND kind) const;
  int GetValueOf(UNIT_ABILITY ability) const;
  // The member nearest the plain mean of the positions (the earliest of
  // equally near ones); the search starts at (0, 0). An empty group reports
  // "lstMembers.size()" and yields (0, 0).
  XPOS GetCenter() const;
  // The unit can fire on a member's hex this turn.
  bool CanBeDamaged(aiEnUnit* unit, const myTable<bool>& prohibited) const;
  bool CanBeDamaged(const aiEnUnit* unit, aiFireCache& fire) const;
  // Some member can fire on pos this turn.
  bool CanDamage(XPOS pos, const myTable<bool>& prohibited) const;
  bool CanDamage(XPOS pos, aiFireCache& fire) const;
  // Some member can fire on a hex set in marked this turn.
  bool CanDamage(const myTable<bool>& marked, const myTable<bool>& prohibited) const;

  bool IsAlive() const { return mAlive != 0; }
  void SetAlive(bool alive) { mAlive = alive ? 1 : 0; }
  const myList<aiEnUnit*>& GetMembers() const { return mMembers; }
  myList<aiEnUnit*>& GetMembers() { return mMembers; }
  const myList<aiMyGroup*>& GetOpponents() const { return mOpponents; }
  // The saved-game block (aiblock.cpp): the group's record from its id on.
  // Load takes only living units of the other side with a kind, each once.
  bool Save(XStream& stream) const;
  bool Load(aiBlockIn& in);
  void AddOpponent(aiMyGroup* group) { mOpponents.push_back(group); }
  void ClearOpponents() { mOpponents.clear(); }

  static int next_id;
  static XGameData* pData;

 private:
  int mId = 0;
  AI_ENGROUP_TYPE mKind = EGT_DEFENDER;
  XCountry* mTarget = nullptr;
  XCountry* mHome = nullptr;
  int mAlive = 1;
  myList<aiEnUnit*> mMembers;
  myList<aiMyGroup*> mOpponents;
  myList<aiEnUnit*> mDead;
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
  const myList<aiEnGroup*>& GetDropped() const { return mDropped; }

  // Regroups the enemy units with a kind (no cities) from scratch; a live
  // group that maps one to one onto a new group keeps its id, kind and
  // opponents. Deletes the groups dropped before; own groups must have
  // forgotten them.
  void UpdateGroups(const aiManagerLink* manager, const myList<XUnit*>& enemyUnits);
  // Sets every member's carrier to the wrapper of its unit's host, then
  // frees the wrappers of dead members.
  void UpdateUnits();
  // RemoveDead on every live group; groups left empty are dropped.
  void RemoveDead();
  // The live group with the id; null after the assertion "0".
  aiEnGroup* GetGroup(int id) const;
  // Appends the live groups with the target's and home's ids (a null
  // country matches every group).
  void GetGroups(myList<aiEnGroup*>& list, const XCountry* target, const XCountry* home) const;
  // Appends the live groups with a member standing in the country.
  void GetInvaders(myList<aiEnGroup*>& list, const XCountry* country) const;
  void GetUnits(myList<aiEnUnit*>& list) const;
  // The member wrapper with the unit's id; null for a null unit.
  aiEnUnit* GetUnit(const XUnit* unit) const;
  aiEnGroup* GetGroupFor(const XUnit* unit) const;
  void ShowTask() const;
  // Frees the fire-range tables of every member of every live group.
  void FlushFireRangeBuffers();
  // The saved-game block's live enemy groups and the id counter
  // (aiblock.cpp).
  bool Save(XStream& stream) const;
  bool Load(aiBlockIn& in);

  static XGameData* pData;

 private:
  friend class aiGrouper;

  myList<aiEnGroup*> mDropped;
  myList<aiEnGroup*> mGroups;
};

// One pass of clustering and marking the enemy groups.
class aiGrouper {
 public:
  // myForces may be null; manager may be null (no country is planned).
  aiGrouper(aiMyForces* myForces, aiEnForces* enForces, XGameData* data,
            const aiManagerLink* manager)
      : pMyForces(myForces), pEnForces(enForces), pData(data), pManager(manager) {}

  // Forms live groups of the pool's wrappers, which it takes over.
  void SelectGroups(myList<aiEnUnit*>& pool);
  void CondenseAround(myList<aiEnUnit*>& pool, aiEnGroup* group, aiFireCache& fire);

  // The marking passes, in the order the manager runs them (aimarking.cpp).
  void MarkActiveAndSaboteurGroups();
  void MarkBorderGroups();
  void MarkCombatGroups();
  void MarkInvaderGroups();

 private:
  bool IsPlanned(const XCountry* country) const;

  aiMyForces* pMyForces = nullptr;
  aiEnForces* pEnForces = nullptr;
  XGameData* pData = nullptr;
  const aiManagerLink* pManager = nullptr;
};

}  // namespace Windows
