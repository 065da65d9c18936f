// Seeded random clicks, keys, typing and quits over a stack of nested dialogs
// of every kind; after each round the toolkit is back where it started.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dialog_env.h"
#include "ui/controls/editctrl.h"
#include "ui/dialogs/console.h"

namespace dialogtest {

namespace {

// Runs 200 seeded rounds of random input and checks that nothing is left over. Each round seeds
// mRng, hooks monkeyPass into the engine's onPass and calls openNested, whose modal loop then
// calls back into monkeyPass. That can call openNested again, so dialogs stack up through real
// nested loops rather than a list. Once the outermost call returns, the test compares window,
// focus, capture, sprite and string state with values taken before the first round.
constexpr int kMaxDepth = 5;
constexpr int kPassLimit = 3000;  // a round that runs longer is ended by a quit
constexpr unsigned kRounds = 200;

}  // namespace

// A message box whose buttons may first open a dialog of their own.
class NestingBox : public Windows::XMessageBox {
 public:
  // The callback must not be empty: onButtonPressed calls it without a test, and an empty
  // std::function throws.
  explicit NestingBox(std::function<void()> nest)
      : XMessageBox("Nest", 0x602, "PhaseCombat", Windows::EN_EFFECT_TYPE{0}),
        mNest(std::move(nest)) {}
  int onButtonPressed() override {
    // The callback may run a whole inner modal dialog, so the base class handles the press only
    // after that dialog has closed.
    mNest();
    return XMessageBox::onButtonPressed();
  }
  std::function<void()> mNest;
};

// mDepth counts the openNested dialogs now open and must balance back to 0, since no round resets
// it. mPasses is reset for each round.
class MonkeyTest : public DialogTest {
 protected:
  // Gives 0 to n - 1. n must be above 0, because it is the divisor. Each call advances mRng, so an
  // added or removed pick changes everything that follows in a round.
  int pick(int n) { return static_cast<int>(mRng() % static_cast<unsigned>(n)); }

  // One dialog of a random kind, run modally as its users run it.
  void openNested() {
    if (mDepth >= kMaxDepth) return;
    ++mDepth;
    switch (pick(5)) {
      case 0:
        // Half the calls pass no text and two in three pass no explanation, so both the row's own
        // words and the caller's are used.
        Windows::XStdDialog::Show(static_cast<Windows::STD_DIALOG_TYPE>(pick(40)),
                                  pick(2) ? nullptr : "Monkey", pick(3) ? nullptr : "more words");
        break;
      case 1: {
        const unsigned flags[] = {6, 0x602, 0, 4, 0x804};
        const char* names[] = {nullptr, "SureDisclose", "ShowUnfiredUnits"};
        auto* box = new Windows::XMessageBox("Box", flags[pick(5)], names[pick(3)],
                                             Windows::EN_EFFECT_TYPE{0});
        if (pick(2)) {
          box->DoModal(true);
        } else {
          // With false the box outlives its loop and the caller has to end it with Invalidate.
          // With true the caller does not touch it again.
          box->DoModal(false);
          box->Invalidate();
        }
        break;
      }
      case 2: {
        auto* box = new Windows::XInputBox("Input");
        box->DoModal(false);
        // The text is read after the loop has ended, which is why this box runs with false and is
        // invalidated only afterwards.
        std::string text = box->mInput->GetText();
        box->Invalidate();
        break;
      }
      case 3:
        (new Windows::XConsole)->DoModal(true);
        break;
      default: {
        auto* box = new NestingBox([this] {
          if (pick(2)) openNested();
        });
        box->DoModal(true);
        break;
      }
    }
    // Lowered before the follow-up dialog, which therefore opens at the same depth as the one just
    // closed and not one deeper.
    --mDepth;
    // The caller goes on, sometimes straight into the next dialog.
    if (pick(4) == 0) openNested();
  }

  // Appends children depth first, each parent before its own children. w itself is not added.
  void descendants(XWin* w, std::vector<XWin*>* out) {
    for (auto& c : w->mChildren) {
      out->push_back(c.get());
      descendants(c.get(), out);
    }
  }
  XPoint somewhereIn(XWin* w) {
    // The max keeps pick away from 0: a window of zero width gives pick(1) = 0, its left edge.
    return {w->mLeft + pick(std::max(1, w->width())), w->mTop + pick(std::max(1, w->height()))};
  }

  void monkeyPass() {
    // Pass 3001 asks for a quit so that a stuck round cannot hang the run. The round still fails,
    // as mPasses is then above the limit checked after openNested.
    if (++mPasses > kPassLimit) {
      mEngine->quitRequested();
      return;
    }
    XWin* top = front();
    if (!top) return;
    // Starting with top keeps the list from being empty, so the pick below has a valid range and
    // may also choose the dialog itself.
    std::vector<XWin*> parts{top};
    descendants(top, &parts);
    XWin* target = parts[static_cast<size_t>(pick(static_cast<int>(parts.size())))];
    const int keys[] = {Windows::KEY_ESCAPE,
                        Windows::KEY_RETURN,
                        Windows::KEY_SPACE,
                        Windows::KEY_NUMPADENTER,
                        Windows::KEY_TAB,
                        Windows::KEY_GRAVE,
                        200,
                        208,
                        203,
                        205,
                        199,
                        207,
                        211,
                        30};
    // The 20 values act as weights: 6 click a part, 4 press a listed key, 2 type, 2 press Escape,
    // and the rest have one each. Escape's share helps rounds come to an end.
    switch (pick(20)) {
      case 0:
        openNested();
        break;
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
        click(target);
        break;
      case 7:
        click(pick(800), pick(600));
        break;
      case 8: {  // press, sometimes moving before the release
        const XPoint p = somewhereIn(target);
        // No release follows here, so the button can stay down into later passes and be let go
        // over another window.
        mouse(p.x, p.y, true);
        break;
      }
      case 9: {
        const XPoint p = somewhereIn(top);
        mouse(p.x, p.y, false);
        break;
      }
      case 10:
      case 11:
      case 12:
      case 13:
        press(keys[pick(static_cast<int>(std::size(keys)))]);
        break;
      case 14:
        press(Windows::KEY_RETURN, pick(2) ? Windows::KEY_COMMAND : Windows::KEY_RCONTROL);
        break;
      case 15:
      case 16: {
        const char chars[] = "ab \r\b`xyz";
        // Types 1 to 6 characters, as the count runs from pick(6) down to 0 inclusive. The - 1
        // leaves out the string's closing zero.
        for (int i = pick(6); i >= 0; --i)
          type(std::string(1, chars[pick(static_cast<int>(sizeof chars - 1))]));
        break;
      }
      case 17:
        // A quit needs 1 in 20 and then 1 in 4, about one pass in 80, so that most input is not
        // cut short by it.
        if (pick(4) == 0) mEngine->requestQuit();
        break;
      default:
        press(Windows::KEY_ESCAPE);
        break;
    }
  }

  std::mt19937 mRng;
  int mDepth = 0;
  int mPasses = 0;
};

TEST_F(MonkeyTest, NestedDialogsEndAtTheBaseline) {
  XWin* opener = focusable();
  const XPoint rest{700, 500};
  // The mouse is parked before the baseline is read, because last_top is compared later with the
  // mouse at this same point.
  mouse(rest.x, rest.y, false);
  const size_t windows = XWin::reg_windows.size();
  const XWin* lastTop = XWin::last_top.get();
  const int sprites = mGraphics.mLiveSprites, strings = mGraphics.mLiveStrings;
  int quits = 0, deepest = 0;
  for (unsigned seed = 1; seed <= kRounds; ++seed) {
    SCOPED_TRACE(seed);
    mRng.seed(seed);
    mPasses = 0;
    // Types switched off in earlier rounds are shown again.
    for (int t = 0; t < 40; ++t) {
      const auto type = static_cast<Windows::STD_DIALOG_TYPE>(t);
      if (!Windows::XStdDialog::isEnabled(type)) Windows::XStdDialog::SetDialogState(type, true);
    }
    auto deepestLoop = [this, &deepest] {
      // The loop count is taken before the random action, while this pass's own loop is running.
      deepest = std::max(deepest, mEngine->mLoops);
      monkeyPass();
    };
    mEngine->onPass = deepestLoop;
    openNested();
    ASSERT_LE(mPasses, kPassLimit);
    EXPECT_EQ(mEngine->mLoops, 0);
    if (mEngine->mQuit) {
      ++quits;
      // Cleared by hand so that the next round does not start with this quit pending or count it a
      // second time.
      mEngine->mQuit = 0;
      mEngine->mCloseRequested = 0;
    }
    // The player lets go of the mouse where it rests.
    mouse(rest.x, rest.y, false);
    mouse(rest.x, rest.y, false);
    EXPECT_EQ(XWin::reg_windows.size(), windows);
    EXPECT_TRUE(XWin::exclusive.empty());
    EXPECT_EQ(XWin::focused.get(), opener);
    EXPECT_EQ(XWin::captured.get(), nullptr);
    EXPECT_EQ(XWin::last_top.get(), lastTop);
    EXPECT_EQ(mGraphics.mLiveSprites, sprites);
    EXPECT_EQ(mGraphics.mLiveStrings, strings);
  }
  // The seeds reach nested loops and quits.
  EXPECT_GE(deepest, 3);
  EXPECT_GE(quits, 1);
  opener->Remove();
}

}  // namespace dialogtest
