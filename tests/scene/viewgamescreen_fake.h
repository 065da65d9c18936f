// A recording game screen: the view's picks and hovers as a list of calls,
// with the game state, pause word and window the test sets.
#pragma once

#include <string>
#include <vector>

#include "scene/view/viewgamescreen.h"

namespace scenetest {

class RecordingViewScreen : public Windows::XViewGameScreen {
 public:
  struct Call {
    std::string name;  // "left", "right", "move" or "music"
    int x = 0;
    int y = 0;
    unsigned unit = 0;
    bool alt = false;
  };

  // Installs itself as the game screen; the destructor removes it.
  RecordingViewScreen() { theScreen = this; }
  ~RecordingViewScreen() override {
    if (theScreen == this) theScreen = nullptr;
  }

  Windows::XGameData* gameData() override { return game; }
  int pauseWord() override { return paused; }
  Windows::XWin* window() override { return win; }
  void onHexSelectedLeft(XPOS hex, unsigned unitId, bool alt) override {
    calls.push_back({.name = "left", .x = hex.x, .y = hex.y, .unit = unitId, .alt = alt});
  }
  void onHexSelectedRight(XPOS hex, unsigned unitId) override {
    calls.push_back({.name = "right", .x = hex.x, .y = hex.y, .unit = unitId});
  }
  void OnMouseMove(int x, int y) override { calls.push_back({.name = "move", .x = x, .y = y}); }
  void PlayMusicForThisPlanet() override { calls.push_back({.name = "music"}); }

  Windows::XGameData* game = nullptr;
  int paused = 0;
  Windows::XWin* win = nullptr;
  std::vector<Call> calls;
};

}  // namespace scenetest
