// OpenGL contexts on hidden SDL windows.
#include "dx8/gl/hiddencontext.h"

#include <GL/gl.h>

#include <cstring>

#include "platform/app/appdelegate.h"

namespace Quarn {

// Creates OpenGL contexts on hidden windows, and presents or flushes a context's drawing without
// changing which context is current. The constructor registers its context with its window,
// flushContext finds the window through that registration, and the destructor removes it before
// deleting both. A failed constructor leaves no window or context behind, only the error text, so
// callers check ok() first.
HiddenContext::HiddenContext(const GLPixelFormat& format, const OurContext& share, int width,
                             int height) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    mError = "no video";
    return;
  }
  // Window-system calls are made under the application lock; creating a
  // context makes it current, so the caller's context is put back after.
  beginOSAccess();
  const OurContext saved = GetCurrentContext();
  applyPixelFormat(format);
  if (!share.isNull() && share.cocoa) {
    // SDL shares with whichever context is current, so share must be made current before the new
    // one is created.
    share.use_();
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  } else {
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  }
  const int position = static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(format.display));
  mWindow = SDL_CreateWindow("", position, position, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (mWindow) mContext = SDL_GL_CreateContext(mWindow);
  // SDL's attributes outlast this call; left at 1, the next context created would share objects as
  // well.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (!mContext) {
    // The text is copied before the window is destroyed, since later SDL calls may replace it.
    mError = SDL_GetError();
    if (mWindow) SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
  } else {
    registerContextWindow(mContext, mWindow);
  }
  // SDL made the new context current behind gCur's back; restore exactly.
  saved.use_();
  endOSAccess();
}

HiddenContext::~HiddenContext() {
  if (!mContext) return;
  beginOSAccess();
  // A context about to be deleted must not stay current, so the null pair takes its place first.
  if (OurContext::gCur.cocoa == mContext) OurContext{}.use_();
  unregisterContextWindow(mContext);
  SDL_GL_DeleteContext(mContext);
  SDL_DestroyWindow(mWindow);
  endOSAccess();
}

OurContext HiddenContext::pair() const {
  OurContext pair;
  if (mContext) pair.SetCocoa(mContext);
  return pair;
}

void flushContext(const OurContext& context) {
  if (!context.cocoa) return;
  SDL_Window* window = contextWindow(static_cast<SDL_GLContext>(context.cocoa));
  const OurContext saved = GetCurrentContext();
  UseSavedContext(context);
  if (window)
    SDL_GL_SwapWindow(window);
  else
    glFlush();
  UseSavedContext(saved);
}

bool isSoftwareRenderer(const char* renderer) {
  // With no renderer name the answer is the cautious one: software.
  if (!renderer) return true;
  return std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
         std::strstr(renderer, "Software Rasterizer") || std::strstr(renderer, "swrast");
}

}  // namespace Quarn
