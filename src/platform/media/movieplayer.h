// The intro movie player: a movie file decoded with FFmpeg and drawn with
// OpenGL, centred and enlarged in half steps, in a borderless black window
// laid over the game window, played on the calling thread until it ends or
// the user stops it; and the game's facade for it, Windows::CPlayWnd.
//
// The movie window is made, shown and closed on the main thread; its OpenGL
// context lives on the thread that plays (the game thread), whose own
// current context is given back after each call.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Quarn {

class GameSubWindow;

struct NSSize {
  float width = 0;
  float height = 0;
};

// The largest of size × factor, for factor = minScale (1.5 when 0), then
// +0.5 each step while below maxScale (100 when 0), that fits within bounds
// (equal counts as fitting); the size itself when it is already larger than
// the bounds, when no factor fits or when the factor is not below the limit.
NSSize scaleSizeNicely(NSSize size, int minScale, int maxScale, NSSize bounds);

// Why the user wants the movie to end.
constexpr int32_t kStopClick = 1;
constexpr int32_t kStopEscape = 2;
constexpr int32_t kStopReturn = 4;
constexpr int32_t kStopSpace = 8;
constexpr int32_t kStopOtherKey = 30;
// Every reason: the mask of a skippable movie.
constexpr int32_t kStopAny = 31;

// The stop reason of a key: Escape, Return, space, anything else.
int32_t stopReasonForKey(SDL_Keycode key);

class MoviePlayer {
 public:
  virtual ~MoviePlayer() = default;
  // 1 when open, 0 when the file does not exist, -1 on another failure.
  virtual int openFile(const char* path) { return -1; }
  virtual void hideDesktop(bool) {}
  virtual void show() {}
  virtual void showPoster() {}
  // 1 when the movie played to its end, 0 when a stop reason in stopMask
  // ended it, -1 when it cannot be shown.
  virtual int play(int stopMask) { return -1; }
  virtual void sizeChanged() {}

  // A new RealMoviePlayer.
  static MoviePlayer* CreateMoviePlayer();
  // Enlargement on; factors below 1 mean the defaults (1.5 and 100).
  void setNiceScaling(float minScale, float maxScale);

 protected:
  float mMinNiceScale = 0;
  float mMaxNiceScale = 0;
  bool mNiceScale = false;
};

class RealMoviePlayer;

// The view the player uses: a click anywhere stops the movie (reason 1);
// keys do nothing. Main thread.
class MyClickableView {
 public:
  explicit MyClickableView(RealMoviePlayer* owner) : mOwner(owner) {}
  void handleEvent(const SDL_Event& event);
  RealMoviePlayer* mOwner = nullptr;
};

// A view that also stops on keys (reasons by stopReasonForKey).
class MyMovieView {
 public:
  explicit MyMovieView(RealMoviePlayer* owner) : mOwner(owner) {}
  void handleEvent(const SDL_Event& event);
  RealMoviePlayer* mOwner = nullptr;
};

// The borderless window the movie plays in, with its view.
class MyMovieWindow {
 public:
  MyMovieWindow(std::unique_ptr<GameSubWindow> window, RealMoviePlayer* owner);
  ~MyMovieWindow();
  GameSubWindow* window() const { return mWindow.get(); }
  MyClickableView* view() { return &mView; }
  bool canBecomeKeyWindow() const { return true; }

 private:
  std::unique_ptr<GameSubWindow> mWindow;
  MyClickableView mView;
};

struct MovieDecoder;
struct MovieController;

class RealMoviePlayer : public MoviePlayer {
 public:
  RealMoviePlayer();
  // Closes the movie window, the controller and the movie.
  ~RealMoviePlayer() override;

  int openFile(const char* path) override;
  void show() override;
  void showPoster() override;
  int play(int stopMask) override;
  void sizeChanged() override;

  // Any thread (the views call it on the main thread).
  void addStopReason(int32_t reasons) { mStopReasons.fetch_or(reasons); }
  int32_t stopReasons() const { return mStopReasons.load(); }

  NSSize naturalSize() const { return mNaturalSize; }
  NSSize shownSize() const { return mShownSize; }
  MyMovieWindow* movieWindow() const { return mWindow.get(); }
  bool wasFullscreen() const { return mWasFullscreen; }

  // Called after each frame is drawn and before it is shown, with the movie
  // window's context current; for tests and captures.
  using FrameHook = std::function<void(int frame)>;
  void setFrameHook(FrameHook hook) { mFrameHook = std::move(hook); }

 private:
  // Draws the current picture (black around the movie box) and shows it.
  void drawFrame(int frame);

  std::unique_ptr<MovieDecoder> mMovie;
  std::unique_ptr<MyMovieWindow> mWindow;
  std::unique_ptr<MovieController> mController;
  std::atomic<int32_t> mStopReasons{0};
  bool mWasFullscreen = false;
  NSSize mNaturalSize;
  NSSize mShownSize;
  FrameHook mFrameHook;
};

}  // namespace Quarn

namespace Windows {

// The game's movie calls: OpenClip, PlayMovieInWindow, CloseClip per clip.
class CPlayWnd {
 public:
  // A new player (the previous one is deleted) with nice scaling; 1 when
  // the clip is open. "\" separators are accepted.
  static int OpenClip(char* path);
  // play(31) when skip is not null, play(0) when it is; 0 without a player.
  static int PlayMovieInWindow(char* skip);
  // Deletes the player.
  static void CloseClip();
  static int isStopped() { return 1; }

  static Quarn::MoviePlayer* ghApp;
};

}  // namespace Windows
