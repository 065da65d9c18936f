// Game statistics: unit prices and country values held by each side, country
// counts per economy class, living and lost units, and the score ratio.
#include "platform/base/logging.h"
#include "rules/commands/history.h"
#include "rules/game/gamedata.h"
#include "rules/units/country.h"
#include "rules/units/unit.h"
#include "rules/units/unitlist.h"

namespace Windows {

namespace {

// A contested border.
constexpr COLOR kContested = static_cast<COLOR>(-1);

int ClassOf(const XCountry* k) {
  return k->econ >= ECON_LOW && k->econ <= ECON_HIGH ? k->econ : ECON_LOW;
}

}  // namespace

void XGameData::GetCUPs(COLOR c, int& mine, int& theirs) const {
  mine = theirs = 0;
  for (const XUnit* u : all_units->units) {
    if (u->hp <= 0) continue;
    const UNIT* type = lua_logic_getUnitDescP(u->GetType());
    const int price = type ? type->price : 0;
    (u->color == c ? mine : theirs) += price;
  }
}

void XGameData::GetCCs(COLOR c, int& mine, int& theirs, bool withHidden) const {
  mine = theirs = 0;
  const COLOR other = GetOpponentColor(c);
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    const XCountry* k = GetCountry(static_cast<unsigned>(i));
    if (!k) continue;
    const int v = XCountry::Money[ClassOf(k)].amDisclosure;
    const COLOR b = k->GetBorderColor(logic_map);
    if (b == c) mine += v;
    if (b == other) theirs += v;
    if (!withHidden) continue;
    if (b == kContested) {
      mine += v / 2;
      theirs += v / 2;
    }
    if (k->isHiddenAlly(c)) mine += v;
    if (k->isHiddenAlly(other)) theirs += v;
  }
}

void XGameData::GetCountryStats(COLOR c, COUNTRY_STATS* stats) const {
  *stats = COUNTRY_STATS{};
  const COLOR other = GetOpponentColor(c);
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    const XCountry* k = GetCountry(static_cast<unsigned>(i));
    if (!k) continue;
    int32_t* row = stats->counts[ClassOf(k)];
    const COLOR b = k->GetBorderColor(logic_map);
    if (b == c) ++row[0];
    if (k->colSecretAlly != c) continue;
    if (!k->isDisclosed())
      ++row[1];
    else if (b == other && !k->isMustSetupGuerilla(c))
      ++row[3];
    else
      ++row[2];
  }
}

void XGameData::GetAliveUnitStats(UNIT_TABLE* table) const {
  table->fill(0);
  for (const XUnit* u : all_units->units) {
    const int type = u->GetType();
    if (u->hp > 0 && type >= 0 && type < LOADABLE_TYPES) ++(*table)[type];
    if (!u->IsCarrier()) continue;
    const int planes = GetPlanesTotalForBase(u->id);
    if (!(planes >= 0 && planes <= MAX_CARRIER_PLANES))
      QN_assert_failed("nPlanes >= 0 && nPlanes <= MAX_CARRIER_PLANES", __FILE__, __LINE__);
    (*table)[u->color == RED ? U_FIGHTER_A : U_FIGHTER] += planes;
  }
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    const XCountry* k = GetCountry(static_cast<unsigned>(i));
    if (!k) continue;
    const int planes = GetPlanesNumber(static_cast<unsigned>(i));
    if (!(planes >= 0 && planes <= MAX_CITY_PLANES))
      QN_assert_failed("nPlanes >= 0 && nPlanes <= MAX_CITY_PLANES", __FILE__, __LINE__);
    if (planes && k->colCapitalColor == COLOR_NONE)
      QN_assert_failed("country->colCapitalColor != NONE", __FILE__, __LINE__);
    (*table)[k->colCapitalColor == RED ? U_FIGHTER_A : U_FIGHTER] += planes;
  }
}

void XGameData::GetCasualtyUnitStats(UNIT_TABLE* table) const {
  UNIT_TABLE bought{};
  history->CountAllEverBoughtUnits(&bought);
  turn_history->CountAllEverBoughtUnits(&bought);
  UNIT_TABLE alive{};
  GetAliveUnitStats(&alive);
  for (int t = 0; t < LOADABLE_TYPES; ++t) (*table)[t] = bought[t] - alive[t];
}

float XGameData::GetLostRatio() const {
  UNIT_TABLE lost{};
  GetCasualtyUnitStats(&lost);
  int mine = 0, enemy = 0;
  for (int t = 0; t < LOADABLE_TYPES; ++t)
    (_units_data[t].race == player->race ? mine : enemy) += lost[t] * _units_data[t].price;
  XSmartLog::WriteDebug("SCORE    my deads : %d", mine);
  XSmartLog::WriteDebug("SCORE enemy deads : %d", enemy);
  return static_cast<float>(enemy + 1) / static_cast<float>(mine + 1);
}

}  // namespace Windows
