// Air bases and planes: capitals (by city id) and carriers (by unit id),
// their strips, plane transfers and bombing.
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"

namespace Windows {

namespace {

// The strips of one base: a capital's or a carrier's.
struct Strips {
  // A view into the live arrays of one base, not a copy: writes through it change the country or
  // the unit. StripsOf sets either city or carrier, never both. A default view has count 0, so
  // Valid refuses each index before a null array is touched.
  int count = 0;
  bool* city = nullptr;
  int32_t* carrier = nullptr;
  uint8_t* actions = nullptr;

  bool Valid(int i) const { return i >= 0 && i < count; }
  bool Taken(int i) const {
    if (!Valid(i)) return false;
    return city ? city[i] : carrier[i] != 0;
  }
  void Set(int i, bool on) {
    if (!Valid(i)) return;
    if (city)
      city[i] = on;
    else
      carrier[i] = on ? 1 : 0;
  }
  // An index out of range gives 0, the same as a plane that has not acted, so callers who need the
  // difference must test the index first.
  int Action(int i) const { return Valid(i) ? actions[i] : 0; }
  int Occupied() const {
    int n = 0;
    for (int i = 0; i < count; ++i)
      if (Taken(i)) ++n;
    return n;
  }
};

XCountry* CapitalOf(const XGameData& g, unsigned int id) {
  return g.country_list->GetCountryByCityID(id);
}

XUnit* CarrierOf(const XGameData& g, unsigned int id) {
  XUnit* u = g.GetUnit(id);
  return u && u->IsCarrier() ? u : nullptr;
}

// The strips of the base; false after the assertion `expr` for an id that
// is neither a capital nor a carrier.
bool StripsOf(const XGameData& g, unsigned int id, Strips& s, const char* expr, int line) {
  // Capitals are tried before carriers, as in GetBaseColor and GetBasePos, so that they agree on
  // what an id means. On failure s keeps its count of 0.
  if (XCountry* c = CapitalOf(g, id)) {
    s.count = MAX_CITY_PLANES;
    s.city = c->capital.bStrip;
    s.actions = c->capital.nPlanesAction;
    return true;
  }
  if (XUnit* u = CarrierOf(g, id)) {
    s.count = MAX_CARRIER_PLANES;
    s.carrier = u->bStrip;
    s.actions = u->nPlanesAction;
    return true;
  }
  QN_assert_failed(expr, __FILE__, static_cast<unsigned int>(line));
  return false;
}

}  // namespace

int XGameData::GetPlaneTransferRange() {
  // Integer division drops the remainder: with mp 130 a transfer reaches 13 hexes and a bombing
  // run, at mp / 20, reaches 6.
  return _units_data[U_FIGHTER].mp / 10;
}

int XGameData::GetPlaneBombRange() {
  return _units_data[U_FIGHTER].mp / 20;
}

int XGameData::IsBase(unsigned int id) const {
  return CapitalOf(*this, id) || CarrierOf(*this, id) ? 1 : 0;
}

int XGameData::IsCapital(unsigned int id) const {
  return CapitalOf(*this, id) ? 1 : 0;
}

COLOR XGameData::GetBaseColor(unsigned int id) const {
  if (const XCountry* c = CapitalOf(*this, id)) return c->colCapitalColor;
  if (const XUnit* u = CarrierOf(*this, id)) return u->color;
  QN_assert_failed("_unit && _unit->IsCarrier()", __FILE__, __LINE__);
  return COLOR_NONE;
}

XPOS XGameData::GetBasePos(unsigned int id) const {
  // Entry 0 of capital_position stands for the whole capital in the distance tests.
  if (const XCountry* c = CapitalOf(*this, id)) return c->capital.capital_position[0];
  if (const XUnit* u = CarrierOf(*this, id)) return u->pos;
  QN_assert_failed("_unit && _unit->IsCarrier()", __FILE__, __LINE__);
  return NO_XPOS;
}

int XGameData::GetPlanesNumber(unsigned int countryId) const {
  const XCountry* c = GetCountry(countryId);
  if (!c) {
    QN_assert_failed("0", __FILE__, __LINE__);
    return 0;
  }
  int n = 0;
  for (int i = 0; i < MAX_CITY_PLANES; ++i) {
    if (!c->capital.bStrip[i]) continue;
    ++n;
    // The action is unsigned, so only the upper bound needs a test. A bad value is reported, but
    // the plane still counts.
    if (c->capital.nPlanesAction[i] > 2)
      QN_assert_failed(
          "pCountry->capital.nPlanesAction[i] >= 0 && pCountry->capital.nPlanesAction[i] <= 2",
          __FILE__, __LINE__);
  }
  return n;
}

int XGameData::GetPlanesTotalForBase(unsigned int id) const {
  if (const XCountry* c = CapitalOf(*this, id))
    return GetPlanesNumber(static_cast<unsigned>(c->id));
  const XUnit* u = CarrierOf(*this, id);
  // An id that is no base counts 0 planes without an assertion, so callers can ask for the total
  // before StripsOf checks the id.
  if (!u) return 0;
  int n = 0;
  for (int i = 0; i < MAX_CARRIER_PLANES; ++i) {
    if (!u->bStrip[i]) continue;
    ++n;
    if (u->nPlanesAction[i] > 2)
      QN_assert_failed("_unit->nPlanesAction[i] >= 0 && _unit->nPlanesAction[i] <= 2", __FILE__,
                       __LINE__);
  }
  return n;
}

// Turns the n-th plane, counted from 0 over the taken strips, into its strip index. With strips 0
// and 2 taken, n = 1 passes strip 0, skips the empty strip 1 and returns 2. The numbering shifts
// when a lower strip is filled or emptied, so n must not be kept across a transfer. The result is
// -1, with a log line, when there is no such plane.
int XGameData::GetStripNo(unsigned int id, int n) const {
  Strips s;
  if (StripsOf(*this, id, s, "unit->IsCarrier()", __LINE__)) {
    int seen = 0;
    for (int i = 0; i < s.count; ++i) {
      if (!s.Taken(i)) continue;
      if (seen == n) return i;
      ++seen;
    }
  }
  XSmartLog::WriteError("Aviation not found based[%d], plane[%d]", static_cast<int>(id), n);
  return -1;
}

int XGameData::GetPlanesActedForBase(unsigned int id) const {
  Strips s;
  if (!StripsOf(*this, id, s, "_unit && _unit->IsCarrier()", __LINE__)) return 0;
  int acted = 0;
  // Walks the planes rather than the strips, because Set leaves the action of an emptied strip as
  // it was; reading each strip would count planes that are gone.
  const int total = GetPlanesTotalForBase(id);
  for (int n = 0; n < total; ++n)
    if (s.Action(GetStripNo(id, n)) != 0) ++acted;
  return acted;
}

int XGameData::GetFirstReadyPlaneForBase(unsigned int id) const {
  Strips s;
  if (!StripsOf(*this, id, s, "_unit && _unit->IsCarrier()", __LINE__)) return -1;
  const int total = GetPlanesTotalForBase(id);
  for (int n = 0; n < total; ++n) {
    const int strip = GetStripNo(id, n);
    // The result is the plane number n, not the strip, in the form GetStripNo and
    // CanTransferPlanes take. Valid is needed because Action(-1) is 0 and would look ready.
    if (s.Valid(strip) && s.Action(strip) == 0) return n;
  }
  return -1;
}

int XGameData::GetFreeStrip(unsigned int id) const {
  if (GetPlanesTotalForBase(id) == 0) return 0;
  Strips s;
  if (!StripsOf(*this, id, s, "unit && unit->IsCarrier()", __LINE__)) return -1;
  for (int i = 0; i < s.count; ++i)
    if (!s.Taken(i)) return i;
  return -1;
}

unsigned int XGameData::GetUnitNoByStrip(unsigned int carrierId, int strip) const {
  const XUnit* base = GetUnit(carrierId);
  if (!base) {
    QN_assert_failed("base", __FILE__, __LINE__);
    return 0;
  }
  // Planes aboard are passengers of the carrier, and each keeps its strip in aux_pos.y. Entries of
  // 0 are skipped, and a result of 0 means that no plane stands on the strip.
  for (uint32_t pid : base->passengers) {
    if (!pid) continue;
    const XUnit* plane = GetUnit(pid);
    if (!plane) {
      QN_assert_failed("plane", __FILE__, __LINE__);
      continue;
    }
    if (plane->m_info->ability != UA_FLY)
      QN_assert_failed("m_info->ability == UA_FLY", __FILE__, __LINE__);
    if (plane->aux_pos.y == strip) return plane->id;
  }
  return 0;
}

int XGameData::TransferPlanes(unsigned int from, int n, unsigned int to, int strip, bool flag) {
  // Has to be found before the source strip is cleared, since n counts taken strips. It is also
  // the result, telling the caller which strip the plane left.
  const int s = GetStripNo(from, n);
  if (s < 0 || from == to || from == 0 || to == 0) return -1;
  Strips source;
  if (StripsOf(*this, from, source, "unit && unit->IsCarrier()", __LINE__)) source.Set(s, false);
  Strips target;
  if (StripsOf(*this, to, target, "unit && unit->IsCarrier()", __LINE__) && target.Valid(strip)) {
    // Action 2 marks a plane that was moved in: both forms of CanTransferPlanes and
    // CanBombOrRedirect refuse it from then on.
    target.actions[strip] = 2;
    target.Set(strip, true);
  }
  HookUnselectAviation(flag);
  return s;
}

// Asks whether the target has room at all, without naming a strip. A plane with action 1 passes
// here, while the form with a strip wants action 0. Both bases must have the color c, and a
// distance equal to the range is still allowed.
int XGameData::CanTransferPlanes(unsigned int from, unsigned int to, int n, COLOR c) const {
  if (from == 0 || to == 0 || from == to) return 0;
  if (GetPlanesTotalForBase(from) < 1) return 0;
  const int s = GetStripNo(from, n);
  if (s < 0) return 0;
  Strips source;
  if (!StripsOf(*this, from, source, "_unit && _unit->IsCarrier()", __LINE__)) return 0;
  if (GetBaseColor(from) != c || source.Action(s) == 2) return 0;
  Strips target;
  if (!StripsOf(*this, to, target, "_unit && _unit->IsCarrier()", __LINE__)) return 0;
  if (GetBaseColor(to) != c || target.Occupied() >= target.count) return 0;
  return XLogicMap::GetDistance(GetBasePos(from), GetBasePos(to)) <= GetPlaneTransferRange() ? 1
                                                                                             : 0;
}

// The stricter form, for a chosen strip: the plane must not have acted in any way, and the strip
// must exist on the target and be empty.
int XGameData::CanTransferPlanes(unsigned int from, unsigned int to, int n, int strip,
                                 COLOR c) const {
  if (from == 0 || to == 0 || from == to) return 0;
  if (GetPlanesTotalForBase(from) < 1) return 0;
  if (GetPlanesActedForBase(from) >= GetPlanesTotalForBase(from)) return 0;
  const int s = GetStripNo(from, n);
  if (s < 0) return 0;
  Strips source;
  if (!StripsOf(*this, from, source, "_unit && _unit->IsCarrier()", __LINE__)) return 0;
  if (GetBaseColor(from) != c || source.Action(s) != 0) return 0;
  Strips target;
  if (!StripsOf(*this, to, target, "_unit && _unit->IsCarrier()", __LINE__)) return 0;
  if (GetBaseColor(to) != c || target.Occupied() >= target.count) return 0;
  if (!target.Valid(strip) || target.Taken(strip)) return 0;
  return XLogicMap::GetDistance(GetBasePos(from), GetBasePos(to)) <= GetPlaneTransferRange() ? 1
                                                                                             : 0;
}

void XGameData::SetBombAction(unsigned int id, int strip) {
  Strips s;
  if (StripsOf(*this, id, s, "_unit && _unit->IsCarrier()", __LINE__) && s.Valid(strip))
    s.actions[strip] = 1;
}

int XGameData::CanBombOrRedirect(unsigned int base, int strip, unsigned int target) const {
  const XUnit* unit = GetUnit(target);
  if (!unit) {
    QN_assert_failed("unit", __FILE__, __LINE__);
    return 0;
  }
  if (GetBaseColor(base) == unit->color) return 0;
  Strips s;
  const bool usable = StripsOf(*this, base, s, "_unit && _unit->IsCarrier()", __LINE__) &&
                      s.Taken(strip) && s.Action(strip) != 2;
  // GOD_MODE skips the tests of the player's color, the history and the range; the base must still
  // differ in color from the target and hold a plane on the strip.
  if (GOD_MODE) return usable ? 1 : 0;
  if (unit->color == player->color || base == 0) return 0;
  // Action 1, set by SetBombAction, does not make a plane unusable above, so a second raid is
  // refused here, from the turn's history.
  if (turn_history->HasBombedThisPlane(base, strip)) return 0;
  if (!usable) return 0;
  return XLogicMap::GetDistance(unit->pos, GetBasePos(base)) <= GetPlaneBombRange() ? 1 : 0;
}

int XGameData::AreAliveEnemyToBomb(const XPOS& p) const {
  myList<XPOS> candidates;
  // A capital draws its candidate hexes from the bombing range, a carrier from GetAvailFire with a
  // table built for the opponent's color. The loop below then treats both alike.
  if (IsCapital(p.x, p.y)) {
    logic_map->GetCircumferenceHexes(p, 1, GetPlaneBombRange(), candidates);
  } else {
    const XUnit* carrier = GetUnit(p);
    if (!(carrier && carrier->IsCarrier())) {
      QN_assert_failed("unit && unit->IsCarrier()", __FILE__, __LINE__);
      return 0;
    }
    // Being static, the table lives on between calls, so it has to be built again before each use.
    static myTable<bool> prohibited;
    BuildSoftProhibitedTbl(prohibited, GetOpponentColor());
    GetAvailFire(candidates, carrier, prohibited, 0, false);
  }
  for (const XPOS& h : candidates) {
    const XUnit* u = GetUnit(h);
    if (u && u->hp > 0 && u->IsEnemy(player)) return 1;
  }
  return 0;
}

// Capitals count for the side in colCapitalColor, whatever the border color is; carriers count
// only while they have hit points.
int XGameData::GetPlayersPlanesTotal(COLOR c) const {
  int total = 0;
  // Country ids start at 1. GetCityID turns the id into the base id by which the capital is found.
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    const XCountry* k = country_list->Get(i);
    if (!k || k->colCapitalColor != c) continue;
    const int n = GetPlanesTotalForBase(XCountryList::GetCityID(static_cast<unsigned>(i)));
    if (!(n >= 0 && n <= MAX_CITY_PLANES))
      QN_assert_failed("nPlanes >= 0 && nPlanes <= MAX_CITY_PLANES", __FILE__, __LINE__);
    total += n;
  }
  for (const XUnit* u : all_units->units) {
    if (!u->IsCarrier() || u->color != c || u->hp <= 0) continue;
    const int n = GetPlanesTotalForBase(u->id);
    if (!(n >= 0 && n <= MAX_CARRIER_PLANES))
      QN_assert_failed("nPlanes >= 0 && nPlanes <= MAX_CARRIER_PLANES", __FILE__, __LINE__);
    total += n;
  }
  return total;
}

void XGameData::WriteLogInfoAbout(unsigned int id) const {
  // Units are looked up first, so a carrier is logged as a unit and only a capital gets the base
  // message.
  if (const XUnit* u = GetUnit(id)) {
    XSmartLog::WriteDebug("Unit %d, %s, HP = %d, MP = %d, x = %d, y = %d", static_cast<int>(id),
                          u->GetUnitName(), u->hp, u->GetMP(0), u->pos.x, u->pos.y);
    return;
  }
  if (const XCountry* c = CapitalOf(*this, id)) {
    const char* colour = c->colCapitalColor == RED     ? "RED"
                         : c->colCapitalColor == GREEN ? "GREEN"
                                                       : "NONE!!!INCREDIBLE!!!";
    XSmartLog::WriteDebug("Base - the capital of %s, color - %s", c->GetName(), colour);
    return;
  }
  XSmartLog::WriteDebug("Unit %d not found in the list", static_cast<int>(id));
}

}  // namespace Windows
