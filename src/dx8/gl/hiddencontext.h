// OpenGL contexts of the emulation's own, on hidden SDL windows: the
// information contexts of capability queries (and later the off-screen
// contexts of render textures).
#pragma once

#include <SDL.h>

#include <string>

#include "platform/window/ourcontext.h"
#include "platform/window/windowops.h"

namespace Quarn {

class HiddenContext {
 public:
  // Makes a hidden window with an OpenGL compatibility context of the
  // format, sharing objects with share when it is not the null pair. Does not
  // change the current context. ok() tells whether it worked.
  explicit HiddenContext(const GLPixelFormat& format, const OurContext& share = OurContext{});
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

// Whether a renderer name is a software renderer (Mesa's llvmpipe, softpipe,
// swrast).
bool isSoftwareRenderer(const char* renderer);

}  // namespace Quarn
