// The installed window operations and the calls that reach them.
#include "platform/window/windowops.h"

#include <atomic>

namespace Quarn {
namespace {
// Atomic, so one thread can install the operations while another fetches them.
std::atomic<WindowOps*> gOps{nullptr};
}

void applyPixelFormat(const GLPixelFormat& format) {
  // A 16-bit format asks for 5, 6 and 5 bits and no alpha; a 32-bit one for 8 bits in each of the
  // four channels.
  const bool deep = format.colorBits > 16;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, deep ? 8 : 5);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, deep ? 8 : 6);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, deep ? 8 : 5);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, deep ? 8 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);
  // SDL takes multisampling as two settings: 4 samples ask for one buffer with 4 samples, 0 turns
  // both off.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format.samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, format.samples);
  // -1 lets SDL take a software renderer too; 1 insists on acceleration.
  SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, format.accelerated ? 1 : -1);
}

void setWindowOps(WindowOps* ops) {
  gOps.store(ops);
}

WindowOps* windowOps() {
  return gOps.load();
}

void presentScreen() {
  // The pointer is loaded once, so the one tested is the one called even if setWindowOps runs in
  // between.
  if (WindowOps* ops = windowOps()) ops->presentScreen();
}

bool drawableSize(int* width, int* height) {
  WindowOps* ops = windowOps();
  return ops && ops->drawableSize(width, height);
}

}  // namespace Quarn

namespace Windows {

BOOL GetWindowRect(HWND window, RECT* rect) {
  // Tested first because the rectangle is cleared even when no operations are installed.
  if (!rect) return 0;
  *rect = RECT{};
  Quarn::WindowOps* ops = Quarn::windowOps();
  if (!ops) return 0;
  ops->windowRect(window, rect);
  return 1;
}

}  // namespace Windows
