// Hooks through which the rules reach the higher subsystems (text tables,
// the game screen controller). The higher libraries install them at
// start-up; tests install fakes. Every hook may be null: the call then
// answers with the inert result given beside it.
#pragma once

#include <cstdint>
#include <list>

#include "rules/map/xpos.h"

namespace Windows {

class XCountryList;

// The sides of a game: 0 none (neutral), 1 RED, 2 GREEN. Race 1 plays RED,
// race 0 plays GREEN.
enum COLOR : int32_t { COLOR_NONE = 0, RED = 1, GREEN = 2 };

// Text tables of the window toolkit: the visible text under a key, "" when
// the key is not found. Inert: "".
using GetStringHook = const char* (*)(const char* key);
void SetGetStringHook(GetStringHook hook);
const char* SeamGetString(const char* key);

// The country list of the game that the game screen controller currently
// runs. Inert: null.
using CurrentCountryListHook = XCountryList* (*)();
void SetCurrentCountryListHook(CurrentCountryListHook hook);
XCountryList* SeamCurrentCountryList();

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

// The game screen controller: plays one display order. Inert: nothing.
using ExecuteCommandHook = void (*)(COMMAND_DATA* cmd);
void SetExecuteCommandHook(ExecuteCommandHook hook);
void SeamExecuteCommand(COMMAND_DATA* cmd);

// The game screen's "ShowAI" flag (section "Misc"). Inert: false.
using ShowAIHook = bool (*)();
void SetShowAIHook(ShowAIHook hook);
bool SeamShowAI();

// The front end's game-wide god-mode flag; 0 at start.
extern int gGodMode;
// Non-zero while a tutorial script runs; 0 at start.
extern int gMobOn;

// The game screen's small map redraws its country colours. Inert: nothing.
using BorderColorChangedHook = void (*)();
void SetBorderColorChangedHook(BorderColorChangedHook hook);
void SeamBorderColorChanged();

}  // namespace Windows
