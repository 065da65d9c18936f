// The game state: loading a map, each race's counterpart types, the disabled units and lookups.
#include "rules/game/gamedata.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/mapfile.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/game/scenario.h"

namespace Windows {

// Static members: one value each, shared by all XGameData objects.
XMemoryStream* XGameData::pBuffer = nullptr;
int XGameData::bTurnMade = 0;
int XGameData::ai_simulation = 0;
int XGameData::mLiveStates = 0;

namespace {

// The buffer is cleared first and at most NAME_SIZE - 1 characters are copied, so the result ends
// in a zero even when the name is cut. A null name gives an empty one.
void CopyName(char (&out)[XGameData::NAME_SIZE], const char* name) {
  std::memset(out, 0, sizeof(out));
  if (name) std::strncpy(out, name, sizeof(out) - 1);
}

}  // namespace

// ---- Map loading ---------------------------------------------------------------

int XGameData::LoadMap(const char* mapName, XCountryList* countries, bool allowOtherMap) {
  XMap file;
  myFillZeroes(&file, 1);
  if (!file.Assign(mapName)) {
    XSmartLog::WriteError("Map \"%s\" cannot be opened", mapName ? mapName : "");
    return 0;
  }
  // The stream is owned here and just lent to LoadMapStream, which also handles a null one.
  std::unique_ptr<XStream> logic(file.GetLogicMapStream());
  const int result = LoadMapStream(logic.get(), mapName, countries, allowOtherMap);
  file.Release();
  return result;
}

// Works in two stages: read everything into local owners, then swap it in. Each return of 0 comes
// before the swap, so the current game survives a failed load.
int XGameData::LoadMapStream(XStream* logic, const char* mapName, XCountryList* countries,
                             bool allowOtherMap) {
  const char* name = mapName ? mapName : "";
  // Everything is read aside first, so a bad file changes nothing.
  auto map = std::make_unique<XLogicMap>(1, 1);
  if (!logic || !map->Load(logic)) {
    XSmartLog::WriteError("Map \"%s\": the hex map cannot be read", name);
    return 0;
  }
  auto list = std::make_unique<XCountryList>();
  auto start = std::make_unique<XCountryList>();
  if (!countries) {
    // The country list follows the hex map in the same stream, so the map has to be loaded first.
    // On this path the start list stays empty.
    if (!list->Restore(logic)) {
      XSmartLog::WriteError("Map \"%s\": the country list cannot be read", name);
      return 0;
    }
  } else {
    // Storing once and restoring twice gives two independent copies, the current list and the
    // start list; the caller keeps its own. Each restore needs the stream back at its beginning.
    XMemoryStream copy;
    countries->Store(&copy);
    copy.Seek(0, XSEEK_BEGIN);
    const bool first = list->Restore(&copy) != 0;
    copy.Seek(0, XSEEK_BEGIN);
    if (!first || !start->Restore(&copy)) {
      XSmartLog::WriteError("Map \"%s\": the given country list cannot be copied", name);
      return 0;
    }
  }

  CopyName(map_name, name);
  // Units already placed move over to the new map.
  if (all_units) {
    for (XUnit* u : all_units->units) {
      // The cell is cleared only if it still holds this unit, so another unit on that hex is not
      // wiped. Carried units hold no cell.
      if (u->map && !u->inside && u->map->GetUnit(u->pos.x, u->pos.y) == u)
        u->map->SetUnit(u->pos.x, u->pos.y, nullptr);
      // Has to happen before the old map is deleted below, or units would point to freed memory.
      u->map = map.get();
    }
  }
  delete logic_map;
  logic_map = map.release();
  if (all_units) {
    // Carried units and U_CITY units are not entered in the map's cells.
    for (XUnit* u : all_units->units)
      if (!u->inside && u->m_info->type != U_CITY) logic_map->SetUnit(u->pos.x, u->pos.y, u);
  }
  delete country_list;
  country_list = list.release();
  delete start_country_list;
  start_country_list = start.release();
  // Runs after the swap because it works on the new map and calls back into this object.
  country_list->Init(*logic_map, [this](int x, int y) { return GetTerritoryID(x, y); });

  XMapView* view = GetMapView();
  // The view is touched only for a human player with a map view; the game state is complete by
  // now.
  if (player->player_type == PT_HUMAN && view) {
    const char* loaded = view->GetLoadedMapName();
    bool justLoaded = false;
    // A view that already shows another map is reloaded only with allowOtherMap; otherwise it
    // stays and is connected to the new logic below.
    if (!loaded || (allowOtherMap && std::strcmp(loaded, map_name) != 0)) {
      view->Unload();
      view->Load(map_name);
      justLoaded = true;
    }
    view->ConnectToLogic(logic_map, country_list, justLoaded);
    view->HighlightCountries(myList<XCountry*>());
    // Land following is off while the camera is placed and comes back on afterwards.
    view->SetLandFollowingMode(0);
    int wide = 0, high = 0;
    float cellWidth = 0.0f, cellDepth = 0.0f;
    view->GetMapSize(wide, high, cellWidth, cellDepth);
    // Half the map's width and minus half its depth aim at the middle: 40 cells of width 10 give
    // 200.
    view->SetCamera(-0.645f, 0.96f, 0.0f, static_cast<float>(wide) * cellWidth * 0.5f, 450.0f,
                    -(static_cast<float>(high) * cellDepth * 0.5f));
    view->SetLandFollowingMode(1);
    view->InitSmallMap(map_name);
  }
  return 1;
}

// ---- Disabled unit types --------------------------------------------------------

UNIT_TYPE XGameData::GetAntipode(UNIT_TYPE t) {
  // Finds the other race's counterpart by equal hit points, movement, range, damage and slots; the
  // first match by index wins. Changing these values for one type must be mirrored in its
  // counterpart, and two pairs must not share the same set. A match of the same race or model is
  // reported but still returned.
  if (t < 0 || t >= LOADABLE_TYPES) {
    QN_assert_failed("0", __FILE__, __LINE__);
    return U_LBOT;
  }
  const UNIT& unit = _units_data[t];
  for (int i = 0; i < LOADABLE_TYPES; ++i) {
    const UNIT& target = _units_data[i];
    if (i == t || target.hp != unit.hp || target.mp != unit.mp || target.wr != unit.wr ||
        target.wd != unit.wd || target.slots != unit.slots)
      continue;
    if (!(unit.race != target.race && unit.model_id != target.model_id))
      QN_assert_failed(
          "unit->race != target_unit->race && unit->unit_res_id != target_unit->unit_res_id",
          __FILE__, __LINE__);
    return static_cast<UNIT_TYPE>(i);
  }
  QN_assert_failed("0", __FILE__, __LINE__);
  return U_LBOT;
}

void XGameData::TreatDisabledUnitsList() {
  if (disabled_units.empty()) return;
  // The list is brought to one race: the local player's if that player is an AI, else the
  // opponent's.
  const RACE race = player->player_type == PT_AI ? player->race : opponent->race;
  for (int& t : disabled_units) {
    // Numbers outside the table are kept unchanged, since they would index past _units_data.
    if (t < 0 || t >= LOADABLE_TYPES) continue;
    if (_units_data[t].race != race) t = GetAntipode(static_cast<UNIT_TYPE>(t));
  }
  // A type and its counterpart may both have been listed and are now equal; sorting puts them side
  // by side for unique().
  disabled_units.sort();
  disabled_units.unique();
}

myList<int>* XGameData::GetDisabledUnits() {
  // Null means that no list applies, which differs from an empty list.
  return has_disabled_units ? &disabled_units : nullptr;
}

// ---- Accessors ---------------------------------------------------------------------

XCountry* XGameData::GetCountry(unsigned int id) const {
  return country_list->Get(id);
}

XCountry* XGameData::GetCountry(const XPOS& p) const {
  // A position off the map gives slot 0 of the list, the same as a hex with country id 0.
  if (!IsValidXY(p.x, p.y)) return country_list->Get(0);
  return country_list->Get(logic_map->GetCountry(p.x, p.y));
}

XUnit* XGameData::GetUnit(unsigned int id) const {
  return all_units->Find(id);
}

XUnit* XGameData::GetUnit(const XPOS& p) const {
  if (!IsValidXY(p.x, p.y)) return nullptr;
  return logic_map->GetUnit(p.x, p.y);
}

int XGameData::IsValidXY(int x, int y) const {
  return logic_map->IsValid(x, y) ? 1 : 0;
}

int XGameData::GetTurnNumber() const {
  return GetTurnNumber(player->color);
}

COLOR XGameData::GetOpponentColor() const {
  // The qualifier is needed: the member of the same name hides the free function that takes a
  // colour.
  return Windows::GetOpponentColor(player->color);
}

const char* XGameData::GetPhaseText(GAME_PHASE p) {
  if (p < 1 || p > 8) {
    QN_assert_failed("phase >= 1 && phase <= 8", __FILE__, __LINE__);
    return "";
  }
  // Phases count from 1, so phase 1 reads entry 0 and phase 8 entry 7.
  return _Phases[p - 1];
}

}  // namespace Windows
