// The 3D view's unit models kept in step with the game state: set up one or
// every unit, remove one or everything, and show the selection again after a
// rebuild.
#include "gamescreen/gamemain.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/command.h"
#include "rules/game/gamedata.h"
#include "scene/view/x3dviewport.h"

namespace Windows {

namespace {

// A plane on a base's slot (add), or one taken off (remove).
COMMAND_DATA PlaneOrder(unsigned int base, int slot, COLOR owner) {
  COMMAND_DATA cd;
  cd.code = DC_PLANE;
  cd.id = base;
  cd.id2 = owner == RED ? 0 : 1;
  cd.x = slot;
  cd.kind = PLANE_PLACE;
  cd.amount = 1.0f;
  return cd;
}

}  // namespace

void XGameMain::SetupUnit(XUnit* unit, bool) {
  // A unit inside a transport has no model of its own, so callers may pass any unit without
  // checking.
  if (!unit || unit->IsInside() || !unit->m_info) return;
  COMMAND_DATA cd;
  cd.code = DC_SETUP;
  cd.id = unit->id;
  cd.x = unit->pos.x;
  cd.y = unit->pos.y;
  cd.x2 = unit->face.x;
  cd.y2 = unit->face.y;
  cd.kind = static_cast<int32_t>(unit->m_info->model_id);
  // The strength is sent as a share of the full one: 3 of 4 hit points give 0.75. A type with no
  // hit points counts as full, which avoids dividing by zero.
  cd.amount =
      unit->m_info->hp ? static_cast<float>(unit->hp) / static_cast<float>(unit->m_info->hp) : 1.0f;
  cd.damage = unit->m_info->hp;
  ExecuteCommand(&cd);
  if (!unit->IsCarrier()) return;
  // The carrier's planes are separate orders that name it by id, so they follow its own set-up.
  for (int slot = 0; slot < XUnit::STRIPS; ++slot) {
    if (!unit->bStrip[slot]) continue;
    COMMAND_DATA plane = PlaneOrder(unit->id, slot, unit->color);
    ExecuteCommand(&plane);
  }
}

void XGameMain::SetupUnits() {
  if (!pGameData || !pGameData->all_units) return;
  for (XUnit* unit : pGameData->all_units->units) SetupUnit(unit, false);
}

void XGameMain::RemoveUnit(unsigned int id) {
  // Capitals are not unit models, so a capital's id is ignored here.
  if (pGameData && pGameData->IsCapital(id)) return;
  COMMAND_DATA cd;
  cd.code = DC_REMOVE;
  cd.id = id;
  SendToView(cd);
}

void XGameMain::RemoveUnit(XUnit* unit) {
  if (!unit || unit->IsInside()) return;
  RemoveUnit(unit->id);
}

void XGameMain::RemoveUnits() {
  if (!pGameData) return;
  for (unsigned int id = 1; id <= 254; ++id) {
    if (!pGameData->GetCountry(id)) continue;
    const unsigned int city = XCountryList::GetCityID(id);
    COMMAND_DATA flag;
    flag.code = 11;
    flag.id = city;
    SendToView(flag);
    // One order goes out for each plane: a count of 3 sends three. The count is asked by country
    // id, but the orders carry the city's id.
    for (int n = pGameData->GetPlanesNumber(id); n > 0; --n) {
      COMMAND_DATA plane;
      plane.code = DC_PLANE;
      plane.id = city;
      plane.kind = 1;
      SendToView(plane);
    }
  }
  if (pGameData->all_units)
    for (XUnit* unit : pGameData->all_units->units)
      if (!unit->IsInside()) RemoveUnit(unit->id);
  COMMAND_DATA arrows;
  arrows.code = DC_NO_ARROWS;
  arrows.amount = 1.0f;
  SendToView(arrows);
}

void XGameMain::ShowSelectionIfPossible() {
  if (!pGameData) return;
  // The selected id may have outlived its unit in a rebuild, so it is looked up again. A unit goes
  // before a base when both are set.
  if (mSelectedUnit && pGameData->GetUnit(mSelectedUnit)) {
    SelectUnit(mSelectedUnit);
    return;
  }
  if (mSelectedBase) {
    // The base must still have planes and the selected one a strip; otherwise the plane is
    // unselected.
    if (pGameData->GetPlanesTotalForBase(mSelectedBase) != 0 &&
        pGameData->GetStripNo(mSelectedBase, mSelectedPlane) >= 0)
      ShowAvailRange_Aviation();
    else
      UnselectAviation(true);
    return;
  }
  UnselectUnit();
}

}  // namespace Windows
