// One unit of a game: a bot, vehicle, ship, plane, the repairer or a city.
#pragma once

#include <cstdint>

#include "rules/board/unittype.h"
#include "rules/data/basetypes.h"
#include "rules/data/xpos.h"

namespace Windows {

class XStream;
class XLogicMap;
class XGameData;
class XPlayer;

class XUnit {
 public:
  // Passenger slots of a unit.
  static constexpr int MAX_TRANSPORT = 8;
  // Plane strips of a carrier.
  static constexpr int STRIPS = 4;
  // Size of the stored unit record.
  static constexpr int RECORD_SIZE = 108;
  // Ids: RED units 1..4095, GREEN units 4097..8191, planes from 8193.
  static constexpr uint32_t COLOR_ID_SHIFT = 12;
  static constexpr uint32_t FIRST_PLANE_ID = 8193;

  // The constructors, SetPos and Restore read the game state and are defined
  // with it, in rules/game/gameunits.cpp.
  // A new unit with a freshly drawn id. The flag has no effect.
  XUnit(const UNIT* type_row, XGameData* game, bool flag);
  // A unit recreated with a recorded id. The flag has no effect.
  XUnit(const UNIT* type_row, unsigned int id, XGameData* game, bool flag);
  // A unit read from a stored unit record. When the record cannot be read or
  // is refused, IsRestored() is false and the unit must not be used.
  XUnit(XStream* stream, XGameData* game, bool flag);
  // Clears the unit's map cell (when it holds this unit) unless the unit is
  // inside a host or is a city.
  ~XUnit();

  XUnit(const XUnit&) = delete;
  XUnit& operator=(const XUnit&) = delete;

  // ---- Unit-type table lookups
  // Row t of the table; null (after an assertion) for t outside 0..28.
  static UNIT* Get(UNIT_TYPE t);
  // Display name of a type, looked up in the text tables by its name key.
  static const char* GetUnitName(UNIT_TYPE t);
  // How many units of the passenger type the carrier type takes; 0 for
  // types outside 0..25.
  static int CanOneTransportAnother(UNIT_TYPE carrier, UNIT_TYPE passenger);

  // ---- Class counters
  static uint32_t plane_id;
  static uint32_t unit_id;
  static void ResetCount();

  // ---- Queries
  UNIT_TYPE GetType() const { return m_info->type; }
  const XPOS& GetPos() const { return pos; }
  bool IsInside() const { return inside != 0; }
  bool IsCarrier() const;
  bool IsRestored() const { return m_info != nullptr; }

  // Movement points over this and `turns` further turns (100 in god mode).
  int GetMP(int turns) const;
  int GetDirectDistance(const XPOS& p) const;
  // The unit's colour is (is not) the side's.
  bool IsAlly(const XPlayer* side) const;
  bool IsEnemy(const XPlayer* side) const;
  // Dead at 0 hit points or fewer; a plane or a city only below 0.
  bool IsDead() const;
  // True for a city (unit type U_CITY).
  bool IsCity() const { return m_info->type == U_CITY; }
  bool IsTerrainSuitable(int x, int y) const;
  unsigned int GetLoaded(int slot) const;
  int GetLoadedUnitCount() const;
  int GetDesantNumber(unsigned int uid) const;
  int GetPlanesNumber() const;
  int GetMaxWR() const;
  int GetMaxWR2() const;
  // The text key of the unit's type, as the game log prints it.
  const char* GetUnitName() const;
  XPOS GetDirectionHex(const XPOS& from, const XPOS& to) const;
  XPOS FindNearestBorderOrUnit() const;
  void GetState(COMMAND_DATA& cmd) const;

  // ---- Changes
  int ChangePos(int x, int y);
  void SetPos(int x, int y);
  unsigned int UnloadUnit(int slot);
  void GoIn(XUnit* transport);
  int GoOut(XUnit* transport, const XPOS& p);
  void GoReload(XUnit* from, XUnit* to);
  void SetDirection(double angle);
  void ChangeThoughts(const char* text, bool flag);

  // Writes the 108-byte record; 1 on success.
  int Store(XStream* s) const;
  // Reads a 108-byte record; 1 on success. A short stream, a type outside the
  // table or a unit listed among its own passengers is refused (0) and the
  // unit is left as it was.
  int Restore(XStream* s);

  // ---- Fields
  uint32_t passengers[MAX_TRANSPORT] = {};
  XPOS aux_pos = NO_XPOS;
  XLogicMap* map = nullptr;
  XGameData* pGameData = nullptr;
  UNIT* m_info = nullptr;
  int mp = 0;
  int hp = 0;
  XPOS pos = NO_XPOS;
  COLOR color = COLOR_NONE;
  uint32_t id = 0;
  uint32_t host = 0;
  int32_t inside = 0;
  XPOS face = NO_XPOS;
  int aux_value = 0;
  uint8_t nPlanesAction[STRIPS] = {};
  int32_t bStrip[STRIPS] = {};

 private:
  void InitFromRow(const UNIT* type_row, XGameData* game);
  // Removes uid from the first `count` slots, closing the gap.
  void RemovePassenger(unsigned int uid, int count);
};

}  // namespace Windows
