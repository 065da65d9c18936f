// One unit: its ids, movement, passengers, position on the map and stored record.
#include "rules/board/unit.h"

#include <cmath>
#include <cstring>

#include "platform/base/logging.h"
#include "rules/board/logicmap.h"
#include "rules/board/player.h"
#include "rules/data/helpers.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"

namespace Windows {

// Keeps a unit's own state in step with the map cell and the passenger slots that refer to it. A
// unit on the map is entered in its cell by pointer; a unit inside a host is listed there by id
// and shares the host's position. GoIn, GoOut and GoReload move it between these states and charge
// movement points, with ChangePos and RemovePassenger doing the shared work. The queries read
// m_info, the unit's type record, and many of them need it to be set. Store writes the whole state
// as one fixed-size record.
uint32_t XUnit::plane_id = XUnit::FIRST_PLANE_ID;
uint32_t XUnit::unit_id = 1;

namespace {

// Movement points after spending `cost`, kept inside 0..high.
int SpendMP(int mp, int64_t cost, int high) {
  // The sum is 64-bit so that a huge or negative cost cannot overflow. With 25 points a cost of 10
  // leaves 15; with 5 points it leaves 0.
  int64_t v = static_cast<int64_t>(mp) - cost;
  if (v > high) v = high;
  if (v < 0) v = 0;
  return static_cast<int>(v);
}

int Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

int SlotCount(const XUnit* unit) {
  int slots = unit->m_info ? unit->m_info->slots : 0;
  if (slots < 0) return 0;
  // The count is held to MAX_TRANSPORT because callers use it to index passengers.
  return slots > XUnit::MAX_TRANSPORT ? XUnit::MAX_TRANSPORT : slots;
}

}  // namespace

// ---- Unit-type table lookups ----------------------------------------------

UNIT* XUnit::Get(UNIT_TYPE t) {
  if (t < 0 || t >= U_EOF) {
    QN_assert_failed("0 && \"unit ID too high!\"", __FILE__, __LINE__);
    return nullptr;
  }
  return &_units_data[t];
}

const char* XUnit::GetUnitName(UNIT_TYPE t) {
  const UNIT* row = Get(t);
  if (!row) return "";
  // The table's name serves as a text key here, whereas the member GetUnitName returns the name in
  // the unit's record without a lookup.
  return HookGetString(row->name.c_str());
}

int XUnit::CanOneTransportAnother(UNIT_TYPE carrier, UNIT_TYPE passenger) {
  if (carrier < 0 || carrier >= LOADABLE_TYPES || passenger < 0 || passenger >= LOADABLE_TYPES)
    return 0;
  // The passenger selects the row and the carrier the column; swapping them asks the opposite
  // question.
  return _unit_loadability[passenger][carrier];
}

bool UNIT::CanGetTo(XLogicMap* map, int x, int y) const {
  if (!map) return false;
  return map->GetCostOfMoving(XPOS(x, y), ability) != COST_IMPASSABLE;
}

void XUnit::ResetCount() {
  // Only the unit counter restarts; plane_id runs on.
  unit_id = 1;
}

// ---- Destruction ------------------------------------------------------------

XUnit::~XUnit() {
  // The cell is cleared only if it still points to this unit, since another may have taken the
  // hex. The test reads m_info, so it must come before the delete.
  if (m_info && !inside && m_info->type != U_CITY && map && map->GetUnit(pos.x, pos.y) == this)
    map->SetUnit(pos.x, pos.y, nullptr);
  // The unit owns its type record, so m_info must be a separate allocation and not a row of
  // _units_data.
  delete m_info;
}

// ---- Queries -----------------------------------------------------------------

bool XUnit::IsCarrier() const {
  return m_info && (m_info->type == U_CARRIER || m_info->type == U_CARRIER_A);
}

int XUnit::GetMP(int turns) const {
  if (gGodMode) return 100;
  // Points left now plus full allowances for further turns: 30 left, 60 per turn and 2 turns give
  // 150. God mode answers 100 whatever the number of turns.
  return Saturate(static_cast<int64_t>(mp) + static_cast<int64_t>(turns) * m_info->mp);
}

// A null side makes both IsAlly and IsEnemy false, so one is not simply the negation of the other.
bool XUnit::IsAlly(const XPlayer* side) const {
  return side && color == side->color;
}

bool XUnit::IsEnemy(const XPlayer* side) const {
  return side && color != side->color;
}

bool XUnit::IsDead() const {
  // Flying units and cities are still alive at exactly 0 hit points; others are dead there.
  if (m_info && (m_info->ability == UA_FLY || m_info->type == U_CITY)) return hp < 0;
  return hp <= 0;
}

int XUnit::GetDirectDistance(const XPOS& p) const {
  const int64_t dx = std::abs(static_cast<int64_t>(p.x) - pos.x);
  const int64_t dy = std::abs(static_cast<int64_t>(p.y) - pos.y);
  // A sideways step also shifts y by one and a vertical step shifts it by two. So dx 3, dy 1 takes
  // 3 steps, and dx 1, dy 5 takes one sideways and two vertical, (1 + 5) / 2 = 3.
  return Saturate(dx > dy ? dx : (dx + dy) / 2);
}

bool XUnit::IsTerrainSuitable(int x, int y) const {
  if (!map) return false;
  return map->GetCostOfMoving(XPOS(x, y), m_info->ability) != COST_IMPASSABLE;
}

unsigned int XUnit::GetLoaded(int slot) const {
  if (!(slot >= 0 && slot < MAX_TRANSPORT)) {
    QN_assert_failed("nPos >= 0 && nPos < MAX_TRANSPORT", __FILE__, __LINE__);
    return 0;
  }
  return passengers[slot];
}

int XUnit::GetLoadedUnitCount() const {
  if (m_info->slots < 1) return 0;
  int count = 0;
  for (uint32_t p : passengers)
    if (p) ++count;
  return count;
}

int XUnit::GetDesantNumber(unsigned int uid) const {
  // Id 0 marks an empty slot, so searching for it would find a free place and not a passenger.
  QN_ASSERT(uid);
  for (int i = 0; i < MAX_TRANSPORT; ++i)
    if (passengers[i] == uid) return i;
  return -1;
}

int XUnit::GetPlanesNumber() const {
  int count = 0;
  for (int32_t s : bStrip)
    if (s) ++count;
  return count;
}

int XUnit::GetMaxWR() const {
  // A carrier strikes through its planes, so with no strip occupied its range is 0.
  if (IsCarrier() && GetPlanesNumber() == 0) return 0;
  return m_info->wr;
}

int XUnit::GetMaxWR2() const {
  return m_info->wr2;
}

const char* XUnit::GetUnitName() const {
  return m_info->name.c_str();
}

XPOS XUnit::GetDirectionHex(const XPOS& pos1, const XPOS& pos2) const {
  QN_ASSERT(pos1 != pos2);
  if (!(map && map->IsValid(pos1) && map->IsValid(pos2)))
    QN_assert_failed("map && map->IsValidXY(pos1) && map->IsValidXY(pos2)", __FILE__, __LINE__);
  // Continues the step from pos1 to pos2 by the same amount: (4,4) to (5,5) gives (6,6). The
  // result is not checked against the map and may lie outside it.
  return XPOS(static_cast<int32_t>(2 * static_cast<int64_t>(pos2.x) - pos1.x),
              static_cast<int32_t>(2 * static_cast<int64_t>(pos2.y) - pos1.y));
}

// Searches ring by ring outwards, so the first hit is at the smallest distance. (0, 0) is returned
// when nothing is found or there is no map.
XPOS XUnit::FindNearestBorderOrUnit() const {
  if (!map) return XPOS(0, 0);
  const uint32_t own = map->IsValid(pos) ? map->GetCountry(pos.x, pos.y) : 0;
  const int radius = map->GetWidth() > map->GetHeight() ? map->GetWidth() : map->GetHeight();
  const int64_t w = map->GetWidth();
  const int64_t h = map->GetHeight();
  for (int r = 1; r < radius; ++r) {
    // Each ring starts r steps along side 4 and then takes r steps along each of the six sides,
    // which visits its 6 * r hexes once and ends where it began.
    int64_t cx = pos.x + static_cast<int64_t>(r) * XLogicMap::pShifts[4].x;
    int64_t cy = pos.y + static_cast<int64_t>(r) * XLogicMap::pShifts[4].y;
    for (int side = 0; side < 6; ++side) {
      for (int step = 0; step < r; ++step) {
        // Rings run past the edges, so the 64-bit coordinates are tested before they are narrowed;
        // the walk itself goes on outside the map.
        if (cx >= 0 && cy >= 0 && cx < w && cy < h) {
          const XPOS cur(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
          if (map->IsValid(cur)) {
            const XUnit* other = map->GetUnit(cur.x, cur.y);
            const uint32_t country = map->GetCountry(cur.x, cur.y);
            // Country 0 never counts as a border. If the unit itself stands on country 0, any
            // numbered country does.
            if ((other && other->color != color) || (country != 0 && country != own)) return cur;
          }
        }
        cx += XLogicMap::pShifts[side].x;
        cy += XLogicMap::pShifts[side].y;
      }
    }
  }
  return XPOS(0, 0);
}

void XUnit::GetState(COMMAND_DATA& cmd) const {
  QN_ASSERT(!IsInside());
  // Planes and cities have no full hit points: 1 while alive, 0 once dead.
  if (m_info->hp > 0)
    cmd.amount = static_cast<float>(hp) / static_cast<float>(m_info->hp);
  else
    cmd.amount = hp >= 0 ? 1.0f : 0.0f;
  cmd.damage = hp;
  // Movement is passed on in whole tens: 35 points give 3.
  cmd.spare1 = GetMP(0) / 10;
}

// ---- Changes -----------------------------------------------------------------

int XUnit::ChangePos(int x, int y) {
  // A unit inside a host is never entered on the map.
  if (map && !inside) {
    if (map->GetUnit(pos.x, pos.y) == this) map->SetUnit(pos.x, pos.y, nullptr);
    // An occupied target keeps its unit. The position below changes regardless, so this unit may
    // then stand on a hex that does not point to it.
    if (!map->GetUnit(x, y)) map->SetUnit(x, y, this);
  }
  SetPos(x, y);
  return 1;
}

unsigned int XUnit::UnloadUnit(int slot) {
  if (!(slot >= 0 && slot < MAX_TRANSPORT)) {
    QN_assert_failed("nPos >= 0 && nPos < MAX_TRANSPORT", __FILE__, __LINE__);
    return 0;
  }
  const uint32_t uid = passengers[slot];
  // Later passengers move down one slot so that the list stays without gaps: unloading slot 1 of
  // 7, 8, 9 returns 8 and leaves 7, 9. Slot numbers held by a caller may be stale afterwards.
  for (int i = slot; i < MAX_TRANSPORT - 1; ++i) passengers[i] = passengers[i + 1];
  passengers[MAX_TRANSPORT - 1] = 0;
  return uid;
}

void XUnit::RemovePassenger(unsigned int uid, int count) {
  for (int i = 0; i < count && i < MAX_TRANSPORT; ++i) {
    if (passengers[i] == uid) {
      UnloadUnit(i);
      return;
    }
  }
}

void XUnit::GoIn(XUnit* transport) {
  QN_ASSERT(!IsInside());
  if (!transport) {
    QN_assert_failed("transport", __FILE__, __LINE__);
    return;
  }
  // The cell must be cleared while pos still names the old hex; SetPos below overwrites it.
  if (map && map->GetUnit(pos.x, pos.y) == this) map->SetUnit(pos.x, pos.y, nullptr);
  inside = 1;
  host = transport->id;
  SetPos(transport->pos.x, transport->pos.y);
  mp = SpendMP(mp, 10, m_info->mp);
  const int slots = SlotCount(transport);
  for (int i = 0; i < slots; ++i) {
    if (transport->passengers[i] == 0) {
      transport->passengers[i] = id;
      return;
    }
  }
  QN_assert_failed("0 && \"Have no free space in transport\"", __FILE__, __LINE__);
}

int XUnit::GoOut(XUnit* transport, const XPOS& p) {
  if (transport) transport->RemovePassenger(id, SlotCount(transport));
  // The flag is cleared before ChangePos, which leaves the map untouched for a unit that is
  // inside.
  inside = 0;
  host = 0;
  ChangePos(p.x, p.y);
  const int cost = map ? map->GetCostOfMoving(p, m_info->ability) : 0;
  // Leaving costs what the terrain of the target hex costs this ability; without a map it is free.
  mp = SpendMP(mp, cost, m_info->mp);
  return mp;
}

void XUnit::GoReload(XUnit* from, XUnit* to) {
  if (!to) {
    QN_assert_failed("to", __FILE__, __LINE__);
    return;
  }
  if (from) from->RemovePassenger(id, MAX_TRANSPORT);
  host = to->id;
  // The unit goes from host to host with inside still set, so this changes its coordinates only
  // and enters it in no cell.
  ChangePos(to->pos.x, to->pos.y);
  mp = SpendMP(mp, 10, m_info->mp);
  for (int i = 0; i < MAX_TRANSPORT; ++i) {
    if (to->passengers[i] == 0) {
      to->passengers[i] = id;
      return;
    }
  }
  QN_assert_failed("0 && \"Have no free space in transport\"", __FILE__, __LINE__);
}

void XUnit::SetDirection(double angle) {
  const double half_pi = static_cast<double>(1.5707963705062866f);
  const double three_half_pi = static_cast<double>(4.71238899230957f);
  XPOS offset;
  // The two verticals are matched exactly, against pi / 2 and 3 pi / 2 rounded to float, because
  // the tangent has no usable value there.
  if (angle == half_pi) {
    offset = XPOS(0, -50);
  } else if (angle == three_half_pi) {
    offset = XPOS(0, 50);
  } else {
    // The tangent repeats every half turn, so the sign of dx decides between left and right. The
    // factor sqrt(3) turns the angle into grid units: 30 degrees gives an offset of about (1000,
    // 1000), the direction of the neighbour at (1, 1).
    const int dx = (angle > half_pi && angle < three_half_pi) ? -1000 : 1000;
    double dy = std::tan(angle) * dx * std::sqrt(3.0);
    // Saturate instead of overflowing near the vertical.
    if (std::isnan(dy))
      dy = 0.0;
    else if (dy > 2147483647.0)
      dy = 2147483647.0;
    else if (dy < -2147483648.0)
      dy = -2147483648.0;
    offset = XPOS(dx, static_cast<int32_t>(dy));
  }
  // The result is a distant point to look at, not a neighbouring hex, and it is relative to pos at
  // the time of the call.
  face = XPOS(Saturate(static_cast<int64_t>(pos.x) + offset.x),
              Saturate(static_cast<int64_t>(pos.y) + offset.y));
}

void XUnit::ChangeThoughts(const char* text, bool flag) {
  if (inside) return;
  COMMAND_DATA cmd;
  cmd.code = 164;
  cmd.id = id;
  cmd.id2 = flag ? 1 : 0;
  cmd.amount = 1.0f;
  if (text) {
    std::strncpy(cmd.text, text, sizeof(cmd.text) - 1);
    cmd.text[sizeof(cmd.text) - 1] = '\0';
  }
  // The order is sent only while the ShowAI flag is on; otherwise the filled record is discarded.
  if (HookShowAI()) HookExecuteCommand(&cmd);
}

// ---- Stored record -------------------------------------------------------------

int XUnit::Store(XStream* s) const {
  if (!s || !m_info) return 0;
  // The fields are placed by explicit byte offsets, so the layout does not depend on struct
  // padding. Moving one changes the stored format.
  BYTE rec[RECORD_SIZE];
  PutLE<int32_t>(rec + 0, m_info->type);
  PutLE<uint32_t>(rec + 4, id);
  PutLE<int32_t>(rec + 8, color);
  PutLE<int32_t>(rec + 12, pos.x);
  PutLE<int32_t>(rec + 16, pos.y);
  PutLE<int32_t>(rec + 20, mp);
  PutLE<int32_t>(rec + 24, hp);
  PutLE<uint32_t>(rec + 28, host);
  // The flags are stored big-endian, unlike the other numbers, so a set flag has its 1 in the last
  // byte, here byte 35.
  PutBE<int32_t>(rec + 32, inside ? 1 : 0);
  PutLE<int32_t>(rec + 36, aux_value);
  PutLE<int32_t>(rec + 40, face.x);
  PutLE<int32_t>(rec + 44, face.y);
  for (int i = 0; i < STRIPS; ++i) {
    // Each strip takes five bytes, the action and then its flag: strip 1 has them at 53 and 54 to
    // 57. The flags therefore lie at unaligned offsets.
    rec[48 + 5 * i] = nPlanesAction[i];
    PutBE<int32_t>(rec + 49 + 5 * i, bStrip[i] ? 1 : 0);
  }
  for (int i = 0; i < MAX_TRANSPORT; ++i) PutLE<uint32_t>(rec + 68 + 4 * i, passengers[i]);
  PutLE<int32_t>(rec + 100, aux_pos.x);
  PutLE<int32_t>(rec + 104, aux_pos.y);
  return s->Write(rec, RECORD_SIZE) ? 1 : 0;
}

}  // namespace Windows
