// Shared fixtures of the unit tests: captured log lines, recording fakes of
// the game screen and text tables, and a small game state.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/logging.h"
#include "platform/settings/prefs.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/game/gamedata.h"
#include "rules_hooks.h"
#include "scratch_dir.h"

namespace unittest {

// Collects every log line while alive.
class LogCapture {
 public:
  LogCapture() {
    lines().clear();
    Quarn::setLogSink(&LogCapture::Sink);
  }
  ~LogCapture() { Quarn::setLogSink(nullptr); }

  const std::vector<std::string>& Lines() const { return lines(); }
  bool Contains(const std::string& text) const {
    for (const auto& l : lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  void Clear() { lines().clear(); }

 private:
  static std::vector<std::string>& lines() {
    static std::vector<std::string> all;
    return all;
  }
  static void Sink(const char* line) { lines().push_back(line); }
};

// Records the display orders handed to the game screen while alive.
class ScreenRecorder {
 public:
  explicit ScreenRecorder(bool show_ai = false) {
    orders().clear();
    showAI() = show_ai;
  }
  const std::vector<Windows::COMMAND_DATA>& Orders() const { return orders(); }

 private:
  static std::vector<Windows::COMMAND_DATA>& orders() {
    static std::vector<Windows::COMMAND_DATA> all;
    return all;
  }
  static bool& showAI() {
    static bool on = false;
    return on;
  }
  static void Execute(Windows::COMMAND_DATA* cmd) { orders().push_back(*cmd); }
  static bool ShowAI() { return showAI(); }

  Windows::ScopedRulesHooks mHooks{rulestest::joinRulesHooks([](Windows::RulesHooks& hooks) {
    hooks.executeCommand = &Execute;
    hooks.showAI = &ShowAI;
  })};
};

// A game state of the RED side whose map and unit list the test owns (set
// through `map` and `units`); `color`, `next_unit_id` and `god_mode` are the
// side's fields.
class FakeGame : public Windows::XGameData {
 public:
  FakeGame() {
    delete logic_map;
    logic_map = nullptr;
    delete all_units;
    all_units = nullptr;
    player->color = Windows::RED;
  }
  // The map and the unit list are borrowed.
  ~FakeGame() {
    logic_map = nullptr;
    all_units = nullptr;
  }

  Windows::XLogicMap*& map = logic_map;
  Windows::XUnitList*& units = all_units;
  Windows::COLOR& color = player->color;
  int& next_unit_id = player->next_unit_id;
  int& god_mode = GOD_MODE;
};

// Turns the game log's debug level on for the test's life.
class DebugGameLog {
 public:
  DebugGameLog() {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) mSaved = old, mHad = true;
    setenv("XDG_CONFIG_HOME", mDir.path().c_str(), 1);
    Quarn::Prefs::resetForTesting();
    Quarn::useSettingsForLogLevels();
    Quarn::Prefs::instance()->set("logging", "game", "1");
    Windows::XSmartLog::logger().reset();
  }
  ~DebugGameLog() {
    if (mHad)
      setenv("XDG_CONFIG_HOME", mSaved.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    Quarn::Prefs::resetForTesting();
    Windows::XSmartLog::logger().reset();
  }

 private:
  ScratchDir mDir;
  std::string mSaved;
  bool mHad = false;
};

}  // namespace unittest
