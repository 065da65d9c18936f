// The game screen's fixture with the real front end installed and the demo
// button table read: panels built by the screen are the front end's own.
#pragma once

#include <optional>
#include <string>

#include "frontend/frontend.h"
#include "gamescreen_fixture.h"
#include "ui/controls/button.h"
#include "ui/core/scrdata.h"

namespace frontendtest {

using namespace Windows;

class FrontEndScreenTest : public gamescreentest::GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    // The demo button table: the panel's buttons at their places.
    XLocalButton::button_hash_table.Restore((std::string(UI_DEMO_LOCAL) + "buttons.txt").c_str());
    mHooks.emplace(GameScreenHooks{});
    installFrontEnd();
  }
  void TearDown() override {
    GameScreenTest::TearDown();
    mHooks.reset();
    XScrData::SetResolution(800, 600);
  }

  std::optional<ScopedGameScreenHooks> mHooks;
};

}  // namespace frontendtest
