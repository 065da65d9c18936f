// The list of a game's units, kept by id, with their cells on the map.
#include "rules/board/unitlist.h"

#include "platform/base/logging.h"
#include "rules/board/unit.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"

namespace Windows {

namespace {

// Goes by ability, so it covers both races' rows with UA_FLY: U_FIGHTER and U_FIGHTER_A.
bool IsPlane(const XUnit* u) {
  return u->m_info->ability == UA_FLY;
}

}  // namespace

XUnitList::~XUnitList() {
  Destroy();
}

// Stops at the first failed write, so a return of 0 can leave part of the list already in the
// stream.
int XUnitList::Store(XStream* s) const {
  if (!s) return 0;
  if (!WriteLE<uint32_t>(s, static_cast<uint32_t>(units.size()))) return 0;
  for (const XUnit* u : units) {
    if (!WriteLE<uint32_t>(s, u->id)) return 0;
    if (!u->Store(s)) return 0;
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

// The caller owns the returned unit and must delete it or add it to a list. Null means no entry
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
  // Id 0 stands for no unit, as in a unit's empty host field, so it never matches an entry.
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

// A null entry is logged and stays in the list.
void XUnitList::RemoveDead(bool show) {
  for (auto it = units.begin(); it != units.end();) {
    XUnit* u = *it;
    if (!u) {
      QN_assert_failed("pUnit", __FILE__, __LINE__);
      ++it;
      continue;
    }
    const bool plane_or_city = IsPlane(u) || u->IsCity();
    if (!u->IsDead()) {
      ++it;
      continue;
    }
    XSmartLog::WriteDebug("\t\t\t\t\tDEAD: %s (%d)", u->GetUnitName(), static_cast<int>(u->id));
    // The unit leaves the list before its destructor runs, as in Destroy, and erase gives the next
    // position to continue from.
    it = units.erase(it);
    // Planes, cities and units inside a host are deleted without a display order.
    if (show && !plane_or_city && !u->IsInside()) {
      COMMAND_DATA cmd;
      cmd.code = 4;
      cmd.id = u->id;
      cmd.amount = 1.0f;
      HookExecuteCommand(&cmd);
    }
    // Deletion comes last because the order above still reads the unit's id and its inside flag.
    delete u;
  }
}

}  // namespace Windows
