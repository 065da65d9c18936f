// The window tree driven through the engine's input dispatch and loop: hit
// tests, z order, capture and drag limits, mouse in and out, the exclusive
// stack, Tab focus, the per-frame passes, nested modal loops, resolution
// changes and the registry after many windows came and went.
#include <gtest/gtest.h>

#include <functional>

#include "ui/controls/button.h"
#include "ui/controls/icon.h"
#include "ui/controls/textctrl.h"
#include "ui/controls/tooltip.h"
#include "ui_env.h"

namespace {

using uitest::UiTest;
using Windows::DWORD;
using Windows::XPtr;
using Windows::XWin;

// A window that records the events it receives.
class Probe : public XWin {
 public:
  Probe(XRect r, std::vector<std::string>* log, std::string name)
      : XWin(&r), mLog(log), mName(std::move(name)) {}
  int onMouseIn() override {
    note("in");
    return XWin::onMouseIn();
  }
  int onMouseOut() override {
    note("out");
    return XWin::onMouseOut();
  }
  int onLeftButtonDown(XPoint* p) override {
    note("down");
    return XWin::onLeftButtonDown(p);
  }
  int onLeftButtonUp(XPoint* p) override {
    note("up");
    return XWin::onLeftButtonUp(p);
  }
  // Records the event and returns 1 without calling the base handler, as onLostFocus does, so a
  // focus change shows up in the log and nothing else happens here.
  int onGetFocus() override {
    note("focus");
    return 1;
  }
  int onLostFocus() override {
    note("lost");
    return 1;
  }
  // The entry is logged before the handler runs, so the log gives the order in which windows were
  // reached. The handler may remove this very window, and XWin::Run is still called on it
  // afterwards, so whoever calls Run has to keep the object alive for the whole call.
  int Run() override {
    note("run");
    if (onRun) onRun(this);
    return XWin::Run();
  }
  int RunOnce() override {
    note("once");
    return 0;
  }
  // The width is read when the event arrives, not when the test asks, so the log also proves that
  // the screen data was already switched before the windows were told.
  int onResize() override {
    note("resize " + std::to_string(Windows::XScrData::GetScreenData()->screenWidth));
    return 0;
  }
  void note(const std::string& what) {
    if (mLog) mLog->push_back(mName + " " + what);
  }
  // Not owned, and null turns recording off. The log has to outlive the probe, because a window
  // can still receive events after its removal.
  std::vector<std::string>* mLog;
  std::string mName;
  std::function<void(Probe*)> onRun;
};

// Probes made here write into one shared log, so the order of events across several windows can be
// compared as a whole. The log is a member of the fixture, and TearDown drops the toolkit's static
// references to windows before the members are destroyed.
class TreeTest : public UiTest {
 protected:
  // Adds the probe with keep false, so Remove() also invalidates it. After that the returned
  // pointer may be used only while something else, such as last_top or the run-once queue, still
  // holds the window.
  Probe* probe(XWin* parent, XRect r, const std::string& name, DWORD flags = 0) {
    auto* p = new Probe(r, &mEvents, name);
    p->mFlags = flags;
    parent->Add(p, false);
    return p;
  }
  // Swapping empties the log, so each call returns just the events since the previous one. Calling
  // it and ignoring the result discards the events of a set-up step.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(mEvents);
    return out;
  }
  using Log = std::vector<std::string>;
  Log mEvents;
};

TEST_F(TreeTest, HitTestEdgesOrderAndDepth) {
  XWin* a = child(mMain, {100, 100, 200, 200});
  XWin* b = child(mMain, {150, 150, 250, 250});
  // At 300 to 310 it lies wholly outside a, which ends at 200. The hit expected at (305, 305)
  // shows that the search goes down to children even where the parent itself is not under the
  // point.
  XWin* inner = child(a, {300, 300, 310, 310});  // outside its parent
  EXPECT_EQ(a->mZ, 1);
  EXPECT_EQ(inner->mZ, 2);
  struct Case {
    XPoint p;
    XWin* hit;
  };
  const Case cases[] = {
      {.p = {100, 100}, .hit = a},                                       // left and top edges hit
      {.p = {199, 120}, .hit = a},     {.p = {120, 200}, .hit = mMain},  // bottom edge does not
      {.p = {200, 120}, .hit = mMain},                                   // nor the right edge
      {.p = {160, 160}, .hit = b},                                       // the later sibling wins
      {.p = {305, 305}, .hit = inner}, {.p = {900, 900}, .hit = nullptr},
  };
  for (const Case& c : cases) {
    // The hit tests take a pointer to a non-const point, so they get a copy and the table stays
    // constant.
    XPoint p = c.p;
    EXPECT_EQ(mMain->GetTopWindow(&p), c.hit) << c.p.x << "," << c.p.y;
    EXPECT_EQ(mMain->GetTopWindowM(&p), c.hit) << c.p.x << "," << c.p.y;
  }
  // AddToBack puts a window under its siblings.
  XRect r{150, 150, 250, 250};
  XWin* under = new XWin(&r);
  mMain->AddToBack(under, false);
  // The point lies inside a, b and under alike. b still wins, and under sits at the front of
  // mChildren, so the front of the list is the bottom of the z order.
  XPoint p{160, 160};
  EXPECT_EQ(mMain->GetTopWindow(&p), b);
  EXPECT_EQ(mMain->mChildren.front().get(), under);
}

TEST_F(TreeTest, MouseInOutAndTheRemovedWindowStillGetsItsOut) {
  Probe* a = probe(mMain, {0, 0, 100, 100}, "a");
  Probe* b = probe(mMain, {200, 0, 300, 100}, "b");
  mouse(50, 50, false);
  // Still over a, so no second "in" is logged; the events come only when the window under the
  // pointer changes.
  mouse(60, 50, false);
  mouse(250, 50, false);
  EXPECT_EQ(take(), (Log{"a in", "a out", "b in"}));
  b->Remove();  // invalidated, but last_top still holds it
  EXPECT_EQ(b->mValid, 0u);
  mouse(50, 50, false);
  EXPECT_EQ(take(), (Log{"b out", "a in"}));
  a->Remove();
  // Moves the pointer off the removed window while its log still exists.
  mouse(500, 500, false);
}

TEST_F(TreeTest, CaptureDragStaysOnTheScreen) {
  XWin* w = child(mMain, {100, 100, 200, 150}, Windows::WIN_FLAG_CAPTURE);
  // The first pass only places the pointer with the button up. The second then has a movement of 0
  // and a button that has just gone down, so the press starts the capture without shifting the
  // window.
  mouse(110, 110, false);
  mouse(110, 110, true);  // the press captures
  EXPECT_EQ(XWin::captured.get(), w);
  // The pointer goes from (110, 110) to (60, 120), a movement of -50 and +10, which takes the left
  // edge from 100 to 50 and the top from 100 to 110.
  mouse(60, 120, true);
  EXPECT_EQ(w->mLeft, 50);
  EXPECT_EQ(w->mTop, 110);
  // A movement of -460 would put the left edge at -410. It stops at 0, and the right edge at 100
  // shows that the width is kept.
  mouse(-400, 120, true);  // far past the left edge
  EXPECT_EQ(w->mLeft, 0);
  EXPECT_EQ(w->mRight, 100);
  mouse(2000, 900, true);  // past the right and bottom edges
  EXPECT_EQ(w->mRight, 800);
  EXPECT_EQ(w->mBottom, 600);
  mouse(2000, 900, false);
  EXPECT_FALSE(XWin::captured);
}

TEST_F(TreeTest, ExclusiveWindowTakesTheMouse) {
  Probe* under = probe(mMain, {0, 0, 400, 400}, "main child");
  auto* dialog = new Probe({100, 100, 200, 200}, &mEvents, "dialog");
  XWin::AddExclusive(dialog, false);
  mouse(50, 50, false);  // over the main window's child only
  mouse(50, 50, true);
  EXPECT_EQ(take(), (Log{}));
  // The button was already down in the pass before, so this is no new press and the dialog logs
  // "in" without "down".
  mouse(150, 150, true);
  EXPECT_EQ(take(), (Log{"dialog in"}));
  dialog->Remove();
  EXPECT_TRUE(XWin::exclusive.empty());
  // With the exclusive stack empty, the main tree gets the mouse again. The release reaches the
  // child under the pointer although that child never saw the press.
  mouse(60, 60, false);
  EXPECT_EQ(take(), (Log{"dialog out", "main child in", "main child up"}));
  under->Remove();
}

TEST_F(TreeTest, BuriedExclusiveWindowStaysThenIsDroppedAtTheFront) {
  XPtr<XWin> older = new XWin;
  XPtr<XWin> newer = new XWin;
  XWin::AddExclusive(older.get(), true);
  XWin::AddExclusive(newer.get(), true);
  testenv::takeLines();
  older->Remove();  // not the newest: assertion, stack unchanged
  EXPECT_EQ(UiTest::logged(testenv::takeLines(), "0 (xwin.cpp"), 1);
  ASSERT_EQ(XWin::exclusive.size(), 2u);
  // Invalidated while still in the stack, as its Remove() was refused. Taking off the newer window
  // next brings this dead entry to the front.
  older->Invalidate();
  newer->Remove();
  EXPECT_EQ(XWin::exclusive.size(), 1u);
  // The invalid entry now at the front is dropped instead of taking input.
  EXPECT_EQ(XWin::FrontExclusive(), nullptr);
  EXPECT_TRUE(XWin::exclusive.empty());
  EXPECT_EQ(UiTest::logged(testenv::takeLines(), "dropped from the exclusive list"), 1);
  // It was added with keep true, so Remove() left it valid. It has to be ended by hand, or
  // TearDown would find it in the registry.
  newer->Invalidate();
}

TEST_F(TreeTest, TabAndShiftTabCycleTheFocus) {
  XWin* group = child(mMain, {0, 0, 800, 600});
  Probe* first = probe(group, {0, 0, 10, 10}, "first", Windows::WIN_FLAG_FOCUS);
  probe(group, {0, 20, 10, 30}, "plain");
  Probe* last = probe(group, {0, 40, 10, 50}, "last", Windows::WIN_FLAG_FOCUS);
  mouse(5, 45, false);
  mouse(5, 45, true);  // a click gives the focus
  EXPECT_TRUE(last->isFocused());
  take();
  key(Windows::KEY_TAB, true);
  // Clearing the previous state makes Tab count as newly pressed in this pass. The focus goes from
  // the last window round to the first and passes over "plain", which lacks the focus flag.
  mEngine->mInput->mKeyboard.mPrevKeys[Windows::KEY_TAB] = 0;
  mEngine->HandleKeyboard();
  EXPECT_TRUE(first->isFocused());
  EXPECT_EQ(take(), (Log{"last lost", "first focus"}));
  key(Windows::KEY_LSHIFT, true);
  // Tab is still held from above, so with Shift down the direct call steps backwards, from the
  // first window round to the last.
  first->onAnyKeyDown();
  EXPECT_TRUE(last->isFocused());
  // With no other window taking the focus it stays.
  first->mFlags = 0;
  take();
  last->onAnyKeyDown();
  EXPECT_TRUE(last->isFocused());
  EXPECT_EQ(take(), (Log{}));
}

TEST_F(TreeTest, ReturnIsAlsoTheKeypadEnter) {
  key(Windows::KEY_NUMPADENTER, true);
  EXPECT_TRUE(XWin::isKeyDown(Windows::KEY_RETURN));
  EXPECT_FALSE(XWin::isKeyDown(Windows::KEY_TAB));
}

TEST_F(TreeTest, RunGUISnapshotWhileHandlersInvalidate) {
  Probe* a = probe(mMain, {}, "a");
  Probe* b = probe(mMain, {}, "b");
  Probe* c = nullptr;
  bool done = false;
  a->onRun = [&](Probe* self) {
    if (done) return;
    done = true;
    // The pass works on a snapshot that keeps its windows alive, so b still runs after its
    // removal, and c, added during the pass, has to wait for the next one.
    b->Remove();                // run later in this pass all the same
    c = probe(mMain, {}, "c");  // not run in this pass
    self->Remove();             // completes its own call
  };
  XWin::RunGUI();
  EXPECT_EQ(take(), (Log{"a run", "b run"}));
  XWin::RunGUI();
  EXPECT_EQ(take(), (Log{"c run"}));
  c->Remove();
}

TEST_F(TreeTest, RunOnceQueuedTwiceRunsTwice) {
  Probe* a = probe(mMain, {}, "a");
  XWin::RegisterRunOnce(a);
  XWin::RegisterRunOnce(a);
  // The tree lets go of the window here, leaving the two queue entries to hold it. Both run in the
  // next call, which also empties the queue.
  a->Remove();  // the queue keeps it alive
  XWin::RunGUIOnce();
  EXPECT_EQ(take(), (Log{"a once", "a once"}));
  XWin::RunGUIOnce();
  EXPECT_EQ(take(), (Log{}));
}

TEST_F(TreeTest, NestedModalLoops) {
  Probe* outer = probe(mMain, {}, "outer");
  Probe* inner = probe(mMain, {}, "inner");
  int outerPasses = 0, innerPasses = 0;
  outer->onRun = [&](Probe* self) {
    // Every pass runs both probes, whichever loop is active, so each handler checks the loop
    // depth: 1 for the outer loop, 2 for the inner one. Without the check the outer handler would
    // also count the inner loop's passes.
    if (mEngine->mLoops != 1) return;
    if (++outerPasses == 1) {
      inner->MainLoop();  // a modal window inside the outer loop
      EXPECT_EQ(inner->mModal, 0u);
      self->note("back");
    } else if (outerPasses == 3) {
      // BreakLoop ends only the innermost loop. The inner loop stops on its second pass, the outer
      // one then goes on with passes 2 and 3 and stops here, which gives the counts 3 and 2
      // checked below.
      XWin::BreakLoop();
    }
  };
  inner->onRun = [&](Probe* self) {
    if (mEngine->mLoops != 2) return;
    EXPECT_EQ(self->mModal, 1u);
    if (++innerPasses == 2) XWin::BreakLoop();
  };
  outer->MainLoop();
  EXPECT_EQ(outer->mModal, 0u);
  EXPECT_EQ(mEngine->mLoops, 0);
  EXPECT_EQ(logged(mEvents, "back"), 1);
  EXPECT_EQ(outerPasses, 3);
  EXPECT_EQ(innerPasses, 2);
  outer->Remove();
  inner->Remove();
}

TEST_F(TreeTest, ResizeThroughTheFiveClasses) {
  Probe* p = probe(mMain, {}, "p");
  // The fixture starts at 800 x 600, so beginning with 640 makes each step a real change, and the
  // log must hold exactly one resize for each.
  for (auto [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}}) {
    mEngine->toolkit()->onChangeResolution(w, h);
    EXPECT_EQ(Windows::XScrData::GetResolution(w, h),
              Windows::XScrData::GetResolution(Windows::XScrData::current.screenWidth,
                                               Windows::XScrData::current.screenHeight));
  }
  EXPECT_EQ(take(), (Log{"p resize 640", "p resize 800", "p resize 1024", "p resize 1280",
                         "p resize 1600"}));
  // The current screen size is static and would otherwise stay at 1600 x 1200 after this test.
  Windows::XScrData::SetResolution(800, 600);
  p->Remove();
}

TEST_F(TreeTest, KeepTrueSurvivesRemovalAndDoubleInvalidateOnlyLogs) {
  XWin* kept = new XWin;
  mMain->Add(kept, true);
  kept->Remove();
  EXPECT_EQ(kept->mValid, 1u);
  EXPECT_EQ(XWin::Find(kept->mId), kept);
  mMain->Add(kept, true);  // added again
  EXPECT_EQ(mMain->FindInWinList(kept->mId), kept);
  kept->Remove();
  // This reference keeps the object alive through Invalidate(), so the calls below act on a live
  // window that is merely invalid and no longer in the registry.
  XPtr<XWin> hold = kept;
  kept->Invalidate();
  EXPECT_EQ(XWin::Find(kept->mId), nullptr);
  testenv::takeLines();
  kept->Invalidate();
  EXPECT_EQ(logged(testenv::takeLines(), "isValid"), 1);
}

TEST_F(TreeTest, RegistryBackToBaselineAfterManyWindows) {
  Windows::XLocalButton::button_hash_table.Clear();
  // Defines the entry "ok" that the last maker's buttons are created from. The table is static, so
  // it is cleared first to drop entries left by earlier code.
  Windows::XLocalButton::button_hash_table.Parse("ok 1 2 30 20 a.tga b.tga c.tga");
  int calls = 0;
  struct Owner {
    int* calls;
    int click() { return ++*calls; }
  } owner{&calls};
  const std::function<XWin*()> makers[] = {
      [] { return new XWin; },
      [] { return new Windows::XTextCtrl("label", 0xD0D0D0, XWin::font13); },
      [] {
        return new Windows::XTextCtrlEx("a few words[br]over lines", 0, 60, 100, XWin::font13, 3);
      },
      [] { return new Windows::XHyperLink("example.org", XWin::font13, 0, 0xFFFF00); },
      [] { return new Windows::XIcon("8401.tga", "tip"); },
      [] { return new Windows::XTextIcon("3", "8401.tga", "tip"); },
      [] { return new Windows::XToolTip("tip"); },
      [&] { return new Windows::XLocalButton(makeFunctor(owner, &Owner::click), "ok"); },
  };
  for (const auto& make : makers) {
    for (int i = 0; i < 1000; ++i) {
      XWin* w = make();
      mMain->Add(w, false);
      // Every third window, 334 of the 1000, is also put in the exclusive stack and in the three
      // static references, so removal is tested both with and without these extra holders.
      if (i % 3 == 0) {
        w->mFlags = Windows::WIN_FLAG_FOCUS | Windows::WIN_FLAG_CAPTURE;
        XWin::AddExclusive(w, false);
        XWin::focused = w;
        XWin::captured = w;
        XWin::last_top = w;
      }
      w->mMouseInside = 1;
      XWin::RunGUI();
      w->Remove();
      // captured and last_top are let go by hand, since they may hold a window past its removal.
      // focused is deliberately not reset: the check after the loop expects Remove() to have
      // cleared it.
      XWin::captured.reset();
      XWin::last_top.reset();
    }
    // Checked after each kind of window, so a leak points to the maker that caused it.
    EXPECT_EQ(XWin::reg_windows.size(), mBaseline);
    EXPECT_TRUE(XWin::exclusive.empty());
    EXPECT_FALSE(XWin::focused);
    EXPECT_EQ(mMain->mChildren.size(), 0u);
  }
  // The graphics double counts up in the constructors of its sprites and strings and down in their
  // destructors, so zero means the controls released every one they created.
  EXPECT_EQ(mGraphics.mLiveSprites, 0);
  EXPECT_EQ(mGraphics.mLiveStrings, 0);
}

}  // namespace
