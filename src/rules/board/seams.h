// Hooks through which the rules reach the higher subsystems (text tables,
// the game screen controller). The higher libraries install them at
// start-up; tests install fakes. Every hook may be null: the call then
// answers with the inert result given beside it.
#pragma once

#include "rules/data/basetypes.h"

namespace Windows {

class XCountryList;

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
