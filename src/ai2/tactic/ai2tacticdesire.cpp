// The combat phase's tables: own-unit records with their transport groups,
// the hexes own units must not enter, the enemy's threat and every free
// unit's desirability of each hex.
#include <iterator>
#include <set>
#include <vector>

#include "ai2/core/ai2parallel.h"
#include "ai2/strategy/ai2plan.h"
#include "ai2/tactic/ai2tactic.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/player.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// The first record of the plan (indices first..end-1) whose unit is `u`;
// -1 none.
int FindRecord(const myVector<ai2TacticMyUnit>& units, int first, int end, const XUnit* u) {
  // The scan covers one plan's slice of the records, so a unit listed in two plans resolves to the
  // record of the plan being built.
  for (int i = first; i < end; ++i)
    if (units[i].unit == u) return i;
  return -1;
}

}  // namespace

// Records refer to one another by index into myUnits, so the record order fixed here must not
// change while transport, passengers, unitAtStart or unitAt are in use.
void ai2Tactic::CalcDesirability(myList<ai2Plan*> plans) {
  BuildProhibitedTbl(plans);
  const int w = logicMap->GetWidth();
  const int h = logicMap->GetHeight();
  int members = 0;
  for (const ai2Plan* p : plans) members += static_cast<int>(p->GetMyUnits().size());
  // Must come before the resize: it finds the old des tables through the records, and dropping
  // those first would lose the tables.
  FreeCombatData();
  myUnits.resize(0);
  myUnits.resize(members);
  unitAtStart.resize(w, h);
  unitAtStart.fill(-1);
  unitAt.resize(w, h);
  unitAt.fill(-1);

  const std::vector<myTable<double>*> des = TakeDesTables(w, h, static_cast<size_t>(members));
  int i = 0;
  for (ai2Plan* plan : plans) {
    const int first = i;
    for (XUnit* u : plan->GetMyUnits()) {
      ai2TacticMyUnit& r = myUnits[i];
      r.unit = u;
      r.plan = plan;
      const XPOS p = u->GetPos();
      // A unit off the map still gets a record but no entry in the hex tables. If two members
      // share a hex, the later record is the one entered.
      if (unitAtStart.IsValid(p.x, p.y)) {
        unitAtStart[p] = i;
        unitAt[p] = i;
      }
      // Step 0 is the state before any move; BestStep reads path and mp at the record's current
      // step.
      r.path[0] = p;
      r.mp[0] = u->GetMP(0);
      r.des = des[static_cast<size_t>(i)];
      ++i;
    }
    myList<ai2TransportGroup> groups;
    plan->GetMyTransportGroups(groups);
    // Runs after the member loop because the lookup needs all of this plan's records, first to i -
    // 1, in place.
    for (const ai2TransportGroup& g : groups) {
      const int t = FindRecord(myUnits, first, i, g.pTransport);
      // If the transport itself is no member of the plan, the whole group is dropped and its
      // passengers stay free units.
      if (t < 0) continue;
      ai2TacticMyUnit& tr = myUnits[t];
      // Group -1 keeps the transport, and below its passengers, out of MoveFreeUnits, which asks
      // for group 0.
      tr.group = -1;
      for (const XUnit* pass : g.lstPassengers) {
        const int k = FindRecord(myUnits, first, i, pass);
        // Passengers beyond kTacticPassengers are not linked to the transport by this group, which
        // keeps the index into passengers within its bounds.
        if (k < 0 || tr.nPassengers >= kTacticPassengers) continue;
        myUnits[k].transport = t;
        myUnits[k].group = -1;
        tr.passengers[tr.nPassengers++] = k;
      }
    }
  }
}

// Built in layers whose order matters: closed countries first, then the invasion plans open their
// target, then standing units block single hexes. Opening a country last would also clear the
// hexes on which enemies stand.
void ai2Tactic::BuildProhibitedTbl(myList<ai2Plan*> plans) {
  const int w = logicMap->GetWidth();
  const int h = logicMap->GetHeight();
  prohibited.resize(w, h);
  // The loop below visits only cells whose x and y have the same parity, the real hexes; the cells
  // between them keep this true.
  prohibited.fill(true);
  const COLOR own = gameData->player->color;
  const XCountryList* countries = gameData->country_list;
  // Per country once: the control test walks the country.
  bool closed[XCountryList::SLOTS] = {};
  // Slot 0 is skipped and stays open, so land with country id 0 is not prohibited here. Without a
  // country list no land is closed.
  for (unsigned id = 1; countries && id < XCountryList::SLOTS; ++id) {
    const XCountry* c = countries->Get(id);
    closed[id] =
        c && ((c->isVirgin() && c->isHiddenAlly(own)) ||
              (!c->isTotalControl(own, logicMap) && c->am.amGuerilla > 0) || c->bDisabled != 0);
  }
  for (int x = 0; x < w; ++x) {
    for (int y = x & 1; y < h; y += 2) {
      const uint32_t id = logicMap->GetCountry(x, y);
      prohibited(x, y) =
          logicMap->GetTerrain(x, y) != T_SEA && id < XCountryList::SLOTS && closed[id];
    }
  }
  for (const ai2Plan* plan : plans) {
    if (!plan->GetInvasionPermission() || !plan->GetCountry()) continue;
    for (const XPOS& p : plan->GetCountry()->land_hexes)
      if (prohibited.IsValid(p.x, p.y)) prohibited[p] = false;
  }
  myList<XUnit*> enemies;
  gameData->all_units->GetUnits(enemies, gameData->opponent->color);
  for (const XUnit* u : enemies)
    if (prohibited.IsValid(u->pos.x, u->pos.y)) prohibited[u->pos] = true;
  // Own units outside the plans take no part and do not move: they stand in
  // the way like enemies (a move onto them would be refused).
  std::set<uint32_t> members;
  for (const ai2Plan* plan : plans)
    for (const XUnit* u : plan->GetMyUnits()) members.insert(u->id);
  myList<XUnit*> mine;
  gameData->all_units->GetUnits(mine, own);
  // Membership goes by unit id. A unit inside another does not block the hex by itself.
  for (const XUnit* u : mine)
    if (!u->IsInside() && !members.contains(u->id) && prohibited.IsValid(u->pos.x, u->pos.y))
      prohibited[u->pos] = true;
}

// Each threat table holds a circular linked list: a cell names the next threatened hex, the tail
// points back to the head, and NO_XPOS means not in the list. Starting with A, adding B and then C
// gives A to B to C to A.
void ai2Tactic::RecalculateEnDamage(myTable<bool>& enProhibitedTbl) {
  const int w = logicMap->GetWidth();
  const int h = logicMap->GetHeight();
  enDamage.resize(w, h);
  enDamage.fill(0);
  myList<XPOS> ring;
  myList<XPOS> reach;
  for (ai2TacticEnUnit& e : enUnits) {
    const XUnit* u = e.unit;
    if (!u || !u->m_info) continue;
    // A table holding an earlier list starts afresh: its hexes are no
    // threat of this calculation.
    if (e.threatTbl && e.threatTbl->IsValid(e.threatHead.x, e.threatHead.y) &&
        !((*e.threatTbl)[e.threatHead] == NO_XPOS))
      GiveBackThreatTable(e);
    if (!e.threatTbl) e.threatTbl = TakeThreatTable(w, h);
    myTable<XPOS>& threat = *e.threatTbl;
    ring.clear();
    const int maxRange = u->GetMaxWR();
    // The firing ring is worked out once as offsets around the origin and then added to every
    // reachable hex. Offsets may be negative, so validity is tested only on the sum.
    for (int r = u->m_info->wr_min; r <= maxRange; ++r)
      logicMap->GetCircumferenceHexesNOVALIDCHECK(XPOS(0, 0), r, ring);
    reach.clear();
    // Uses the full movement points of the unit type, not what the unit has left now, since the
    // threat is that of its next move.
    logicMap->GetNearestAreas(reach, u->m_info->ability, u->pos, u->m_info->mp, u->m_info->mp,
                              false, enProhibitedTbl, true, false);
    if (!threat.IsValid(u->pos.x, u->pos.y)) continue;
    // The unit's own hex heads the list without adding to enDamage; being marked already, it never
    // receives this unit's fire below.
    e.threatHead = u->pos;
    e.threatTail = u->pos;
    threat[u->pos] = u->pos;
    const int fire = u->m_info->wd;
    for (const XPOS& from : reach) {
      for (const XPOS& off : ring) {
        const XPOS t = from + off;
        // A marked hex was already counted for this unit, so reaching it from several firing
        // positions adds the fire power once.
        if (!logicMap->IsValid(t) || !(threat[t] == NO_XPOS)) continue;
        threat[t] = e.threatHead;
        threat[e.threatTail] = t;
        e.threatTail = t;
        enDamage[t] += fire;
      }
    }
  }
}

void ai2Tactic::UpdateDesirability() {
  const int w = logicMap->GetWidth();
  const int h = logicMap->GetHeight();
  // The free units' records, each writing only its own table: worked out in
  // parallel unless two share one.
  std::vector<ai2TacticMyUnit*> free;
  std::set<const myTable<double>*> tables;
  bool shared = false;
  for (ai2TacticMyUnit& r : myUnits) {
    const XUnit* u = r.unit;
    if (!u || !u->m_info || !r.plan || !r.des) continue;
    if (u->m_info->slots > 0 && r.nPassengers > 0) continue;
    if (r.transport != -1) continue;
    if (u->m_info->hp <= 0) QN_assert_failed("hp > 0", __FILE__, __LINE__);
    shared = shared || !tables.insert(r.des).second;
    free.push_back(&r);
  }
  const auto update = [&](size_t at) {
    const ai2TacticMyUnit& r = *free[at];
    const XUnit* u = r.unit;
    const myTable<int>& toTarget = r.plan->GetTblMPsToTarget(u);
    const XPOS here = u->pos;
    // The size must match too, because the loop below reads the distance table at every hex of the
    // map.
    const bool onTable =
        toTarget.IsValid(here.x, here.y) && toTarget.GetWidth() == w && toTarget.GetHeight() == h;
    // One per thread, so parallel updates do not overwrite each other's distances.
    static thread_local myTable<int> flood;
    const myTable<int>* dist = &toTarget;
    if (!onTable || toTarget[here] >= COST_IMPASSABLE) {
      logicMap->GetNearestAreas(flood, u->m_info->ability, toTarget, u->m_info->mp, 10000, true,
                                prohibited, 20);
      dist = &flood;
    }
    // Where the unit cannot get on, only the damage counts.
    const bool none = !dist->IsValid(here.x, here.y) || (*dist)[here] >= COST_IMPASSABLE;

    const int price = u->m_info->price;
    const int hp = u->m_info->hp;
    const int fire = u->m_info->wd;
    const int curHp = u->hp;
    // Example: price 100 and mp 4 give k = 100 / 5 * 0.05 = 1, so each point of distance costs 1.
    // The + 1 avoids dividing by zero for a type without movement.
    const double k = static_cast<double>(price) / (u->m_info->mp + 1) * 0.05;
    const double fullLoss = price + 0.5 * fire;
    myTable<double>& des = *r.des;
    // Row by row: the tables are laid out so.
    for (int y = 0; y < h; ++y) {
      for (int x = y & 1; x < w; x += 2) {
        const int dam = enDamage(x, y);
        double loss = 0.0;
        // Damage equal to the current hit points still counts as partial. That branch divides in
        // integers before scaling: damage 3, price 100, hp 10 give 30 * 0.6 = 18, and with k = 1
        // and distance 2 the value is -2 - 0.072 = -2.072.
        if (dam > curHp || hp <= 0)
          loss = fullLoss;
        else
          loss = static_cast<double>(dam * price / hp) * 0.6;
        const int d = none ? 0 : (*dist)(x, y);
        des(x, y) = -d * k - 0.004 * loss;
      }
    }
  };
  if (shared) {
    for (size_t at = 0; at < free.size(); ++at) update(at);
  } else {
    ai2ParallelFor(free.size(), update);
  }
}

void ai2Tactic::GetBestUnitMove(generalunitmove& move) {
  BestStep(move, [&](const XPOS& n) { return unitAt[n] != -1; });
}

void ai2Tactic::GetBestUnitMoveNoMyUnitCheck(generalunitmove& move) {
  BestStep(move, [&](const XPOS& n) {
    const int other = unitAtStart[n];
    if (other < 0 || other >= myUnits.size()) return false;
    const ai2TacticMyUnit& o = myUnits[other];
    return o.mp[o.step] == 0;
  });
}

// Greedy over the six neighbours, starting from the value of staying. An invalid index or a record
// without a table leaves the move untouched.
template <class Occupied>
void ai2Tactic::BestStep(generalunitmove& move, Occupied occupied) {
  if (move.unitIdx < 0 || move.unitIdx >= myUnits.size() || !myUnits[move.unitIdx].des) {
    QN_assert_failed("unitIdx < myUnits.size()", __FILE__, __LINE__);
    return;
  }
  const ai2TacticMyUnit& r = myUnits[move.unitIdx];
  const XPOS c = r.path[r.step];
  const myTable<double>& des = *r.des;
  move.to = c;
  move.value = des[c];
  for (int s = 0; s < 6; ++s) {
    const XPOS n = XLogicMap::Neighbor(c, s);
    if (!logicMap->IsValid(n) || prohibited[n] || occupied(n)) continue;
    // Only a strictly better hex replaces the choice, so a tie keeps the unit in place or keeps
    // the neighbour found first.
    if (des[n] <= move.value) continue;
    if (logicMap->GetCostOfMoving(n, r.unit->m_info->ability) > r.mp[r.step]) continue;
    move.to = n;
    move.value = des[n];
  }
  if (move.to == c) move.value = -1e100;
}

}  // namespace Windows
