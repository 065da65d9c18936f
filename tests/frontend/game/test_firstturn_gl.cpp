// The first turns of the demo scenario played in process on the whole game:
// the engine on the display's OpenGL (llvmpipe under Xvfb) with the game's
// hooks and the built demo resources. Clicks reach the screen as the 3D view
// hands them on, keys go through the engine's keyboard: the objectives'
// pages, turn 0's disclosure, then a unit selected and moved and every phase
// ended in turn 1; the computer answers each turn and the autosave is
// written. The frame after the move, with the right panel, the country card,
// the unit box and the mini map, matches tests/frontend/golden/firstturn.png
// in its 2D parts (TESSARCH_REGENERATE_GOLDEN=1 writes it anew).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/core/airandom.h"
#include "ai/turn/xgamemaker.h"
#include "app/gamehooks.h"
#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "frontend/panels/selectunitctrl.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/waits/waits.h"
#include "platform/base/hooks.h"
#include "platform/settings/profile.h"
#include "platform/window/ourcontext.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unittype.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "scene/view/x3dviewport.h"
#include "settings_env.h"
#include "testsupport/glharness.h"
#include "ui/controls/button.h"
#include "ui/controls/textctrl.h"
#include "ui/core/scrdata.h"
#include "ui/core/xwin.h"

namespace {

using namespace Windows;
namespace fs = std::filesystem;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The engine's clock moves a fixed step per loop pass, so the animations
// take the same frames on every run.
LARGE_INTEGER gNow{};
constexpr int64_t kTicksPerSecond = 1000;
constexpr int64_t kTicksPerPass = 40;
const enTimerClockSource kPassClock{[](LARGE_INTEGER* f) -> BOOL {
                                      f->QuadPart = kTicksPerSecond;
                                      return 1;
                                    },
                                    [](LARGE_INTEGER* c) -> BOOL {
                                      *c = gNow;
                                      return 1;
                                    },
                                    []() -> DWORD { return static_cast<DWORD>(gNow.QuadPart); }};

// A key going down and up as the engine's keyboard check sees it.
void press(int code) {
  enKeyboard& k = enEngine::theEngine->mInput->mKeyboard;
  k.mKeys[code] = 0x80;
  k.mPrevKeys[code] = 0;
  enEngine::theEngine->HandleKeyboard();
  k.mKeys[code] = k.mPrevKeys[code] = 0;
}

// The game screen's own waits for animations and the camera, which end by
// themselves.
bool isWait(XWin* w) {
  return dynamic_cast<XInvisibleAnimationDialog*>(w) || dynamic_cast<XInvisibleCameraDialog*>(w) ||
         dynamic_cast<XInvisibleDelayDialog*>(w);
}

// Runs with every loop pass (every window is run each pass): moves the clock, answers a dialog in
// front with Return a few passes after it opened, and ends the test's own loop level once its
// condition holds.
class Player : public XWin {
 public:
  Player() = default;
  int Run() override {
    gNow.QuadPart += kTicksPerPass;
    ++passes;
    XWin* front = FrontExclusive();
    if (front && !isWait(front)) {
      if (front != mFront) mFront = front, mOpenedAt = passes;
      // A dialog that stays (the objectives' pages) gets Return again.
      if (passes - mOpenedAt >= 3 && (passes - mOpenedAt) % 8 == 3) {
        ++answered;
        press(KEY_RETURN);
      }
    }
    enEngine* engine = enEngine::theEngine;
    if (mLevel && engine->mLoops == mLevel && ((until && until()) || passes >= mLast))
      engine->BreakLoop();
    return XWin::Run();
  }
  // Runs the engine's loop until the condition holds (at most `cap`
  // passes; without a condition, `cap` passes); whether it held.
  bool runUntil(std::function<bool()> condition, int cap) {
    until = std::move(condition);
    mLast = passes + cap;
    mLevel = enEngine::theEngine->mLoops + 1;
    enEngine::theEngine->MainLoop();
    mLevel = 0;
    const bool held = !until || until();
    until = nullptr;
    return held;
  }
  void runPasses(int n) { runUntil(nullptr, n); }

  std::function<bool()> until;
  int passes = 0;
  int answered = 0;

 private:
  XWin* mFront = nullptr;
  int mOpenedAt = 0;
  int mLast = 0;
  int mLevel = 0;
};

class GlFirstTurn : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    if (!testsupport::WindowHarness::get().ok()) return;
    // The built demo resources as the working folder, with the folders
    // start-up makes.
    fs::copy(TESSARCH_RESOURCES_DIR, fs::current_path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const char* folder : {"save", "savegame", "replays"}) fs::create_directories(folder);
    Quarn::SetStageContext(testsupport::WindowHarness::get().pair());
    enTimer::resetStatics();
    gNow.QuadPart = 1000;
    enTimer::setClockSource(&kPassClock);
    using P = enVelkorProfile;
    P::WriteInt("Graphix", "AutoDetectSettings", 0);
    P::WriteInt("Graphix", "FullScreen", 0);
    P::WriteInt("Graphix", "Width", kWidth);
    P::WriteInt("Graphix", "Height", kHeight);
    P::WriteInt("Graphix", "CPUSharing", -1);
    P::WriteInt("Graphix", "SoftwareCursor", 0);
    P::WriteFloat("Sound", "MusicVolume", 0.0f);
    installGameHooks();
    // The pointer rests over the 3D view's middle, as a player's hand would:
    // without a game window it would stand at the corner, where the view
    // scrolls away every pass.
    Quarn::PlatformHooks pointer = Quarn::installedPlatformHooks();
    pointer.mouseInGameWindow = [](double* x, double* y, double* frameHeight) {
      *x = kWidth / 3.0;
      *y = kHeight / 2.0;
      *frameHeight = kHeight;
      return true;
    };
    mPointer = std::make_unique<Quarn::ScopedPlatformHooks>(std::move(pointer));
    std::srand(7);
    aiRandom::Seed(7);
  }
  void TearDown() override {
    mPointer.reset();
    if (mEngine) {
      if (mScreen) {
        mScreen->Remove();
        mScreen->Invalidate();
      }
      if (mPlayer) mPlayer->Invalidate();
      XWin::focused = nullptr;
      XWin::last_top = nullptr;
      XWin::captured = nullptr;
      if (X3DViewport* view = X3DViewport::World) {
        view->Unload();
        if (view->mParent) view->Remove();
      }
      XWin::Finit();
      if (XWin::main) {
        XWin::main->Invalidate();
        XWin::main = nullptr;
      }
      mEngine->grCleanup();
      delete mEngine;
      removeGameHooks();
    }
    enTimer::setClockSource(nullptr);
    enTimer::resetStatics();
    XScrData::SetResolution(800, 600);
    SettingsTest::TearDown();
  }

  // The engine and the main window as the game's start-up makes them, the 3D
  // view in it.
  void startGame() {
    XWin::BaseInit();
    XLocalButton::BaseInit();
    XScrData::SetResolution(kWidth, kHeight);
    mEngine = new enEngine;
    ASSERT_EQ(mEngine->Initialize(), 0);
    ASSERT_NE(mEngine->mInput, nullptr);
    XRect whole{0, 0, kWidth, kHeight};
    XWin::main = new XWin(&whole);
    XWin::Init();
    X3DViewport* view = X3DViewport::World;
    ASSERT_NE(view, nullptr);
    XWin::main->Add(view, true);
    view->onResize();
    mPlayer = new Player;
  }

  // The view's call-back for a left click on the hex.
  void click(XPOS hex) {
    XUnit* u = mScreen->pGameData->GetUnit(hex);
    mScreen->onHexSelectedLeft(hex, u ? u->id : 0, false);
    mPlayer->runPasses(5);
  }

  // Discloses the secret ally by a click on its land (the dialog asking is
  // answered Disclose), then spends its money on the dearest land types it
  // can buy, each set up by a click on a free hex of it.
  void disclose(unsigned int country) {
    XGameData* gd = mScreen->pGameData;
    std::vector<XPOS> land;
    for (int y = 0; y < gd->logic_map->GetHeight(); ++y)
      for (int x = y & 1; x < gd->logic_map->GetWidth(); x += 2)
        if (gd->GetTerritoryID(x, y) == country) land.push_back(XPOS{x, y});
    ASSERT_FALSE(land.empty());
    click(land.front());
    XCountry* ally = gd->GetCountry(country);
    ASSERT_TRUE(ally->bDisclosedThisTurn) << "the click discloses the ally";
    auto* panel = dynamic_cast<XSelectNewUnitCtrl*>(mScreen->mPurchase);
    ASSERT_NE(panel, nullptr);
    for (int bought = 0; bought < 12 && gd->game_phase == GPH_DISCLOSE; ++bought) {
      const int money = gd->GetAvailPhaseMoney(ally, GPH_NONE);
      if (money <= 0) break;
      UNIT_TYPE best = U_EOF;
      for (UNIT_TYPE t : {U_HBOT, U_TANK, U_LBOT})
        if (_units_data[t].price <= money &&
            (best == U_EOF || _units_data[t].price > _units_data[best].price))
          best = t;
      ASSERT_NE(best, U_EOF) << "money " << money;
      panel->SelectUnit(best);
      auto free = std::find_if(land.begin(), land.end(), [&](XPOS h) {
        return gd->CanSetupNewUnitHere(h.x, h.y, &_units_data[best], gd->player->color, GPH_NONE);
      });
      ASSERT_NE(free, land.end()) << "a free hex for type " << best;
      click(*free);
      ASSERT_LT(gd->game_phase != GPH_DISCLOSE ? 0 : gd->GetAvailPhaseMoney(ally, GPH_NONE), money)
          << "the click buys a unit";
    }
  }

  // Moves the first unit of the side (by id) that can move to the farthest
  // hex it can reach: a click on it selects it, a click on the hex sends it.
  void moveOneUnit() {
    XGameData* gd = mScreen->pGameData;
    myList<XUnit*> mine;
    gd->GetMyUnits(mine);
    for (XUnit* u : mine) {
      if (u->IsInside() || u->IsDead()) continue;
      XPOS best = u->pos;
      int far = 0;
      for (int y = 0; y < gd->logic_map->GetHeight(); ++y)
        for (int x = y & 1; x < gd->logic_map->GetWidth(); x += 2)
          if (gd->CanThisUnitMoveTo(x, y, u)) {
            const int d = XLogicMap::GetDistance(u->pos, XPOS{x, y});
            if (d > far) far = d, best = XPOS{x, y};
          }
      if (!far) continue;
      const unsigned id = u->id;
      click(u->pos);
      ASSERT_EQ(mScreen->mSelectedUnit, id);
      click(best);
      ASSERT_TRUE(mPlayer->runUntil([&] { return gd->GetUnit(id)->pos == best; }, 400))
          << "the unit walks to its hex";
      // The pointer rests on it: its values and its country's card show.
      mScreen->OnMouseMove(best.x, best.y);
      mMoved = id;
      return;
    }
    FAIL() << "no unit of the side can move";
  }

  // Plays the side's phases of the turn: the disclosure in phase 4, one move
  // in combat (then `afterMove`), Space for the end of every phase; returns
  // once the turn is handed over.
  void playTurn(const std::function<void()>& afterMove) {
    XGameData* gd = mScreen->pGameData;
    const int turn = gd->GetTurnNumber();
    for (int step = 0; step < 12 && gd->game_phase < GPH_END_TURN; ++step) {
      const GAME_PHASE phase = gd->game_phase;
      if (phase == GPH_COMBAT && !mMoved) {
        moveOneUnit();
        if (HasFatalFailure()) return;
        afterMove();
      }
      if (phase == GPH_DISCLOSE) {
        disclose(2);
        if (HasFatalFailure()) return;
        if (gd->game_phase != phase) continue;  // the last purchase ended the phase
      }
      press(KEY_SPACE);
      mPlayer->runPasses(10);
      ASSERT_TRUE(gd->game_phase != phase || gd->GetTurnNumber() != turn)
          << "Space ends phase " << phase;
    }
  }

  // Runs until the computer has answered and the side's turn `turn` waits
  // for the player.
  bool waitForTurn(int turn) {
    return mPlayer->runUntil(
        [&] {
          XGameData* now = mScreen->pGameData;
          return now->GetTurnNumber() == turn && now->game_phase < GPH_END_TURN &&
                 !XWin::FrontExclusive();
        },
        6000);
  }

  // The computer's orders in the side's game state.
  int computerOrders() {
    XGameData* gd = mScreen->pGameData;
    int orders = 0;
    for (XBasicCmd* c : gd->history->hlist) orders += c->GetColor() != gd->player->color;
    return orders;
  }

  static std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The frame's 2D parts against the golden image: the right panel, and the
  // mini map with its frame and the title beside it. The 3D view is left out:
  // its water moves from run to run.
  void checkPanelsAgainstGolden() {
    const char* regenerate = std::getenv("TESSARCH_REGENERATE_GOLDEN");
    if (regenerate && std::string(regenerate) == "1") {
      testsupport::checkGolden(FRONTEND_GOLDEN_DIR, "firstturn", kWidth, kHeight, false);
      return;
    }
    std::string path = FRONTEND_GOLDEN_DIR;
    path += "/firstturn.png";
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> golden(
        stbi_load(path.c_str(), &width, &height, &channels, 4), stbi_image_free);
    ASSERT_NE(golden, nullptr) << "no golden image " << path;
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    const std::vector<uint8_t> frame = testsupport::readFrame(kWidth, kHeight, false);
    XWin* panel = mScreen->mRightPanel;
    XWin* map = mScreen->mMiniMap;
    XWin* title = mScreen->mInfoLine1;
    ASSERT_TRUE(panel && map && title);
    struct Region {
      const char* name;
      int left, top, right, bottom;
    };
    const Region regions[] = {
        {"right panel", panel->mLeft, panel->mTop, panel->mRight, panel->mBottom},
        {"mini map and title", title->mLeft, 0, map->mRight + 6, map->mBottom + 6},
    };
    for (const Region& r : regions) {
      std::vector<uint8_t> seen, wanted;
      for (int y = std::max(r.top, 0); y < std::min(r.bottom, kHeight); ++y) {
        const size_t from = (static_cast<size_t>(y) * kWidth + std::max(r.left, 0)) * 4;
        const size_t to = (static_cast<size_t>(y) * kWidth + std::min(r.right, kWidth)) * 4;
        seen.insert(seen.end(), frame.begin() + from, frame.begin() + to);
        wanted.insert(wanted.end(), golden.get() + from, golden.get() + to);
      }
      ASSERT_FALSE(seen.empty()) << r.name;
      EXPECT_GE(testsupport::matchingShare(wanted.data(), seen.data(), seen.size() / 4),
                testsupport::kGoldenMatchingShare)
          << r.name;
    }
  }

  // The distinct colours of the 3D view between the mini map and the help
  // line: a few dozen when it draws nothing but its background.
  size_t battlefieldColours() {
    const std::vector<uint8_t> frame = testsupport::readFrame(kWidth, kHeight, false);
    std::set<uint32_t> colours;
    for (int y = 150; y < 520; ++y)
      for (int x = 0; x < 430; ++x) {
        const uint8_t* p = &frame[(static_cast<size_t>(y) * kWidth + x) * 4];
        colours.insert(p[0] | p[1] << 8 | p[2] << 16);
      }
    return colours.size();
  }

  unsigned mMoved = 0;
  std::unique_ptr<Quarn::ScopedPlatformHooks> mPointer;
  enEngine* mEngine = nullptr;
  XGameMain* mScreen = nullptr;
  Player* mPlayer = nullptr;
};

TEST_F(GlFirstTurn, TwinIslesFirstTurnAgainstTheComputer) {
  REQUIRE_DISPLAY();
  startGame();
  if (HasFatalFailure()) return;

  // The screen first (it ends the menu's demo), then the game, which loads
  // its map into the view.
  mScreen = new XGameMain;
  XWin::main->Add(mScreen, true);
  XWin::SetFocus(mScreen);
  XGameData* person = nullptr;
  XGameData* computer = nullptr;
  XGameMaker::CreateGame(person, computer, GT_SCENARIO, "scenarios/twinisles.scn", HUMANS, true,
                         nullptr);
  ASSERT_TRUE(person && computer);
  ASSERT_EQ(X3DViewport::World->mMapLoaded, 1);
  mScreen->SetupGame(person, computer);
  ASSERT_NE(mScreen->pAI, nullptr);
  // The objectives play first; the player steps through their pages.
  mScreen->RunGame();
  mPlayer->runPasses(20);
  ASSERT_EQ(mScreen->pGameData->GetTurnNumber(), 0);
  ASSERT_EQ(mScreen->pGameData->game_phase, GPH_DISCLOSE) << "turn 0 is the disclosure";

  // Turn 0: the compulsory disclosure; the computer answers and the turn is
  // saved.
  playTurn([] {});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitForTurn(1)) << "phase " << mScreen->pGameData->game_phase;
  EXPECT_GT(computerOrders(), 0) << "the computer's orders reached the player's game";
  const std::string firstSave = readFile("savegame/autosave.svg");
  EXPECT_FALSE(firstSave.empty()) << "the autosave of turn 0";

  // Turn 1: a unit is selected and moved; the frame then shows the right
  // panel with its phase, the unit box and the country card, the mini map
  // and the scenario's title. The phases end and the computer answers again.
  playTurn([&] {
    mPlayer->runPasses(30);
    const std::string seen = testsupport::saveFrame("firstturn", kWidth, kHeight);
    SCOPED_TRACE(seen);
    checkPanelsAgainstGolden();
    EXPECT_GT(battlefieldColours(), 1000u) << "the 3D view shows the battlefield";
  });
  if (HasFatalFailure()) return;
  EXPECT_NE(mMoved, 0u);
  ASSERT_TRUE(waitForTurn(2)) << "phase " << mScreen->pGameData->game_phase;
  const std::string secondSave = readFile("savegame/autosave.svg");
  EXPECT_FALSE(secondSave.empty());
  EXPECT_NE(secondSave, firstSave) << "the autosave is written at the end of turn 1";
  EXPECT_GT(mPlayer->answered, 0);
}

}  // namespace
