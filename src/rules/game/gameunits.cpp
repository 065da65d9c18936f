// The members of a unit and of the unit list that read the game state they
// belong to (its hex map, its side's unit numbers, its unit list). They live
// here, above all three, so that units stay below the game state.
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/base/logging.h"
#include "rules/board/logicmap.h"
#include "rules/board/player.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

constexpr uint32_t kIdsPerColor = 4096;

// The colour of a unit other than a plane, from its id.
COLOR ColorOfId(uint32_t id) {
  return static_cast<COLOR>((id >> XUnit::COLOR_ID_SHIFT) + 1);
}

// True when following passenger ids from some unit leads back to it. Ids are
// resolved as Find does: the first unit with the id in list order.
bool HasPassengerCycle(const std::vector<XUnit*>& all) {
  std::map<uint32_t, size_t> first;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i]->id != 0) first.emplace(all[i]->id, i);

  // 0 not visited, 1 on the current path, 2 done.
  std::vector<uint8_t> state(all.size(), 0);
  struct Frame {
    size_t unit;
    int slot;
  };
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
      const uint32_t pid = all[f.unit]->passengers[f.slot++];
      if (!pid) continue;
      auto it = first.find(pid);
      if (it == first.end()) continue;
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
      if ((i >= from_index || it->second >= from_index) && !all[it->second]->IsInside())
        return true;
    }
  }
  return false;
}

}  // namespace

// ---- Units -------------------------------------------------------------------

void XUnit::InitFromRow(const UNIT* type_row, XGameData* game) {
  if (!type_row) {
    QN_assert_failed("type_row", __FILE__, __LINE__);
    type_row = &_units_data[U_EMPTY];
  }
  m_info = new UNIT(*type_row);
  mp = m_info->mp;
  hp = m_info->hp;
  pGameData = game;
  map = game ? game->logic_map : nullptr;
  std::memset(passengers, 0, sizeof(passengers));
  std::memset(nPlanesAction, 0, sizeof(nPlanesAction));
  std::memset(bStrip, 0, sizeof(bStrip));
  inside = 0;
  host = 0;
  aux_pos = NO_XPOS;
  aux_value = 0;
}

XUnit::XUnit(const UNIT* type_row, XGameData* game, bool) {
  InitFromRow(type_row, game);

  int n = 1;
  if (game) {
    n = game->player->next_unit_id + 1;
    game->player->next_unit_id = n;
  }

  if (game && game->GOD_MODE) {
    color = ColorOfRace(m_info->race);
    id = color == RED ? static_cast<uint32_t>(n) : static_cast<uint32_t>(n) + kIdsPerColor;
  } else if (m_info->ability == UA_FLY) {
    color = ColorOfRace(m_info->race);
    id = plane_id++;
  } else {
    color = game ? game->player->color : COLOR_NONE;
    uint32_t index = 0;
    if (color == GREEN)
      index = 1;
    else if (color != RED)
      QN_assert_failed("0", __FILE__, __LINE__);
    id = index * kIdsPerColor + static_cast<uint32_t>(n);
  }
}

XUnit::XUnit(const UNIT* type_row, unsigned int given_id, XGameData* game, bool) {
  InitFromRow(type_row, game);
  id = given_id;
  if (m_info->ability == UA_FLY) {
    color = ColorOfRace(m_info->race);
    if (plane_id <= given_id) plane_id = given_id + 1;
  } else {
    color = ColorOfId(given_id);
  }
  // The counter holds the last id drawn: after a replayed unit the next new
  // one takes the id right after it, as in the game that made it.
  if (game && color == game->player->color) {
    const int last = static_cast<int>(given_id & (kIdsPerColor - 1));
    if (game->player->next_unit_id < last) game->player->next_unit_id = last;
  }
}

XUnit::XUnit(XStream* stream, XGameData* game, bool) {
  pGameData = game;
  map = game ? game->logic_map : nullptr;
  Restore(stream);
}

void XUnit::SetPos(int x, int y) {
  // Passengers (and theirs) move with the unit. Walked with a list of
  // visited units, so a passenger cycle cannot loop.
  XUnitList* all = pGameData ? pGameData->all_units : nullptr;
  std::vector<XUnit*> todo{this};
  std::vector<XUnit*> seen{this};
  while (!todo.empty()) {
    XUnit* u = todo.back();
    todo.pop_back();
    u->pos = XPOS(x, y);
    if (!all) continue;
    for (uint32_t pid : u->passengers) {
      if (!pid) continue;
      XUnit* p = all->Find(pid);
      if (!p) continue;
      bool known = false;
      for (XUnit* s : seen)
        if (s == p) known = true;
      if (known) continue;
      seen.push_back(p);
      todo.push_back(p);
    }
  }
}

int XUnit::Restore(XStream* s) {
  BYTE rec[RECORD_SIZE];
  if (!s || !s->Read(rec, RECORD_SIZE)) {
    XSmartLog::WriteError("Unit restore failed: the stream ends inside a unit record");
    return 0;
  }
  const int32_t type = GetLE<int32_t>(rec + 0);
  if (type < 0 || type >= U_EOF) {
    XSmartLog::WriteError("Unit restore failed: unit type %d is not in the unit table",
                          static_cast<int>(type));
    return 0;
  }
  const uint32_t rid = GetLE<uint32_t>(rec + 4);
  uint32_t rpassengers[MAX_TRANSPORT];
  for (int i = 0; i < MAX_TRANSPORT; ++i) {
    rpassengers[i] = GetLE<uint32_t>(rec + 68 + 4 * i);
    if (rid != 0 && rpassengers[i] == rid) {
      XSmartLog::WriteError("Unit restore failed: unit %u carries itself", rid);
      return 0;
    }
  }

  if (m_info)
    *m_info = _units_data[type];
  else
    m_info = new UNIT(_units_data[type]);
  id = rid;
  color = static_cast<COLOR>(GetLE<int32_t>(rec + 8));
  pos = XPOS(GetLE<int32_t>(rec + 12), GetLE<int32_t>(rec + 16));
  mp = GetLE<int32_t>(rec + 20);
  hp = GetLE<int32_t>(rec + 24);
  host = GetLE<uint32_t>(rec + 28);
  inside = GetBE<int32_t>(rec + 32) != 0 ? 1 : 0;
  aux_value = GetLE<int32_t>(rec + 36);
  face = XPOS(GetLE<int32_t>(rec + 40), GetLE<int32_t>(rec + 44));
  for (int i = 0; i < STRIPS; ++i) {
    nPlanesAction[i] = rec[48 + 5 * i];
    bStrip[i] = GetBE<int32_t>(rec + 49 + 5 * i) != 0 ? 1 : 0;
  }
  std::memcpy(passengers, rpassengers, sizeof(passengers));
  aux_pos = XPOS(GetLE<int32_t>(rec + 100), GetLE<int32_t>(rec + 104));
  map = pGameData ? pGameData->logic_map : nullptr;
  return 1;
}

// ---- The unit list -------------------------------------------------------------

int XUnitList::Restore(XStream* s) {
  uint32_t n = 0;
  if (!s || !ReadLE(s, &n)) return 0;
  if (n > MAX_STORED_UNITS) {
    XSmartLog::WriteError("Unit list restore failed: %u units", n);
    return 0;
  }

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
      if (u->IsInside() || u->IsCity()) continue;
      const XPOS p = u->GetPos();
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
    if (map && !u->IsInside() && !u->IsCity()) map->SetUnit(u->GetPos().x, u->GetPos().y, u.get());
    units.push_back(u.release());
  }
  return 1;
}

}  // namespace Windows
