// OpenGL contexts of the emulation's own, on hidden SDL windows: the
// information contexts of capability queries and the windows that show a
// render texture for debugging; and showing what a context has drawn.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/window/ourcontext.h"
#include "platform/window/windowops.h"

namespace Quarn {

class HiddenContext {
 public:
  // Makes a hidden window (width x height pixels) with an OpenGL
  // compatibility context of the format, sharing objects with share when it
  // is not the null pair. Does not change the current context. ok() tells
  // whether it worked.
  explicit HiddenContext(const GLPixelFormat& format, const OurContext& share = OurContext{},
                         int width = 16, int height = 16);
  ~HiddenContext();
  HiddenContext(const HiddenContext&) = delete;
  HiddenContext& operator=(const HiddenContext&) = delete;

  bool ok() const { return mContext != nullptr; }
  // The context as a pair (SetCocoa), the null pair when it failed.
  OurContext pair() const;
  SDL_Window* window() const { return mWindow; }
  // SDL's reason when it failed.
  const std::string& error() const { return mError; }

 private:
  SDL_Window* mWindow = nullptr;
  SDL_GLContext mContext = nullptr;
  std::string mError;
};

// Shows what was drawn in the context's drawable: swaps the buffers of the
// window the context draws into (flushes a context without a window).
// Nothing for a pair without a window-system context. The current context
// stays as it was. Game thread.
void flushContext(const OurContext& context);

// Whether a renderer name is a software renderer (Mesa's llvmpipe, softpipe,
// swrast).
bool isSoftwareRenderer(const char* renderer);

}  // namespace Quarn
