// The unit-type table: one row of rules and display values per unit type,
// and which type can ride in which carrier.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Windows {

class XLogicMap;

enum RACE : int32_t { HUMANS = 0, ALIENS = 1 };

// Movement kind of a type; also the column of the terrain cost table.
enum UNIT_ABILITY : int32_t {
  UA_LIGHT = 0,
  UA_HEAVY = 1,
  UA_AMPHIBIOUS = 2,
  UA_NAVAL = 3,
  UA_FLY = 4,
};

enum UNIT_TYPE : int32_t {
  U_LBOT = 0,
  U_HBOT = 1,
  U_TANK = 2,
  U_ARTILLERY = 3,
  U_MORTAR = 4,
  U_GTOWER = 5,
  U_LTRANSP = 6,
  U_AMPHIBIA = 7,
  U_DESTROYER = 8,
  U_BSHIP = 9,
  U_NTRANSP = 10,
  U_FIGHTER = 11,
  U_CARRIER = 12,
  U_LBOT_A = 13,
  U_HBOT_A = 14,
  U_TANK_A = 15,
  U_ARTILLERY_A = 16,
  U_MORTAR_A = 17,
  U_GTOWER_A = 18,
  U_LTRANSP_A = 19,
  U_AMPHIBIA_A = 20,
  U_DESTROYER_A = 21,
  U_BSHIP_A = 22,
  U_NTRANSP_A = 23,
  U_FIGHTER_A = 24,
  U_CARRIER_A = 25,
  U_EMPTY = 26,
  U_REPAIRER = 27,
  U_CITY = 28,
  U_EOF = 29,
};

// Number of types in the loadability table (the two races' thirteen kinds).
inline constexpr int LOADABLE_TYPES = 26;

// A counter per unit type of the two races.
using UNIT_TABLE = std::array<int32_t, LOADABLE_TYPES>;

// One row of the unit-type table. The strings belong to the row; an absent
// string is empty.
struct UNIT {
  UNIT_TYPE type = U_EMPTY;
  uint32_t model_id = 0;
  std::string picture;
  std::string icon;
  std::string name;
  int hp = 0;
  int mp = 0;
  int wr = 0;
  int wr_min = 0;
  int wd = 0;
  int wr2 = 0;
  int wr2_min = 0;
  int wd2 = 0;
  UNIT_ABILITY ability = UA_LIGHT;
  int slots = 0;
  int price = 0;
  RACE race = HUMANS;
  float fire_speed = 0.0f;
  float move_speed = 0.0f;
  float aux_factor = 0.0f;

  UNIT() = default;
  UNIT(UNIT_TYPE type, unsigned int model_id, const char* picture, const char* icon,
       const char* name, int hp, int mp, int wr, int wr_min, int wd, int wr2, int wr2_min, int wd2,
       int ability, int slots, int price, int race, float fire_speed, float move_speed,
       float aux_factor);

  // True when the cost of entering (x, y) for this row's ability is not the
  // impassable marker.
  bool CanGetTo(XLogicMap* map, int x, int y) const;
};

// The 29 rows, indexed by UNIT_TYPE.
extern UNIT _units_data[U_EOF];

// [passenger type][carrier type]: how many of the passenger type the carrier
// type takes; 0 when it cannot carry it.
extern const int32_t _unit_loadability[LOADABLE_TYPES][LOADABLE_TYPES];

// Row n by plain integer (0 to 28); null for any other n.
UNIT* lua_logic_getUnitDescP(int n);

}  // namespace Windows
