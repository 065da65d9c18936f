// Commands of the first opponent's decisions.
#include "ai/turn/aiexecutor.h"

#include <algorithm>
#include <vector>

#include "ai/core/aimove.h"
#include "ai/forces/aimyforces.h"
#include "ai/forces/aiplane.h"
#include "ai/tactics/aifire.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/player.h"
#include "rules/board/unit.h"
#include "rules/game/firecmds.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"

QN_FILE_LOGGER(sAiExecutorLog);

namespace Windows {

namespace {

// OptimizedExecute's tables, kept between calls and freed at exit.
myTable<int> gTraces;
// Shared by all executors; each call of OptimizedExecute that has a chain fills both tables anew.
myTable<bool> gProhibited;

// The chain that ends in `last`, from the first step after the root.
std::vector<aiMove*> Chain(const aiMove* last) {
  // The root has no parent and is left out, so a null `last` or a lone root gives an empty chain.
  // Steps are gathered from the end and then reversed.
  std::vector<aiMove*> steps;
  for (aiMove* m = const_cast<aiMove*>(last); m && m->pParent; m = m->pParent) steps.push_back(m);
  std::reverse(steps.begin(), steps.end());
  return steps;
}

// Adds or takes the unit's chain positions off the trace counts.
void Trace(myTable<int>& traces, const std::vector<aiMove*>& chain, int unit, int by) {
  // A unit that stays on one hex for three steps counts there three times, so adding and taking
  // off must use the same chain positions.
  for (const aiMove* m : chain) traces[m->vPos[unit]] += by;
}

// The capital city (the air base) of the country at the hex; 0 for none.
unsigned int BaseAt(const XGameData& game, XPOS at) {
  const XCountry* c = game.GetCountry(at);
  return c ? XCountryList::GetCityID(c) : 0;
}

}  // namespace

// After this the trace table's size differs from the map's, so the next OptimizedExecute resizes
// it.
void aiExecutor::FreeTables() {
  gTraces.resize(0, 0);
  gProhibited.resize(0, 0);
}

void aiExecutor::Execute(const myVector<aiMyUnit*>& units, const aiMove* last) const {
  for (const aiMove* step : Chain(last)) {
    for (int i = 0; i < units.size(); ++i) {
      // An empty order means the order of the units. Otherwise an order of 2, 0, 1 lets unit 2 act
      // first; the mapped index serves both units and positions.
      const int k = step->vOrder.size() > 0 ? step->vOrder[i] : i;
      aiMyUnit* unit = units[k];
      if (!unit) continue;
      const XPOS to = step->vPos[k];
      const XPOS from = step->pParent->vPos[k];
      if (from == to) continue;
      if (unit->IsInside()) {
        // A carried unit's previous position is the hex of its transport, which is how the
        // transport is found.
        XUnit* transport = pGameData->GetUnit(from);
        if (!transport) {
          sAiExecutorLog.error("Unload of unit %u: no transport at (%d, %d)", unit->GetID(), from.x,
                               from.y);
          continue;
        }
        // Commands apply as they are added, so the lookups here already see what earlier units of
        // the same step did.
        Add(new XUnloadCmd(unit->GetID(), transport->id, to));
      } else if (XUnit* there = pGameData->GetUnit(to); !there) {
        Add(new XMoveCmd(unit->GetID(), from, to));
      } else {
        if (there->m_info->slots <= 0)
          QN_assert_failed("pTargetUnit->IsTransport()", __FILE__, __LINE__);
        if (!unit->GetGroup() || unit->GetGroup()->GetTask() != TSK_MOBILE)
          QN_assert_failed("pMyUnit->GetGroup()->GetTask() == TSK_MOBILE", __FILE__, __LINE__);
        Add(new XLoadCmd(unit->GetID(), there->id));
      }
    }
  }
}

int aiExecutor::ExecuteManeuvers(aiMyMobileGroup& group, const std::function<void()>& refill,
                                 const myTable<bool>& hard, const myTable<bool>& soft,
                                 const myTable<int>& danger) const {
  myVector<aiMyUnit*> members;
  ListToVector(members, group.GetMembers());
  const int cap = 10 * std::max(members.size(), 1);
  int made = 0;
  while (aiMove* m = group.GetManeuver(hard, soft, danger)) {
    report("Executing...");
    const int before = mApplicable;
    Execute(members, m);
    report("Executed");
    const bool applied = mApplicable != before;
    // The start move is reached through the maneuver, so it must be freed first.
    delete m->pParent;
    delete m;
    report("Cleared");
    ++made;
    // Done even after a refused maneuver, so the caller's hard table is current when the loop
    // ends.
    if (refill) refill();
    if (!applied) {
      XSmartLog::WriteWarning("Transport group %d: a maneuver added no command; its maneuvers end",
                              group.GetID());
      break;
    }
    if (made >= cap) {
      XSmartLog::WriteWarning("Transport group %d: %d maneuvers made; its maneuvers end",
                              group.GetID(), made);
      break;
    }
  }
  return made;
}

void aiExecutor::Add(XBasicCmd* cmd) const {
  cmd->game = pGameData;
  // The game must be set before this test, and the test must come before the command is applied
  // and changes the board.
  if (cmd->CanBeMade()) ++mApplicable;
  pHistory->Add(cmd, false, false);
}

void aiExecutor::Fire(aiMyUnit* unit, aiUnit* target) const {
  Add(new XFireCmd(target->GetID(), unit->GetID()));
  XUnit* u = unit->pUnit;
  // The same cut of movement that MoveAndFire makes at the end for units that are not enemies.
  u->mp = std::clamp(u->mp - unit->GetMP(0), 0, u->m_info->mp);
  unit->bStand = 1;
}

void aiExecutor::Execute(const myVector<aiMyUnit*>& units, const aiFire& fire) const {
  Execute(units, fire.pMove);
  for (int i = 0; i < units.size() && i < fire.vTargets.size(); ++i) {
    aiEnUnit* target = fire.vTargets[i];
    // Checked at the moment of firing, because an earlier shot in this loop may have killed the
    // target.
    if (target && !target->IsDead() && units[i]) Fire(units[i], target);
  }
}

// Picks units one by one for a direct move while no other pending unit needs their final hex,
// fires for each at once, and leaves the rest to the step-by-step Execute. The trace table counts
// the planned positions of units not yet moved this way.
void aiExecutor::OptimizedExecute(const myVector<aiMyUnit*>& units, aiFire& fire) const {
  const XLogicMap& map = *pGameData->logic_map;
  const COLOR own = pGameData->player->color;
  myTable<int>& traces = gTraces;
  if (traces.GetWidth() != map.GetWidth() || traces.GetHeight() != map.GetHeight())
    traces.resize(map.GetWidth(), map.GetHeight());
  traces.fill(0);
  const std::vector<aiMove*> chain = Chain(fire.pMove);
  if (chain.empty()) {
    Execute(units, fire);
    return;
  }
  const aiMove& last = *chain.back();
  for (int i = 0; i < units.size(); ++i) Trace(traces, chain, i, 1);
  pGameData->BuildStdProhibitedTbl(gProhibited, own);

  // Set for a unit once it is picked, whether it then moves or turns out blocked, so the loop ends
  // after at most one pick per unit.
  std::vector<bool> done(static_cast<size_t>(units.size()), false);
  for (;;) {
    int pick = -1;
    for (int i = 0; i < units.size() && pick < 0; ++i) {
      aiMyUnit* unit = units[i];
      if (done[i] || !unit || unit->GetPos() == last.vPos[i]) continue;
      bool meets = false;
      for (const aiMove* m : chain) {
        const XUnit* there = pGameData->GetUnit(m->vPos[i]);
        // Another unit on the way, such as a transport to board, leaves this one to the
        // step-by-step run.
        if (there && there->id != unit->GetID()) meets = true;
      }
      if (meets) continue;
      // The unit's own positions come off first, or it would always find its final hex in use. If
      // two units have that hex in their chains once each, 1 remains and the unit must wait; its
      // counts are then put back.
      Trace(traces, chain, i, -1);
      if (traces[last.vPos[i]] < 1)
        pick = i;
      else
        Trace(traces, chain, i, 1);
    }
    if (pick < 0) break;

    done[pick] = true;
    aiMyUnit* unit = units[pick];
    const XPOS to = last.vPos[pick];
    myList<PandR> path;
    pGameData->GetOptimalPathAndCost(path, unit->pUnit, to, COST_IMPASSABLE, gProhibited);
    const XCountry* destination = pGameData->GetCountry(to);
    bool blocked = path.empty();
    for (const PandR& p : path) {
      const XCountry* c = pGameData->GetCountry(p.pos);
      // A country on the way is allowed if it is the destination, an ally or already attacked.
      if (c && c != destination && !pGameData->IsAlly(c) && !c->WasAttacked()) blocked = true;
    }
    if (blocked) {
      // The unit will still walk its chain later, so its positions must keep holding back the
      // others.
      Trace(traces, chain, pick, 1);
      continue;
    }
    Add(new XMoveCmd(unit->GetID(), unit->GetPos(), to));
    const XPOS now = unit->GetPos();
    // Every step, root included, now shows the unit where it stands, so the final Execute finds no
    // change of position and gives it no second move.
    for (aiMove* m = fire.pMove; m; m = m->pParent) m->vPos[pick] = now;
    if (pick < fire.vTargets.size()) {
      aiEnUnit* target = fire.vTargets[pick];
      if (target && !target->IsDead()) Fire(unit, target);
      // Cleared so that the final Execute does not fire for this unit again.
      fire.vTargets[pick] = nullptr;
    }
    // The move, and perhaps a shot, changed the board, so the next path needs a new table.
    pGameData->BuildStdProhibitedTbl(gProhibited, own);
  }
  Execute(units, fire);
}

void aiExecutor::TransferPlanes(const myList<std::pair<aiMyPlane*, XCountry*>>& transfers) const {
  const COLOR own = pGameData->player->color;
  for (const auto& [plane, destination] : transfers) {
    const unsigned int base = BaseAt(*pGameData, plane->GetPos());
    if (!base || !destination) {
      sAiExecutorLog.error("Plane transfer: no base at (%d, %d) or no destination",
                           plane->GetPos().x, plane->GetPos().y);
      continue;
    }
    // Plane and strip are looked up for each transfer, since the one before has already been
    // applied.
    const int n = pGameData->GetFirstReadyPlaneForBase(base);
    const unsigned int city = XCountryList::GetCityID(destination);
    const int strip = pGameData->GetFreeStrip(city);
    Add(new XTransferCmd(base, city, n, strip, own));
  }
}

void aiExecutor::BombByPlanes(const myVector<aiMyUnit*>& planes, aiFire& fire) const {
  for (int i = 0; i < planes.size() && i < fire.vTargets.size(); ++i) {
    aiEnUnit* target = fire.vTargets[i];
    if (!target || !planes[i]) continue;
    if (target->IsDead()) {
      // AirManeuvers reads the targets afterwards to mark the planes that acted, so a plane whose
      // target died before its turn must not keep it.
      fire.vTargets[i] = nullptr;
      continue;
    }
    const unsigned int base = BaseAt(*pGameData, planes[i]->GetPos());
    const int strip = pGameData->GetStripNo(base, pGameData->GetFirstReadyPlaneForBase(base));
    Add(new XBombCmd(base, strip, target->GetID()));
  }
}

}  // namespace Windows
