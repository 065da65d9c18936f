// The rules queries of the game state: movement, transport, fire, set-up,
// territory, the prohibited tables and the relations of the side.
#include <algorithm>

#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"

namespace Windows {

namespace {

// Sizes the table to the map (reallocating only when the size differs) with
// every entry false.
void ClearToMap(myTable<bool>& t, const XLogicMap& map) {
  if (t.GetWidth() != map.GetWidth() || t.GetHeight() != map.GetHeight())
    t.resize(map.GetWidth(), map.GetHeight());
  else
    t.fill(false);
}

// Per country id: disabled, or a virgin hidden ally of c.
void ClosedCountries(const XCountryList& list, COLOR c, bool (&closed)[XCountryList::SLOTS]) {
  // The index of closed is the country id itself, slot 0 included, so callers can look a hex's
  // country up in it directly.
  for (int i = 0; i < XCountryList::SLOTS; ++i) {
    const XCountry* k = list.Get(i);
    // An empty slot gives false, so a hex whose id names no country stays open. A hidden ally of c
    // is closed only as long as isVirgin() holds for it.
    closed[i] = k && (k->bDisabled == 1 || (k->isHiddenAlly(c) && k->isVirgin()));
  }
}

// Sets every entry to mark(hex) for a valid hex and false for the others,
// row by row in memory order (the map keeps its cells row by row too).
template <class Mark>
void MarkHexes(myTable<bool>& t, const XLogicMap& map, Mark mark) {
  // Valid hexes are those whose x and y are both even or both odd, so mark runs on every second
  // column and the columns between get false. On a map that is not empty each entry is written, so
  // a table with old contents can be passed in.
  const int width = map.GetWidth();
  const int height = map.GetHeight();
  if (t.GetWidth() != width || t.GetHeight() != height) t.resize(width, height);
  // Without this return the loop would ask for the cell (0, y) of rows that have no cells, and
  // that accessor does no check.
  if (width <= 0 || height <= 0) return;
  bool* out = t.GetData();
  for (int y = 0; y < height; ++y, out += width) {
    const HEX* row = &map.GetCellNOVALIDCHECK(0, y);
    int x = 0;
    // An odd row starts with an invalid hex. With width 5, row 0 marks x = 0, 2, 4, while row 1
    // writes false at 0 and marks x = 1, 3.
    if (y & 1) out[x++] = false;
    for (; x + 1 < width; x += 2) {
      out[x] = mark(row[x]);
      out[x + 1] = false;
    }
    // The loop above writes pairs, so a valid hex in the last column is left for here: x = 4 on
    // row 0 of width 5, or x = 3 on row 1 of width 4.
    if (x < width) out[x] = mark(row[x]);
  }
}

// Looks at the mp of the unit's m_info, not at GetMP(), so a unit that has spent its movement this
// turn still counts as mobile.
bool IsImmobile(const XUnit* u) {
  return u->m_info->mp == 0;
}

int SlotsOf(const XUnit* u) {
  return u->m_info->slots;
}

// An entry of 0 is an empty place. The whole array is scanned because a place in the middle may be
// empty while a later one is taken.
bool CarriesAnybody(const XUnit* u) {
  for (uint32_t p : u->passengers)
    if (p) return true;
  return false;
}

}  // namespace

// ---- Movement and transport ---------------------------------------------------------

int XGameData::CanThisUnitMoveTo(int x, int y, XUnit* unit) const {
  if (!unit) {
    QN_assert_failed("unit", __FILE__, __LINE__);
    return 0;
  }
  if (!IsValidXY(x, y)) return 0;
  const XCountry* target = GetCountry(XPOS(x, y));
  // A virgin hidden ally may not be entered, but a unit already standing in that country passes
  // this test.
  if (target && target->isHiddenAlly(unit->color) && target->isVirgin() &&
      target != GetCountry(unit->pos))
    return 0;
  // The table is kept between calls so that a map of the same size needs no new allocation. It is
  // refilled for the given colour each time, so nothing of the last call is left in it.
  static myTable<bool> prohibited;
  BuildStdProhibitedTbl(prohibited, unit->color);
  myList<PandR> path;
  const int cost =
      logic_map->GetOptimalPathAndCost(path, unit, XPOS(x, y), unit->GetMP(0), prohibited, 0);
  return cost != COST_IMPASSABLE ? 1 : 0;
}

// The target coordinates are ignored and the way is read from the waypoints. The result is the
// cost of the last leg, not a plain 1: legs of 4 and 3 give 3. It is 0 when a leg cannot be made
// or the list is empty.
int XGameData::CanThisUnitMoveTo(int, int, XUnit* unit, const myList<PandR>& waypoints) const {
  if (!unit) {
    QN_assert_failed("unit", __FILE__, __LINE__);
    return 0;
  }
  int last = 0;
  WalkWaypoints(unit, waypoints, &last);
  return last;
}

// Adds up the cost of the legs, each searched from the end of the one before with what is left of
// the movement. With 10 points and legs of 4 and 3, the budget falls to 6 and then 3, the total is
// 7 and *last is 3. A leg that cannot be made gives COST_IMPASSABLE and a *last of 0; an empty
// list gives 0 for both.
int64_t XGameData::WalkWaypoints(XUnit* unit, const myList<PandR>& waypoints, int* last) const {
  static myTable<bool> prohibited;
  // Built once, while the unit is still on its own hex; the moves made below do not change the
  // table.
  BuildStdProhibitedTbl(prohibited, unit->color);
  const XPOS start = unit->pos;
  int budget = unit->GetMP(0);
  int64_t total = 0;
  *last = 0;
  myList<PandR> path;
  for (const PandR& wp : waypoints) {
    path.clear();
    const int cost = logic_map->GetOptimalPathAndCost(path, unit, wp.pos, budget, prohibited, 0);
    if (cost == COST_IMPASSABLE) {
      *last = 0;
      total = COST_IMPASSABLE;
      break;
    }
    budget -= cost;
    total += cost;
    *last = cost;
    // The path search starts from the unit's position, so the unit is moved for real, for the time
    // of the walk.
    unit->SetPos(wp.pos.x, wp.pos.y);
  }
  // Both the finished walk and the broken one come through here. A return from inside the loop
  // would leave the unit standing on a waypoint.
  unit->SetPos(start.x, start.y);
  return total;
}

int XGameData::CanThisUnitUnload(XUnit* transport, XUnit* passenger, int x, int y) const {
  if (!transport || !passenger || !IsValidXY(x, y)) return 0;
  const XCountry* target = GetCountry(XPOS(x, y));
  if (target) {
    if (target->bDisabled == 1) return 0;
    // Here the exception is for the country the transport stands in, as the passenger leaves from
    // there.
    if (target->isHiddenAlly(passenger->color) && target->isVirgin() &&
        target != GetCountry(transport->pos))
      return 0;
  }
  if (logic_map->GetUnit(x, y)) return 0;
  // The price of the one hex entered, for the passenger's own ability, must be covered by the
  // passenger's movement, not the transport's.
  if (logic_map->GetCostOfMoving(XPOS(x, y), passenger->m_info->ability) > passenger->GetMP(0))
    return 0;
  return passenger->GetDirectDistance(XPOS(x, y)) == 1 ? 1 : 0;
}

int XGameData::CanOneTransportAnother(XUnit* transport, XUnit* passenger) const {
  if (!transport || !passenger || transport == passenger) return 0;
  // A unit that is itself loaded cannot take passengers, and neither can one without slots.
  if (transport->inside || SlotsOf(transport) < 1) return 0;
  if (transport->color != passenger->color) return 0;
  // Loading needs at least 10 movement points left: 10 passes, 9 does not.
  if (passenger->GetMP(0) < 10) return 0;
  // Together with the test of transport->inside this keeps loading one level deep: no carried unit
  // has passengers of its own.
  if (passenger->m_info->ability == UA_NAVAL || CarriesAnybody(passenger)) return 0;
  if (!XUnit::CanOneTransportAnother(transport->GetType(), passenger->GetType())) return 0;
  if (transport->GetLoadedUnitCount() >= SlotsOf(transport)) return 0;
  return XLogicMap::GetDistance(transport->pos, passenger->pos) == 1 ? 1 : 0;
}

int XGameData::CanThisUnitBeReloaded(XUnit* newCarrier, XUnit* currentCarrier, XUnit* plane) const {
  if (!newCarrier || !currentCarrier || !plane) return 0;
  if (plane->GetMP(0) < 10) return 0;
  if (newCarrier->id == currentCarrier->id) return 0;
  if (newCarrier->GetLoadedUnitCount() >= SlotsOf(newCarrier)) return 0;
  // The plane must really be aboard the carrier it is said to leave; both the flag and the host id
  // have to agree.
  if (!plane->inside || plane->host != currentCarrier->id) return 0;
  if (!XUnit::CanOneTransportAnother(newCarrier->GetType(), plane->GetType())) return 0;
  return XLogicMap::GetDistance(newCarrier->pos, plane->pos) == 1 ? 1 : 0;
}

void XGameData::GetAvailMovement(myList<PandR>& out, const XUnit* unit,
                                 const myTable<bool>& prohibited, int n, bool viaHost) const {
  // Finds the hexes the unit can reach. With viaHost a loaded unit is counted from its host: the
  // host's reach is found first, and all those hexes then serve as starts for the passenger's own
  // search. A null unit leaves the list empty after its assertion.
  out.clear();
  if (!unit) {
    QN_assert_failed("unit", __FILE__, __LINE__);
    return;
  }
  // A unit that is not loaded, or whose host id finds no unit, gets a null host and is searched
  // from its own position.
  const XUnit* host = viaHost && unit->inside ? GetUnit(unit->host) : nullptr;
  if (host && host != unit) {
    myList<XPOS> hostHexes;
    // Passing false for viaHost stops the recursion after one step. On this way both searches use
    // GetMP(0), and n has no effect.
    GetAvailMovement(hostHexes, host, prohibited, 0, false);
    logic_map->GetNearestAreas(out, unit->m_info->ability, hostHexes, unit->m_info->mp,
                               unit->GetMP(0), false, prohibited, false, false);
    return;
  }
  const myList<XPOS> starts{unit->pos};
  logic_map->GetNearestAreas(out, unit->m_info->ability, starts, unit->m_info->mp, unit->GetMP(n),
                             false, prohibited, true, false);
}

void XGameData::GetAvailMovement(myList<XPOS>& out, const XUnit* unit,
                                 const myTable<bool>& prohibited, int n, bool viaHost) const {
  // Positions are appended to out, which is not cleared here, unlike in the overload that fills
  // PandR entries.
  myList<PandR> reach;
  GetAvailMovement(reach, unit, prohibited, n, viaHost);
  for (const PandR& r : reach) out.push_back(r.pos);
}

int XGameData::GetOptimalPathAndCost(myList<PandR>& path, const XUnit* unit, const XPOS& goal,
                                     int budget, const myTable<bool>& prohibited) const {
  return logic_map->GetOptimalPathAndCost(path, unit, goal, budget, prohibited, 0);
}

int XGameData::GetOptimalPathAndCost(myList<PandR>& path, const XUnit* unit,
                                     const myTable<bool>& targets, int budget,
                                     const myTable<bool>& prohibited) const {
  return logic_map->GetOptimalPathAndCost(path, unit, targets, budget, prohibited);
}

int XGameData::GetOptimalPathAndCost(myList<PandR>& path, UNIT_ABILITY ua,
                                     const myList<XPOS>& starts, const myTable<bool>& targets,
                                     int allowance, int budget, const myTable<bool>& prohibited,
                                     bool skipStarts, int seaPrice) const {
  return logic_map->GetOptimalPathAndCost(path, ua, starts, targets, allowance, budget, prohibited,
                                          skipStarts, seaPrice);
}

// ---- Fire ---------------------------------------------------------------------------------

int XGameData::CanOneShootAnother(XUnit* attacker, XUnit* victim, int weapon, bool check) const {
  // The result is the attacker's wd rather than 1, with 0 for a refusal, so callers can use it
  // both as an answer and as a value.
  if (!(attacker && victim)) {
    QN_assert_failed("attack && victim", __FILE__, __LINE__);
    return 0;
  }
  QN_ASSERT(weapon == -1);
  if (attacker->m_info->wd2 != 0) QN_assert_failed("attack->GetWD2() == 0", __FILE__, __LINE__);
  if (attacker->m_info->wd == 0) return 0;
  if (attacker->inside || victim->inside) return 0;
  // GOD_MODE lifts the tests of colour, range and earlier fire, but not those above: a unit with
  // no wd or a loaded unit still cannot take part.
  if (GOD_MODE && attacker->hp >= 1) return attacker->m_info->wd + attacker->m_info->wd2;
  if (attacker->color == victim->color) return 0;
  const int d = XLogicMap::GetDistance(attacker->pos, victim->pos);
  // Both ends of the range are allowed: with wr_min 2 and a maximum of 3, distances 2 and 3 pass
  // while 1 and 4 are refused.
  if (d < attacker->m_info->wr_min || d > attacker->GetMaxWR()) return 0;
  // With check set, the victim is refused when the history gives it as the one this attacker has
  // fired at.
  if (check && turn_history->HasFired(attacker->id) == victim->id) return 0;
  return weapon == 1 ? attacker->m_info->wd2 : attacker->m_info->wd;
}

void XGameData::GetAvailFire(myList<XPOS>& out, const XUnit* unit, const myTable<bool>& prohibited,
                             int n, bool viaHost) const {
  // Collects the hexes the unit could fire at from any hex it can reach. They are appended to out,
  // each one once per call, in the order they are found.
  myList<PandR> reach;
  GetAvailMovement(reach, unit, prohibited, n, viaHost);
  if (!unit) return;
  static thread_local myTable<bool> marked;
  ClearToMap(marked, *logic_map);
  myList<XPOS> offsets;
  // The ring is worked out once around (0, 0) and then shifted to each reachable hex, so its
  // offsets may fall off the map and are checked after the shift.
  logic_map->GetCircumferenceHexesNOVALIDCHECK(XPOS(0, 0), unit->m_info->wr_min, unit->GetMaxWR(),
                                               offsets);
  for (const PandR& r : reach) {
    for (const XPOS& o : offsets) {
      const XPOS h = r.pos + o;
      // The validity test has to come first, as marked has entries only for hexes of the map.
      if (!logic_map->IsValid(h) || marked[h]) continue;
      marked[h] = true;
      out.push_back(h);
    }
  }
}

void XGameData::GetAvailFire(myTable<int>& out, const XUnit* unit, const myTable<bool>& prohibited,
                             int n, bool viaHost) const {
  // The same sweep as the list form, but each hex keeps the lowest movement cost of a place to
  // fire from. A hex in range of places costing 4 and 2 gets 2.
  myList<PandR> reach;
  GetAvailMovement(reach, unit, prohibited, n, viaHost);
  if (out.GetWidth() != logic_map->GetWidth() || out.GetHeight() != logic_map->GetHeight())
    out.resize(logic_map->GetWidth(), logic_map->GetHeight());
  // Filled before the test for a null unit, so the caller gets a table of the map's size in that
  // case too, all COST_IMPASSABLE.
  out.fill(COST_IMPASSABLE);
  if (!unit) return;
  myList<XPOS> offsets;
  logic_map->GetCircumferenceHexesNOVALIDCHECK(XPOS(0, 0), unit->m_info->wr_min, unit->GetMaxWR(),
                                               offsets);
  for (const PandR& r : reach) {
    for (const XPOS& o : offsets) {
      const XPOS h = r.pos + o;
      if (logic_map->IsValid(h) && r.cost < out[h]) out[h] = r.cost;
    }
  }
}

// ---- Set-up and territory -----------------------------------------------------------------

int XGameData::CanSetupNewUnitHere(int x, int y, const UNIT* type, COLOR c,
                                   GAME_PHASE phase) const {
  if (!type) {
    QN_assert_failed("unit", __FILE__, __LINE__);
    return 0;
  }
  const unsigned int cid = GetTerritoryID(x, y);
  const XCountry* country = GetCountry(cid);
  // Planes are based at the country, so neither the hex being occupied nor its terrain is asked
  // about. A plane type where there is no country falls through to the rules for ground units.
  if (type->ability == UA_FLY && country) {
    // Two planes leave room for a third; with three the country is full.
    if (GetPlanesNumber(cid) > 2) return 0;
    // The side comes from the race of the type here, and c is not used: the capital must have that
    // colour.
    const COLOR wanted = ColorOfRace(type->race);
    if (country->colCapitalColor != wanted) return 0;
    return (type->price <= GetAvailPhaseMoney(country, phase) || GOD_MODE) ? 1 : 0;
  }
  if (logic_map->GetUnit(x, y)) return 0;
  if (!GOD_MODE) {
    if (!country) return 0;
    if (type->price > GetAvailPhaseMoney(country, phase)) return 0;
    // A country disclosed this turn takes new units even before c has total control of it.
    if (!country->isTotalControl(c, logic_map) && !country->bDisclosedThisTurn) return 0;
  }
  return type->CanGetTo(logic_map, x, y) ? 1 : 0;
}

int XGameData::CanSetupGuerillaHere(int x, int y, const UNIT* type) const {
  if (!type) {
    QN_assert_failed("unit", __FILE__, __LINE__);
    return 0;
  }
  const unsigned int cid = GetTerritoryID(x, y);
  const XCountry* country = GetCountry(cid);
  // Planes are paid from amGuerilla and need a capital of the local player's colour. GOD_MODE
  // lifts all of these conditions, while for ground units below it lifts only the price.
  if (type->ability == UA_FLY && country) {
    if (GetPlanesNumber(cid) < MAX_CITY_PLANES && type->price <= country->am.amGuerilla &&
        country->colCapitalColor == player->color)
      return 1;
    return GOD_MODE ? 1 : 0;
  }
  if (logic_map->GetUnit(x, y) || !country) return 0;
  if (type->price > country->am.amGuerilla && !GOD_MODE) return 0;
  return type->CanGetTo(logic_map, x, y) ? 1 : 0;
}

// The country a hex belongs to, or 0 for none. A sea hex without a country takes the one its
// neighbours agree on: ids 0, 5, 5, 0, 0, 0 give 5, but 5 and 7 together give 0.
unsigned int XGameData::GetTerritoryID(int x, int y) const {
  if (!IsValidXY(x, y)) return 0;
  const HEX& hex = logic_map->GetHex(x, y);
  if (hex.country) return hex.country;
  if (hex.terrain != T_SEA) return 0;
  unsigned int found = 0;
  for (int side = 0; side < 6; ++side) {
    const XPOS n = XLogicMap::Neighbor(XPOS(x, y), side);
    const unsigned int id = logic_map->GetHex(n).country;
    if (!id) continue;
    if (found && found != id) return 0;
    found = id;
  }
  return found;
}

// Returns the id of the country whose capital covers the hex, not just 1; the scenario set-up
// compares it with the command's cid.
unsigned int XGameData::IsCapital(int x, int y) const {
  const XCountry* c = GetCountry(XPOS(x, y));
  if (!c) return 0;
  // The size is held to the room of the array, so a larger number in the data does not lead the
  // loop past its end.
  const int size = std::min<int>(c->capital.capital_size, CAPITAL::MAX_POSITIONS);
  for (int i = 0; i < size; ++i)
    if (c->capital.capital_position[i] == XPOS(x, y)) return static_cast<unsigned int>(c->id);
  return 0;
}

int XGameData::IsNotAnyUnitOrHiddenAlly(const XPOS& p) const {
  QN_assert_failed("0", __FILE__, __LINE__);
  if (GetUnit(p)) return 0;
  const XCountry* c = GetCountry(p);
  if (!c) return 1;
  return c->isHiddenAlly(player->color) ? 0 : 1;
}

// ---- Hex tables -----------------------------------------------------------------------------

void XGameData::BuildStdBusyTbl(myTable<bool>& t) const {
  MarkHexes(t, *logic_map, [](const HEX& h) { return h.unit != nullptr; });
}

// A mobile unit of colour c leaves its hex open, since it can move away. Units of another colour
// and immobile ones of c block it.
void XGameData::BuildSoftBusyTbl(myTable<bool>& t, COLOR c) const {
  MarkHexes(t, *logic_map,
            [c](const HEX& h) { return h.unit && !(h.unit->color == c && !IsImmobile(h.unit)); });
}

void XGameData::BuildStdProhibitedTbl(myTable<bool>& t, COLOR c) const {
  bool closed[XCountryList::SLOTS];
  ClosedCountries(*country_list, c, closed);
  // The id is compared with SLOTS before it is used as an index, as a hex could hold an id beyond
  // the array.
  MarkHexes(t, *logic_map, [&closed](const HEX& h) {
    return h.unit != nullptr || (h.country < XCountryList::SLOTS && closed[h.country]);
  });
}

void XGameData::BuildSoftProhibitedTbl(myTable<bool>& t, COLOR c) const {
  bool closed[XCountryList::SLOTS];
  ClosedCountries(*country_list, c, closed);
  MarkHexes(t, *logic_map, [&closed, c](const HEX& h) {
    return (h.unit && !(h.unit->color == c && !IsImmobile(h.unit))) ||
           (h.country < XCountryList::SLOTS && closed[h.country]);
  });
}

// Only immobile units block here, whichever side they are on. A mobile enemy closes its hex in the
// soft table but not in this one; c matters only for the hidden allies.
void XGameData::BuildVerySoftProhibitedTbl(myTable<bool>& t, COLOR c) const {
  bool closed[XCountryList::SLOTS];
  ClosedCountries(*country_list, c, closed);
  MarkHexes(t, *logic_map, [&closed](const HEX& h) {
    return (h.unit && IsImmobile(h.unit)) || (h.country < XCountryList::SLOTS && closed[h.country]);
  });
}

// ---- Relations and lists ----------------------------------------------------------------

int XGameData::IsEnemy(const XUnit* unit) const {
  return unit && unit->color != player->color ? 1 : 0;
}

int XGameData::IsAlly(const XCountry* country) const {
  return country && country->isAlly(player->color) ? 1 : 0;
}

int XGameData::IsHiddenAlly(const XCountry* country) const {
  if (!country) {
    QN_assert_failed("pCountry", __FILE__, __LINE__);
    return 0;
  }
  return country->isHiddenAlly(player->color) ? 1 : 0;
}

int XGameData::IsDisclosedAlly(const XCountry* country) const {
  return country && country->isDisclosedAlly(player->color) ? 1 : 0;
}

int XGameData::IsDisclosedEnemy(const XCountry* country) const {
  return country && country->isDisclosedEnemy(player->color) ? 1 : 0;
}

int XGameData::IsMyTotalControl(const XCountry* country) const {
  return country && country->isTotalControl(player->color, logic_map) ? 1 : 0;
}

int XGameData::IsMyTerritoryControl(const XCountry* country) const {
  return country && country->GetTerrCtrl(logic_map) == player->color ? 1 : 0;
}

int XGameData::IsEnemyTotalControl(const XCountry* country) const {
  // RED stands in when the player's colour is neither of the two sides, after the assertion.
  COLOR other = RED;
  if (player->color == RED || player->color == GREEN)
    other = GetOpponentColor();
  else
    QN_assert_failed("0", __FILE__, __LINE__);
  return country && country->isTotalControl(other, logic_map) ? 1 : 0;
}

int XGameData::IsMixedControl(const XCountry* country) const {
  if (!country) return 0;
  // A virgin country is not mixed, even though neither side holds it.
  return !country->isVirgin() && !country->isTotalControl(RED, logic_map) &&
                 !country->isTotalControl(GREEN, logic_map)
             ? 1
             : 0;
}

void XGameData::GetMyUnits(myList<XUnit*>& out) const {
  all_units->GetUnits(out, player->color);
}

void XGameData::GetEnUnits(myList<XUnit*>& out) const {
  all_units->GetUnits(out, opponent->color);
}

void XGameData::GetAliveEnUnits(myList<XUnit*>& out) const {
  GetEnUnits(out);
  // The unit list can hold dead units, so they are taken out afterwards.
  out.remove_if([](const XUnit* u) { return u->IsDead(); });
}

void XGameData::GetPassangers(myList<XUnit*>& out, const XUnit* transport) const {
  if (!transport) return;
  for (uint32_t id : transport->passengers) {
    if (!id) continue;
    // An id that no longer finds a unit is passed over, so the list may be shorter than the number
    // of taken places and holds no null.
    if (XUnit* u = GetUnit(id)) out.push_back(u);
  }
}

int XGameData::GetNumberOfEnabledCountries() const {
  int n = 0;
  // Starts at 1 because id 0 means no country.
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    const XCountry* c = country_list->Get(i);
    if (c && c->bDisabled != 1) ++n;
  }
  return n;
}

}  // namespace Windows
