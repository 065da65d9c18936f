// Input, picking and camera control of the 3D view on a recording game
// screen: picks by unit type, hover reports, scrolling and its edge block,
// zoom by sign, the developer keys and the camera path file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "onepatch_fake.h"
#include "rules/data/xpos.h"
#include "rules/game/gamedata.h"
#include "rules/scratch_dir.h"
#include "scene/camera/camera.h"
#include "scene/camera/campath.h"
#include "scene/map/map.h"
#include "scene/view/x3dviewport.h"
#include "scene/world/world.h"
#include "scene_fakes.h"
#include "ui/core/scrdata.h"
#include "viewgamescreen_fake.h"

using namespace Windows;
using scenetest::RecordingViewScreen;

namespace {

// A unit model stand-in of class 2.
class Model : public enDummyEffect {
 public:
  // The box spreads 10 to each side and is 20 high. The merged box is worked out last, because it
  // depends on both the box and the position. The id is what a click later reports as the unit.
  Model(int type, int id, const D3DXVECTOR3& at) {
    setClassID(ENCLASS_MESHINSTANCE);
    setType(EN_EFFECT_TYPE{type});
    mId = id;
    BoundingBox->setCorners(D3DXVECTOR3(-10, 0, -10), D3DXVECTOR3(10, 20, 10));
    setLocalPosition(&at);
    recalculateMergedBBox();
  }
};

// Descriptions: types 148, 417 and 418 pick under the mouse.
class Factory : public scenetest::FakeFactory {
 public:
  // The flag makes a left click on such a unit report the hex under the mouse instead of the
  // model's own hex.
  bool getEffectDescription(EN_EFFECT_TYPE type, enEffectsCreationParameters* out) override {
    *out = enEffectsCreationParameters{};
    out->ignoredByMouse = type == 148 || type == 417 || type == 418;
    return true;
  }
};

class ViewInput : public ::testing::Test {
 protected:
  // The map and world are built by hand without a file: a grid of 40 by 40 with a spacing of 10.
  // The input, timer and cameras are in place before the view is made.
  ViewInput() {
    setSceneHooks(&hooks);
    engine.mInput = new enInput;
    engine.mTimer = new enTimer;
    engine.mActive = 1;
    engine.mRunning = 1;
    enTimer::m_lastFrameDelta = 0.05f;
    enTimer::TimeScale = 1.0f;
    setEngineCameras(camera.get(), nullptr);
    // At 800 by 600 a cursor at (400, 300) is in the middle, clear of the scrolling edges.
    XScrData::SetResolution(800, 600);
    view = new X3DViewport;
    view->mMap = new enMap;
    view->mMap->mGridWidth = view->mMap->mGridHeight = 40;
    view->mMap->mColumnSpacing = view->mMap->mRowSpacing = 10.0f;
    view->mWorld = new enWorld;
    view->mWorld->initializeTree(&patch);
    game.game = &data;
    // The scroll directions are static, so a value left by an earlier test would otherwise carry
    // over into this one.
    X3DViewport::_scrollDirection[0] = X3DViewport::_scrollDirection[1] = 0;
  }
  ~ViewInput() override {
    // The view is released first, while the cameras and hooks it may use are still set. The
    // focused window is static too and must not outlive the test.
    view->Release();
    setEngineCameras(nullptr, nullptr);
    setSceneHooks(nullptr);
    XWin::focused = nullptr;
  }
  Model* addModel(int type, int id, const D3DXVECTOR3& at) {
    auto* m = new Model(type, id, at);
    EXPECT_TRUE(view->mWorld->feedTree(m));
    // The tree keeps its own reference, so the one from new is given up here. The returned pointer
    // is good for as long as the world holds the model.
    m->Release();
    return m;
  }
  // The camera high above, the mouse ray down onto a land point.
  void mouseAt(const D3DXVECTOR3& land) {
    D3DXMATRIX pose;
    D3DXMatrixIdentity(&pose);
    camera->pureSetLocalTransform(&pose);
    camera->LocalMatrix._41 = land.x;
    camera->LocalMatrix._42 = 300.0f;
    camera->LocalMatrix._43 = land.z;
    // The position was written straight into the matrix, so the transform has to be marked as
    // changed by hand.
    camera->flagLocalTransformDirty();
    view->mMouseLandPoint = land;
  }
  // The map's own conversion is used, so the tests compare hexes without repeating its formula.
  XPOS hexOf(const D3DXVECTOR3& p) {
    XPOS h;
    view->mMap->WorldToLogic(h, p);
    return h;
  }
  void press(int key, bool hold = false) {
    enKeyboard& k = engine.mInput->mKeyboard;
    // Clearing the previous state makes the key count as newly pressed, even when the same key was
    // used just before.
    std::fill(std::begin(k.mPrevKeys), std::end(k.mPrevKeys), 0);
    k.mKeys[key] = 0x80;
    // With hold the key is left down and no input is processed; the caller has to do both itself.
    if (!hold) {
      view->ProcessInput();
      k.mKeys[key] = 0;
    }
  }
  void releaseKeys() {
    enKeyboard& k = engine.mInput->mKeyboard;
    std::fill(std::begin(k.mKeys), std::end(k.mKeys), 0);
  }

  scenetest::MeshHitHooks hooks;
  Factory factory;
  ScopedSceneHooks installedScene{{.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory)}};
  enEngine engine;
  // The false adopts the reference the new camera already has, so the pointer is its owner.
  boost::intrusive_ptr<enCamera> camera{new enCamera, false};
  scenetest::OnePatch patch;
  X3DViewport* view = nullptr;
  XGameData data{0, "no-such-script", GT_NONE, 0, PT_HUMAN, nullptr, false, false};
  RecordingViewScreen game;
};

TEST_F(ViewInput, ClicksPickTheModelHexOrTheMouseHexByType) {
  struct Case {
    int type;
    bool leftUnderMouse;
  };
  for (const Case c :
       {Case{81, false}, Case{148, true}, Case{417, true}, Case{418, true}, Case{135, false}}) {
    // The world is emptied between cases so that the previous model, at the same place, cannot be
    // the one that is hit.
    view->mWorld->CleanUp();
    view->mWorld->initializeTree(&patch);
    // The mouse point is 8 and 4 away from the model's centre, still within its half width of 10.
    // The ray therefore hits the model although the point lies in another hex.
    const D3DXVECTOR3 model(100, 0, -100), mouse(108, 5, -104);
    addModel(c.type, 42, model);
    mouseAt(mouse);
    game.calls.clear();
    view->onLeftButtonDown(nullptr);
    view->onRightButtonDown(nullptr);
    ASSERT_EQ(game.calls.size(), 2u);
    // The type decides the left click alone; a right click reports the model's hex in every case.
    const XPOS left = hexOf(c.leftUnderMouse ? mouse : model), right = hexOf(model);
    EXPECT_EQ(game.calls[0].name, "left");
    EXPECT_EQ(game.calls[0].x, left.x) << c.type;
    EXPECT_EQ(game.calls[0].y, left.y) << c.type;
    // The unit's id is reported even when the hex is the one under the mouse.
    EXPECT_EQ(game.calls[0].unit, 42u);
    EXPECT_EQ(game.calls[1].name, "right");
    EXPECT_EQ(game.calls[1].x, right.x) << c.type;
    EXPECT_EQ(game.calls[1].unit, 42u);
  }
  ASSERT_NE(hexOf({108, 5, -104}), hexOf({100, 0, -100}));  // the cases tell them apart
}

TEST_F(ViewInput, EmptyLandPicksTheMouseHexWithNoUnitAndAlt) {
  const D3DXVECTOR3 mouse(250, 0, -250);
  mouseAt(mouse);
  // The right Alt key is held during the click, and the recorded call must carry it.
  engine.mInput->mKeyboard.mKeys[DIK_RMENU] = 0x80;
  view->onLeftButtonDown(nullptr);
  ASSERT_EQ(game.calls.size(), 1u);
  EXPECT_EQ(game.calls[0].unit, 0u);
  EXPECT_EQ(game.calls[0].x, hexOf(mouse).x);
  EXPECT_TRUE(game.calls[0].alt);
  // Without a game screen nothing is picked.
  RecordingViewScreen* none = nullptr;
  XViewGameScreen::theScreen = none;
  view->onLeftButtonDown(nullptr);
  view->onRightButtonDown(nullptr);
  EXPECT_EQ(game.calls.size(), 1u);
  // The pointer is static, so the recording screen is put back before the test ends.
  XViewGameScreen::theScreen = &game;
}

TEST_F(ViewInput, HoverIsReportedOncePerHex) {
  // Without the input object the land point stays where the test puts it.
  delete engine.mInput;
  engine.mInput = nullptr;
  // The first two points share a hex and the third lies in another, so three moves should give two
  // reports, for a and for c.
  const D3DXVECTOR3 a(200, 0, -200), b(201, 0, -201), c(260, 0, -260);
  ASSERT_EQ(hexOf(a), hexOf(b));
  for (const D3DXVECTOR3& p : {a, b, c}) {
    mouseAt(p);
    XPoint pos{0, 0}, delta{0, 0};
    view->onMouseMove(&pos, &delta);
  }
  ASSERT_EQ(game.calls.size(), 2u);
  EXPECT_EQ(game.calls[0].name, "move");
  EXPECT_EQ(game.calls[1].x, hexOf(c).x);
  // The view remembers the hex it last reported, which is how it can tell that a further move has
  // changed nothing.
  EXPECT_EQ(view->mHoveredX, hexOf(c).x);
  view->ForceMouseMove();  // always reported, the hovered hex unchanged
  EXPECT_EQ(game.calls.size(), 3u);
}

TEST_F(ViewInput, ZoomFliesBySignOnly) {
  // Each call starts from the same pose, so the results can be compared with each other. The whole
  // position is returned, not just the height.
  auto heightAfter = [&](float amount) {
    D3DXMATRIX pose;
    D3DXMatrixRotationYawPitchRoll(&pose, 0, 0.9f, 0);
    pose._41 = 200, pose._42 = 300, pose._43 = -200;
    camera->pureSetLocalTransform(&pose);
    view->Zoom(amount);
    return D3DXVECTOR3(camera->LocalMatrix._41, camera->LocalMatrix._42, camera->LocalMatrix._43);
  };
  const D3DXVECTOR3 small = heightAfter(0.3f), large = heightAfter(5.0f), zero = heightAfter(0.0f);
  const D3DXVECTOR3 back = heightAfter(-0.3f), start(200, 300, -200);
  EXPECT_EQ(small, large);
  // Zero is treated like a positive amount and still moves the camera.
  EXPECT_EQ(zero, large);
  // Without this, a zoom that does nothing would satisfy the two equalities above.
  EXPECT_NE(small, start);
  EXPECT_NE(back, small);
}

TEST_F(ViewInput, ScrollingByKeysAndEdgesWithThePhaseSevenBlock) {
  XScrData* screen = XScrData::GetScreenData();
  struct Case {
    int phase;
    int paused;
    int cursorX;
    int key;             // held, 0 for none
    float wantX, wantY;  // scroll after ProcessInput
  };
  // This cursor is two pixels inside the right edge, matching the 2 used for the left one.
  const int right = screen->screenWidth - 2;
  // Phase 7 stops scrolling at the screen edges unless the game is paused, but the keys still
  // scroll in it. The cursor stands at 400 in the key cases so that no edge plays a part.
  const Case cases[] = {
      {.phase = 2, .paused = 0, .cursorX = 2, .key = 0, .wantX = -1, .wantY = 0},
      {.phase = 2, .paused = 0, .cursorX = right, .key = 0, .wantX = 1, .wantY = 0},
      {.phase = 7, .paused = 0, .cursorX = 2, .key = 0, .wantX = 0, .wantY = 0},
      {.phase = 7, .paused = 1, .cursorX = 2, .key = 0, .wantX = -1, .wantY = 0},
      {.phase = 7, .paused = 0, .cursorX = 400, .key = DIK_A, .wantX = -1, .wantY = 0},
      {.phase = 7, .paused = 0, .cursorX = 400, .key = DIK_W, .wantX = 0, .wantY = 1},
      {.phase = 2, .paused = 0, .cursorX = 400, .key = DIK_DOWN, .wantX = 0, .wantY = -1},
  };
  for (const Case& c : cases) {
    data.game_phase = static_cast<GAME_PHASE>(c.phase);
    game.paused = c.paused;
    engine.mInput->mMouse.mX = c.cursorX;
    engine.mInput->mMouse.mY = 300;
    releaseKeys();
    if (c.key) engine.mInput->mKeyboard.mKeys[c.key] = 0x80;
    // ProcessInput leaves the directions set until the camera update, so they are cleared here to
    // keep one case from showing up in the next.
    X3DViewport::_scrollDirection[0] = X3DViewport::_scrollDirection[1] = 0;
    view->ProcessInput();
    EXPECT_EQ(X3DViewport::_scrollDirection[0], c.wantX)
        << c.phase << " " << c.cursorX << " " << c.key;
    EXPECT_EQ(X3DViewport::_scrollDirection[1], c.wantY)
        << c.phase << " " << c.cursorX << " " << c.key;
  }
  // Left and right held together: the later call, right, wins.
  releaseKeys();
  engine.mInput->mMouse.mX = 400;
  engine.mInput->mKeyboard.mKeys[DIK_LEFT] = engine.mInput->mKeyboard.mKeys[DIK_RIGHT] = 0x80;
  view->ProcessInput();
  EXPECT_EQ(X3DViewport::_scrollDirection[0], 1.0f);
  // The next camera update uses and clears the directions.
  view->updateCamera();
  EXPECT_EQ(X3DViewport::_scrollDirection[0], 0.0f);
}

TEST_F(ViewInput, DeveloperKeysOnlyWithSpecialKeys) {
  // The same keys are pressed with the setting off and on; when it is off, each value must stay as
  // it was.
  for (int special : {0, 1}) {
    engine.mSpecialKeys = special;
    enTimer::TimeScale = 1.0f;
    press(DIK_Y);
    EXPECT_EQ(enTimer::TimeScale, special ? 100.0f : 1.0f);
    press(DIK_U);
    EXPECT_EQ(enTimer::TimeScale, special ? 0.02f : 1.0f);
    press(DIK_I);
    EXPECT_EQ(enTimer::TimeScale, 1.0f);
    // The key toggles the value, so the old one is read first and the expected one is 1 minus it.
    const int boxes = engine.mBoxes;
    press(DIK_K);
    EXPECT_EQ(engine.mBoxes, special ? 1 - boxes : boxes);
    press(DIK_T);
    // The setting itself is the expected value: T pauses when it is 1 and does nothing when it is
    // 0. R then has to end the pause before the next round.
    EXPECT_EQ(engine.isPaused(), special);
    press(DIK_R);
    EXPECT_EQ(engine.isPaused(), 0);
  }
  // F12 works without the setting.
  engine.mSpecialKeys = 0;
  press(DIK_F12);
  EXPECT_EQ(engine.mScreenshotFrames, 1u);
}

TEST_F(ViewInput, CameraPathPlaysItsCompleteLinesAndRecords) {
  ScratchDir dir;
  // The path file is opened by a relative name, so the test works inside the scratch folder, which
  // starts without one.
  InFolder in(dir.path());
  engine.mSpecialKeys = 1;
  // The camera's set runs the add-effect command (else it is dropped).
  scenetest::registerScript(kCameraScriptSet, 17,
                            {{.type = scenetest::kTimer, .wait = 1, .time = 10}}, 0);
  press(DIK_E);  // no file: nothing
  // A command may be waiting in the queue or already be the current one, where type 0 means none,
  // so both are counted.
  EXPECT_EQ(camera->CommandQueue.size() + (camera->CurrentCommand.Type != 0), 0u);
  {
    // The inner block closes the stream, so the text is in the file before the key reads it. A
    // complete line has 17 numbers, a 4 by 4 matrix and a time; the second line stops after 14.
    std::ofstream f(kCameraPathFile);
    f << "1 0 0 0 0 1 0 0 0 0 1 0 100 200 -300 1 50\n"
      << "1 0 0 0 0 1 0 0 0 0 1 0 150 200\n";  // cut short
  }
  press(DIK_E);
  const size_t commands = camera->CommandQueue.size() + (camera->CurrentCommand.Type != 0 ? 1 : 0);
  EXPECT_EQ(commands, 1u);
  // Q appends the camera's pose, timed by twice the distance to the last
  // complete line.
  D3DXMATRIX pose;
  D3DXMatrixIdentity(&pose);
  // The new position is 10 from the complete line's (100, 200, -300), so the recorded time should
  // be 2 x 10 = 20. Measuring from the cut line would give another value.
  pose._41 = 100, pose._42 = 200, pose._43 = -290;
  camera->pureSetLocalTransform(&pose);
  camera->flagLocalTransformDirty();
  press(DIK_Q);
  std::FILE* f = std::fopen(kCameraPathFile, "r");
  ASSERT_NE(f, nullptr);
  enCameraPose last;
  // The recorded pose has to be found as the last one although the file held a cut line when it
  // was added.
  ASSERT_TRUE(lastCameraPose(f, &last));
  std::fclose(f);
  EXPECT_FLOAT_EQ(last.time, 20.0f);
  EXPECT_FLOAT_EQ(last.matrix._43, -290.0f);
  // The script sets are static, so the one registered here is removed again for the tests that
  // follow.
  enTransform::ScriptSets[kCameraScriptSet].clear();
}

TEST(CameraPathFile, ReadsCompleteFiniteLinesUpToTheFirstBadOne) {
  // The line holds 16 matrix values and then the time, 7.
  const std::string good = "1 0 0 0 0 1 0 0 0 0 1 0 10 20 30 1 7\n";
  struct Case {
    std::string text;
    size_t poses;
  };
  // Reading stops at the first bad line, so a good line after it does not count. A short line, a
  // value that is not finite and a line of 2000 digits are all bad; the last comes first in its
  // text, so nothing is read.
  const Case cases[] = {
      {.text = good + good, .poses = 2},
      {.text = good + "1 2 3\n" + good, .poses = 1},
      {.text = good + "1 0 0 0 0 1 0 0 0 0 1 0 nan 20 30 1 7\n" + good, .poses = 1},
      {.text = std::string(2000, '1') + "\n" + good, .poses = 0},
      {.text = "", .poses = 0},
  };
  for (const Case& c : cases) {
    // The extra byte is the string's terminating null, which keeps the size above zero for the
    // empty text. The cast is harmless because the stream is opened for reading.
    std::FILE* f = fmemopen(const_cast<char*>(c.text.data()), c.text.size() + 1, "r");
    ASSERT_NE(f, nullptr);
    std::vector<enCameraPose> poses;
    readCameraPath(f, &poses);
    std::fclose(f);
    // The message is cut to 40 characters so that the long case does not flood the output.
    EXPECT_EQ(poses.size(), c.poses) << c.text.substr(0, 40);
  }
}

}  // namespace
