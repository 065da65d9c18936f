// Path smoothing for display, threats, neighbours and estimates.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"

namespace Windows {

// Measures in plain x/y map coordinates, not hex steps, how far p lies from the segment a to c.
// With a (0,0), c (4,2) and p (2,2) the cross product is 4 and the length about 4.47, giving about
// 0.89.
float Distance(const XPOS& a, const XPOS& c, const XPOS& p) {
  const float dx = static_cast<float>(c.x - a.x);
  const float dy = static_cast<float>(c.y - a.y);
  if (dx == 0.0f && dy == 0.0f)  // a point, not a segment
    return std::hypot(static_cast<float>(p.x - a.x), static_cast<float>(p.y - a.y));
  // A negative dot product puts p behind a, and the next test does the same for c. Without them a
  // hex beyond either end could seem close, since the formula below measures to the endless line;
  // 10000 fails the caller's limit.
  if ((p.x - a.x) * dx + (p.y - a.y) * dy < 0.0f) return 10000.0f;
  if ((c.x - p.x) * dx + (c.y - p.y) * dy < 0.0f) return 10000.0f;
  return std::fabs(dx * static_cast<float>(a.y - p.y) - dy * static_cast<float>(a.x - p.x)) /
         std::sqrt(dx * dx + dy * dy);
}

// Decides whether b can be dropped so that a leads straight to c: the valid hexes near the
// segment, c included, must be free of prohibition and share b's moving cost and country.
bool IsSmoothAllowed(const XPOS& a, const XPOS& b, const XPOS& c, const XLogicMap& map,
                     UNIT_ABILITY ua, const myTable<bool>& prohibited) {
  const int x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
  const int y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
  const int cost = map.GetCostOfMoving(b, ua);
  const uint32_t country = map.GetCountry(b.x, b.y);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const XPOS h(x, y);
      // The start a is exempt, so a path may leave a hex of another cost or country. The limit 1.1
      // also takes in hexes just beside the line, not just those on it.
      if (!map.IsValid(h) || h == a || Distance(a, c, h) >= 1.1f) continue;
      // Hexes outside the table count as allowed.
      if (prohibited.IsValid(x, y) && prohibited(x, y)) return false;
      if (map.GetCostOfMoving(h, ua) != cost || map.GetCountry(x, y) != country) return false;
    }
  }
  return true;
}

// Drops inner waypoints one at a time until a full pass removes none. The first and last points
// stay, and a path of fewer than three points is left as it is.
void XGameData::SmoothPath(myList<XPOS>& path, const XUnit* unit,
                           const myTable<bool>* prohibited) const {
  if (!unit) {
    QN_assert_failed("unit", __FILE__, __LINE__);
    return;
  }
  // Static, so its storage is kept between calls; it is filled for this unit's colour whenever the
  // caller passes no table.
  static myTable<bool> own;
  if (!prohibited) {
    BuildStdProhibitedTbl(own, unit->color);
    prohibited = &own;
  }
  bool removed = true;
  while (path.size() >= 3 && removed) {
    removed = false;
    for (auto b = std::next(path.begin()); std::next(b) != path.end(); ++b) {
      const XPOS& A = *std::prev(b);
      const XPOS& B = *b;
      const auto c = std::next(b);
      const auto d = std::next(c);
      // A capital stays a waypoint, so the smoothed path still shows the visit.
      if (IsCapital(B.x, B.y)) continue;
      // Four adjacent waypoints in a straight run have A and d 3 apart and pass; a bend that
      // brings d within 2 of A keeps B. When c is the last point there is no d and the test is
      // skipped.
      if (d != path.end() && XLogicMap::GetDistance(A, *d) < 3) continue;
      if (IsSmoothAllowed(A, B, *c, *logic_map, unit->m_info->ability, *prohibited)) {
        path.erase(b);
        removed = true;
        // The erase invalidates b and gives its neighbours a new segment, so the scan starts again
        // from the front.
        break;
      }
    }
  }
}

// Returns 1 at the first hex in the unit's fire area that holds a living unit of another colour. A
// null unit or one carried inside another gives 0.
int XGameData::CanAttackSmbThisTurn(const XUnit* unit) const {
  if (!unit || unit->inside) return 0;
  static myTable<bool> prohibited;
  BuildStdProhibitedTbl(prohibited, unit->color);
  myList<XPOS> targets;
  GetAvailFire(targets, unit, prohibited, 0, false);
  for (const XPOS& h : targets) {
    const XUnit* u = GetUnit(h);
    // The hit points matter because the dead stay on the map until the combat phase ends.
    if (u && u->color != unit->color && u->hp >= 1) return 1;
  }
  return 0;
}

namespace {

// The first hex of the list whose distance to the target lies in min..max.
bool AnyInRange(const myList<XPOS>& hexes, const XPOS& target, int min, int max) {
  // Both ends of the range count, and an empty list gives false.
  for (const XPOS& h : hexes) {
    const int d = XLogicMap::GetDistance(h, target);
    if (d >= min && d <= max) return true;
  }
  return false;
}

}  // namespace

// Appends the ids of units that could move and then hit the target, then the city ids of bases
// whose planes reach it. The list is not cleared, and an id can appear more than once: a transport
// is added for each passenger that qualifies and again for its own weapon.
void XGameData::GetPotentialAttackersFromEnemies(myList<unsigned int>& out,
                                                 const XPOS& target) const {
  static myTable<bool> prohibited;
  BuildSoftProhibitedTbl(prohibited, opponent->color);
  for (const XUnit* u : all_units->units) {
    if (u->color == player->color || u->inside || u->hp <= 0 || u->GetType() == U_CITY ||
        u->m_info->ability == UA_FLY)
      continue;
    const int d = XLogicMap::GetDistance(target, u->pos);
    myList<XPOS> reach;
    bool reachKnown = false;
    if (u->m_info->slots > 0) {
      myList<XUnit*> aboard;
      GetPassangers(aboard, u);
      bool near = false;
      // Cheap bound before the costly movement search, counting 5 movement points per hex. At
      // distance 6 with range 2, 4 hexes need 20 points, which a transport with 10 and a passenger
      // with 10 just cover.
      for (const XUnit* p : aboard)
        if ((d - p->GetMaxWR()) * 5 <= u->m_info->mp + p->m_info->mp) near = true;
      if (!near) continue;
      GetAvailMovement(reach, u, prohibited, 0, false);
      // Lets the transport's own weapon test below reuse this search.
      reachKnown = true;
      for (const XUnit* p : aboard) {
        myList<XPOS> landing;
        logic_map->GetNearestAreas(landing, p->m_info->ability, reach, p->m_info->mp, p->GetMP(0),
                                   false, prohibited, false, false);
        // The passenger's range is measured from where it could land, but the id reported is the
        // transport's.
        if (AnyInRange(landing, target, p->m_info->wr_min, p->GetMaxWR())) out.push_back(u->id);
      }
    }
    // A carrier counts by its planes, so one without planes is passed over here.
    const int strength = u->IsCarrier() ? u->GetPlanesNumber() : u->m_info->wd;
    if (strength != 0 && (d - u->GetMaxWR()) * 5 <= u->m_info->mp) {
      if (!reachKnown) GetAvailMovement(reach, u, prohibited, 0, false);
      if (AnyInRange(reach, target, u->m_info->wr_min, u->GetMaxWR())) out.push_back(u->id);
    }
  }
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    const XCountry* k = country_list->Get(i);
    if (!k || k->colCapitalColor == player->color || GetPlanesNumber(i) == 0) continue;
    if (XLogicMap::GetDistance(target, k->capital.capital_position[0]) <= GetPlaneBombRange())
      out.push_back(XCountryList::GetCityID(static_cast<unsigned int>(i)));
  }
}

void XGameData::GetNeighborsOf(unsigned int id, myList<unsigned int>& out) const {
  if (const XCountry* k = GetCountry(id)) {
    for (const XPOS& h : k->land_hexes) {
      if (!logic_map->IsValid(h)) continue;
      const uint32_t own = logic_map->GetCountry(h.x, h.y);
      // Each border is met from many hexes, so duplicates are collected here and removed at the
      // end. Id 0 means no country and is not reported.
      for (int side = 0; side < 6; ++side) {
        const XPOS n = XLogicMap::Neighbor(h, side);
        if (!logic_map->IsValid(n)) continue;
        const uint32_t other = logic_map->GetCountry(n.x, n.y);
        if (own && other && own != other) out.push_back(other);
      }
    }
  }
  // unique() drops just adjacent equals, so the sort must come first: 5, 2, 5 becomes 2, 5. Ids
  // already in the list are merged too.
  out.sort();
  out.unique();
}

// Looks at the units standing on the country's land hexes, so passengers are not counted. A unit
// at 0 hit points drops out at once though it still holds its hex, which lets the fire commands
// compare the count before and after a hit.
int XGameData::CountEnemiesInTheCountry(const XCountry* country) const {
  if (!country) return 0;
  int n = 0;
  for (const XPOS& h : country->land_hexes) {
    const XUnit* u = GetUnit(h);
    if (u && u->IsEnemy(player) && u->hp > 0) ++n;
  }
  return n;
}

// Estimates from the countries of the same econ class, taking the opponent to have as many allies
// there as the player. With 3 allies and 4 others, one of them a disclosed enemy, the result is (3
// - 1) / 4 = 0.5.
float XGameData::GetProbabilityToBeEnemyAlly(const XCountry* country) const {
  if (!country) {
    QN_assert_failed("pCountry", __FILE__, __LINE__);
    return 0.0f;
  }
  if (!(!IsDisclosedAlly(country) && !IsDisclosedEnemy(country)))
    QN_assert_failed("!IsDisclosedAlly( pCountry ) && !IsDisclosedEnemy( pCountry )", __FILE__,
                     __LINE__);
  int allies = 0, others = 0, disclosedEnemies = 0;
  for (int i = 1; i < XCountryList::SLOTS; ++i) {
    const XCountry* k = country_list->Get(i);
    if (!k || k->econ != country->econ) continue;
    if (k->isAlly(player->color)) {
      ++allies;
    } else {
      ++others;
      if (k->isDisclosedEnemy(player->color)) ++disclosedEnemies;
    }
  }
  // No country of the class counts as another: nothing to estimate from.
  if (others == 0) return 0.0f;
  return static_cast<float>(allies - disclosedEnemies) / static_cast<float>(others);
}

float XGameData::GetUnitAngle(const XPOS& from, const XPOS& to) {
  constexpr float kPi = 3.1415927f;
  const int dx = to.x - from.x;
  const int dy = to.y - from.y;
  if (dx == 0) return dy <= 0 ? 1.5707964f : 4.712389f;
  if (dy == 0) return dx <= 0 ? kPi : 0.0f;
  // 3 * dx / 2 is an integer division: dx 1 gives 1 and dx 3 gives 4. It cannot be 0, since dx 0
  // has returned above.
  const float t =
      (static_cast<float>(dy) * std::sqrt(3.0f) * 0.5f) / static_cast<float>(3 * dx / 2);
  const float angle = std::atan(t);
  // atan covers just the half circle where dx is positive, so a negative dx needs the added half
  // turn.
  return dx <= 0 ? angle + kPi : angle;
}

}  // namespace Windows
