// Game statistics: unit prices and country values held by each side, country
// counts per economy class, living and lost units, and the score's lost ratio.
#include <algorithm>

#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"

namespace Windows {

namespace {

// A contested border.
constexpr COLOR kContested = static_cast<COLOR>(-1);

// The result indexes both XCountry::Money and the rows of COUNTRY_STATS, so a class outside
// ECON_LOW to ECON_HIGH is counted as ECON_LOW.
int ClassOf(const XCountry* k) {
  return k->econ >= ECON_LOW && k->econ <= ECON_HIGH ? k->econ : ECON_LOW;
}

// The fighter type that counts the planes of a base of colour c.
UNIT_TYPE FighterOf(COLOR c) {
  return c == RED ? U_FIGHTER_A : U_FIGHTER;
}

}  // namespace

// Adds up the prices of living units: those of colour c go to mine, those of any other colour to
// theirs. A type without a description counts as 0.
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
    // Without hidden values only an uncontested border counts. With them a contested value is
    // halved in integers, so 5 gives 2 to each side, and a hidden ally adds its full value on top
    // of whatever its border gave.
    if (!withHidden) continue;
    if (b == kContested) {
      mine += v / 2;
      theirs += v / 2;
    }
    if (k->isHiddenAlly(c)) mine += v;
    if (k->isHiddenAlly(other)) theirs += v;
  }
}

// Slot 0 counts countries inside c's border, whoever their ally is. Slots 1 to 3 split c's secret
// allies: undisclosed, disclosed, and disclosed but held by the other side with no guerrilla
// set-up due. One country can count in slot 0 and in one of the others.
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
    const int t = u->GetType();
    if (u->hp > 0 && t >= 0 && t < LOADABLE_TYPES) ++(*table)[static_cast<size_t>(t)];
    if (!u->IsCarrier()) continue;
    // Planes are not units, so they are added base by base, under the fighter type of the base's
    // colour.
    const int planes = GetPlanesTotalForBase(u->id);
    if (planes < 0 || planes > MAX_CARRIER_PLANES)
      QN_assert_failed("nPlanes >= 0 && nPlanes <= MAX_CARRIER_PLANES", __FILE__, __LINE__);
    (*table)[FighterOf(u->color)] += planes;
  }
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    const XCountry* k = GetCountry(static_cast<unsigned>(i));
    if (!k) continue;
    const int planes = GetPlanesNumber(static_cast<unsigned>(i));
    if (planes < 0 || planes > MAX_CITY_PLANES)
      QN_assert_failed("nPlanes >= 0 && nPlanes <= MAX_CITY_PLANES", __FILE__, __LINE__);
    // FighterOf gives U_FIGHTER for every colour but RED, so planes at a capital without a side
    // would land in that column.
    if (planes && k->colCapitalColor == COLOR_NONE)
      QN_assert_failed("country->colCapitalColor != NONE", __FILE__, __LINE__);
    (*table)[FighterOf(k->colCapitalColor)] += planes;
  }
}

// Losses are what both histories bought minus what still lives: 5 bought earlier, 1 this turn and
// 4 alive give 2. An entry turns negative when more units live than were bought.
void XGameData::GetCasualtyUnitStats(UNIT_TABLE* table) const {
  UNIT_TABLE bought{};
  history->CountAllEverBoughtUnits(&bought);
  turn_history->CountAllEverBoughtUnits(&bought);
  UNIT_TABLE alive{};
  GetAliveUnitStats(&alive);
  for (size_t t = 0; t < bought.size(); ++t) (*table)[t] = bought[t] - alive[t];
}

float XGameData::GetLostRatio() const {
  UNIT_TABLE lost{};
  GetCasualtyUnitStats(&lost);
  int mine = 0, theirs = 0;
  for (int t = 0; t < LOADABLE_TYPES; ++t) {
    const UNIT* type = lua_logic_getUnitDescP(t);
    // A side never loses fewer than no units, whatever the histories hold.
    const int value = std::max(0, lost[static_cast<size_t>(t)]) * type->price;
    (type->race == player->race ? mine : theirs) += value;
  }
  XSmartLog::WriteDebug("SCORE    my deads : %d", mine);
  XSmartLog::WriteDebug("SCORE enemy deads : %d", theirs);
  // The 1 added to both sums keeps the divisor above zero: losses of 9 and 19 give 20 / 10 = 2.0,
  // and no losses at all give 1.0.
  return static_cast<float>(theirs + 1) / static_cast<float>(mine + 1);
}

}  // namespace Windows
