// What the commands ask of the game screen and the window toolkit when they
// are applied with display. The game screen installs its implementation at
// start-up (RulesHooks::commandScreen); without one every call is inert.
// Display orders themselves go through HookExecuteCommand (rules/data/hooks.h).
#pragma once

#include <cstdint>

namespace Windows {

class XGameData;
class XUnit;

// One country event, queued for the tips shown after the animation.
struct UPDATE_COUNTRY_REC {
  int32_t event = 0;
  uint32_t cid = 0;
  int32_t value = 0;  // the border colour for events 0 and 5
  int32_t spare = 0;
};

// Country event codes.
enum : int32_t {
  CE_CAPITAL_COLOR = 0,  // a scenario set the capital's side
  CE_ATTACKED = 1,       // the country is attacked now
  CE_BORDER_LEFT = 2,    // the border colour changed after a unit left
  CE_CAPITAL_TAKEN = 3,  // the capital was captured
  CE_BORDER_WON = 4,     // the border took the entering unit's colour, or changed after a bomb
  CE_DISCLOSED = 5,      // the country was disclosed
  CE_LIBERATED = 6,      // the last enemy inside a country allied with the local side died
};

// The sound the disclosure plays.
inline constexpr int kDiscloseSound = 593;

class XCommandScreen {
 public:
  virtual ~XCommandScreen() = default;
  // The game screen's UpdateCountry: queues one country event.
  virtual void UpdateCountry(const UPDATE_COUNTRY_REC& rec) {}
  // The game screen's SetupUnit: puts the unit's model on the map.
  virtual void SetupUnit(XUnit* unit, bool flag) {}
  // The game screen's MakeSound: plays one sound effect.
  virtual void MakeSound(int effect) {}
  // Runs the invisible animation dialog modally until the scene's running
  // animations have finished.
  virtual void WaitForAnimations() {}
  // A bought unit is shown: the focused window loses the input focus and
  // the game screen takes it.
  virtual void FocusGameScreen() {}
  // Sets the state word of the right panel's end-phase button to 3 when it
  // is not 3 already.
  virtual void DisableEndPhaseButton() {}
  // The game state the game screen shows; null lets the history answer for
  // its own game.
  virtual XGameData* ShownGame() { return nullptr; }
};

// The installed implementation, or the inert one; never null.
XCommandScreen& CommandScreen();

}  // namespace Windows
