// The rules' base types, below every other folder of the rules: the sides'
// colours and the display order that the game screen and the 3D view play.
#pragma once

#include <cstdint>
#include <list>

#include "rules/data/xpos.h"

namespace Windows {

// The sides of a game: 0 none (neutral), 1 RED, 2 GREEN. Race 1 plays RED,
// race 0 plays GREEN.
enum COLOR : int32_t { COLOR_NONE = 0, RED = 1, GREEN = 2 };

// One display order for the game screen and the 3D view. A new record is all
// zero with empty texts and path.
struct COMMAND_DATA {
  uint32_t code = 0;  // display code
  uint32_t id = 0;    // acting unit, city or base
  uint32_t id2 = 0;   // target unit, or a small flag
  // A hex, plain numbers, or (code 20) the address of a message block:
  // pointer-sized so an address is never cut.
  intptr_t x = 0;
  intptr_t y = 0;
  int32_t x2 = 0;  // a second hex
  int32_t y2 = 0;
  int32_t kind = 0;     // unit type, colour or plane action
  float amount = 0.0f;  // speed, damage fraction or life ratio
  std::list<XPOS> path;
  int32_t damage = 0;  // hit points taken; the maximum life for state orders
  int32_t spare1 = 0;
  char text[256] = {};
  char short_text[32] = {};
  int32_t spare2 = 0;
  float view[16] = {};  // a camera transform
};

}  // namespace Windows
