// The marking of the enemy groups: what each means to the opponent, the
// country it works on and the own groups facing it. Kept apart from the
// clustering so that enemy and own forces need not include each other.
#include <array>

#include "ai/core/aiplanlink.h"
#include "ai/forces/aienforces.h"
#include "ai/forces/aimyforces.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

// A null country or a missing manager counts as unplanned, so callers may pass a group's home or a
// country table entry without testing it first.
bool aiGrouper::IsPlanned(const XCountry* country) const {
  return country && pManager && pManager->GetPlanForCountry(country);
}

// Takes only groups still marked EGT_DEFENDER whose home has a plan. Value splits them: 2 gives
// EGT_SABOTEUR, 3 gives EGT_ACTIVE. The target set here also makes MarkBorderGroups skip the
// group.
void aiGrouper::MarkActiveAndSaboteurGroups() {
  for (aiEnGroup* g : pEnForces->GetGroups()) {
    if (g->GetKind() != EGT_DEFENDER || !IsPlanned(g->GetHome())) continue;
    g->SetTarget(g->GetHome());
    g->SetKind(g->GetValue() < 3 ? EGT_SABOTEUR : EGT_ACTIVE);
  }
}

// Lets the hexes a group can fire at vote for its target country. A hex in a planned country
// counts 100 and another counts 1, so one planned hex outweighs 99 unplanned ones. A hex covered
// by two members votes twice.
void aiGrouper::MarkBorderGroups() {
  if (!pData || !pData->logic_map) return;
  static myTable<bool> prohibited;
  pData->BuildStdProhibitedTbl(prohibited, pData->GetOpponentColor());
  const XLogicMap* map = pData->logic_map;
  // Looked up once per country, so the vote over hexes below needs no further questions to the
  // manager.
  std::array<bool, XCountryList::SLOTS> planned{};
  for (unsigned id = 1; id < XCountryList::SLOTS; ++id)
    planned[id] = IsPlanned(pData->GetCountry(id));
  aiFireCache fire(pData, prohibited);
  for (aiEnGroup* g : pEnForces->GetGroups()) {
    if (g->GetTarget()) continue;
    std::array<int64_t, XCountryList::SLOTS> score{};
    for (const aiEnUnit* u : g->GetMembers())
      for (const XPOS& p : fire.Hexes(u->pUnit)) {
        if (p.x < 0 || p.y < 0 || p.x >= map->GetWidth() || p.y >= map->GetHeight()) continue;
        const uint32_t id = map->GetCountry(p.x, p.y);
        if (id >= 1 && id < XCountryList::SLOTS) score[id] += planned[id] ? 100 : 1;
      }
    unsigned best = 0;
    // Slot 0 receives no votes, so best stays 0 when nothing scored. The strict comparison gives a
    // tie to the lower id.
    for (unsigned id = 1; id < XCountryList::SLOTS; ++id)
      if (score[id] > score[best]) best = id;
    if (best == 0) continue;
    XCountry* target = pData->GetCountry(best);
    if (!target) continue;
    g->SetTarget(target);
    // A group that mostly covers its own home gets the target but keeps its kind.
    if (!(g->GetHome() && g->GetHome()->id == target->id)) g->SetKind(EGT_BORDER);
  }
}

// Pairs enemy and own groups that can reach each other with fire, then derives combat targets from
// the plans of the own groups.
void aiGrouper::MarkCombatGroups() {
  if (!pData || !pData->logic_map || !pData->player || !pMyForces) return;
  static myTable<bool> prohibited;
  pData->BuildSoftProhibitedTbl(prohibited, pData->player->color);
  aiContactCache contacts(prohibited);
  for (aiEnGroup* e : pEnForces->GetGroups())
    for (aiMyGroup* m : pMyForces->GetGroups()) {
      bool contact = false;
      for (const aiEnUnit* u : e->GetMembers())
        if (m->CanDamage(u->GetPos(), contacts) || m->CanBeDamaged(u, contacts)) {
          contact = true;
          break;
        }
      // Pairs already known are skipped, because AddEnemy asserts on a duplicate.
      if (!contact || m->IsEnemy(e)) continue;
      m->AddEnemy(e);
      e->AddOpponent(m);
      if (!e->GetTarget() && m->GetPlan() && m->GetTarget()) {
        e->SetKind(EGT_COMBAT);
        e->SetTarget(pData->GetCountry(static_cast<unsigned>(m->GetTarget()->id)));
      }
    }
  // This pass may replace a target set earlier. A group aimed at country 5 whose unplanned home
  // faces exactly one planned own group with target 8 ends with 8. With two planned opponents it
  // keeps what it had.
  for (aiEnGroup* e : pEnForces->GetGroups()) {
    if (!e->GetTarget() || !e->GetHome() || IsPlanned(e->GetHome())) continue;
    const aiMyGroup* only = nullptr;
    int planned = 0;
    for (const aiMyGroup* m : e->GetOpponents())
      if (m->GetPlan()) {
        ++planned;
        only = m;
      }
    if (planned != 1 || !only->GetTarget()) continue;
    e->SetTarget(pData->GetCountry(static_cast<unsigned>(only->GetTarget()->id)));
    e->SetKind(EGT_COMBAT);
  }
}

// Changes the kind alone and leaves the target, overriding whatever kind the group had before.
void aiGrouper::MarkInvaderGroups() {
  if (!pData) return;
  const COLOR enemy = pData->GetOpponentColor();
  for (aiEnGroup* g : pEnForces->GetGroups()) {
    const XCountry* home = g->GetHome();
    if (home && home->WasAttackedBy(enemy) && home->am.amGuerilla > 0) g->SetKind(EGT_INVADER);
  }
}

}  // namespace Windows
