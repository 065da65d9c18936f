// The unit-type table and which type carries which.
#include "rules/board/unittype.h"

namespace Windows {

// Arguments are matched by position, and the run of plain ints after the name is easy to shift by
// one without a compile error. The U_ARTILLERY row passes 3, 10, 4, 2, 3, 0, 0, 0, which gives hp
// 3, mp 10, wr 4, wr_min 2, wd 3 and zero for wr2, wr2_min and wd2. A null string becomes an empty
// one, because building a std::string from null is undefined; the U_EMPTY row relies on this for
// its picture and icon. Ability and race arrive as ints and are cast without a range check, so a
// row must pass valid enumerators.
UNIT::UNIT(UNIT_TYPE type_, unsigned int model_id_, const char* picture_, const char* icon_,
           const char* name_, int hp_, int mp_, int wr_, int wr_min_, int wd_, int wr2_,
           int wr2_min_, int wd2_, int ability_, int slots_, int price_, int race_,
           float fire_speed_, float move_speed_, float aux_factor_)
    : type(type_),
      model_id(model_id_),
      picture(picture_ ? picture_ : ""),
      icon(icon_ ? icon_ : ""),
      name(name_ ? name_ : ""),
      hp(hp_),
      mp(mp_),
      wr(wr_),
      wr_min(wr_min_),
      wd(wd_),
      wr2(wr2_),
      wr2_min(wr2_min_),
      wd2(wd2_),
      ability(static_cast<UNIT_ABILITY>(ability_)),
      slots(slots_),
      price(price_),
      race(static_cast<RACE>(race_)),
      fire_speed(fire_speed_),
      move_speed(move_speed_),
      aux_factor(aux_factor_) {}

// clang-format off
UNIT _units_data[U_EOF] = {
  UNIT(U_LBOT,        81,  "8F20.tga", "80A0.tga", "LBOT",       4, 10,  1, 1, 1, 0, 0, 0, UA_LIGHT,      0, 1, HUMANS, 0.2f,  0.5f, 0.08f),
  UNIT(U_HBOT,        82,  "8F24.tga", "80A1.tga", "HBOT",       7, 20,  2, 1, 3, 0, 0, 0, UA_HEAVY,      0, 4, HUMANS, 0.6f,  0.7f, 0.07f),
  UNIT(U_TANK,        84,  "8F27.tga", "80A2.tga", "TANK",       5, 20,  1, 1, 2, 0, 0, 0, UA_HEAVY,      0, 2, HUMANS, 0.6f,  0.5f, 0.07f),
  UNIT(U_ARTILLERY,   85,  "8F14.tga", "80A3.tga", "ARTILLERY",  3, 10,  4, 2, 3, 0, 0, 0, UA_LIGHT,      0, 4, HUMANS, 5.0f,  0.7f, 0.06f),
  UNIT(U_MORTAR,      83,  "8F15.tga", "80A4.tga", "MORTAR",     4, 10,  2, 1, 2, 0, 0, 0, UA_LIGHT,      0, 2, HUMANS, 1.0f,  0.7f, 0.06f),
  UNIT(U_GTOWER,      87,  "8F18.tga", "80A5.tga", "GTOWER",     9,  0,  4, 1, 2, 0, 0, 0, UA_HEAVY,      0, 4, HUMANS, 0.75f, 0.7f, 0.03f),
  UNIT(U_LTRANSP,     88,  "8F16.tga", "80A6.tga", "LTRANSP",    3, 50,  0, 0, 0, 0, 0, 0, UA_HEAVY,      2, 2, HUMANS, 10.0f, 10.0f, 0.06f),
  UNIT(U_AMPHIBIA,    86,  "8F23.tga", "80A7.tga", "AMPHIBIA",   4, 30,  1, 1, 2, 0, 0, 0, UA_AMPHIBIOUS, 0, 3, HUMANS, 0.75f, 1.0f, 0.06f),
  UNIT(U_DESTROYER,   90,  "8F25.tga", "80A8.tga", "DESTROYER",  5, 30,  2, 1, 1, 0, 0, 0, UA_NAVAL,      0, 2, HUMANS, 0.8f,  1.0f, 0.04f),
  UNIT(U_BSHIP,       93,  "8F19.tga", "80A9.tga", "BSHIP",      8, 40,  3, 1, 3, 0, 0, 0, UA_NAVAL,      0, 5, HUMANS, 2.0f,  1.0f, 0.04f),
  UNIT(U_NTRANSP,     92,  "8F26.tga", "80AA.tga", "NTRANSP",    4, 60,  0, 0, 0, 0, 0, 0, UA_NAVAL,      4, 2, HUMANS, 1.0f,  3.0f, 0.04f),
  UNIT(U_FIGHTER,     91,  "8F22.tga", "80AB.tga", "AIR",        0, 120, 6, 1, 1, 0, 0, 0, UA_FLY,        0, 3, HUMANS, 10.0f, 10.0f, 0.1f),
  UNIT(U_CARRIER,     156, "8F17.tga", "80AC.tga", "CARRIER",    7, 30,  6, 1, 0, 0, 0, 0, UA_NAVAL,      0, 6, HUMANS, 1.0f,  2.0f, 0.04f),
  UNIT(U_LBOT_A,      135, "8F30.tga", "8070.tga", "LBOTA",      4, 10,  1, 1, 1, 0, 0, 0, UA_LIGHT,      0, 1, ALIENS, 0.2f,  0.5f, 0.08f),
  UNIT(U_HBOT_A,      136, "8F31.tga", "8071.tga", "HBOTA",      7, 20,  2, 1, 3, 0, 0, 0, UA_HEAVY,      0, 4, ALIENS, 0.6f,  0.7f, 0.07f),
  UNIT(U_TANK_A,      138, "8F32.tga", "8072.tga", "TANKA",      5, 20,  1, 1, 2, 0, 0, 0, UA_HEAVY,      0, 2, ALIENS, 0.6f,  0.5f, 0.07f),
  UNIT(U_ARTILLERY_A, 139, "8F33.tga", "8073.tga", "ARTILLERYA", 3, 10,  4, 2, 3, 0, 0, 0, UA_LIGHT,      0, 4, ALIENS, 5.0f,  0.7f, 0.06f),
  UNIT(U_MORTAR_A,    137, "8F34.tga", "8074.tga", "MORTARA",    4, 10,  2, 1, 2, 0, 0, 0, UA_LIGHT,      0, 2, ALIENS, 1.0f,  0.7f, 0.06f),
  UNIT(U_GTOWER_A,    141, "8F35.tga", "8075.tga", "GTOWERA",    9,  0,  4, 1, 2, 0, 0, 0, UA_HEAVY,      0, 4, ALIENS, 0.75f, 0.7f, 0.03f),
  UNIT(U_LTRANSP_A,   142, "8F36.tga", "8076.tga", "LTRANSPA",   3, 50,  0, 0, 0, 0, 0, 0, UA_HEAVY,      2, 2, ALIENS, 10.0f, 10.0f, 0.06f),
  UNIT(U_AMPHIBIA_A,  140, "8F37.tga", "8077.tga", "AMPHIBIAA",  4, 30,  1, 1, 2, 0, 0, 0, UA_AMPHIBIOUS, 0, 3, ALIENS, 0.75f, 1.0f, 0.06f),
  UNIT(U_DESTROYER_A, 144, "8F38.tga", "8078.tga", "DESTROYERA", 5, 30,  2, 1, 1, 0, 0, 0, UA_NAVAL,      0, 2, ALIENS, 0.8f,  1.0f, 0.04f),
  UNIT(U_BSHIP_A,     147, "8F39.tga", "8079.tga", "BSHIPA",     8, 40,  3, 1, 3, 0, 0, 0, UA_NAVAL,      0, 5, ALIENS, 2.0f,  1.0f, 0.04f),
  UNIT(U_NTRANSP_A,   146, "8F40.tga", "807A.tga", "NTRANSPA",   4, 60,  0, 0, 0, 0, 0, 0, UA_NAVAL,      4, 2, ALIENS, 1.0f,  3.0f, 0.04f),
  UNIT(U_FIGHTER_A,   145, "8F41.tga", "807B.tga", "AIRA",       0, 120, 6, 1, 1, 0, 0, 0, UA_FLY,        0, 3, ALIENS, 10.0f, 10.0f, 0.1f),
  UNIT(U_CARRIER_A,   157, "8F42.tga", "807C.tga", "CARRIERA",   7, 30,  6, 1, 0, 0, 0, 0, UA_NAVAL,      0, 6, ALIENS, 1.0f,  2.0f, 0.04f),
  UNIT(U_EMPTY,       0,   nullptr,    nullptr,    "---------",  0,  0,  0, 0, 0, 1, 0, 0, UA_LIGHT,      0, 0, HUMANS, 0.0f,  0.0f, 0.0f),
  UNIT(U_REPAIRER,    89,  "8F21.tga", "8F21.tga", "Repairer",   3, 20,  0, 0, -1, 1, 0, 3, UA_LIGHT,     0, 0, HUMANS, 0.0f,  0.0f, 0.0f),
  UNIT(U_CITY,        417, "8F30.tga", "8F21.tga", "City",       0,  0,  0, 0, 0, 0, 0, 0, UA_HEAVY,      4, 0, HUMANS, 0.0f,  0.0f, 0.0f),
};
// clang-format on

// Columns are the carrier types in the same order.
// clang-format off
const int32_t _unit_loadability[LOADABLE_TYPES][LOADABLE_TYPES] = {
  {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_LBOT
  {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_HBOT
  {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_TANK
  {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_ARTILLERY
  {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_MORTAR
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_GTOWER
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_LTRANSP
  {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_AMPHIBIA
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_DESTROYER
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_BSHIP
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_NTRANSP
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_FIGHTER
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_CARRIER
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0},  // U_LBOT_A
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0},  // U_HBOT_A
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0},  // U_TANK_A
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0},  // U_ARTILLERY_A
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0},  // U_MORTAR_A
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_GTOWER_A
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0},  // U_LTRANSP_A
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0},  // U_AMPHIBIA_A
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_DESTROYER_A
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_BSHIP_A
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_NTRANSP_A
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4},  // U_FIGHTER_A
  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // U_CARRIER_A
};
// clang-format on

UNIT* lua_logic_getUnitDescP(int n) {
  // U_EOF is the row count, 29, so 28 (U_CITY) is the last index accepted, while 29 and -1 give
  // null. Callers must test for null before using the row. U_EMPTY, 26, is inside the range and
  // returns its placeholder row, not null. A row found here is not proof that the type can index
  // _unit_loadability: that table has only 26 rows and columns, so types 26 to 28 have a row here
  // but no entry there.
  if (n < 0 || n >= U_EOF) return nullptr;
  // The table is reached by index, so a row's type must equal its position; XUnit::GetType and
  // IsCity read the type from the row, not from the index. The rows are listed in enum order and
  // already agree, so on an untouched table this stores the value that is there: row 11 gets
  // U_FIGHTER again. It matters when a caller has changed the type through the writable pointer
  // returned below, since the next lookup of that row puts it back. Only the type is restored;
  // changes to other fields stay. Every successful lookup therefore writes to the shared table.
  _units_data[n].type = static_cast<UNIT_TYPE>(n);
  // This is the shared row itself, not a copy, so a change made through the pointer is seen by
  // everyone who reads the same row, and it lasts until it is overwritten or the program ends. The
  // row has static storage: callers must not delete it, and may keep the pointer while the program
  // runs. The rows hold std::string members and are built by a constructor at start-up, so code
  // that runs during the static initialisation of another source file cannot count on them being
  // filled yet.
  return &_units_data[n];
}

}  // namespace Windows
