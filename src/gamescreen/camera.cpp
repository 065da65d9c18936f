// Camera moves to hexes, models and countries; the cycling of the selection
// through the units and planes that can still act; the marking of every
// enterable hex; the camera file for development.
#include <cstdio>
#include <vector>

#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "scene/camera/camera.h"
#include "scene/map/map.h"
#include "scene/node/commanddata.h"
#include "scene/node/geometryshapes.h"
#include "scene/view/x3dviewport.h"

namespace Windows {

namespace {

constexpr EN_COMMAND_TYPE kCameraMoveTo{1};
constexpr uint32_t kMoveCameraToModel = 165;

}  // namespace

void XGameMain::MoveCameraTo(int x, int y) {
  X3DViewport* view = X3DViewport::World;
  enCamera* camera = X3DViewport::camera();
  if (!view || !camera) return;
  enCommandData cmd;
  cmd.Type = kCameraMoveTo;
  // The map turns the hex into the world point the camera is sent to.
  if (view->getMap()) view->getMap()->LogicToWorld(cmd.Destination, XPOS(x, y), nullptr);
  camera->apiExecuteCommand(&cmd, 0);
}

// The unit and country overloads end here, a country by its city's id. An id of 0 means no model
// and moves nothing.
void XGameMain::MoveCameraTo(unsigned int id) {
  if (!id) return;
  COMMAND_DATA cd;
  cd.code = kMoveCameraToModel;
  cd.id = id;
  ExecuteCommand(&cd);
}

void XGameMain::MoveCameraTo(XUnit* unit) {
  if (unit) MoveCameraTo(static_cast<unsigned int>(unit->id));
}

void XGameMain::MoveCameraTo(XCountry* country) {
  if (country) MoveCameraTo(XCountryList::GetCityID(country));
}

void XGameMain::SelectNextUnmovedUnfired() {
  // Nothing is selected while the camera or an animation is still moving, so repeated key presses
  // do not pile up moves.
  X3DViewport* view = X3DViewport::World;
  if (!pGameData || !view || !view->isCameraStopped() || view->isAnyAnimationActive() ||
      pGameData->game_phase != GPH_COMBAT)
    return;
  const XPlayer* me = pGameData->player;
  myTable<bool> prohibited;
  // The table depends only on the player's colour, so one copy serves all the movement checks
  // below.
  pGameData->BuildStdProhibitedTbl(prohibited, me->color);
  auto reachesTwo = [&](const XUnit* u) {
    myList<XPOS> reach;
    pGameData->GetAvailMovement(reach, u, prohibited, 0, false);
    // A single reachable hex does not count as being able to move.
    return reach.size() >= 2;
  };
  auto canAct = [&](const XUnit* u) {
    return !u->IsInside() && (reachesTwo(u) || pGameData->CanAttackSmbThisTurn(u));
  };
  auto qualifies = [&](XUnit* u) {
    if (!u->IsAlly(me) || !u->m_info) return false;
    // A fresh unit has all its movement points and has not fired; canAct alone decides about it.
    // One that has moved or fired can still qualify below through its planes or its passengers.
    const bool fresh = u->GetMP(0) == u->m_info->mp &&
                       !(pGameData->turn_history && pGameData->turn_history->HasFired(u->id));
    if (fresh) return canAct(u);
    if (u->IsCarrier()) {
      const int total = pGameData->GetPlanesTotalForBase(u->id);
      // A carrier with 3 planes of which 2 have acted still has one to offer.
      if (total > 0 && pGameData->GetPlanesActedForBase(u->id) < total) return canAct(u);
    }
    if (u->m_info->slots > 0 && u->GetLoadedUnitCount() > 0) {
      for (int slot = 0; slot < u->m_info->slots; ++slot)
        if (XUnit* p = pGameData->GetUnit(u->GetLoaded(slot)); p && reachesTwo(p)) return true;
    }
    return false;
  };
  auto unitPass = [&](bool above) {
    if (!pGameData->all_units) return false;
    for (XUnit* u : pGameData->all_units->units) {
      if (u->id == mSelectedUnit) continue;
      // The selected id splits the units in two, so the two passes together go once round the
      // list. With nothing selected the id is 0 and the first pass covers them all.
      if (above ? u->id <= mSelectedUnit : u->id >= mSelectedUnit) continue;
      if (!qualifies(u)) continue;
      MoveCameraTo(u);
      SelectUnit(u->id);
      return true;
    }
    return false;
  };
  auto countryPass = [&](bool above) {
    myList<XCountry*> all;
    pGameData->country_list->GetCountries(all);
    for (XCountry* c : all) {
      const unsigned int city = XCountryList::GetCityID(c);
      // The lower pass includes the selected base itself, unlike the one for units, because a
      // capital may have another plane that has not acted.
      if (above ? city <= mSelectedBase : city > mSelectedBase) continue;
      const int total = pGameData->GetPlanesTotalForBase(city);
      if (total <= 0 || pGameData->GetPlanesActedForBase(city) >= total) continue;
      if (c->colCapitalColor != me->color) continue;
      MoveCameraTo(c);
      // SelectAviation wants the plane's place among the occupied strips. With planes on strips 0,
      // 2 and 3 and only the first used, strip 2 is found at index 1.
      int index = 0;
      for (int strip = 0; strip < MAX_CITY_PLANES; ++strip) {
        if (!c->capital.bStrip[strip]) continue;
        if (c->capital.nPlanesAction[strip] == 0) {
          SelectAviation(city, index);
          break;
        }
        ++index;
      }
      return true;
    }
    return false;
  };
  // The search goes on from the current selection to higher ids, units before capitals, and then
  // wraps round to the lower ones. The first pass that finds something ends it.
  if (unitPass(true) || countryPass(true) || unitPass(false)) return;
  countryPass(false);
}

// Averages the positions of the player's enemies on the country's land and sea hexes, to give a
// view of them a centre.
XPOS XGameMain::FindAgressorsCenter(XCountry* country) {
  if (!country || !pGameData) return NO_XPOS;
  long sx = 0, sy = 0, count = 0;
  for (const myList<XPOS>* hexes : {&country->land_hexes, &country->sea_hexes}) {
    for (const XPOS& hex : *hexes) {
      XUnit* unit = pGameData->GetUnit(hex);
      if (!unit || !unit->IsEnemy(pGameData->player)) continue;
      QN_ASSERT(!unit->IsDead());
      sx += hex.x;
      sy += hex.y;
      ++count;
    }
  }
  // Without enemies the capital's first hex is the answer, which also keeps the division below
  // from dividing by zero.
  if (count == 0) return country->capital.capital_position[0];
  // The mean is cut to whole hexes: x values of 3, 4 and 6 give 13 / 3 = 4.
  const XPOS c(static_cast<int32_t>(sx / count), static_cast<int32_t>(sy / count));
  // The mean can fall on a hex the map does not accept, so the point itself is tried first and
  // then its four neighbours.
  for (const XPOS& d : {XPOS(0, 0), XPOS(1, 0), XPOS(-1, 0), XPOS(0, 1), XPOS(0, -1)}) {
    const XPOS p = c + d;
    if (pGameData->logic_map->IsValid(p)) return p;
  }
  QN_assert_failed("0 && \"Wrong algorythm of agressors\"", __FILE__, __LINE__);
  return XPOS(0, 0);
}

// Works as a switch. The old marks go in either case; turning it off brings back the range of the
// selected unit and the country of an open purchase.
void XGameMain::ShowAllHexes() {
  HideAllHexes();
  if (mAllHexes) {
    mAllHexes = 0;
    ShowAvailRange(mSelectedUnit);
    if (mPurchase)
      if (const unsigned int country = FrontEnd().PurchaseCountry(mPurchase))
        SelectCountry(country);
    return;
  }
  if (!pGameData) return;
  mAllHexes = 1;
  std::vector<XPOS> all;
  const XLogicMap* map = pGameData->logic_map;
  for (int y = 0; y < map->GetHeight(); ++y)
    for (int x = 0; x < map->GetWidth(); ++x) {
      // Validity is tested before the terrain is read, so GetTerrain is asked only about hexes of
      // the map.
      if (!map->IsValid(x, y)) continue;
      const uint32_t t = map->GetTerrain(x, y);
      if (t != 5 && t != 11) all.emplace_back(x, y);
    }
  MarkHexes(all);
}

// An empty list clears the marks. mAllHexes is left alone, as ShowAllHexes calls this first and
// then tests the old value.
void XGameMain::HideAllHexes() {
  MarkHexes({});
}

void XGameMain::SaveCameraPosition() {
  enCamera* camera = X3DViewport::camera();
  if (!camera) return;
  D3DXMATRIX m;
  camera->getWorldTransform(&m);
  std::FILE* f = std::fopen("camera.tmp", "w");
  if (!f) {
    XSmartLog::WriteWarning("camera.tmp cannot be written");
    return;
  }
  // The matrix is read as 16 floats in a row, so v[12] to v[14] are the camera's position. Each
  // save replaces the file.
  const float* v = reinterpret_cast<const float*>(&m);
  std::fprintf(f, "%f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f", v[0], v[1], v[2], v[3], v[4],
               v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15]);
  std::fclose(f);
}

}  // namespace Windows
