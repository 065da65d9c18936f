// Rings of hexes, border and coast sides, and the traced outlines of country
// borders and coasts.
#include <cstdint>
#include <vector>

#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/data/hooks.h"

namespace Windows {

namespace {

// Collects rings of hexes, tells whether a hex side is a country border or a coast, and traces
// outlines as lists of points, each a hex with one of its sides. Both tracers walk towards side 0
// to find a start, then sweep the sides in rising order and step across the first one that fails
// IsBorder or IsCoast. The map itself is not changed, and results are appended to the caller's
// lists without clearing them.
Quarn::Logging sBordersLog("code", Quarn::sourceFileBaseName(__FILE__), 4);

// A ring of radius r has 6r positions; a ring wider than the distance from
// the centre to the farthest corner of the grid holds no valid hex (the
// distance to a cell of the grid is greatest at a corner).
bool RingMissesMap(const XLogicMap& map, const XPOS& centre, int r) {
  // With dx 9 and dy 3 the distance is 9; with dx 3 and dy 9 it is (3 + 9) / 2 = 6. The 64-bit
  // arithmetic keeps a centre far off the map from overflowing.
  int64_t farthest = 0;
  for (int64_t x : {int64_t{0}, int64_t{map.GetWidth()} - 1}) {
    for (int64_t y : {int64_t{0}, int64_t{map.GetHeight()} - 1}) {
      const int64_t dx = x > centre.x ? x - centre.x : centre.x - x;
      const int64_t dy = y > centre.y ? y - centre.y : centre.y - y;
      const int64_t d = dx > dy ? dx : (dx + dy) / 2;
      if (d > farthest) farthest = d;
    }
  }
  return r > farthest;
}

bool SideInRange(int side) {
  return side >= 0 && side <= 6;
}

// Outer steps a trace may take before it is cut short: more than any closed
// outline of the map can need.
long TraceStepLimit(const XLogicMap& map) {
  return 12L * map.GetWidth() * map.GetHeight() + 64;
}

}  // namespace

void XLogicMap::GetCircumferenceHexes(XPOS const& centre, int r, myList<XPOS>& out) const {
  if (r < 0) return;
  // Six legs of no steps would add nothing, so radius 0 is handled apart; the centre goes in
  // without a validity test.
  if (r == 0) {
    out.push_back(centre);
    return;
  }
  if (RingMissesMap(*this, centre, r)) return;
  XPOS cur(centre.x - r, centre.y - r);
  for (int s = 0; s < 6; ++s) {
    // Adding before stepping puts each corner in once.
    for (int k = 0; k < r; ++k) {
      if (IsValid(cur)) out.push_back(cur);
      cur += pShifts[s];
    }
  }
}

void XLogicMap::GetCircumferenceHexes(XPOS const& centre, int r1, int r2, myList<XPOS>& out) const {
  for (int r = r1; r <= r2; ++r) GetCircumferenceHexes(centre, r, out);
}

void XLogicMap::GetCircumferenceHexesNOVALIDCHECK(XPOS const& centre, int r,
                                                  myList<XPOS>& out) const {
  if (r < 0) return;
  if (r == 0) {
    out.push_back(centre);
    return;
  }
  // No map size bounds the ring here, so MAX_RING does; a larger radius appends nothing.
  if (r > MAX_RING) {
    QN_assert_failed("r <= MAX_RING", __FILE__, __LINE__);
    return;
  }
  XPOS cur(centre.x - r, centre.y - r);
  for (int s = 0; s < 6; ++s) {
    for (int k = 0; k < r; ++k) {
      out.push_back(cur);
      cur += pShifts[s];
    }
  }
}

void XLogicMap::GetCircumferenceHexesNOVALIDCHECK(XPOS const& centre, int r1, int r2,
                                                  myList<XPOS>& out) const {
  for (int r = r1; r <= r2; ++r) GetCircumferenceHexesNOVALIDCHECK(centre, r, out);
}

bool XLogicMap::IsBorder(XPOS const& pos, HEX_SIDE side) const {
  if (!SideInRange(side)) {
    QN_assert_failed("side >= 0 && side <= 6", __FILE__, __LINE__);
    return false;
  }
  const XPOS n = pos + pShifts[side];
  // Any change of id counts, including a change to 0, so callers that want a real country on the
  // far side must test for that themselves.
  return GetHex(pos).country != GetHex(n).country;
}

bool XLogicMap::IsCoast(XPOS const& pos, HEX_SIDE side) const {
  if (!SideInRange(side)) {
    QN_assert_failed("side >= 0 && side <= 6", __FILE__, __LINE__);
    return false;
  }
  // This makes the test one-sided, unlike IsBorder: it holds seen from the land, not from the sea
  // hex.
  if (IsValid(pos) && GetHex(pos).terrain == T_SEA) return false;
  const XPOS n = pos + pShifts[side];
  return IsValid(n) && GetHex(n).terrain == T_SEA;
}

void XLogicMap::GetCountryBorderHexes(myList<XPOS>& out, XCountry* country) const {
  if (!country) return;
  for (const XPOS& p : country->land_hexes) {
    const uint32_t own = GetHex(p).country;
    for (int s = 0; s < 6; ++s) {
      const XPOS n = p + pShifts[s];
      if (!IsValid(n)) continue;
      const uint32_t other = GetHex(n).country;
      // The list receives the neighbour, not the country's own hex, and receives it again for each
      // own hex it touches.
      if (other != 0 && other != own) out.push_back(n);
    }
  }
}

void XLogicMap::GetCountryBorderPoints(myList<Pos_Point>& out, XCountry* country) const {
  if (!country || country->land_hexes.empty()) return;

  // Walk towards side 0 until that side is a border.
  XPOS hex = country->land_hexes.front();
  const long limit = TraceStepLimit(*this);
  long steps = 0;
  // Each step crosses a side that is no border, so the walk stays inside the country. Only the
  // outline met this way is traced; detached parts add nothing.
  while (!IsBorder(hex, HS_0)) {
    hex += pShifts[0];
    if (!IsValid(hex) || ++steps > limit) {
      sBordersLog.error("Border outline of country %d: no border towards side 0", country->id);
      return;
    }
  }

  const XPOS startHex = hex;
  const int startSide = 0;
  int side = startSide;
  bool run = false;
  bool moved = false;
  myList<Pos_Point> points;
  steps = 0;
  for (;;) {
    bool done = false;
    for (int i = 0; i < 6; ++i) {
      if (!IsBorder(hex, static_cast<HEX_SIDE>(side))) break;
      const XPOS n = hex + pShifts[side];
      // A run is a stretch facing other countries. The first border side facing id 0 or the
      // outside adds one closing point and a separator.
      if (IsValid(n) && GetHex(n).country != 0) {
        points.emplace_back(hex, side);
        run = true;
      } else if (run) {
        points.emplace_back(hex, side);
        points.push_back(Pos_Point::Separator());
        run = false;
      }
      // Without moved, the very first side would already count as the return to the start.
      if (moved && hex == startHex && side == startSide) {
        done = true;
        break;
      }
      moved = true;
      side = (side + 1) % 6;
    }
    // A one-hex country ends here: six turns bring side back to 0 without a step.
    if (done || (moved && hex == startHex && side == startSide)) break;
    // A trace that is cut still hands over the points found so far.
    if (++steps > limit) {
      sBordersLog.error("Border outline of country %d: trace cut after %ld steps", country->id,
                        steps);
      break;
    }
    hex += pShifts[side];
    // Crossing side 2 enters the next hex through its side 5, and (2 + 4) % 6 = 0 is the side
    // after that, so the sweep continues along the same edge.
    side = (side + 4) % 6;
  }

  // Begin at a run's start: the points before the first separator belong to
  // the run that the trace closed last.
  for (auto it = points.begin(); it != points.end(); ++it) {
    if (it->IsSeparator()) {
      myList<Pos_Point> head;
      // With S as separator, a b S c S d becomes c S d a b, and the final separator closes it.
      head.splice(head.end(), points, points.begin(), it);
      points.erase(points.begin());  // the first separator
      points.splice(points.end(), head);
      break;
    }
  }
  points.push_back(Pos_Point::Separator());
  out.splice(out.end(), points);
}

void XLogicMap::GetSeaCoastPoints(myList<myList<Pos_Point> >& out) const {
  const int width = GetWidth();
  const int height = GetHeight();
  std::vector<uint8_t> visited(static_cast<size_t>(width) * height, 0);
  auto isVisited = [&](const XPOS& p) {
    return IsInside(p.x, p.y) && visited[p.x + static_cast<size_t>(width) * p.y] != 0;
  };
  const long limit = TraceStepLimit(*this);

  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      if (!IsValid(x, y) || visited[x + static_cast<size_t>(width) * y]) continue;
      if (GetHex(x, y).terrain == T_SEA) continue;

      // Towards side 0 until that side is a coast; a walk that leaves the
      // map meets none.
      XPOS hex(x, y);
      bool offMap = false;
      while (!IsCoast(hex, HS_0)) {
        hex += pShifts[0];
        if (!IsValid(hex)) {
          offMap = true;
          break;
        }
      }
      // A marked hex means that a trace has already passed here.
      if (offMap || isVisited(hex)) continue;

      const XPOS startHex = hex;
      const int startSide = 0;
      int side = startSide;
      bool first = true;
      myList<Pos_Point> points;
      long steps = 0;
      for (;;) {
        bool back = false;
        // A one-hex island leaves this sweep with side 0 again and back still false. The trace
        // then steps over sides 0, 4 and 2 through sea neighbours, which have no coast of their
        // own, returns to the start and closes there.
        for (int i = 0; i < 6; ++i) {
          if (!IsCoast(hex, static_cast<HEX_SIDE>(side))) break;
          points.emplace_back(hex, side);
          if (!first && hex == startHex && side == startSide) {
            back = true;
            break;
          }
          first = false;
          side = (side + 1) % 6;
        }
        if (back) {
          out.push_back(std::move(points));
          break;
        }
        // Marked even if the chain is dropped later, so that no later walk starts a trace here.
        visited[hex.x + static_cast<size_t>(width) * hex.y] = 1;
        hex += pShifts[side];
        side = (side + 4) % 6;
        // A coast that runs off the map is no closed chain: drop it.
        if (!IsValid(hex)) break;
        if (++steps > limit) {
          sBordersLog.error("Coast trace from (%d, %d) cut after %ld steps", startHex.x, startHex.y,
                            steps);
          break;
        }
      }
    }
  }
}

void XLogicMap::GetBorders(int x, int y, COLOR& colour, unsigned char& mask) const {
  mask = 0;
  if (!IsValid(x, y)) return;
  XCountryList* list = HookCurrentCountryList();
  const uint32_t own = GetHex(x, y).country;
  // Get gives null for id 0, so a hex without a country also leaves with mask 0. On these early
  // returns colour keeps the caller's value.
  if (!list || !list->Get(own)) return;
  colour = static_cast<COLOR>(-1);
  const XPOS p(x, y);
  for (int i = 0; i < 6; ++i) {
    const XPOS n = p + pShifts[i];
    if (!IsValid(n)) continue;
    const uint32_t other = GetHex(n).country;
    // Bit i stands for side i: foreign neighbours on sides 0 and 3 give 1 + 8 = 9.
    if (other != 0 && other != own) mask |= static_cast<unsigned char>(1u << i);
  }
}

}  // namespace Windows
