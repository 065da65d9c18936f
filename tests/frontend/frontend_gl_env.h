// The front end's frames on the display's OpenGL: the toolkit's GL fixture
// with a frame drawn from one window and saved as a PNG, pixels read back
// from the top left, the demo data and a game screen over a small game.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "gamescreen/gamemain.h"
#include "gamescreen_fixture.h"
#include "gltoolkit_env.h"
#include "lib/gamebuilder.h"
#include "rules/data/hooks.h"

namespace frontendtest {

using FrameRgb = std::array<int, 3>;

template <int FrameSize>
class GlFrontEndTest : public gltoolkit::GlToolkitTest<FrameSize> {
 public:
  using Base = gltoolkit::GlToolkitTest<FrameSize>;

  // The pixel at (x, y) from the frame's top left corner.
  static FrameRgb pixel(int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, FrameSize - 1 - y);
    return FrameRgb{p[0], p[1], p[2]};
  }

 protected:
  void TearDown() override {
    Windows::XWin::text_hash_table.Clear();
    Base::TearDown();
    mRules.reset();
  }
  // The window's frame, saved under the name; mSaved holds the file.
  void draw(Windows::XWin* w, const char* name) { mSaved = this->saveFrame(w, name); }
  // The demo data: its archives, text tables and button table; the frame's
  // clear colour, an olive field, stands for the battlefield.
  void openDemoData() {
    this->copyArchives(std::filesystem::path(TESSARCH_RESOURCES_DIR) / "data");
    this->startToolkit(UI_DEMO_LOCAL);
    this->mDevice.setClearColor({0.35f, 0.40f, 0.25f, 1});
  }
  // The main window: a game screen over a game of the kind and phase on
  // gamescreentest::kTwoLands, with the game screen's rules hooks until the
  // test ends. Null when the game cannot be built.
  Windows::XGameMain* gameScreen(Windows::GAME_TYPE kind, Windows::GAME_PHASE phase) {
    Windows::RulesHooks rules;
    Windows::provideGameScreenHooks(rules);
    mRules.emplace(std::move(rules));
    std::string error;
    auto game = Tools::GameBuilder()
                    .TextMap(gamescreentest::kTwoLands)
                    .Type(kind)
                    .Phase(phase)
                    .Build(&error);
    EXPECT_TRUE(game) << error;
    if (!game) return nullptr;
    auto* screen = new Windows::XGameMain;
    this->mMain = screen;
    screen->pGameData = game.release();
    return screen;
  }

  std::string mSaved;
  std::optional<Windows::ScopedRulesHooks> mRules;
};

}  // namespace frontendtest
