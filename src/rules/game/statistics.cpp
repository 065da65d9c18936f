// Game statistics: unit prices and country values held by each side, and
// country counts per economy class.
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

}  // namespace Windows
