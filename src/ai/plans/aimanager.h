// The first opponent's strategic manager: one plan per country the side wants
// to take or hold, the aviation plan, the life cycle of plans from turn to
// turn, and the support passes that hand groups and money to plans.
#pragma once

#include <vector>

#include "ai/plans/aiplan.h"
#include "rules/data/helpers.h"
#include "rules/data/hooks.h"

namespace Windows {

class XCountry;
class XGameData;
class XStream;
class aiBlockIn;
class aiEnForces;
class aiMyForces;
class aiScripter;

class aiManager : public aiManagerLink {
 public:
  // None of the parts is owned; makes the aviation plan.
  aiManager(XGameData* game, aiMyForces* mine, aiEnForces* enemies, const aiScripter* scripter);
  // Deletes every plan; their groups are detached, not released, so no
  // unit is read.
  ~aiManager();
  aiManager(const aiManager&) = delete;
  aiManager& operator=(const aiManager&) = delete;

  // The manager's step: bases, enemies, tasks, plans updated, finished ones
  // dropped, rebuilt, updated again.
  void Manage();
  // A new plan, appended; the caller checks that none exists for the target.
  aiPlan* CreatePlan(AI_PLAN type, const XCountry* target);
  // The first plan whose target has the country's id; never the aviation plan.
  aiPlan* GetPlanForCountry(const XCountry* country) const override;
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

  // ---- Support passes (aisupport.cpp)

  // The target, then the countries reached from it through `depth` levels of
  // the country graph, nearest first. Passable: with `ownTerritory`, under
  // the side's territory control and not waiting for the enemy's guerrillas;
  // without it, not under the enemy's total control. A hidden ally of the
  // side that is virgin or under its territory control is listed, though
  // not passable.
  void GetSupporters(myList<const XCountry*>& out, const XCountry* target, int depth,
                     bool ownTerritory) const;
  // Every plan whose target the side does not hold by territory and that
  // has no holder there gets one: the best own unit standing in the target.
  void LeaveHolders();
  // A plan whose target the side holds by territory gets the free unit of a
  // nearby country that reaches the target's capital in the fewest turns.
  void TakeCareForAlmostMyCountries();
  // Infantry bought on the hexes of each base that the target's enemies
  // could reach, from the base's free money.
  void CoverBases();
  // Treasure money of bases worth flying from buys planes (up to 3 a base).
  void SupportAviation();
  // Split-off disclosure money goes to the plan against its base country;
  // so does a whole ally's money no plan took, while the first turn still
  // owes obligatory disclosures (XGameData::MustDiscloseMore).
  void AllocateSurplus();
  // A group with neither plan, base nor enemies moves toward the nearest
  // enemy group at sea.
  void ControlWildGroups();
  // One support cycle: the support pass, the transport passes and the
  // support pass again.
  void SupportPlans(bool limited, bool suspicious);
  // Hands candidate groups to the plans by falling priority (see the .cpp).
  void ExSupportPlans(const myList<aiPlan*>& plans, int depth, bool limited, bool suspicious,
                      AI_TASK task);
  // Re-mans the transport groups of every plan; plans that could still use
  // more transports are appended to `out`.
  void RemoveUselessTransports(myList<aiPlan*>& out, double threshold);
  // Plans a land transport purchase for plans that gain from one.
  void SupportTransports();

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

// The support horizon in turns for a map of the width: width x 9 / 64.
double SupportHorizon(int width);
// Sorts the candidates by turns to target, stably, money ranked as if 1.2
// times slower plus 2 turns and amphibious groups 100 turns later; the
// shift is undone afterwards (up to rounding). The previous turns stay.
void RankCandidates(std::vector<aiMyGroup*>& groups);
// Some enemy group of the group is not an enemy of the plan.
bool HasGroupOtherEnemies(const aiMyGroup* group, const aiPlan* plan);

}  // namespace Windows
