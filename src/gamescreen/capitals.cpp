// Capital models with their flags and planes, and the city money labels of
// the phases in which money is spent.
#include <algorithm>

#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/game/command.h"
#include "rules/game/gamedata.h"
#include "scene/view/x3dviewport.h"

namespace Windows {

namespace {

// UpdateCityMoney sends DC_SET_MONEY, which changes the sum on a label but asks for no new one. A
// label is requested with DC_MONEY_LABEL in ShowCityMoney and taken away with
// DC_REMOVE_MONEY_LABEL in HideCityMoney.
enum : uint32_t { DC_MONEY_LABEL = 166, DC_REMOVE_MONEY_LABEL = 167, DC_SET_MONEY = 168 };

// Indexed by a country's econ after SetupCapital clamps it to 0..2, so the array length and the
// clamp bounds must change together.
constexpr uint32_t kCapitalModels[3] = {148, 417, 418};
constexpr uint32_t kCoastTerrain = 4;

COMMAND_DATA CityOrder(uint32_t code, unsigned int city) {
  COMMAND_DATA cd;
  cd.code = code;
  cd.id = city;
  return cd;
}

}  // namespace

// Returns the neighbouring hex the capital model should face. Sides are tried in pShifts order and
// the first valid hex with terrain kCoastTerrain wins, so a capital with such hexes on sides 2 and
// 4 faces side 2. With no match, or without a map, it faces side 0.
XPOS GetCapitalOrientation(XLogicMap* map, int x, int y) {
  const XPOS capital(x, y);
  XPOS result = capital + XLogicMap::pShifts[0];
  if (!map) return result;
  for (int side = 0; side < 6; ++side) {
    const XPOS n = capital + XLogicMap::pShifts[side];
    if (map->IsValid(n) && map->GetTerrain(n.x, n.y) == kCoastTerrain) return n;
  }
  return result;
}

// Sends the view a chain of orders under one city id: the model first, then its flag, its planes
// and, on request, the money label. An id that belongs to no country is logged and skipped.
void XGameMain::SetupCapital(int cityId, bool showMoney) {
  if (!pGameData) return;
  XCountry* country = pGameData->country_list->GetCountryByCityID(static_cast<unsigned>(cityId));
  if (!country) {
    XSmartLog::WriteWarning("SetupCapital: no country of city %d", cityId);
    return;
  }
  const XPOS hex = country->capital.capital_position[0];
  COMMAND_DATA model = CityOrder(DC_SETUP, static_cast<unsigned>(cityId));
  model.x = hex.x;
  model.y = hex.y;
  const XPOS face = GetCapitalOrientation(pGameData->logic_map, hex.x, hex.y);
  model.x2 = face.x;
  model.y2 = face.y;
  // The clamp keeps the index inside the table: econ 1 gives model 417, econ 5 is treated as 2 and
  // gives 418, and a negative econ gives 148.
  model.kind = static_cast<int32_t>(kCapitalModels[std::clamp<int>(country->econ, 0, 2)]);
  model.amount = 1.0f;
  SendToView(model);

  // A flag shows colSecretAlly, so who may see it matters. God mode shows it regardless, a
  // disclosed country shows it together with a DC_DISCLOSE mark, and an undisclosed one shows it
  // just to the player it is allied with. That last case is barred in replays, where it would give
  // the secret away.
  if (!country->WasContributionTaken() && !country->isTrueNeutral() &&
      !pGameData->CanTakeIndemnityRightNow(static_cast<unsigned>(country->id))) {
    COMMAND_DATA flag = CityOrder(DC_CITY_COLOR, static_cast<unsigned>(cityId));
    flag.kind = country->colSecretAlly;
    if (pGameData->GOD_MODE) {
      SendToView(flag);
    } else if (country->isDisclosed()) {
      SendToView(flag);
      COMMAND_DATA mark = CityOrder(DC_DISCLOSE, static_cast<unsigned>(cityId));
      mark.kind = country->colSecretAlly;
      SendToView(mark);
    } else if (country->isAlly(pGameData->player->color) && !(pGameData->game_type & GT_REPLAY)) {
      SendToView(flag);
    }
  }

  // The strip number travels in x, so a plane keeps its place on the field even when lower strips
  // are empty: with strips 0 and 2 taken, two orders go out, with x 0 and x 2.
  if (pGameData->GetPlanesTotalForBase(static_cast<unsigned>(cityId)) != 0) {
    for (int strip = 0; strip < MAX_CITY_PLANES; ++strip) {
      if (!country->capital.bStrip[strip]) continue;
      COMMAND_DATA plane = CityOrder(DC_PLANE, static_cast<unsigned>(cityId));
      plane.id2 = country->colCapitalColor == RED ? 0 : 1;
      plane.x = strip;
      plane.kind = PLANE_PLACE;
      plane.amount = 1.0f;
      SendToView(plane);
    }
  }

  const GAME_PHASE phase = pGameData->game_phase;
  // showMoney is a request, not a guarantee: outside these three phases no label is drawn, and
  // inside them ShowCityMoney still decides by the country's amount.
  if (showMoney && (phase == GPH_GUERILLA || phase == GPH_DISCLOSE || phase == GPH_DEPLOYMENT))
    ShowCityMoney(country);
}

// Passes false for showMoney, so rebuilding the capitals draws no labels; a caller that wants them
// must call ShowCityMoney as well.
void XGameMain::SetupCapitals() {
  if (!pGameData) return;
  myList<XCountry*> all;
  pGameData->country_list->GetCountries(all);
  for (XCountry* c : all) SetupCapital(static_cast<int>(XCountryList::GetCityID(c)), false);
}

void XGameMain::RemoveCapital(int cityId) {
  COMMAND_DATA cd = CityOrder(DC_REMOVE, static_cast<unsigned>(cityId));
  cd.amount = 1.0f;
  SendToView(cd);
}

void XGameMain::RemoveCapitals() {
  if (!pGameData) return;
  myList<XCountry*> all;
  pGameData->country_list->GetCountries(all);
  for (XCountry* c : all) RemoveCapital(static_cast<int>(XCountryList::GetCityID(c)));
}

// Draws the label of one country and reports its amount. A positive result means a label was sent,
// 0 means there is nothing to spend here, and -1 means the phase or the country has no sum for
// this player. Callers that loop over countries test for <= 0 to cover both.
int XGameMain::ShowCityMoney(XCountry* country) {
  if (!pGameData || !country) return -1;
  const COLOR me = pGameData->player->color;
  int amount = -1;
  switch (pGameData->game_phase) {
    case GPH_GUERILLA:
      amount = country->isMustSetupGuerilla(me) ? country->am.amGuerilla : 0;
      break;
    case GPH_DISCLOSE:
      // A still hidden ally shows what disclosing it would bring, while one disclosed this turn
      // shows what is left to spend. Other countries keep -1.
      if (country->isHiddenAlly(me))
        amount = country->am.amDisclosure;
      else if (country->bDisclosedThisTurn && country->isAlly(me))
        amount = pGameData->GetAvailPhaseMoney(country, GPH_NONE);
      break;
    case GPH_DEPLOYMENT:
      // Full control is not enough: while the opponent still has guerrillas to set up in the
      // country, its money counts as 0 for this player.
      amount = pGameData->IsMyTotalControl(country) && !country->isMustSetupGuerilla(Opponent())
                   ? pGameData->GetAvailPhaseMoney(country, GPH_NONE)
                   : 0;
      break;
    default:
      break;
  }
  if (amount > 0) {
    XSmartLog::WriteDebug("DRAW_CITY_CTRL: %s, $%d", country->GetName(), amount);
    COMMAND_DATA cd = CityOrder(DC_MONEY_LABEL, XCountryList::GetCityID(country));
    cd.x = amount;
    cd.amount = 1.0f;
    SendToView(cd);
  }
  return amount;
}

// Takes ownership of list and deletes it at the end, so the caller must pass a heap object or null
// and not touch it afterwards. Countries already in the list stay in it and are highlighted along
// with those found here.
void XGameMain::ShowCityMoney(myList<XCountry*>* list) {
  XSmartLog::WriteDebug("SHOW_CITY_MONEY");
  myList<XCountry*> own;
  myList<XCountry*>& marked = list ? *list : own;
  if (pGameData) {
    X3DViewport* view = X3DViewport::World;
    const COLOR me = pGameData->player->color;
    const unsigned int selected = mPurchase ? FrontEnd().PurchaseCountry(mPurchase) : 0;
    myList<XCountry*> all;
    pGameData->country_list->GetCountries(all);
    for (XCountry* c : all) {
      if (ShowCityMoney(c) <= 0) continue;
      if (view) view->ChangeTerritoryColor(static_cast<unsigned>(c->id), me, me);
      // The country chosen in the purchase panel gets its label and colour but neither a territory
      // marker nor a place in the minimap list.
      if (static_cast<unsigned>(c->id) != selected) {
        if (view) view->SetTerritoryMarkerVisibility(static_cast<unsigned>(c->id), 1);
        marked.push_back(c);
      }
    }
  }
  // marked may refer to *list, so the minimap has to read it before the delete below.
  if (mMiniMap) FrontEnd().HighlightCountries(mMiniMap, marked);
  UpdateCityMoney();
  delete list;
}

// Takes ids of countries and picks those whose money is exactly 0, giving each a label, the
// player's colour and a marker. The collected list is handed to the overload above, which deletes
// it; with null ids that call still runs on an empty list and refreshes the remaining labels.
void XGameMain::ShowCityMoney(std::list<unsigned int>* countryIds) {
  auto* spent = new myList<XCountry*>;
  if (pGameData && countryIds) {
    X3DViewport* view = X3DViewport::World;
    const COLOR me = pGameData->player->color;
    for (unsigned int id : *countryIds) {
      XCountry* c = pGameData->GetCountry(id);
      if (!c) continue;
      const int money = pGameData->game_phase == GPH_GUERILLA
                            ? c->am.amGuerilla
                            : pGameData->GetAvailPhaseMoney(c, GPH_NONE);
      if (money != 0) continue;
      spent->push_back(c);
      const unsigned int city = XCountryList::GetCityID(c);
      COMMAND_DATA label = CityOrder(DC_MONEY_LABEL, city);
      label.amount = 1.0f;
      SendToView(label);
      if (view) view->ChangeTerritoryColor(id, me, me);
      if (view) view->SetTerritoryMarkerVisibility(id, 1);
      COMMAND_DATA set = CityOrder(DC_SET_MONEY, city);
      set.amount = 1.0f;
      SendToView(set);
      if (view) view->ChangeTerritoryColor(id, me, me);
    }
  }
  ShowCityMoney(spent);
  UpdateCityMoney();
}

// Refreshes the sums on the labels and the minimap highlights after money has been spent or the
// choice has changed. Unlike ShowCityMoney it also sends amounts of 0, so a country that spent its
// last money drops to $0 instead of keeping the old sum.
void XGameMain::UpdateCityMoney() {
  XSmartLog::WriteDebug("UPDATE_CITY_MONEY");
  if (!pGameData) return;
  X3DViewport* view = X3DViewport::World;
  const COLOR me = pGameData->player->color;
  const unsigned int selected = mPurchase ? FrontEnd().PurchaseCountry(mPurchase) : 0;
  myList<XCountry*> marked;
  myList<XCountry*> all;
  pGameData->country_list->GetCountries(all);
  for (XCountry* c : all) {
    bool update = false;
    int amount = 0;
    switch (pGameData->game_phase) {
      case GPH_DISCLOSE:
        if (c->isHiddenAlly(me) && c->am.amDisclosure > 0) {
          update = true;
          amount = c->am.amDisclosure;
        } else if (c->bDisclosedThisTurn && c->isAlly(me)) {
          update = true;
          amount = pGameData->GetAvailPhaseMoney(c, GPH_NONE);
        }
        break;
      case GPH_GUERILLA:
        // The chosen country is refreshed even once it no longer has to set up guerrillas, so its
        // label follows the purchase that used up the money.
        update = c->isMustSetupGuerilla(me) || static_cast<unsigned>(c->id) == selected;
        amount = c->am.amGuerilla;
        break;
      case GPH_DEPLOYMENT:
        update = pGameData->IsMyTotalControl(c) && !c->isMustSetupGuerilla(Opponent());
        amount = pGameData->GetAvailPhaseMoney(c, GPH_NONE);
        break;
      default:
        break;
    }
    if (!update) continue;
    XSmartLog::WriteDebug("SETMONEY_CITY_CTRL: %s, $%d", c->GetName(), amount);
    COMMAND_DATA cd = CityOrder(DC_SET_MONEY, XCountryList::GetCityID(c));
    cd.x = amount;
    cd.amount = 1.0f;
    SendToView(cd);
    if (view) view->ChangeTerritoryColor(static_cast<unsigned>(c->id), me, me);
    // Markers are switched on here but not off; clearing them is left to HideCityMoney.
    if (static_cast<unsigned>(c->id) != selected && amount > 0) {
      if (view) view->SetTerritoryMarkerVisibility(static_cast<unsigned>(c->id), 1);
      marked.push_back(c);
    }
  }
  if (mMiniMap) FrontEnd().HighlightCountries(mMiniMap, marked);
}

// Sends the removal for each country in the game without checking whether it had a label, so no
// record of drawn labels is needed. The empty list at the end leaves the minimap with no country
// to highlight, and this happens even without game data.
void XGameMain::HideCityMoney() {
  XSmartLog::WriteDebug("HIDE_CITY_MONEY");
  if (pGameData) {
    myList<XCountry*> all;
    pGameData->country_list->GetCountries(all);
    for (XCountry* c : all) {
      XSmartLog::WriteDebug("REMOVE_CITY_CTRL: %s", c->GetName());
      COMMAND_DATA cd = CityOrder(DC_REMOVE_MONEY_LABEL, XCountryList::GetCityID(c));
      cd.amount = 1.0f;
      SendToView(cd);
      if (X3DViewport::World)
        X3DViewport::World->SetTerritoryMarkerVisibility(static_cast<unsigned>(c->id), 0);
    }
  }
  if (mMiniMap) FrontEnd().HighlightCountries(mMiniMap, myList<XCountry*>());
}

}  // namespace Windows
