// The game view's input: pointer ownership, the cursor, mouse and key records and window messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/input/dinput_buffers.h"
#include "platform/input/gameview_input.h"
#include "platform/shell/mainqueue.h"
#include "platform/shell/mainthread.h"
#include "platform/shell/windowcore.h"

namespace {

using Quarn::GameViewInput;
using Quarn::IDirectInputKeyboardDeviceImp;
using Quarn::IDirectInputMouseSimpleImp;
using Quarn::ViewPoint;
using Windows::DIDEVICEOBJECTDATA;
using Windows::DWORD;
using Windows::MSG;
using Windows::UINT;

// Stands in for the window side of the view. Tests set frontmost, key and pointer to steer the
// answers, and calls logs the cursor requests in order, so a missing or repeated request shows up
// in a string comparison.
class FakeHost : public Quarn::GameViewHost {
 public:
  // With this size the last pixel is (799, 599) and the centre (400, 300), the numbers the pointer
  // tests expect.
  Quarn::ViewRect bounds() override { return {0, 0, 800, 600}; }
  bool isGameFrontmost() override { return frontmost; }
  bool isKeyWindow() override { return key; }
  bool pointerLocation(ViewPoint* p) override {
    *p = pointer;
    return true;
  }
  void hideSystemCursor() override {
    calls += "hide;";
    visible = false;
  }
  void unhideSystemCursor() override {
    calls += "show;";
    visible = true;
  }
  void setArrowCursor() override { calls += "arrow;"; }

  bool frontmost = true;
  bool key = true;
  bool visible = true;
  ViewPoint pointer;
  std::string calls;
};

// Logs when the image is made current. The log string is borrowed, so it has to exist whenever
// makeCurrent runs.
class FakeCursor : public Quarn::CursorImage {
 public:
  explicit FakeCursor(std::string* log) : mLog(log) {}
  void makeCurrent() override { *mLog += "image;"; }

 private:
  std::string* mLog;
};

struct Msg {
  UINT message;
  Windows::WPARAM wParam;
  Windows::LPARAM lParam;
  bool operator==(const Msg&) const = default;
};

// Lets a failed comparison print the message in hex, as the codes are usually written. The stream
// is set back to decimal at the end, since the flag would otherwise stick.
std::ostream& operator<<(std::ostream& os, const Msg& m) {
  return os << "{0x" << std::hex << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << "}"
            << std::dec;
}

// Takes the queued messages out in order, so the next call sees just what was posted since. The
// fixture also uses it to keep one test's messages away from the next.
std::vector<Msg> drainMessages() {
  std::vector<Msg> out;
  MSG msg;
  while (Windows::PeekMessageA(&msg, nullptr, 0, 0, Windows::PM_REMOVE)) {
    EXPECT_EQ(msg.hwnd, Windows::pseudoWindow(Windows::kGameViewHandle));
    out.push_back({msg.message, msg.wParam, msg.lParam});
  }
  return out;
}

// A keyboard record; typed is the character a queued key carries.
struct Rec {
  DWORD ofs;
  DWORD data;
  DWORD app;
  // Stays 0 where it does not apply: in mouse records and in records read through GetDeviceData.
  DWORD typed = 0;
  bool operator==(const Rec&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rec& r) {
  return os << "{0x" << std::hex << r.ofs << ", 0x" << r.data << ", " << r.app << ", 0x" << r.typed
            << "}" << std::dec;
}

// Packs a position as the window messages do, y in the high half and x in the low 16 bits. The
// mask keeps a negative x out of y: lp(-5, 7) is 0x0007FFFB.
constexpr Windows::LPARAM lp(int x, int y) {
  return (y << 16) | (x & 0xFFFF);
}

// Gives a test a view input, a fake host and both devices. The input is not handed the devices: it
// finds them through gMouse and gKeyboard, which are null again once the devices are released.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drainMessages();
    mouse = new IDirectInputMouseSimpleImp;
    keyboard = new IDirectInputKeyboardDeviceImp;
    // With no run loop, cursor requests are not passed to a main thread; the wish is noted and
    // takes effect at the next mouse move.
    input.viewDidMoveToWindow(nullptr);
  }
  void TearDown() override {
    // A test's run loop is a local variable and is gone by now, so the global pointer to it has to
    // be cleared.
    Quarn::setMainThreadLoop(nullptr);
    // A test that releases a device itself sets the pointer to null, so it is not released a
    // second time here.
    if (mouse) mouse->Release();
    if (keyboard) keyboard->Release();
    drainMessages();
  }

  // Records the view wrote, as they sit in the devices' queues.
  std::vector<Rec> mouseRecords() {
    std::vector<Rec> out;
    std::lock_guard<std::mutex> lock(mouse->mMutex);
    for (const auto& r : mouse->mQueue) out.push_back({r.dwOfs, r.dwData, r.uAppData});
    mouse->mQueue.clear();
    return out;
  }
  // Takes the raw records past GetDeviceData, so no character messages are posted for them and
  // modifier changes are not turned into key records. readKeyboard below shows both effects.
  std::vector<Rec> keyRecords() {
    std::vector<Rec> out;
    std::lock_guard<std::mutex> lock(keyboard->mMutex);
    for (const auto& r : keyboard->mQueue) out.push_back({r.dwOfs, r.dwData, r.uAppData, r.typed});
    keyboard->mQueue.clear();
    return out;
  }
  // Records as the game reads them.
  std::vector<Rec> readKeyboard(DWORD room = 64) {
    std::vector<DIDEVICEOBJECTDATA> buf(room);
    // The count goes in as the room in the buffer and comes back as the number of records
    // delivered.
    DWORD n = room;
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), buf.data(), &n, 0), 0);
    std::vector<Rec> out;
    for (DWORD i = 0; i < n; ++i) out.push_back({buf[i].dwOfs, buf[i].dwData, buf[i].uAppData});
    return out;
  }
  // Looks at the stored byte itself. GetDeviceState may change a byte as it reports it, so tests
  // of the internal marks come through here.
  Windows::BYTE keyState(int index) {
    std::lock_guard<std::mutex> lock(keyboard->mMutex);
    return keyboard->mKeys[index];
  }

  FakeHost host;
  GameViewInput input{&host};
  IDirectInputMouseSimpleImp* mouse = nullptr;
  IDirectInputKeyboardDeviceImp* keyboard = nullptr;
};

// ---- pointer ----

TEST_F(InputTest, PointerOwnershipAndReportedPosition) {
  // Fractions are cut, so 100.9 becomes 100. A pointer a little outside still belongs to the view
  // and is clamped to the edge: (820, 631) becomes (799, 599). At 40 to the left, or with the game
  // not in front or its window not key, the centre is reported.
  struct Case {
    const char* name;
    bool frontmost, key;
    ViewPoint p;
    bool owned;
    int wantX, wantY;
  } cases[] = {
      {"inside", true, true, {100.9f, 50.2f}, true, 100, 50},
      {"10 left: clamped to the left edge", true, true, {-10, 300}, true, 0, 300},
      {"within margin below-right", true, true, {820, 631}, true, 799, 599},
      {"40 left: centre", true, true, {-40, 300}, false, 400, 300},
      {"background: centre", false, true, {100, 50}, false, 400, 300},
      {"not key window: centre", true, false, {100, 50}, false, 400, 300},
  };
  for (const Case& c : cases) {
    host.frontmost = c.frontmost;
    host.key = c.key;
    input.mouseMoved(c.p);
    EXPECT_EQ(input.ownMouse(), c.owned) << c.name;
    EXPECT_EQ(mouse->mAbsX, c.wantX) << c.name;
    EXPECT_EQ(mouse->mAbsY, c.wantY) << c.name;
    auto msgs = drainMessages();
    // One move posts exactly one message, whether or not the pointer is owned.
    ASSERT_EQ(msgs.size(), 1u) << c.name;
    EXPECT_EQ(msgs[0], (Msg{Windows::WM_MOUSEMOVE, 0, lp(c.wantX, c.wantY)})) << c.name;
  }
}

// The log in host.calls grows through the whole test, so each expected string shows what the step
// before it added, or that it added nothing.
TEST_F(InputTest, SystemCursorFollowsOwnershipAndWish) {
  std::string imageLog;
  input.setCursor(std::make_shared<FakeCursor>(&imageLog));
  input.setCursorVisible(false);  // no run loop: only the wish changes

  input.mouseMoved({-10, 10});  // owned, game wants it hidden
  EXPECT_EQ(host.calls, "hide;");
  EXPECT_EQ(imageLog, "image;");
  input.mouseMoved({-40, 10});  // not owned: arrow shown
  EXPECT_EQ(host.calls, "hide;arrow;show;");
  input.mouseMoved({-41, 10});  // still shown: no second request
  EXPECT_EQ(host.calls, "hide;arrow;show;");

  input.setCursorVisible(true);
  input.mouseMoved({5, 5});  // owned and wanted visible: already shown
  EXPECT_EQ(host.calls, "hide;arrow;show;");
  // The input remembers whether the system cursor is shown and asks for changes only. Resetting
  // that memory to hidden makes the next move ask again, which adds one more "show;" but no
  // "arrow;", as the pointer is owned.
  input.resetSystemCursorFlagTo(false);  // someone hid it behind our back
  input.mouseMoved({6, 5});
  EXPECT_EQ(host.calls, "hide;arrow;show;show;");
}

TEST_F(InputTest, GameThreadCursorCallsRunOnTheMainRunLoop) {
  Quarn::RunLoop loop;
  Quarn::setMainThreadLoop(&loop);
  input.viewDidMoveToWindow(&loop);
  // Attaching the view to a loop starts a timed pointer check. It is let run once here, and what
  // it wrote is thrown away, so that it does not mix with the steps below.
  loop.fireDueTimers(0);  // the pointer check fires at once
  drainMessages();
  mouseRecords();
  // The host reports the same spot as the move, so a pointer check that fires along with a
  // deferred call finds the pointer inside the view too.
  host.pointer = {10, 10};
  input.mouseMoved({10, 10});

  input.setCursorVisible(false);
  EXPECT_EQ(host.calls, "");  // deferred to the main thread
  // Runs the call queued by setCursorVisible. The pointer is owned and now wanted hidden, so the
  // hide comes without another mouse move.
  loop.fireDueTimers(0);
  EXPECT_EQ(host.calls, "hide;");

  std::string imageLog;
  input.setCursor(std::make_shared<FakeCursor>(&imageLog));
  loop.fireDueTimers(0);
  EXPECT_EQ(imageLog, "image;");
}

// A move writes two records, offset 0 for x and 4 for y, holding the change since the last
// position. From (10, 10) to (15, 7) that is 5 and -3, the latter wrapped into a DWORD. A drag is
// recorded like a move.
TEST_F(InputTest, MovementRecordsAndDeviceState) {
  input.mouseMoved({10, 10});
  input.mouseDragged({15, 7});
  EXPECT_EQ(mouseRecords(),
            (std::vector<Rec>{{0, 10, 0}, {4, 10, 0}, {0, 5, 0}, {4, DWORD(-3), 0}}));

  Windows::DIMOUSESTATE state{};
  ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), 0);
  EXPECT_EQ(state.lX, 15);  // the first read reports the absolute position
  EXPECT_EQ(state.lY, 7);
  // After the first read the state holds the change since the last read: 20 - 15 = 5 and 27 - 7 =
  // 20. Reading again without a move gives 0.
  input.mouseMoved({20, 27});
  ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), 0);
  EXPECT_EQ(state.lX, 5);
  EXPECT_EQ(state.lY, 20);
  ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), 0);
  EXPECT_EQ(state.lX, 0);
  EXPECT_EQ(state.lY, 0);
  // A size other than that of DIMOUSESTATE is refused.
  EXPECT_EQ(mouse->GetDeviceState(sizeof(state) - 1, &state), Windows::DIERR_INVALIDPARAM);
}

TEST_F(InputTest, ButtonRecordFollowsItsPositionRecords) {
  // Sets a known starting point, whose records and message are dropped, so the changes below can
  // be worked out from (100, 100).
  input.mouseMoved({100, 100});
  mouseRecords();
  drainMessages();
  input.mouseDown({110, 90}, 0);
  input.mouseUp({111, 90});
  // The game must know where the pointer is before it sees the click, so x and y come first and
  // the button last. The y record is written even for a change of 0. Offset 12 is the first
  // button's byte in DIMOUSESTATE, with 0x80 for down.
  EXPECT_EQ(mouseRecords(),
            (std::vector<Rec>{
                {0, 10, 0}, {4, DWORD(-10), 0}, {12, 0x80, 0}, {0, 1, 0}, {4, 0, 0}, {12, 0, 0}}));
  EXPECT_EQ(drainMessages(), (std::vector<Msg>{{Windows::WM_MOUSEMOVE, 0, lp(110, 90)},
                                               {Windows::WM_LBUTTONDOWN, 0, lp(110, 90)},
                                               {Windows::WM_MOUSEMOVE, 0, lp(111, 90)},
                                               {Windows::WM_LBUTTONUP, 0, lp(111, 90)}}));
}

// Which button a click counts as is settled at the press and remembered for the release. Going by
// the modifiers at the release would leave the right button stuck down once Control is let go
// first.
TEST_F(InputTest, ControlClickIsTheRightButtonUntilItsRelease) {
  input.mouseDown({5, 5}, Quarn::kFlagControl);
  EXPECT_EQ(mouse->mState.rgbButtons[1], 0x80);
  EXPECT_EQ(mouse->mState.rgbButtons[0], 0);
  input.mouseUp({5, 5});  // Control already let go
  EXPECT_EQ(mouse->mState.rgbButtons[1], 0);
  auto recs = mouseRecords();
  // Press and release give x, y and button records, so the buttons sit at indexes 2 and 5. Offset
  // 13 is the second button's byte.
  ASSERT_EQ(recs.size(), 6u);
  EXPECT_EQ(recs[2], (Rec{13, 0x80, 0}));
  EXPECT_EQ(recs[5], (Rec{13, 0, 0}));
  auto msgs = drainMessages();
  // A move comes before each button message, so the buttons are at 1 and 3.
  ASSERT_EQ(msgs.size(), 4u);
  EXPECT_EQ(msgs[1].message, Windows::WM_RBUTTONDOWN);
  EXPECT_EQ(msgs[3].message, Windows::WM_RBUTTONUP);

  input.mouseDown({5, 5}, 0);  // a later plain click is the left button again
  input.mouseUp({5, 5});
  msgs = drainMessages();
  EXPECT_EQ(msgs[1].message, Windows::WM_LBUTTONDOWN);
  EXPECT_EQ(msgs[3].message, Windows::WM_LBUTTONUP);
}

// The right button posts its move message as part of the mouse device's work, so without a device
// just the two button messages remain.
TEST_F(InputTest, RightButtonWithoutMouseDevicePostsOnlyTheButton) {
  mouse->Release();
  mouse = nullptr;
  input.rightMouseDown({3, 4});
  input.rightMouseUp({3, 4});
  EXPECT_EQ(drainMessages(), (std::vector<Msg>{{Windows::WM_RBUTTONDOWN, 0, lp(3, 4)},
                                               {Windows::WM_RBUTTONUP, 0, lp(3, 4)}}));
  input.mouseDown({3, 4}, 0);  // the left button posts its move in any case
  EXPECT_EQ(drainMessages().size(), 2u);
}

TEST_F(InputTest, NegativeXDoesNotSpillIntoY) {
  input.mouseDown({-5, 7}, 0);
  auto msgs = drainMessages();
  ASSERT_EQ(msgs.size(), 2u);
  // -5 in 16 bits is 0xFFFB. Without the mask its sign bits would fill the high half and the 7
  // would be lost.
  EXPECT_EQ(msgs[1].lParam, 0x0007FFFB);
  EXPECT_EQ(static_cast<int16_t>(msgs[1].lParam & 0xFFFF), -5);
  EXPECT_EQ(msgs[1].lParam >> 16, 7);
}

// The message carries the distance times 20 in the high half of wParam, so 2.6 gives 52. The
// device state adds up whole notches, with 2.6 counted as 2, and starts from 0 again once read.
TEST_F(InputTest, WheelIsTwentyUnitsPerNotch) {
  input.scrollWheel(1.0f);
  input.scrollWheel(-1.0f);
  input.scrollWheel(2.6f);
  auto msgs = drainMessages();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0], (Msg{Windows::WM_MOUSEWHEEL, 20u << 16, 0}));
  EXPECT_EQ(static_cast<int16_t>(msgs[1].wParam >> 16), -20);
  EXPECT_EQ(msgs[1].wParam & 0xFFFF, 0u);
  EXPECT_EQ(msgs[2].wParam >> 16, 52u);
  Windows::DIMOUSESTATE state{};
  ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), 0);
  EXPECT_EQ(state.lZ, 2);  // 1 - 1 + 2, whole notches
  ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), 0);
  EXPECT_EQ(state.lZ, 0);
}

// ---- keys ----

TEST_F(InputTest, ShiftAGivesRecordWithItsCharModifierAndKeyInOrder) {
  input.keyDown(U"A", U"A", Quarn::kFlagShift);
  // Shift gets no record of its own here; it travels as a modifier bit in the key's record. Its
  // key message still comes before that of the A.
  EXPECT_EQ(keyRecords(), (std::vector<Rec>{{0x1E, 0x80, Quarn::kModShift, 0x41}}));
  EXPECT_EQ(drainMessages(),
            (std::vector<Msg>{{Windows::WM_KEYDOWN, 0x10, 0}, {Windows::WM_KEYDOWN, 0x41, 0}}));
  EXPECT_EQ(keyState(0x1E), 0x80);
  // The flag does not say which Shift is held, so the bytes of both, 0x2A and 0x36, are set.
  EXPECT_EQ(keyState(0x2A), 0x80);
  EXPECT_EQ(keyState(0x36), 0x80);
  // The key now arrives as "a" with no flags. It must still release the key pressed as "A", and
  // the missing flag releases Shift first.
  input.keyUp(U"a", U"a", 0);
  EXPECT_EQ(drainMessages(),
            (std::vector<Msg>{{Windows::WM_KEYUP, 0x10, 0}, {Windows::WM_KEYUP, 0x41, 0}}));
}

// A key with a keyboard record carries its character in it; one without
// (the keypad's Enter) posts it at once.
TEST_F(InputTest, KeyCodesOfSpecialCharacters) {
  struct Case {
    const char* name;
    char32_t key, typed;
    uint32_t flags;
    DWORD scan;
    DWORD carried;  // the character in the record
    std::vector<Msg> msgs;
  } cases[] = {
      {"keypad 7",
       U'7',
       U'7',
       Quarn::kFlagNumericPad,
       0x47,
       0x37,
       {{Windows::WM_KEYDOWN, 0x37, 0}}},
      {"keypad enter",
       3,
       3,
       Quarn::kFlagNumericPad,
       0,
       0,
       {{Windows::WM_CHAR, 13, 0}, {Windows::WM_KEYDOWN, 0x0D, 0}}},
      {"delete", 127, 127, 0, 0x0E, 8, {{Windows::WM_KEYDOWN, 0x08, 0}}},
      {"escape", 27, 27, 0, 0x01, 27, {{Windows::WM_KEYDOWN, 0x1B, 0}}},
      {"up arrow", 0xF700, 0xF700, 0, 0xC8, 0, {{Windows::WM_KEYDOWN, 0x26, 0}}},
      {"F10", 0xF70D, 0xF70D, 0, 0x44, 0, {{Windows::WM_KEYDOWN, 0x79, 0}}},
      {"help key", 0xF746, 0xF746, 0, 0xD2, 0, {{Windows::WM_KEYDOWN, 0x2D, 0}}},
      {"F13", 0xF710, 0xF710, 0, 0, 0, {}},
      {"control a",
       U'a',
       1,
       Quarn::kFlagControl,
       0x1E,
       1,
       {{Windows::WM_KEYDOWN, 0x11, 0}, {Windows::WM_KEYDOWN, 0x41, 0}}},
  };
  for (const Case& c : cases) {
    const char32_t k[1] = {c.key}, t[1] = {c.typed};
    input.keyDown(std::u32string_view(k, 1), std::u32string_view(t, 1), c.flags);
    auto recs = keyRecords();
    // In this table a scan code of 0 stands for a key that writes no keyboard record.
    if (c.scan == 0) {
      EXPECT_TRUE(recs.empty()) << c.name;
    } else {
      ASSERT_EQ(recs.size(), 1u) << c.name;
      EXPECT_EQ(recs[0].ofs, c.scan) << c.name;
      EXPECT_EQ(recs[0].typed, c.carried) << c.name;
    }
    EXPECT_EQ(drainMessages(), c.msgs) << c.name;
    input.flagsChanged(0);  // modifiers back up for the next case
    keyRecords();
    drainMessages();
  }
}

// The game takes the records one by one; each key's character comes as it is
// taken, so the characters keep their places among the keys. A key repeat
// the keyboard drops types again.
TEST_F(InputTest, CharactersComeAsTheGameTakesTheirKeys) {
  input.keyDown(U"a", U"a", 0);
  input.keyUp(U"a", U"a", 0);
  input.keyDown(U"\uF702", U"\uF702", 0);  // left arrow
  input.keyDown(U"\x7F", U"\x7F", 0);      // backspace
  input.keyDown(U"\x7F", U"\x7F", 0);      // its system repeat
  input.keyUp(U"\x7F", U"\x7F", 0);
  // Key messages are posted at the press, characters when the record is read. Clearing the former
  // leaves just the characters for the steps below.
  drainMessages();  // the key messages
  // One read with room for a single record: the record it must deliver and the characters that
  // must be posted by it.
  struct Step {
    std::vector<Rec> taken;
    std::vector<Msg> chars;
  };
  const Step steps[] = {
      {{{0x1E, 0x80, 0}}, {{Windows::WM_CHAR, 'a', 0}}},
      {{{0x1E, 0, 0}}, {}},
      {{{0xCB, 0x80, 0}}, {}},
      {{{0x0E, 0x80, 0}}, {{Windows::WM_CHAR, 8, 0}}},
      {{{0x0E, 0, 0}}, {{Windows::WM_CHAR, 8, 0}}},  // the dropped repeat's
      {{}, {}},
  };
  // The second backspace press left no record, so its character comes with the next record taken,
  // the release. The last step reads an empty queue and must post nothing more.
  for (const Step& step : steps) {
    EXPECT_EQ(readKeyboard(1), step.taken);
    EXPECT_EQ(drainMessages(), step.chars);
  }
}

TEST_F(InputTest, DeadKeyWithoutTypedCharacterPostsNoChar) {
  input.keyDown(U"e", U"", 0);
  // The key message is made from the key, not from the typed text, so it comes even when that is
  // empty.
  EXPECT_EQ(drainMessages(), (std::vector<Msg>{{Windows::WM_KEYDOWN, 0x45, 0}}));
}

TEST_F(InputTest, ShiftAloneGivesModifierRecordBytesAndKeyMessages) {
  input.flagsChanged(Quarn::kFlagShift);
  // A modifier change without a key is a record with offset and data 0 whose third value holds the
  // bits now down: 4 for Shift, 1 for Command, 0 after the release.
  EXPECT_EQ(keyRecords(), (std::vector<Rec>{{0, 0, 4}}));
  EXPECT_EQ(keyState(0x2A), 0x80);
  EXPECT_EQ(keyState(0x36), 0x80);
  EXPECT_EQ(drainMessages(), (std::vector<Msg>{{Windows::WM_KEYDOWN, 0x10, 0}}));
  input.flagsChanged(0);
  EXPECT_EQ(keyRecords(), (std::vector<Rec>{{0, 0, 0}}));
  EXPECT_EQ(keyState(0x2A), 0);
  EXPECT_EQ(keyState(0x36), 0);
  EXPECT_EQ(drainMessages(), (std::vector<Msg>{{Windows::WM_KEYUP, 0x10, 0}}));

  // Command changes no key message, only the 0xF0 byte and the bits.
  input.flagsChanged(Quarn::kFlagCommand);
  EXPECT_EQ(keyRecords(), (std::vector<Rec>{{0, 0, 1}}));
  EXPECT_EQ(keyState(0xF0), 0x80);
  EXPECT_TRUE(drainMessages().empty());
}

// A short tap must not be lost between two reads. When the release comes before a read, the byte
// becomes 0x82: still down for the next read, which then clears it. Once the press has been read,
// a release sets the byte to 0 at once, as with "b" below.
TEST_F(InputTest, KeyReleasedBeforeReadIsSeenDownOnce) {
  Windows::BYTE state[256];
  input.keyDown(U"a", U"a", 0);
  input.keyUp(U"a", U"a", 0);
  EXPECT_EQ(keyState(0x1E), 0x82);
  ASSERT_EQ(keyboard->GetDeviceState(sizeof(state), state), 0);
  EXPECT_EQ(state[0x1E] & 0x80, 0x80);
  ASSERT_EQ(keyboard->GetDeviceState(sizeof(state), state), 0);
  EXPECT_EQ(state[0x1E] & 0x80, 0);

  // Held over several reads: down in all of them; released after a read: 0.
  input.keyDown(U"b", U"b", 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(state), state), 0);
    EXPECT_EQ(state[0x30] & 0x80, 0x80);
  }
  input.keyUp(U"b", U"b", 0);
  EXPECT_EQ(keyState(0x30), 0);
  // The caller's buffer must have room for 256 key bytes, so 255 is refused.
  EXPECT_EQ(keyboard->GetDeviceState(255, state), Windows::DIERR_INVALIDPARAM);
}

TEST_F(InputTest, KeyboardDataPutsModifierKeysBeforeTheirRecord) {
  input.keyDown(U"A", U"A", Quarn::kFlagShift);
  // The record of the A carries the Shift bit, so the read first makes up a press of 0x2A. With
  // room for one record, the A itself has to wait for the next call.
  EXPECT_EQ(readKeyboard(1), (std::vector<Rec>{{0x2A, 0x80, 0}}));
  EXPECT_EQ(readKeyboard(1), (std::vector<Rec>{{0x1E, 0x80, 4}}));
  EXPECT_TRUE(readKeyboard(1).empty());

  // Command through a modifier-only record, then a key with it held.
  input.flagsChanged(Quarn::kFlagCommand);
  input.keyDown(U"q", U"q", Quarn::kFlagCommand);
  input.keyDown(U"q", U"q", Quarn::kFlagCommand);  // system key repeat
  input.flagsChanged(0);
  // The earlier A was read with Shift down. The Command record has bit 1 alone, so Command goes
  // down and Shift comes up before the q. The repeated q adds no record, and the last change
  // brings Command up.
  EXPECT_EQ(readKeyboard(),
            (std::vector<Rec>{{0xF0, 0x80, 0}, {0x2A, 0, 0}, {0x10, 0x80, 1}, {0xF0, 0, 0}}));
  DWORD zero = 0;
  input.keyDown(U"w", U"w", 0);
  // With no room and no buffer the call succeeds, reports 0 records and takes nothing out: the w
  // is still there for the read below.
  EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &zero, 0), 0);
  EXPECT_EQ(zero, 0u);
  EXPECT_EQ(readKeyboard(), (std::vector<Rec>{{0x11, 0x80, 0}}));
}

// Each kind of event still posts its window messages without the devices. With no keyboard record
// to carry it, the character is posted at once, ahead of the key message.
TEST_F(InputTest, MissingDevicesSkipTheirPartOnly) {
  keyboard->Release();
  keyboard = nullptr;
  mouse->Release();
  mouse = nullptr;
  EXPECT_EQ(IDirectInputMouseSimpleImp::gMouse, nullptr);
  EXPECT_EQ(IDirectInputKeyboardDeviceImp::gKeyboard, nullptr);
  input.keyDown(U"a", U"a", 0);
  input.flagsChanged(Quarn::kFlagOption);
  input.scrollWheel(1);
  input.mouseMoved({1, 1});
  EXPECT_EQ(drainMessages(), (std::vector<Msg>{{Windows::WM_CHAR, 0x61, 0},
                                               {Windows::WM_KEYDOWN, 0x41, 0},
                                               {Windows::WM_KEYDOWN, 0x12, 0},
                                               {Windows::WM_MOUSEWHEEL, 20u << 16, 0},
                                               {Windows::WM_MOUSEMOVE, 0, lp(1, 1)}}));
}

TEST(InputTables, ScanCodesFollowTheTables) {
  // The three lists run in step: place i is one key, with its plain character, its shifted
  // character and the scan code both must give.
  const std::string normal = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./";
  const DWORD codes[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                         0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
                         0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
                         0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35};
  // The loop below indexes codes by the length of normal, so a mismatch has to stop the test.
  ASSERT_EQ(normal.size(), std::size(codes));
  const std::string shifted = "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?";
  for (size_t i = 0; i < normal.size(); ++i) {
    EXPECT_EQ(GameViewInput::DInputScanCodeFromUnicode(normal[i], false), codes[i]) << normal[i];
    EXPECT_EQ(GameViewInput::DInputScanCodeFromUnicode(shifted[i], false), codes[i]) << shifted[i];
  }
  // Indexed by digit, 0 to 9. The keypad flag matters, as the same character has another code on
  // the main row: 7 is 0x47 here and 0x08 there.
  const DWORD pad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  for (int d = 0; d < 10; ++d) {
    EXPECT_EQ(GameViewInput::DInputScanCodeFromUnicode(U'0' + d, true), pad[d]);
  }
  EXPECT_EQ(GameViewInput::DInputScanCodeFromUnicode(U'+', true), 0x0Du);
  EXPECT_EQ(GameViewInput::DInputScanCodeFromUnicode(3, true), 0u);
  EXPECT_EQ(GameViewInput::DInputScanCodeFromUnicode(U' ', false), 0x39u);
  EXPECT_EQ(GameViewInput::DInputScanCodeFromUnicode(13, false), 0x1Cu);
  EXPECT_EQ(GameViewInput::DInputScanCodeFromUnicode(9, false), 0x0Fu);
  // A character outside the tables gives 0, which keyDown takes as no record to write.
  EXPECT_EQ(GameViewInput::DInputScanCodeFromUnicode(0xE9, false), 0u);
  EXPECT_EQ(GameViewInput::DInputScanCodeFromUnicode(0xF70F, false), 0x58u);
  EXPECT_EQ(GameViewInput::DInputScanCodeFromUnicode(0xF72D, false), 0xD1u);
  EXPECT_EQ(GameViewInput::DInputScanCodeFromUnicode(0xF72A, false), 0u);
}

// ---- SDL translation (no video needed) ----

SDL_Event keyEvent(bool down, SDL_Scancode code, SDL_Keycode sym, uint16_t mod) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event buttonEvent(bool down, uint8_t button, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

TEST_F(InputTest, SdlSuperKeyIsCommandAndControlClickIsRight) {
  // A modifier's own event can carry the state from before it: here the press has no modifiers and
  // the release still has KMOD_LGUI. The input must count the key itself, giving bit 1 after the
  // press and 0 after the release.
  EXPECT_TRUE(input.handleSDLEvent(keyEvent(true, SDL_SCANCODE_LGUI, SDLK_LGUI, 0)));
  EXPECT_TRUE(input.handleSDLEvent(keyEvent(true, SDL_SCANCODE_Q, SDLK_q, KMOD_LGUI)));
  EXPECT_TRUE(input.handleSDLEvent(keyEvent(false, SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI)));
  EXPECT_EQ(keyRecords(), (std::vector<Rec>{{0, 0, 1}, {0x10, 0x80, 1, 'q'}, {0, 0, 0}}));
  EXPECT_EQ(drainMessages(), (std::vector<Msg>{{Windows::WM_KEYDOWN, 'Q', 0}}));

  // Control is released before the button, and the release must still be the right button's, as
  // with the native events above.
  input.handleSDLEvent(keyEvent(true, SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0));
  input.handleSDLEvent(buttonEvent(true, SDL_BUTTON_LEFT, 30, 40));
  input.handleSDLEvent(keyEvent(false, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL));
  input.handleSDLEvent(buttonEvent(false, SDL_BUTTON_LEFT, 30, 40));
  EXPECT_EQ(drainMessages(), (std::vector<Msg>{{Windows::WM_KEYDOWN, 0x11, 0},
                                               {Windows::WM_MOUSEMOVE, 0, lp(30, 40)},
                                               {Windows::WM_RBUTTONDOWN, 0, lp(30, 40)},
                                               {Windows::WM_KEYUP, 0x11, 0},
                                               {Windows::WM_MOUSEMOVE, 0, lp(30, 40)},
                                               {Windows::WM_RBUTTONUP, 0, lp(30, 40)}}));
}

TEST_F(InputTest, SdlKeysMapByPositionAndTypeByLayout) {
  // code is the key's place on the keyboard and sym what the layout puts there. On the azerty row
  // the place gives scan code 0x10 and the message for Q, while the layout gives the character
  // "a".
  struct Case {
    const char* name;
    SDL_Scancode code;
    SDL_Keycode sym;
    uint16_t mod;
    DWORD scan;
    DWORD carried;  // the character in the record
    std::vector<Msg> msgs;
  } cases[] = {
      {"shift a",
       SDL_SCANCODE_A,
       SDLK_a,
       KMOD_LSHIFT,
       0x1E,
       'A',
       {{Windows::WM_KEYDOWN, 0x10, 0}, {Windows::WM_KEYDOWN, 'A', 0}}},
      {"caps lock a",
       SDL_SCANCODE_A,
       SDLK_a,
       KMOD_CAPS,
       0x1E,
       'A',
       {{Windows::WM_KEYUP, 0x10, 0}, {Windows::WM_KEYDOWN, 'A', 0}}},
      {"azerty a at the q position",
       SDL_SCANCODE_Q,
       SDLK_a,
       0,
       0x10,
       'a',
       {{Windows::WM_KEYDOWN, 'Q', 0}}},
      {"keypad 7",
       SDL_SCANCODE_KP_7,
       SDLK_KP_7,
       KMOD_NUM,
       0x47,
       '7',
       {{Windows::WM_KEYDOWN, '7', 0}}},
      {"keypad enter",
       SDL_SCANCODE_KP_ENTER,
       SDLK_KP_ENTER,
       0,
       0,
       0,
       {{Windows::WM_CHAR, 13, 0}, {Windows::WM_KEYDOWN, 0x0D, 0}}},
      {"backspace",
       SDL_SCANCODE_BACKSPACE,
       SDLK_BACKSPACE,
       0,
       0x0E,
       8,
       {{Windows::WM_KEYDOWN, 0x08, 0}}},
      {"return", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 0x1C, 13, {{Windows::WM_KEYDOWN, 0x0D, 0}}},
      {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 0xCB, 0, {{Windows::WM_KEYDOWN, 0x25, 0}}},
      {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 0xD3, 0, {{Windows::WM_KEYDOWN, 0x2E, 0}}},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, 0x58, 0, {{Windows::WM_KEYDOWN, 0x7B, 0}}},
      {"F13", SDL_SCANCODE_F13, SDLK_F13, 0, 0, 0, {}},
      {"shift 1",
       SDL_SCANCODE_1,
       SDLK_1,
       KMOD_RSHIFT,
       0x02,
       '!',
       {{Windows::WM_KEYDOWN, 0x10, 0}, {Windows::WM_KEYDOWN, '!', 0}}},
  };
  // Nothing is released between rows, so the modifiers of one row carry into the next. The caps
  // lock row therefore starts with the release of the Shift held in the row before it.
  for (const Case& c : cases) {
    EXPECT_TRUE(input.handleSDLEvent(keyEvent(true, c.code, c.sym, c.mod))) << c.name;
    auto recs = keyRecords();
    if (c.scan == 0) {
      EXPECT_TRUE(recs.empty()) << c.name;
    } else {
      ASSERT_EQ(recs.size(), 1u) << c.name;
      EXPECT_EQ(recs[0].ofs, c.scan) << c.name;
      EXPECT_EQ(recs[0].data, 0x80u) << c.name;
      EXPECT_EQ(recs[0].typed, c.carried) << c.name;
    }
    EXPECT_EQ(drainMessages(), c.msgs) << c.name;
  }
  // The Caps Lock key is not handled as a key. Its effect comes through KMOD_CAPS in the events of
  // other keys, which turns "a" into "A" without Shift.
  EXPECT_FALSE(input.handleSDLEvent(keyEvent(true, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0)));
}

TEST_F(InputTest, SdlWheelMotionAndCrossing) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 1;
  e.wheel.preciseY = 1.0f;
  // A flipped wheel reports its direction the other way round, so the sign is turned: 1 becomes
  // -20 in the message.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  EXPECT_TRUE(input.handleSDLEvent(e));
  e = SDL_Event{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 12;
  e.motion.y = 34;
  // Motion with the left button held takes the drag path and posts the same move message as a
  // plain motion.
  e.motion.state = SDL_BUTTON_LMASK;
  EXPECT_TRUE(input.handleSDLEvent(e));
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_LEAVE;
  // When the pointer leaves, its position is asked of the host. At x = 900 it is far outside the
  // 800 wide view, so ownership ends and the centre is reported.
  host.pointer = {900, 10};
  EXPECT_TRUE(input.handleSDLEvent(e));
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  EXPECT_FALSE(input.handleSDLEvent(e));
  EXPECT_FALSE(input.handleSDLEvent(buttonEvent(true, SDL_BUTTON_MIDDLE, 1, 1)));
  auto msgs = drainMessages();
  // The focus event and the middle button are reported as not handled and post nothing, so the
  // wheel, the motion and the leaving make up the three messages.
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(static_cast<int16_t>(msgs[0].wParam >> 16), -20);
  EXPECT_EQ(msgs[1], (Msg{Windows::WM_MOUSEMOVE, 0, lp(12, 34)}));
  EXPECT_EQ(msgs[2], (Msg{Windows::WM_MOUSEMOVE, 0, lp(400, 300)}));
  EXPECT_FALSE(input.ownMouse());
}

}  // namespace
