// Planes on their bases (capitals and carriers): the selected plane, the
// fire order, the passengers panel of a transport, a carrier or a capital,
// and the plane report of the log.
#include <algorithm>
#include <vector>

#include "gamescreen/answers.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/firecmds.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "scene/view/x3dviewport.h"

namespace Windows {

namespace {

constexpr uint32_t kUnselect = 129;

}  // namespace

void XGameMain::SelectAviation(unsigned int base, int n) {
  // The old plane is released first, while mSelectedBase still names its base; a base of 0 means
  // that no plane is selected.
  if (mSelectedBase) UnselectAviation(true);
  QN_ASSERT(n >= 0 && n < 4 && "nSelected >= 0 && nSelected < 4");
  mSelectedBase = base;
  mSelectedPlane = n;
  // A unit and a plane are not selected together, so choosing a plane drops the unit.
  UnselectUnit();
  ShowAvailRange_Aviation();
  XHistory* turn = pGameData ? pGameData->turn_history : nullptr;
  if (turn && mRightPanel) {
    // n counts the planes present, while the history is kept by strip, so the number is translated
    // first. A negative strip means there is none to ask about, and the rollback button stays
    // hidden.
    const int strip = pGameData->GetStripNo(base, n);
    if (strip >= 0 && turn->HasRecentCommand(base, strip))
      FrontEnd().ShowRollBack(mRightPanel, true);
  }
}

void XGameMain::UnselectAviation(bool refreshMouse) {
  // The message carries the base's id and so must go out before the id is cleared. The panel is
  // reset below even when no plane was selected.
  if (mSelectedBase) {
    COMMAND_DATA cd;
    cd.code = kUnselect;
    cd.id = mSelectedBase;
    SendToView(cd);
  }
  mSelectedBase = 0;
  XFrontEndSeam& fe = FrontEnd();
  if (mRightPanel) fe.ShowRollBack(mRightPanel, false);
  // While the AI simulates, the marked range and the unit panel are left alone.
  if (!XGameData::ai_simulation) {
    HideAvailRange();
    if (mRightPanel) {
      fe.ShowUnitInfo(mRightPanel, nullptr);
      mRightPanel->onResize();
    }
  }
  // This comes last, so that whatever the mouse move sets off finds the selection already cleared.
  if (refreshMouse && X3DViewport::World) X3DViewport::World->ForceMouseMove();
}

unsigned int XGameMain::GetSelectedAviationBase() {
  QN_ASSERT(mSelectedBase && "IsAviationSelected()");
  return mSelectedBase;
}

// A capital keeps its planes' states in the country record and a carrier in the unit, so the
// base's id decides where to look. 0 is both a ready plane and the answer for no plane or no valid
// strip; a caller that must tell them apart checks the selection first, as GetSelectedPlaneProps
// does.
int XGameMain::SelectedPlaneActions() {
  if (!mSelectedBase || !pGameData) return 0;
  const int strip = pGameData->GetStripNo(mSelectedBase, mSelectedPlane);
  if (pGameData->IsCapital(mSelectedBase)) {
    XCountry* c = pGameData->country_list->GetCountryByCityID(mSelectedBase);
    return c && strip >= 0 && strip < CAPITAL::STRIPS ? c->capital.nPlanesAction[strip] : 0;
  }
  XUnit* carrier = pGameData->GetUnit(mSelectedBase);
  QN_ASSERT(carrier && carrier->IsCarrier() && "unit && unit->IsCarrier()");
  return carrier && strip >= 0 && strip < XUnit::STRIPS ? carrier->nPlanesAction[strip] : 0;
}

// Describes the selected plane as if it were a unit. Only the five fields set below are written;
// the rest of out stays as the caller left it.
int XGameMain::GetSelectedPlaneProps(UNIT* out) {
  if (!mSelectedBase || !out || !pGameData) {
    QN_ASSERT(mSelectedBase && "IsAviationSelected()");
    return 0;
  }
  const int actions = SelectedPlaneActions();
  out->type = pGameData->player->color == 1 ? U_FIGHTER_A : U_FIGHTER;
  out->hp = 0;
  // Only a plane that has landed loses its movement; one that has bombed still gets 120.
  out->mp = actions != screen::kPlaneLanded ? 120 : 0;
  out->wr = 6;
  out->wd = 1;
  return 1;
}

int XGameMain::Fire(unsigned int aggressor, unsigned int target, int weapon) {
  XUnit* a = pGameData ? pGameData->GetUnit(aggressor) : nullptr;
  XUnit* t = pGameData ? pGameData->GetUnit(target) : nullptr;
  if (!a || !t) {
    XSmartLog::WriteWarning("Fire: unit %u or %u does not exist", aggressor, target);
    return 0;
  }
  // -1 means that no weapon was chosen, which fits only an aggressor without a second one. The
  // command takes the target first and the aggressor second, the reverse of this method.
  if (weapon == -1) {
    QN_ASSERT(a->m_info->wd2 == 0 && "agressor->GetWD2() == 0");
    AddToHistory(new XFireCmd(target, aggressor));
    return 1;
  }
  // A chosen second weapon is not ordered: the screen only ever passes -1.
  QN_ASSERT((weapon == 0 || weapon == 1) && "nWeap == 0 || nWeap == 1");
  QN_ASSERT(a->m_info->wd2 && "agressor->GetWD2()");
  return 0;
}

int XGameMain::ShowPassangers(XUnit* unit, int x, int y) {
  // A panel that has a parent is already on screen and is not opened a second time.
  if (!mPassengersPanel || mPassengersPanel->mParent) return 0;
  QN_ASSERT(unit && "pUnit");
  if (!unit) return 0;
  mPassengersTransport = unit;
  // Only an ally is selected; the passengers of any other transport are shown with the selection
  // unchanged.
  if (unit->IsAlly(pGameData->player)) SelectUnit(unit->id);
  mPassengersHex = XPOS{x, y};
  Add(mPassengersPanel, true);
  FrontEnd().ShowPassengers(mPassengersPanel, unit, mPassengersHex);
  // The panel may have been taken out of its parent while it was shown, so it is removed only if
  // it is still attached.
  if (mPassengersPanel->mParent) mPassengersPanel->Remove();
  return 1;
}

int XGameMain::ShowPassangers(int x, int y) {
  // An open panel is closed first, because the overloads that show it refuse while it has a
  // parent.
  if (mPassengersPanel && mPassengersPanel->mParent) {
    mPassengersPanel->BreakLoop();
    mPassengersPanel->Remove();
  }
  if (!pGameData || !pGameData->IsValidXY(x, y)) return 0;
  XUnit* unit = pGameData->GetUnit(XPOS{x, y});
  if (!unit) return 0;
  // A loaded transport opens in any phase and for either side. A carrier's planes, tested next,
  // are shown only in combat, to its own side and when there is at least one.
  if (unit->m_info->slots > 0 && unit->GetLoadedUnitCount() >= 1) {
    XSmartLog::WriteDebug("unit type = %d", static_cast<int>(unit->GetType()));
    return ShowPassangers(unit, x, y);
  }
  if (pGameData->game_phase == GPH_COMBAT && unit->IsCarrier() &&
      pGameData->GetPlanesTotalForBase(unit->id) >= 1 && unit->IsAlly(pGameData->player)) {
    XSmartLog::WriteDebug("unit type = %d", static_cast<int>(unit->GetType()));
    return ShowPassangers(unit, x, y);
  }
  return 0;
}

int XGameMain::ShowPassangers(unsigned int countryId, int x, int y) {
  if (!mPassengersPanel || mPassengersPanel->mParent || !pGameData) return 0;
  // Without a transport, the hex alone tells the panel which base to show.
  mPassengersTransport = nullptr;
  mPassengersHex = XPOS{x, y};
  if (XUnit* inCity = pGameData->GetUnit(mPassengersHex)) {
    XSmartLog::WriteDebug("unit in city");
    QN_ASSERT(inCity->IsAlly(pGameData->player) && "unit_in_city->IsAlly(pGameData->player)");
    SelectUnit(inCity->id);
  }
  (void)countryId;
  Add(mPassengersPanel, true);
  FrontEnd().ShowPassengers(mPassengersPanel, nullptr, mPassengersHex);
  XSmartLog::WriteDebug("show Ok");
  if (mPassengersPanel->mParent) mPassengersPanel->Remove();
  return 1;
}

// Counts planes from two sides, by the bases of the countries and by the unit list, and logs both
// so that they can be compared.
void XGameMain::ReportPlanes() {
  if (!pGameData) return;
  XSmartLog::WriteDebug("PLANES REPORT\n");
  int countries = 0, countryPlanes = 0;
  for (unsigned int id = 1; id < XCountryList::SLOTS; ++id) {
    if (!pGameData->GetCountry(id)) continue;
    const int n = pGameData->GetPlanesTotalForBase(XCountryList::GetCityID(id));
    if (n > 0) {
      ++countries;
      countryPlanes += n;
    }
  }
  std::vector<unsigned int> cities;
  int cityPlanes = 0, outside = 0;
  for (XUnit* u : pGameData->all_units->units) {
    QN_ASSERT(u && "unit");
    if (!u) continue;
    // A city's unit has the id 13000 + 256 * country: 13512 is country 2, while 13600 leaves a
    // remainder of 88 and is no city. The lower bound is tested first so that the subtraction
    // cannot go below zero.
    if (u->id >= 13000 && (u->id - 13000) % 256 == 0 &&
        pGameData->GetCountry((u->id - 13000) / 256)) {
      QN_ASSERT(u->GetLoadedUnitCount() && "nPlanes");
      cities.push_back(u->id);
      cityPlanes += u->GetLoadedUnitCount();
    } else if (u->m_info->ability == UA_FLY) {
      ++outside;
    }
  }
  // Sorting by id puts the lines in order of country number, whatever the order of the unit list.
  std::sort(cities.begin(), cities.end());
  XSmartLog::WriteDebug("Country list info: %d countries, %d      planes", countries,
                        countryPlanes);
  XSmartLog::WriteDebug("Unit    list info: %d countries, %d (%d) planes",
                        static_cast<int>(cities.size()), cityPlanes, outside);
  for (unsigned int city : cities) {
    XUnit* u = pGameData->GetUnit(city);
    // The country is used without a test because only cities whose country was found were
    // collected.
    XCountry* c = pGameData->GetCountry((city - 13000) / 256);
    std::string line = c->GetName();
    line += ": " + std::to_string(u->GetLoadedUnitCount()) + " planes: ";
    // Every slot is visited, since an empty one (id 0) may lie between loaded ones.
    for (int slot = 0; slot < XUnit::MAX_TRANSPORT; ++slot) {
      const unsigned int id = u->GetLoaded(slot);
      if (!id) continue;
      line += std::to_string(id) + "(";
      XUnit* plane = pGameData->GetUnit(id);
      if (!plane)
        line += "does not exist!)";
      else
        line += std::string("exists, ") + (plane->host == city ? "Ok), " : "problem), ");
    }
    XSmartLog::WriteDebug("%s", line.c_str());
  }
  XSmartLog::WriteDebug("END OF PLANES REPORT\n");
}

}  // namespace Windows
