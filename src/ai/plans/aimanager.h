// The first opponent's strategic manager: one plan per country the side wants
// to take or hold, the aviation plan, and the life cycle of plans from turn
// to turn. The support passes that hand groups to plans are empty until the
// support and transport parts fill them.
#pragma once

#include "ai/plans/aiplan.h"
#include "rules/data/helpers.h"
#include "rules/units/seams.h"

namespace Windows {

class XCountry;
class XGameData;
class XStream;
class aiBlockIn;
class aiEnForces;
class aiMyForces;
class aiScripter;

class aiManager {
 public:
  // None of the parts is owned; makes the aviation plan.
  aiManager(XGameData* game, aiMyForces* mine, aiEnForces* enemies, const aiScripter* scripter);
  // Deletes every plan (their groups are released).
  ~aiManager();
  aiManager(const aiManager&) = delete;
  aiManager& operator=(const aiManager&) = delete;

  // The manager's step: bases, enemies, tasks, plans updated, finished ones
  // dropped, rebuilt, updated again.
  void Manage();
  // A new plan, appended; the caller checks that none exists for the target.
  aiPlan* CreatePlan(AI_PLAN type, const XCountry* target);
  // The first plan whose target has the country's id; never the aviation plan.
  aiPlan* GetPlanForCountry(const XCountry* country) const;
  // The side has planes.
  bool HasAviation() const { return !mAviation->IsDegenerate(); }
  aiPlan* GetAviationPlan() const { return mAviation; }
  const myList<aiPlan*>& GetPlans() const { return mPlans; }

  // A plan for every country worth it (see the .cpp for what is skipped).
  void GenerateNewPlans();
  void RebuildPlans();
  void UpdatePlans();
  // Plans whose target the side fully controls go.
  void ClearFinishedPlans();
  // Plans without groups go.
  void RemoveDegeneratePlans();
  // Regroups the enemy, marks the groups, then RefreshEnemies.
  void UpdateEnemies();
  // Victims checked; every plan gets the enemy groups assigned to its target.
  void RefreshEnemies();
  // Joins the groups of every plan (strict: towers stay apart).
  void JoinGroups(bool strict);
  void ShowStatusQuo() const;
  // Appends the display order of every plan, then one (code 164, empty
  // text) for every country without plan.
  void ShowPlans(myList<COMMAND_DATA*>& orders) const;

  // Support passes of the support and transport parts; empty until they
  // are built.
  void GetSupporters() {}
  void TakeCareForAlmostMyCountries() {}
  void CoverBases() {}
  void LeaveHolders() {}
  void SupportAviation() {}
  void ControlWildGroups() {}
  void AllocateSurplus() {}
  void SupportPlans(bool limited, bool suspicious) {}
  void ExSupportPlans() {}
  void RemoveUselessTransports() {}
  void SupportTransports() {}

  int GetDisclosureCount() const { return mDisclosures; }

  // The saved-game block's plans (aiblock.cpp); the aviation plan is not
  // stored. Load appends the plans to those there are.
  bool Save(XStream& stream) const;
  bool Load(aiBlockIn& in);

 private:
  template <class Pred>
  void DeletePlansIf(Pred pred);

  XGameData* pGameData = nullptr;
  aiMyForces* pMyForces = nullptr;
  aiEnForces* pEnForces = nullptr;
  myList<aiPlan*> mPlans;
  aiPlan* mAviation = nullptr;
  const aiScripter* pScripter = nullptr;
  int mDisclosures = 0;
};

}  // namespace Windows
