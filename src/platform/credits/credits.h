// The application's credits panel (ScrollyAboutBox): the credits document
// "data/mac/credits.html" of the resources, shown as text in a panel laid
// as a sheet over the game window, scrolling upwards at 10 points per
// second from 7 seconds after it is shown, until the user scrolls it by hand
// or closes it. Main thread only.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/credits/credits_text.h"
#include "platform/shell/mainqueue.h"

namespace Quarn {

class GameSubWindow;

struct NSPoint {
  float x = 0;
  float y = 0;
};

// The credits text inside its scroll view (flipped: y grows downwards).
class CreditsTextView {
 public:
  static constexpr float kLineHeight = 20;

  void setLines(std::vector<CreditsLine> lines) { mLines = std::move(lines); }
  const std::vector<CreditsLine>& lines() const { return mLines; }
  float contentHeight() const { return static_cast<float>(mLines.size()) * kLineHeight; }
  void setVisibleHeight(float height) { mVisibleHeight = height; }
  float visibleHeight() const { return mVisibleHeight; }
  // The largest offset the scroll view allows.
  float maxOffset() const;
  // Scrolls so that the text's point p is at the top (clamped).
  void scrollPoint_(NSPoint p);
  // The text view's origin in the scroll view's coordinates: (0, -offset).
  NSPoint originInScrollView() const { return NSPoint{0, -mOffset}; }
  float offset() const { return mOffset; }

 private:
  std::vector<CreditsLine> mLines;
  float mVisibleHeight = 0;
  float mOffset = 0;
};

class CreditsPanel;

class ScrollyAboutBox {
 public:
  // Seconds after showing before the text starts to move, and its speed.
  static constexpr double kStartDelay = 7.0;
  static constexpr double kPointsPerSecond = 10.0;
  // The scroll timer's interval: the shortest the run loop sensibly allows.
  static constexpr double kScrollInterval = 1.0 / 60;

  ScrollyAboutBox();
  ~ScrollyAboutBox();
  ScrollyAboutBox(const ScrollyAboutBox&) = delete;
  ScrollyAboutBox& operator=(const ScrollyAboutBox&) = delete;

  // After the panel was made: reads the credits document into the text
  // view (a missing document shows one line saying so).
  void awakeFromNib();
  // Shows the panel from the top as a sheet of parent and starts the scroll
  // timer, first firing kStartDelay seconds from now.
  void go_(GameSubWindow* parent);
  // Stops the timer and hides the panel; the close button's action.
  void done_(void* sender);
  // One scrolling step; stops for good when the text was moved by hand.
  void scroll_(RunLoopTimer* timer);

  // The clock of the scrolling, in seconds; tests replace it.
  double (*mClock)() = &defaultClock;
  static double defaultClock();

  CreditsPanel* window() const { return mWindow.get(); }
  CreditsTextView* text() const { return mText; }
  const std::shared_ptr<RunLoopTimer>& timer() const { return mTimer; }
  float scrollPos() const { return mScrollPos; }

 private:
  // The panel and its parts (the "extras" interface); false when it cannot
  // be made.
  bool loadExtras();

  std::unique_ptr<CreditsPanel> mWindow;
  CreditsTextView* mText = nullptr;
  std::shared_ptr<RunLoopTimer> mTimer;
  bool mRestart = false;
  std::optional<double> mStartTime;
  NSPoint mStartOrigin;
  float mScrollPos = 0;
};

// The panel: a borderless window with the text area and a close button,
// drawn with OpenGL on the main thread.
class CreditsPanel {
 public:
  static constexpr int kWidth = 440;
  static constexpr int kHeight = 320;
  // Text area and close button, window coordinates (origin top left).
  static constexpr SDL_Rect kTextArea{20, 16, 400, 240};
  static constexpr SDL_Rect kCloseButton{170, 270, 100, 34};

  explicit CreditsPanel(ScrollyAboutBox* owner);
  ~CreditsPanel();

  bool isValid() const { return mContext != nullptr; }
  GameSubWindow* window() const { return mWindow.get(); }
  CreditsTextView& text() { return mText; }
  // Places the panel at the top centre of parent's content and shows it.
  void beginSheet(GameSubWindow* parent);
  void endSheet();
  bool isVisible() const;
  // Draws the panel and shows it.
  void draw();
  // Called after the panel is drawn and before it is shown, with its
  // context current; for tests and captures.
  void setFrameHook(std::function<void()> hook) { mFrameHook = std::move(hook); }
  // Main thread: wheel scrolls the text, a click on the button closes.
  void handleEvent(const SDL_Event& event);

 private:
  ScrollyAboutBox* mOwner;
  std::unique_ptr<GameSubWindow> mWindow;
  SDL_GLContext mContext = nullptr;
  CreditsTextView mText;
  std::function<void()> mFrameHook;
};

}  // namespace Quarn
