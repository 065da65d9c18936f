// Input: the keyboard and mouse devices and the dispatch of their changes to
// the window tree, with fake devices and a recording toolkit.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine_settings_env.h"
#include "fake_input.h"

namespace {

using enginetest::EngineTest;
using Windows::POINT;
using Windows::XWin;

// The test's stand-in for the toolkit's window: a rectangle in a tree. The
// engine sees only opaque XWin pointers, so a fake passes as one; it must not
// be named XWin itself, since the real window class is linked in too.
struct FakeWin {
  // Prefixes each recorded event, so the expected strings in the tests are built from these names.
  std::string name;
  Windows::DWORD flags = 0;
  Windows::DWORD cursor = 0;
  // Set together with the parent's children list by InputTest::child. Events and focus climb
  // through this link, while the hit test goes down through children.
  FakeWin* parent = nullptr;
  Windows::RECT rect{};
  // Not owned. The order matters: the hit test returns the first child that contains the point, so
  // an earlier child covers a later one where they overlap.
  std::vector<FakeWin*> children;
  // Calls of addRef minus calls of release. It has to be back at 0 once a pass is over, or the
  // engine has kept a hold on the window.
  int refs = 0;
};

// The pointer is merely relabelled, and null stays null. An XWin made here must not be
// dereferenced as a window; it is good for nothing but the way back through fakeOf.
XWin* opaqueWin(FakeWin* w) {
  return reinterpret_cast<XWin*>(w);
}
FakeWin* fakeOf(XWin* w) {
  return reinterpret_cast<FakeWin*>(w);
}

// Indexed directly by the event value in notify, without a range check, so the order and number of
// the names must match EN_WINDOW_EVENT.
const char* kEventNames[] = {"move", "drag",  "in",  "out",   "ldown", "lup",   "mdown",
                             "mup",  "rdown", "rup", "wheel", "key",   "focus", "unfocus"};

// Keeps the focus, capture and last hovered window as plain pointers that the engine reads and
// writes through the hooks. A test can therefore set them before a pass and inspect them after it.
class RecordingToolkit : public Windows::enToolkitHooks {
 public:
  XWin* mainWindow() override { return opaqueWin(mMain); }
  XWin* firstExclusive() override { return opaqueWin(mExclusive); }
  XWin* getTopWindow(XWin* root, POINT* p) override {
    return opaqueWin(topWindow(fakeOf(root), *p));
  }
  XWin* parent(XWin* w) override { return opaqueWin(fakeOf(w)->parent); }
  Windows::DWORD flags(XWin* w) override { return fakeOf(w)->flags; }
  Windows::DWORD cursorKind(XWin* w) override { return fakeOf(w)->cursor; }
  // The count changes in addRef and release alone. The setters for focus, capture and last top
  // store a pointer without touching it, so refs shows just the engine's explicit holds.
  void addRef(XWin* w) override { ++fakeOf(w)->refs; }
  void release(XWin* w) override { --fakeOf(w)->refs; }
  XWin* focused() override { return opaqueWin(mFocused); }
  void setFocused(XWin* w) override { mFocused = fakeOf(w); }
  XWin* captured() override { return opaqueWin(mCaptured); }
  void setCaptured(XWin* w) override { mCaptured = fakeOf(w); }
  XWin* lastTop() override { return opaqueWin(mLastTop); }
  void setLastTop(XWin* w) override { mLastTop = fakeOf(w); }
  // The same size as the main window's rectangle. The full-screen test relies on these numbers as
  // the limits of the mouse position.
  void screenSize(Windows::LONG* w, Windows::LONG* h) override {
    *w = 800;
    *h = 600;
  }
  // Writes name, event, position and movement, leaving out each point whose pointer is null. A
  // move to 30,20 by 10,0 becomes "button:move 30,20 10,0", while entering a window gives just
  // "button:in".
  void notify(XWin* w, Windows::EN_WINDOW_EVENT e, POINT* p, POINT* d) override {
    std::string line = fakeOf(w)->name + ":" + kEventNames[e];
    if (p) line += " " + std::to_string(p->x) + "," + std::to_string(p->y);
    if (d) line += " " + std::to_string(d->x) + "," + std::to_string(d->y);
    events.push_back(line);
  }

  // Goes depth first and returns the innermost window. For 20,20 it passes main and panel and ends
  // at button; for 200,300 the button fails the test, so panel is the answer. A child is not tried
  // when the point lies outside its parent. The root must not be null.
  static FakeWin* topWindow(FakeWin* root, POINT p) {
    if (!inside(root, p)) return nullptr;
    for (FakeWin* c : root->children)
      if (FakeWin* hit = topWindow(c, p)) return hit;
    return root;
  }
  // Left and top edges belong to the window, right and bottom edges do not. At x = 400 and y = 50
  // the point is therefore in the slider and not in the panel, so neighbours sharing an edge do
  // not both claim it.
  static bool inside(FakeWin* w, POINT p) {
    return p.x >= w->rect.left && p.x < w->rect.right && p.y >= w->rect.top && p.y < w->rect.bottom;
  }

  FakeWin* mMain = nullptr;
  FakeWin* mExclusive = nullptr;
  FakeWin* mFocused = nullptr;
  FakeWin* mCaptured = nullptr;
  FakeWin* mLastTop = nullptr;
  std::vector<std::string> events;
};

class InputTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    changeHooks([&](Windows::EngineHooks& hooks) {
      hooks.toolkit = Quarn::hookTo<Windows::enToolkitHooks>(&mToolkit);
    });
    // The fake must be handed over before initialize, which sets up the keyboard and mouse from
    // it. The helpers keyboard() and mouse() read the devices from the same fake.
    mEngine.mInput = new Windows::enInput;
    mEngine.mInput->useDirectInput(mDirectInput);
    ASSERT_EQ(mEngine.mInput->initialize(nullptr, nullptr), 1);
    // A main window 800 x 600 with a focusable panel holding a button, and
    // a capturing slider beside it.
    mMain.name = "main";
    mMain.rect = {0, 0, 800, 600};
    // Rectangles are in screen coordinates, not relative to the parent, because the hit test
    // compares the same point at each level. The flags differ on purpose: panel takes focus,
    // button has no flag, slider captures the left button.
    mPanel = child(mMain, "panel", {0, 0, 400, 600}, Windows::kWindowTakesFocus);
    mButton = child(*mPanel, "button", {10, 10, 100, 50}, 0);
    mSlider = child(mMain, "slider", {400, 0, 800, 100}, Windows::kWindowCapturesLeft);
    mToolkit.mMain = &mMain;
  }
  void TearDown() override {
    // The engine's pointer is cleared before the object is deleted, so the engine is not left
    // holding a dead one. The fake DirectInput is released after the input object that was given
    // it has gone.
    Windows::enInput* input = mEngine.mInput;
    mEngine.mInput = nullptr;
    delete input;
    mDirectInput->Release();
    EngineTest::TearDown();
  }

  // Each window sits in its own allocation, so the raw pointers in parent, children and the
  // fixture stay valid when mWindows grows.
  FakeWin* child(FakeWin& parent, const char* name, Windows::RECT r, Windows::DWORD flags) {
    mWindows.push_back(std::make_unique<FakeWin>());
    FakeWin* w = mWindows.back().get();
    w->name = name;
    w->rect = r;
    w->flags = flags;
    w->parent = &parent;
    parent.children.push_back(w);
    return w;
  }

  // One pass of the keyboard or the mouse, as the main loop runs it.
  void keyboardPass() { mEngine.HandleKeyChanges(); }
  // The device is read first and the result dispatched second; in the reverse order HandleMouse
  // would work on the state of the pass before.
  void mousePass() {
    mEngine.mInput->mMouse.checkIt();
    mEngine.HandleMouse();
  }
  // The device reports relative movement, so the target is turned into a difference from the
  // current position: from 20,20 to 30,20 it sets lX to 10 and lY to 0. A later pass without a new
  // move reports 0,0.
  void moveTo(Windows::LONG x, Windows::LONG y) {
    Windows::enMouse& m = mEngine.mInput->mMouse;
    mouse()->state.lX = x - m.mX;
    mouse()->state.lY = y - m.mY;
    mousePass();
  }
  // Swapping empties the recorder as well, so each check sees just the events since the last call.
  // Tests also call it and drop the result to skip events they do not care about.
  std::vector<std::string> takeEvents() {
    std::vector<std::string> out;
    out.swap(mToolkit.events);
    return out;
  }
  enginetest::FakeInputDevice* keyboard() { return mDirectInput->keyboard; }
  enginetest::FakeInputDevice* mouse() { return mDirectInput->mouse; }

  // Held as a raw pointer because its life ends with Release in TearDown, not with delete.
  enginetest::FakeDirectInput* mDirectInput = new enginetest::FakeDirectInput;
  RecordingToolkit mToolkit;
  FakeWin mMain;
  std::vector<std::unique_ptr<FakeWin>> mWindows;
  FakeWin* mPanel = nullptr;
  FakeWin* mButton = nullptr;
  FakeWin* mSlider = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(InputTest, DevicesAreBufferedAndAcquired) {
  for (enginetest::FakeInputDevice* d : {keyboard(), mouse()}) {
    EXPECT_EQ(d->bufferSize, 200u);
    EXPECT_EQ(d->cooperativeLevel, Windows::DISCL_FOREGROUND | Windows::DISCL_NONEXCLUSIVE);
    // No pass has run yet, so this one acquire comes from the set-up. Later tests count on from 1.
    EXPECT_EQ(d->acquires, 1);
  }
}

// A pass takes every waiting change, in order, one notification per press,
// however many changes of one key wait. After the pass every key pressed in
// it shows as gone down; a release in the pass of its press takes effect at
// the start of the next pass.
TEST_F(InputTest, APassTakesEveryWaitingChangeInOrder) {
  Windows::enKeyboard& k = mEngine.mInput->mKeyboard;
  // Key notifications go to the focused window, so without this the presses would change the key
  // state but record nothing.
  mToolkit.mFocused = mPanel;
  keyboard()->push(0x1E, 0x80);  // two keys between two passes
  keyboard()->push(0x30, 0x80);
  keyboardPass();
  EXPECT_TRUE(k.wentDown(0x1E));
  EXPECT_TRUE(k.wentDown(0x30));
  EXPECT_EQ(takeEvents(), (Events{"panel:key", "panel:key"}));
  // The release of a, its next press and the release of b: one press.
  keyboard()->push(0x1E, 0);
  keyboard()->push(0x1E, 0x80);
  keyboard()->push(0x30, 0);
  keyboardPass();
  // The a key was released and pressed again in this pass, so it ends down, while b ends up. Just
  // the new press of a is notified; the two releases are silent.
  EXPECT_TRUE(k.down(0x1E));
  EXPECT_FALSE(k.down(0x30));
  EXPECT_EQ(takeEvents(), Events{"panel:key"});
  keyboard()->push(0x1E, 0);
  keyboardPass();
  EXPECT_TRUE(takeEvents().empty());
  // Two taps of a within one pass: two presses; a shows down for that pass.
  keyboard()->push(0x1E, 0x80);
  keyboard()->push(0x1E, 0);
  keyboard()->push(0x1E, 0x80);
  keyboard()->push(0x1E, 0);
  keyboardPass();
  EXPECT_EQ(takeEvents(), (Events{"panel:key", "panel:key"}));
  // The last change in the queue was a release, yet a still shows as pressed for this pass, so
  // code that polls the state cannot miss a quick tap. The next pass, with nothing new waiting,
  // shows it up.
  EXPECT_TRUE(k.wentDown(0x1E));
  keyboardPass();
  EXPECT_FALSE(k.down(0x1E));
  EXPECT_TRUE(takeEvents().empty());
  keyboard()->push(0x1E, 0x80);
  keyboardPass();
  EXPECT_EQ(takeEvents(), Events{"panel:key"});
  for (int i = 0; i < 3; ++i) keyboardPass();  // held: nothing more
  EXPECT_TRUE(takeEvents().empty());
  EXPECT_FALSE(k.wentDown(0x1E));
  keyboard()->push(0x1E, 0);
  keyboardPass();
  EXPECT_TRUE(takeEvents().empty());
  mToolkit.mFocused = nullptr;  // no focus: no notification
  keyboard()->push(0x1E, 0x80);
  keyboardPass();
  EXPECT_TRUE(takeEvents().empty());
  // Brings a back up, so that the press below starts from a released key.
  keyboard()->push(0x1E, 0);
  keyboardPass();
  // The device's own check still takes one change a call.
  keyboard()->push(0x1E, 0x80);
  keyboard()->push(0x30, 0x80);
  // Two presses wait, and the first call takes a alone; b shows up after the second call.
  k.checkIt();
  EXPECT_TRUE(k.down(0x1E));
  EXPECT_FALSE(k.down(0x30));
  k.checkIt();
  EXPECT_TRUE(k.wentDown(0x30));
}

TEST_F(InputTest, AltTabIsSwallowed) {
  mToolkit.mFocused = mPanel;
  for (int alt : {Windows::DIK_LMENU, Windows::DIK_RMENU}) {
    keyboard()->push(alt, 0x80);
    keyboardPass();
    // Drops the notification of Alt itself, so the next check is about Tab alone.
    takeEvents();
    keyboard()->push(Windows::DIK_TAB, 0x80);
    keyboardPass();
    EXPECT_TRUE(takeEvents().empty()) << alt;
    // Both keys go up again, so the second round starts with nothing held and tests the right Alt
    // on its own.
    keyboard()->push(Windows::DIK_TAB, 0);
    keyboard()->push(alt, 0);
    keyboardPass();
    keyboardPass();
  }
}

TEST_F(InputTest, CommandOptionReturnTogglesFullScreenOncePerPress) {
  mEngine.mParams.FullScreen = 1;
  keyboard()->push(Windows::DIK_COMMAND, 0x80);
  keyboard()->push(Windows::DIK_LMENU, 0x80);
  keyboard()->push(Windows::DIK_RETURN, 0x80);
  // All three keys are waiting before the first pass. The setting goes from 1 to 0 once and stays
  // there through the following passes; a toggle per pass would flip it back and forth.
  for (int i = 0; i < 3; ++i) keyboardPass();
  EXPECT_EQ(mEngine.mParams.FullScreen, 0);
  for (int i = 0; i < 3; ++i) keyboardPass();  // Return held
  EXPECT_EQ(mEngine.mParams.FullScreen, 0);
  // Command and the left Option are still down, so a fresh press of Return is enough to toggle
  // again.
  keyboard()->push(Windows::DIK_RETURN, 0);
  keyboard()->push(Windows::DIK_RETURN, 0x80);
  keyboardPass();
  keyboardPass();
  EXPECT_EQ(mEngine.mParams.FullScreen, 1);
  // The new mode is stored in the profile too. The default of -1 cannot be mistaken for the stored
  // 1.
  EXPECT_EQ(Windows::enVelkorProfile::GetInt("Graphix", "FullScreen", -1), 1);
  // Return with the right Alt only is an ordinary key.
  keyboard()->push(Windows::DIK_LMENU, 0);
  keyboard()->push(Windows::DIK_RMENU, 0x80);
  keyboard()->push(Windows::DIK_RETURN, 0);
  keyboard()->push(Windows::DIK_RETURN, 0x80);
  // Command has not been released, so what prevents the toggle here is the missing left Option.
  for (int i = 0; i < 4; ++i) keyboardPass();
  EXPECT_EQ(mEngine.mParams.FullScreen, 1);
}

TEST_F(InputTest, HoverInAndOut) {
  // The pointer starts at 0,0, so the first movement equals the position. The move is sent before
  // the hover change, and the old window's out comes before the new window's in.
  moveTo(20, 20);
  EXPECT_EQ(takeEvents(), (Events{"button:move 20,20 20,20", "button:in"}));
  moveTo(30, 20);
  EXPECT_EQ(takeEvents(), (Events{"button:move 30,20 10,0"}));
  moveTo(200, 300);
  EXPECT_EQ(takeEvents(), (Events{"panel:move 200,300 170,280", "button:out", "panel:in"}));
  EXPECT_EQ(mToolkit.mLastTop, mPanel);
  EXPECT_EQ(mButton->refs, 0);  // every hold released
  EXPECT_EQ(mPanel->refs, 0);
}

TEST_F(InputTest, ClickWithoutCaptureAndFocusFromTheParent) {
  // Stands outside the window tree, so the pointer cannot reach it. It gets nothing but the loss
  // of focus.
  FakeWin other;
  other.name = "other";
  mToolkit.mFocused = &other;
  moveTo(20, 20);
  takeEvents();
  mouse()->push(Windows::DIMOFS_BUTTON0, 0x80);
  mousePass();
  // A button change without movement still sends a move of 0,0 first. The button window does not
  // take focus, so the focus climbs to panel; the old holder is told first, and the click itself
  // still goes to button, after the focus has changed.
  EXPECT_EQ(takeEvents(), (Events{"button:move 20,20 0,0", "other:unfocus", "panel:focus",
                                  "button:ldown 20,20"}));
  EXPECT_EQ(mToolkit.mCaptured, nullptr);
  EXPECT_EQ(mToolkit.mFocused, mPanel);
  // Nothing was captured, so the release goes to the window now under the pointer, even though the
  // press went elsewhere.
  moveTo(500, 300);  // released over the main window
  takeEvents();
  mouse()->push(Windows::DIMOFS_BUTTON0, 0);
  mousePass();
  EXPECT_EQ(takeEvents(), (Events{"main:move 500,300 0,0", "main:lup 500,300"}));
}

TEST_F(InputTest, CaptureSendsDragsAndNoHover) {
  moveTo(500, 50);
  takeEvents();
  mouse()->push(Windows::DIMOFS_BUTTON0, 0x80);
  mousePass();
  EXPECT_EQ(takeEvents(), (Events{"slider:move 500,50 0,0", "slider:ldown 500,50"}));
  EXPECT_EQ(mToolkit.mCaptured, mSlider);
  // The movement is counted from 500,50, hence -480,-30. While the slider has the capture, moves
  // become drags and no window gets in or out.
  moveTo(20, 20);  // over the button: still the slider's
  moveTo(25, 30);
  EXPECT_EQ(takeEvents(), (Events{"slider:drag 20,20 -480,-30", "slider:drag 25,30 5,10"}));
  mouse()->push(Windows::DIMOFS_BUTTON0, 0);
  mousePass();
  // The release still goes to the slider, and the capture ends with it.
  EXPECT_EQ(takeEvents(), (Events{"slider:drag 25,30 0,0", "slider:lup 25,30"}));
  EXPECT_EQ(mToolkit.mCaptured, nullptr);
  // The slider remained the last hovered window during the capture, which is why it gets its out
  // now and not when the pointer left it.
  moveTo(26, 30);  // hover resumes: out of the slider, into the button
  EXPECT_EQ(takeEvents(), (Events{"button:move 26,30 1,0", "slider:out", "button:in"}));
}

TEST_F(InputTest, OtherButtonsAndWheel) {
  moveTo(20, 20);
  takeEvents();
  // The middle button has the offset after the left and right ones, so it is 2 above the first.
  mouse()->push(Windows::DIMOFS_BUTTON0 + 2, 0x80);
  mousePass();
  mouse()->push(Windows::DIMOFS_BUTTON1, 0x80);
  mousePass();
  mouse()->push(Windows::DIMOFS_BUTTON1, 0);
  mousePass();
  // The wheel event carries the position but not the amount turned.
  mouse()->state.lZ = 120;
  mousePass();
  Events got = takeEvents();
  Events want = {"button:move 20,20 0,0", "button:mdown 20,20",    "button:move 20,20 0,0",
                 "button:rdown 20,20",    "button:move 20,20 0,0", "button:rup 20,20",
                 "button:move 20,20 0,0", "button:wheel 20,20"};
  EXPECT_EQ(got, want);
}

TEST_F(InputTest, ExclusiveWindowTakesAllInput) {
  FakeWin dialog;
  dialog.name = "dialog";
  dialog.rect = {300, 200, 500, 400};
  mToolkit.mExclusive = &dialog;
  // The search starts from the exclusive window instead of the main one, so the button under 20,20
  // gets nothing. The position is still updated, as the next movement of 330,230 shows.
  moveTo(20, 20);  // outside the dialog: no window
  EXPECT_TRUE(takeEvents().empty());
  moveTo(350, 250);
  EXPECT_EQ(takeEvents(), (Events{"dialog:move 350,250 330,230", "dialog:in"}));
}

TEST_F(InputTest, FullScreenMouseStaysOnTheScreen) {
  // The device has to be running before its parameters are taken and changed; the reset then puts
  // the engine in full screen, where the position is limited.
  startDevice();
  Windows::enDeviceParams p = mDevice.params();
  p.fullScreen = 1;
  ASSERT_EQ(mDevice.Reset(&p), 0);
  ASSERT_EQ(mEngine.IsFullScreen(), 1);
  Windows::enMouse& m = mEngine.mInput->mMouse;
  mouse()->state.lX = -50;
  mouse()->state.lY = 700;
  m.checkIt();
  // The position is cut to 0..800 and 0..600, both ends included, and the movement is worked out
  // after the cut: 700 down from 0 gives 600, and -50 to the left gives 0. The later 900 gives 800
  // in the same way.
  EXPECT_EQ(m.mX, 0);
  EXPECT_EQ(m.mY, 600);
  EXPECT_EQ(m.mMoveX, 0);
  EXPECT_EQ(m.mMoveY, 600);
  mouse()->state.lX = 900;
  m.checkIt();
  EXPECT_EQ(m.mX, 800);
  EXPECT_EQ(m.mMoveX, 800);
}

TEST_F(InputTest, LostDeviceIsClearedAndAcquiredAgain) {
  keyboard()->push(0x1E, 0x80);
  keyboardPass();
  ASSERT_TRUE(mEngine.mInput->mKeyboard.down(0x1E));
  // One failed read clears the key state, so a key does not hang down when its release is lost
  // with the device. The second acquire is the recovery, after the one from the set-up.
  keyboard()->failReads = 1;
  keyboardPass();
  EXPECT_FALSE(mEngine.mInput->mKeyboard.down(0x1E));
  EXPECT_EQ(keyboard()->acquires, 2);
  mouse()->push(Windows::DIMOFS_BUTTON0, 0x80);
  mousePass();
  mouse()->failReads = 1;
  mousePass();
  EXPECT_EQ(mEngine.mInput->mMouse.mButtons[0], 0);
  EXPECT_EQ(mouse()->acquires, 2);
}

TEST_F(InputTest, AcquireReleaseAndFlush) {
  keyboard()->push(0x1E, 0x80);
  keyboard()->push(0x1F, 0x80);
  mouse()->push(Windows::DIMOFS_BUTTON0, 0x80);
  // Giving up the devices also empties both queues, so changes from before are not delivered
  // later.
  mEngine.SetAcquire(0);
  EXPECT_EQ(keyboard()->unacquires, 1);
  EXPECT_EQ(mouse()->unacquires, 1);
  EXPECT_TRUE(keyboard()->queue.empty());
  EXPECT_TRUE(mouse()->queue.empty());
  mEngine.SetAcquire(1);
  EXPECT_EQ(keyboard()->acquires, 2);
  EXPECT_EQ(mouse()->acquires, 2);
  // A change waiting for the next pass goes with the flush.
  mToolkit.mFocused = mPanel;
  keyboard()->push(0x1E, 0x80);
  keyboardPass();
  keyboard()->push(0x1E, 0);
  keyboard()->push(0x1E, 0x80);
  keyboardPass();
  takeEvents();
  // Acquiring drops the held state as well: a was down and no release was queued, yet it shows up
  // after the next pass, without a notification.
  mEngine.SetAcquire(1);
  keyboardPass();
  EXPECT_FALSE(mEngine.mInput->mKeyboard.down(0x1E));
  EXPECT_TRUE(takeEvents().empty());
}

TEST_F(InputTest, NoInputObjectMeansNoInput) {
  // Kept aside and put back below, so that TearDown can delete it. With a null input object, the
  // three engine calls must return without doing anything.
  Windows::enInput* input = mEngine.mInput;
  mEngine.mInput = nullptr;
  mEngine.HandleKeyboard();
  mEngine.HandleMouse();
  mEngine.SetAcquire(1);
  EXPECT_TRUE(takeEvents().empty());
  mEngine.mInput = input;
  // Neither useDirectInput nor initialize has run on this object, so the checks and the flush have
  // to cope with missing devices.
  Windows::enInput silent;  // devices never made
  silent.mKeyboard.checkIt();
  silent.mMouse.checkIt();
  silent.flushBuffers();
  EXPECT_EQ(silent.mMouse.mX, 0);
}

}  // namespace
