// Intro movies: FFmpeg decoding, OpenGL drawing, the movie window and views,
// and the game's CPlayWnd facade.
#include "platform/media/movieplayer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/input/gameview_input.h"
#include "platform/media/directplayer.h"
#include "platform/media/moviedecoder.h"
#include "platform/shell/entry.h"
#include "platform/shell/mainthread.h"
#include "platform/win32/osexcept.h"
#include "platform/window/gamewindow.h"

namespace Quarn {

namespace {

// Plays an intro movie in a window of its own over the game window. CPlayWnd, the game's entry,
// keeps one player at a time. openFile() gets the decoder ready, show() builds the window, its GL
// context and the centred picture box on first use, and play() pulls pictures from the decoder,
// waits until each is due and hands it to drawFrame(). Clicks arrive on the main thread and reach
// the playing thread only through the atomic stop reasons, which play() checks while it waits. The
// controller needs a live window, so it is made after the window and freed before it.
QN_FILE_LOGGER(moviePlayerLog);

// Keeps the calling thread's current context and gives it back.
class ContextKeeper {
 public:
  // Notes window and context together, since SDL needs both to make a context current again. With
  // no context current at the start, the destructor leaves none current.
  ContextKeeper() : mWindow(SDL_GL_GetCurrentWindow()), mContext(SDL_GL_GetCurrentContext()) {}
  ~ContextKeeper() { SDL_GL_MakeCurrent(mContext ? mWindow : nullptr, mContext); }
  ContextKeeper(const ContextKeeper&) = delete;
  ContextKeeper& operator=(const ContextKeeper&) = delete;

 private:
  SDL_Window* mWindow;
  SDL_GLContext mContext;
};

}  // namespace

// What the movie is drawn with: the window's context, the picture's
// texture and the movie box (window coordinates, origin top left).
struct MovieController {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint texture = 0;
  SDL_Rect box{};
  bool hasPicture = false;

  // A texture can only be deleted with its context current, so the movie context is made current
  // first and released before it is deleted. The keeper is declared before the switch and
  // therefore restores the caller's context last.
  ~MovieController() {
    if (!context) return;
    ContextKeeper keep;
    SDL_GL_MakeCurrent(window, context);
    if (texture) glDeleteTextures(1, &texture);
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context);
  }
};

// Each factor multiplies the original size, not the last result. For 320 × 240 in 1024 × 768,
// factors 1.5, 2, 2.5 and 3 fit, 3.5 gives 1120 × 840 and does not, so the result is 960 × 720.
// For 800 × 600 in the same bounds even 1.5 is too large and the size comes back unchanged.
NSSize scaleSizeNicely(NSSize size, int minScale, int maxScale, NSSize bounds) {
  float factor = minScale == 0 ? 1.5f : static_cast<float>(minScale);
  float limit = maxScale == 0 ? 100.0f : static_cast<float>(maxScale);
  if (size.width > bounds.width || size.height > bounds.height || factor >= limit) return size;
  NSSize result = size;
  for (;;) {
    NSSize next{size.width * factor, size.height * factor};
    if (next.width > bounds.width || next.height > bounds.height) break;
    result = next;
    factor += 0.5f;
    // The limit itself is not tried: with maxScale 3 the last factor is 2.5.
    if (factor >= limit) break;
  }
  return result;
}

int32_t stopReasonForKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
      return kStopEscape;
    case SDLK_RETURN:
      return kStopReturn;
    case SDLK_SPACE:
      return kStopSpace;
    default:
      // kStopOtherKey is 30, the bits 2, 4, 8 and 16, so a mask holding just the Escape, Return or
      // space bit is met by any other key too.
      return kStopOtherKey;
  }
}

void MyClickableView::handleEvent(const SDL_Event& event) {
  if (event.type == SDL_MOUSEBUTTONDOWN && mOwner) mOwner->addStopReason(kStopClick);
}

void MyMovieView::handleEvent(const SDL_Event& event) {
  if (!mOwner) return;
  if (event.type == SDL_MOUSEBUTTONDOWN) mOwner->addStopReason(kStopClick);
  if (event.type == SDL_KEYDOWN) mOwner->addStopReason(stopReasonForKey(event.key.keysym.sym));
}

MyMovieWindow::MyMovieWindow(std::unique_ptr<GameSubWindow> window, RealMoviePlayer* owner)
    : mWindow(std::move(window)), mView(owner) {
  // The handler captures this and uses mView, so it must not outlive the object; the destructor
  // takes it off the window before the members go.
  mWindow->setEventHandler_([this](const SDL_Event& event) { mView.handleEvent(event); });
}

MyMovieWindow::~MyMovieWindow() {
  mWindow->setEventHandler_(nullptr);
}

// ============================================================ MoviePlayer

MoviePlayer* MoviePlayer::CreateMoviePlayer() {
  return new RealMoviePlayer;
}

void MoviePlayer::setNiceScaling(float minScale, float maxScale) {
  mNiceScale = true;
  mMinNiceScale = minScale;
  mMaxNiceScale = maxScale;
  // Does nothing for a RealMoviePlayer that has no window yet; show() calls sizeChanged() again
  // once there is one, so the scaling may be set before or after.
  sizeChanged();
}

RealMoviePlayer::RealMoviePlayer() = default;

// The order matters: the controller's context is bound to the movie window, so it goes first, on
// this thread. The window is then closed on the main thread, which also ends the clicks that would
// call addStopReason() on this object.
RealMoviePlayer::~RealMoviePlayer() {
  mController.reset();
  if (mWindow) runOnMainThreadAndWait([this] { mWindow.reset(); });
  mMovie.reset();
}

int RealMoviePlayer::openFile(const char* path) {
  try {
    FSSpec spec;
    int err = NativePathNameToFSSpec(path, &spec, 0);
    if (err != 0) throw osExcept("NativePathNameToFSSpec failed", err, __FILE__, __LINE__);
    // Opened only to learn whether the file can be read and to get errno if not; the decoder opens
    // it again by its path.
    FILE* file = std::fopen(spec.path.c_str(), "rb");
    if (!file) throw osExcept("OpenMovieFile failed", errno, __FILE__, __LINE__);
    std::fclose(file);
    auto movie = std::make_unique<MovieDecoder>();
    err = movie->open(spec.path.c_str());
    if (err != 0) throw osExcept("NewMovieFromFile failed", err, __FILE__, __LINE__);
    mNaturalSize = NSSize{static_cast<float>(movie->width), static_cast<float>(movie->height)};
    mShownSize = mNaturalSize;
    // The new movie replaces the old one only once it is fully open. On a failure both handlers
    // drop the old movie as well, so the player is then left without one.
    mMovie = std::move(movie);
    return 1;
  } catch (const osExcept& e) {
    mMovie.reset();
    // This one code is reported as 0 and not logged; other failures are logged and give -1.
    if (e.code() == kFileNotFoundErr) return 0;
    moviePlayerLog.message("ERROR", e);
    return -1;
  } catch (const std::exception& e) {
    mMovie.reset();
    moviePlayerLog.message("ERROR", e);
    return -1;
  }
}

void RealMoviePlayer::sizeChanged() {
  if (!mWindow || !mNiceScale) return;
  NSRect frame = mWindow->window()->frame();
  // The casts cut off fractions before the zero test in scaleSizeNicely(), so a factor of 0.5
  // becomes 0 and selects the default, and 2.7 becomes 2.
  mShownSize = scaleSizeNicely(mNaturalSize, static_cast<int>(mMinNiceScale),
                               static_cast<int>(mMaxNiceScale), NSSize{frame.width, frame.height});
}

void RealMoviePlayer::show() {
  GameWindowWrapper* wrapper = getGameWindowWrapper();
  if (!mWindow) {
    GameSubWindow* game = wrapper ? wrapper->getGameWindow() : nullptr;
    if (!game || !mMovie) return;
    NSRect rect = game->frame();
    bool fullscreen = wrapper->isFullscreen();
    uint32_t flags = SDL_WINDOW_BORDERLESS | (fullscreen ? SDL_WINDOW_ALWAYS_ON_TOP : 0);
    // Capturing by reference is sound here because the call returns only after the main thread has
    // run the lambda.
    runOnMainThreadAndWait([&] {
      auto window = std::make_unique<GameSubWindow>(rect, flags);
      if (window->sdlWindow()) mWindow = std::make_unique<MyMovieWindow>(std::move(window), this);
    });
    if (!mWindow) return;
    mWasFullscreen = fullscreen;
    // Must come after mWindow is set, since sizeChanged() returns early without a window, and
    // before the box below is worked out from mShownSize.
    sizeChanged();

    auto controller = std::make_unique<MovieController>();
    controller->window = mWindow->window()->sdlWindow();
    // SDL_GL_CreateContext makes the new context current, so the texture calls below go to it; the
    // keeper gives the caller's context back when this block ends.
    ContextKeeper keep;
    controller->context = SDL_GL_CreateContext(controller->window);
    if (!controller->context) {
      moviePlayerLog.error("movie context: %s", SDL_GetError());
      return;
    }
    int portWidth = static_cast<int>(rect.width);
    int portHeight = static_cast<int>(rect.height);
    int shownWidth = static_cast<int>(mShownSize.width);
    int shownHeight = static_cast<int>(mShownSize.height);
    int centreX = portWidth / 2;
    int centreY = portHeight / 2;
    // Centres the picture in the window: 960 × 720 in 1024 × 768 has its centre at 512, 384 and so
    // its corner at 32, 24.
    controller->box =
        SDL_Rect{static_cast<int>(centreX - shownWidth / 2.0f),
                 static_cast<int>(centreY - shownHeight / 2.0f), shownWidth, shownHeight};
    glGenTextures(1, &controller->texture);
    glBindTexture(GL_TEXTURE_2D, controller->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    mController = std::move(controller);
  }
  // Skipped while the window is already visible, so showPoster() followed by play() does not raise
  // it and hide the cursor a second time.
  if (!mWindow->window()->isVisible()) {
    runOnMainThreadAndWait([&] {
      SDL_ShowCursor(SDL_DISABLE);
      GameOpenGLView* view = wrapper ? wrapper->getResponder() : nullptr;
      if (view && view->input()) view->input()->resetSystemCursorFlagTo(false);
      mWindow->window()->orderFront_(nullptr);
      mWindow->window()->makeKeyWindow();
    });
  }
}

void RealMoviePlayer::showPoster() {
  if (!mMovie) return;
  mMovie->rewind();
  show();
  double seconds = 0;
  if (mController && mMovie->next(&seconds)) {
    ContextKeeper keep;
    SDL_GL_MakeCurrent(mController->window, mController->context);
    drawFrame(0);
  }
  // Puts the decoder back at the start, since the poster used up the first picture.
  mMovie->rewind();
}

// Needs mController, the movie's context current and a picture already decoded into mMovie->rgba
// by next().
void RealMoviePlayer::drawFrame(int index) {
  MovieController& c = *mController;
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(c.window, &width, &height);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom and top are swapped so that y grows downwards, as in the box's coordinates; the first
  // row of rgba then lands at the top edge.
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, c.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, mMovie->width, mMovie->height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, mMovie->rgba.data());
  glEnable(GL_TEXTURE_2D);
  // The texture is multiplied by the current colour, so white leaves the picture as it is.
  glColor4f(1, 1, 1, 1);
  const float l = static_cast<float>(c.box.x);
  const float t = static_cast<float>(c.box.y);
  const float r = l + static_cast<float>(c.box.w);
  const float b = t + static_cast<float>(c.box.h);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(l, t);
  glTexCoord2f(1, 0);
  glVertex2f(r, t);
  glTexCoord2f(1, 1);
  glVertex2f(r, b);
  glTexCoord2f(0, 1);
  glVertex2f(l, b);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  c.hasPicture = true;
  // Runs before the swap, because the back buffer's contents are undefined after it.
  if (mFrameHook) mFrameHook(index);
  SDL_GL_SwapWindow(c.window);
}

int RealMoviePlayer::play(int stopMask) {
  using Clock = std::chrono::steady_clock;
  if (mMovie) mMovie->rewind();
  show();
  if (!mController) return -1;
  // Cleared after show(), so clicks made before or during the setup do not end the movie.
  mStopReasons = 0;
  ContextKeeper keep;
  SDL_GL_MakeCurrent(mController->window, mController->context);
  // Taken after the window is up, so the setup time does not count against the first pictures.
  const Clock::time_point start = Clock::now();
  // Waits until the movie's time t; false when a stop reason came first.
  auto waitUntil = [&](double t) {
    // Due times are counted from the common start, not from the previous picture, so delays do not
    // add up. A late picture is drawn at once rather than dropped.
    const Clock::time_point due =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t));
    for (;;) {
      // Tested before the clock, so a stop also wins over a picture that is already due. With a
      // stopMask of 0 no reason ends the movie.
      if (mStopReasons.load() & stopMask) return false;
      Clock::time_point now = Clock::now();
      if (now >= due) return true;
      // Sleeps at most 5 ms at a time to notice a stop soon: a wait of 12 ms becomes about 5, 5
      // and 2.
      std::this_thread::sleep_for(
          std::min<Clock::duration>(due - now, std::chrono::milliseconds(5)));
    }
  };
  double seconds = 0;
  for (int index = 0; mMovie->next(&seconds); ++index) {
    if (!waitUntil(seconds)) return 0;
    drawFrame(index);
  }
  // The last picture stays for the rest of the movie's length.
  if (!waitUntil(std::max(seconds, mMovie->length()))) return 0;
  return 1;
}

}  // namespace Quarn

namespace Windows {

Quarn::MoviePlayer* CPlayWnd::ghApp = nullptr;

int CPlayWnd::OpenClip(char* path) {
  delete ghApp;
  ghApp = Quarn::MoviePlayer::CreateMoviePlayer();
  ghApp->setNiceScaling(0, 0);
  // Both 0 and -1 from openFile() become 0. The player stays in ghApp even then, and playing it
  // gives -1.
  return ghApp->openFile(path ? Quarn::winToMacPathG(path) : nullptr) > 0 ? 1 : 0;
}

int CPlayWnd::PlayMovieInWindow(char* skip) {
  if (!ghApp) return 0;
  return ghApp->play(skip ? Quarn::kStopAny : 0);
}

void CPlayWnd::CloseClip() {
  delete ghApp;
  ghApp = nullptr;
}

}  // namespace Windows
