// All units of one game state: on the map, inside hosts, and cities.
#pragma once

#include <cstdint>
#include "rules/data/basetypes.h"
#include "rules/data/helpers.h"

namespace Windows {

class XStream;
class XUnit;
class XGameData;

class XUnitList {
 public:
  using List = myList<XUnit*>;

  // Most units a stored list may hold.
  static constexpr uint32_t MAX_STORED_UNITS = 65536;

  explicit XUnitList(XGameData* game = nullptr) : pGameData(game) {}
  // Deletes the units still in the list.
  ~XUnitList();

  XUnitList(const XUnitList&) = delete;
  XUnitList& operator=(const XUnitList&) = delete;

  // Writes the count and every unit (its id, then its 108-byte record).
  int Store(XStream* s) const;
  // Appends the units of a stored list; units already in the list stay.
  // All or nothing: a short stream, a bad record, a passenger cycle or a unit
  // on a hex that is already taken restores nothing and returns 0. Defined
  // with the game state, in rules/game/gameunits.cpp.
  int Restore(XStream* s);

  // Appends every unit of colour c, in list order.
  void GetUnits(List& out, COLOR c) const;
  void Add(XUnit* unit);
  // Takes the first unit with the id out of the list (not deleted).
  XUnit* Remove(unsigned int id);
  // The first unit with the id; null for id 0.
  XUnit* Find(unsigned int id) const;
  List::iterator GetIterator(unsigned int id);
  List::reverse_iterator GetRIterator(unsigned int id);
  int GetCount() const { return static_cast<int>(units.size()); }
  // Deletes every unit.
  void Destroy();
  // Deletes the dead units; with `show` the 3D view is told to remove them.
  void RemoveDead(bool show);

  List units;
  XGameData* pGameData = nullptr;
};

}  // namespace Windows
