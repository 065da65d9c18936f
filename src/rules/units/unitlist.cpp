/*
 * Owns a game's units in list order, saves and restores them, and drops the dead ones. Restore
 * builds the new units apart from the list, checks passengers and hexes against the old and new
 * units together, and only then writes map cells and appends, so a refused stream adds nothing to
 * the list. Add takes over the pointer it is given and Remove hands it back undeleted, while
 * Destroy and RemoveDead delete what they take out.
 */
#include "rules/units/unitlist.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/base/logging.h"
#include "rules/map/logicmap.h"
#include "rules/data/stream.h"
#include "rules/units/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// True when following passenger ids from some unit leads back to it. Ids are
// resolved as Find does: the first unit with the id in list order.
bool HasPassengerCycle(const std::vector<XUnit*>& all) {
  // emplace keeps the first index stored for a duplicate id, which gives the same answer as Find;
  // id 0 stands for an empty slot and is left out.
  std::map<uint32_t, size_t> first;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i]->id != 0) first.emplace(all[i]->id, i);

  // 0 not visited, 1 on the current path, 2 done.
  std::vector<uint8_t> state(all.size(), 0);
  struct Frame {
    size_t unit;
    int slot;
  };
  // A depth-first walk with its own stack. If A carries B and B carries A, both are in state 1
  // when B's slot leads back to A, and the walk returns true.
  for (size_t start = 0; start < all.size(); ++start) {
    if (state[start]) continue;
    std::vector<Frame> path{{start, 0}};
    state[start] = 1;
    while (!path.empty()) {
      Frame& f = path.back();
      if (f.slot == XUnit::MAX_TRANSPORT) {
        state[f.unit] = 2;
        path.pop_back();
        continue;
      }
      // The slot moves on before any push_back below, which may reallocate path and leave f
      // dangling; f must not be used after the push.
      const uint32_t pid = all[f.unit]->passengers[f.slot++];
      if (!pid) continue;
      auto it = first.find(pid);
      if (it == first.end()) continue;
      // Only state 1 closes a cycle. A unit in state 2 has been fully walked, so meeting it again
      // through another carrier is no cycle.
      if (state[it->second] == 1) return true;
      if (state[it->second] == 0) {
        state[it->second] = 1;
        path.push_back({it->second, 0});
      }
    }
  }
  return false;
}

// True when a passenger id of a unit from `from_index` on, or a passenger id
// that resolves to such a unit, names a unit that stands on the map: moving
// its carrier would move it off its cell.
bool HasPassengerOnTheMap(const std::vector<XUnit*>& all, size_t from_index) {
  std::map<uint32_t, size_t> first;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i]->id != 0) first.emplace(all[i]->id, i);
  for (size_t i = 0; i < all.size(); ++i) {
    for (uint32_t pid : all[i]->passengers) {
      if (!pid) continue;
      auto it = first.find(pid);
      if (it == first.end()) continue;
      // Pairs of two old units are passed over. With from_index 3, carrier 4 with passenger 1 is
      // checked, and so is carrier 0 with passenger 3, but not carrier 0 with passenger 1.
      if ((i >= from_index || it->second >= from_index) && !all[it->second]->IsInside())
        return true;
    }
  }
  return false;
}

bool IsPlane(const XUnit* u) {
  return u->m_info->ability == UA_FLY;
}
bool IsCity(const XUnit* u) {
  return u->m_info->type == U_CITY;
}

}  // namespace

XUnitList::~XUnitList() {
  Destroy();
}

int XUnitList::Store(XStream* s) const {
  if (!s) return 0;
  if (!WriteLE<uint32_t>(s, static_cast<uint32_t>(units.size()))) return 0;
  for (const XUnit* u : units) {
    // The id goes ahead of each record; Restore reads it and drops it, so both sides must change
    // together.
    if (!WriteLE<uint32_t>(s, u->id)) return 0;
    if (!u->Store(s)) return 0;
  }
  return 1;
}

int XUnitList::Restore(XStream* s) {
  uint32_t n = 0;
  if (!s || !ReadLE(s, &n)) return 0;
  // Checked before the loop, so a corrupt count cannot make it build units without limit.
  if (n > MAX_STORED_UNITS) {
    XSmartLog::WriteError("Unit list restore failed: %u units", n);
    return 0;
  }

  // Holds ownership until the final loop, so each early return frees the units built so far.
  std::vector<std::unique_ptr<XUnit>> fresh;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t skipped = 0;
    if (!ReadLE(s, &skipped)) {
      XSmartLog::WriteError("Unit list restore failed: the stream ends at unit %u of %u", i, n);
      return 0;
    }
    auto unit = std::make_unique<XUnit>(s, pGameData, false);
    if (!unit->IsRestored()) {
      XSmartLog::WriteError("Unit list restore failed: bad record for unit %u of %u", i, n);
      return 0;
    }
    fresh.push_back(std::move(unit));
  }

  // Old units come first, so an id shared with a new unit resolves to the old one, as Find will do
  // after the append.
  std::vector<XUnit*> all(units.begin(), units.end());
  for (auto& u : fresh) all.push_back(u.get());
  if (HasPassengerCycle(all)) {
    XSmartLog::WriteError("Unit list restore failed: units carry each other");
    return 0;
  }
  if (HasPassengerOnTheMap(all, units.size())) {
    XSmartLog::WriteError("Unit list restore failed: a passenger is not inside its host");
    return 0;
  }

  XLogicMap* map = pGameData ? pGameData->logic_map : nullptr;
  if (map) {
    std::set<std::pair<int32_t, int32_t>> taken;
    for (auto& u : fresh) {
      if (u->IsInside() || IsCity(u.get())) continue;
      const XPOS p = u->GetPos();
      // New units reach the map only in the last loop, so GetUnit cannot show two of them on one
      // hex; the failed insert into taken does.
      if (map->GetUnit(p.x, p.y) || (map->IsValid(p) && !taken.insert({p.x, p.y}).second)) {
        QN_assert_failed("!pGameData->logic_map->GetUnit( pUnit->GetPos().x, pUnit->GetPos().y )",
                         __FILE__, __LINE__);
        XSmartLog::WriteError("Unit list restore failed: unit %u on the taken hex (%d, %d)", u->id,
                              p.x, p.y);
        return 0;
      }
    }
  }

  for (auto& u : fresh) {
    if (map && !u->IsInside() && !IsCity(u.get()))
      map->SetUnit(u->GetPos().x, u->GetPos().y, u.get());
    units.push_back(u.release());
  }
  return 1;
}

void XUnitList::GetUnits(List& out, COLOR c) const {
  for (XUnit* u : units)
    if (u && u->color == c) out.push_back(u);
}

void XUnitList::Add(XUnit* unit) {
  if (!unit) {
    QN_assert_failed("unit", __FILE__, __LINE__);
    return;
  }
  units.push_back(unit);
}

// Unlinks the first match without deleting it: the caller then owns the unit. Null when no unit
// has the id.
XUnit* XUnitList::Remove(unsigned int id) {
  for (auto it = units.begin(); it != units.end(); ++it) {
    if (*it && (*it)->id == id) {
      XUnit* u = *it;
      units.erase(it);
      return u;
    }
  }
  return nullptr;
}

XUnit* XUnitList::Find(unsigned int id) const {
  if (id == 0) return nullptr;
  for (XUnit* u : units)
    if (u && u->id == id) return u;
  return nullptr;
}

XUnitList::List::iterator XUnitList::GetIterator(unsigned int id) {
  for (auto it = units.begin(); it != units.end(); ++it)
    if (*it && (*it)->id == id) return it;
  return units.end();
}

// Searches from the back, so with duplicate ids it finds the last unit where GetIterator finds the
// first.
XUnitList::List::reverse_iterator XUnitList::GetRIterator(unsigned int id) {
  for (auto it = units.rbegin(); it != units.rend(); ++it)
    if (*it && (*it)->id == id) return it;
  return units.rend();
}

void XUnitList::Destroy() {
  // Taken out one at a time, so a unit's destructor never sees a list that
  // still holds deleted units.
  while (!units.empty()) {
    XUnit* u = units.front();
    units.pop_front();
    delete u;
  }
}

void XUnitList::RemoveDead(bool show) {
  for (auto it = units.begin(); it != units.end();) {
    XUnit* u = *it;
    if (!u) {
      QN_assert_failed("pUnit", __FILE__, __LINE__);
      ++it;
      continue;
    }
    // Planes and cities are removed without the display order below, as are units inside a host.
    const bool plane_or_city = IsPlane(u) || IsCity(u);
    if (!u->IsDead()) {
      ++it;
      continue;
    }
    XSmartLog::WriteDebug("\t\t\t\t\tDEAD: %s (%d)", u->GetUnitName(), static_cast<int>(u->id));
    // erase returns the following element, so this path does not advance the iterator. The unit is
    // out of the list before the order is played and before its destructor runs.
    it = units.erase(it);
    if (show && !plane_or_city && !u->IsInside()) {
      COMMAND_DATA cmd;
      cmd.code = 4;
      cmd.id = u->id;
      cmd.amount = 1.0f;
      SeamExecuteCommand(&cmd);
    }
    delete u;
  }
}

}  // namespace Windows
