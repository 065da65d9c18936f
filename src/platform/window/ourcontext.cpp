// OpenGL context pairs over SDL.
#include "platform/window/ourcontext.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/base/logging.h"

namespace Quarn {
namespace {

QN_FILE_LOGGER(ourContextLog);

// Function-local statics, so the lock and the table are ready even for a call made during static
// construction.
std::mutex& windowsLock() {
  static std::mutex m;
  return m;
}
std::map<SDL_GLContext, SDL_Window*>& contextWindows() {
  static std::map<SDL_GLContext, SDL_Window*> windows;
  return windows;
}

void sdlMakeCurrent(void* cocoa) {
  SDL_GLContext context = static_cast<SDL_GLContext>(cocoa);
  // SDL needs a window along with the context, so it is looked up in the table that
  // registerContextWindow fills. The lookup has released its lock by the time SDL is called.
  SDL_GL_MakeCurrent(contextWindow(context), context);
}
void sdlClearCurrent() {
  SDL_GL_MakeCurrent(nullptr, nullptr);
}
void* sdlCurrent() {
  return SDL_GL_GetCurrentContext();
}
void sdlSetCore(void* core) {
  if (core) {
    sdlMakeCurrent(core);
  } else {
    sdlClearCurrent();
  }
}
const char* sdlVersionString() {
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  // glGetString needs a current context; the null returned without one becomes version 0 in
  // parseGLVersionNumber.
  if (!getString || !SDL_GL_GetCurrentContext()) return nullptr;
  constexpr unsigned kGlVersion = 0x1F02;
  return reinterpret_cast<const char*>(getString(kGlVersion));
}

// SDL has one handle for a context, so sdlCurrent serves both queries and they report the same
// pointer.
const ContextPlatform kSdlPlatform{sdlMakeCurrent, sdlClearCurrent, sdlCurrent,
                                   sdlSetCore,     sdlCurrent,      sdlVersionString};
const ContextPlatform* gPlatform = &kSdlPlatform;

}  // namespace

OurContext OurContext::gCur;
OurContext gStageContext;
float openGLVersion = 0;

bool OurContext::operator<(const OurContext& other) const {
  // C++ leaves the result of < on pointers to unrelated objects unspecified, so the handles are
  // compared as integers.
  auto key = [](void* p) { return reinterpret_cast<uintptr_t>(p); };
  if (cocoa && other.cocoa) return key(cocoa) < key(other.cocoa);
  if (core && other.core) return key(core) < key(other.core);
  if (core || other.core) return cocoa == nullptr;
  return false;
}

void OurContext::use_() const {
  if (cocoa) {
    gPlatform->makeCurrent(cocoa);
  } else {
    // The window-system context is dropped before the core one is set. For the null pair core is
    // null, which clears as well.
    gPlatform->clearCurrent();
    gPlatform->setCurrentCore(core);
  }
  gCur = *this;
}

OurContext GetCurrentContext() {
  OurContext pair;
  pair.cocoa = gPlatform->currentCocoa();
  pair.core = gPlatform->currentCore();
  // The platform may report both handles where gCur holds one. With gCur as {A, null} and a report
  // of {A, A}, gCur's own form is returned, so a later UseSavedContext finds it equal and skips
  // the switch.
  if ((pair.cocoa && pair.cocoa == OurContext::gCur.cocoa) ||
      (pair.core && pair.core == OurContext::gCur.core)) {
    return OurContext::gCur;
  }
  return pair;
}

void UseSavedContext(const OurContext& pair) {
  if (pair == OurContext::gCur) return;
  pair.use_();
}

void UseStageContext() {
  if (OurContext::gCur == gStageContext) return;
  gStageContext.use_();
}

void UseSharedContext() {
  UseStageContext();
}

OurContext GetStageContext() {
  return gStageContext;
}

void SetStageContext(const OurContext& pair) {
  gStageContext = pair;
  // Has to come before the version is read, because glVersionString asks the current context.
  UseStageContext();
  openGLVersion = parseGLVersionNumber(gPlatform->glVersionString());
  ourContextLog.info("GlVersion %f", openGLVersion);
}

float parseGLVersionNumber(const char* version) {
  if (!version) return 0;
  // Room for 32 characters; the zeros left behind them end the string for sscanf.
  char digits[33] = {};
  int n = 0;
  while (n < 32 && ((version[n] >= '0' && version[n] <= '9') || version[n] == '.')) {
    digits[n] = version[n];
    ++n;
  }
  float value = 0;
  // Reading stops at a second dot, so "4.6.0" gives 4.6. Text that starts with neither a digit nor
  // a dot leaves digits empty, and the result is 0.
  if (std::sscanf(digits, "%f", &value) != 1) return 0;
  float rounded = std::round(value * 10.0f) / 10.0f;
  return std::isfinite(rounded) ? rounded : 0;
}

void setContextPlatform(const ContextPlatform* platform) {
  // Only the pointer is kept, so the caller's table must outlive its use here.
  gPlatform = platform ? platform : &kSdlPlatform;
}

const ContextPlatform& contextPlatform() {
  return *gPlatform;
}

void registerContextWindow(SDL_GLContext context, SDL_Window* window) {
  std::lock_guard<std::mutex> guard(windowsLock());
  // Registering a context again replaces its window.
  contextWindows()[context] = window;
}

void unregisterContextWindow(SDL_GLContext context) {
  std::lock_guard<std::mutex> guard(windowsLock());
  contextWindows().erase(context);
}

SDL_Window* contextWindow(SDL_GLContext context) {
  std::lock_guard<std::mutex> guard(windowsLock());
  auto it = contextWindows().find(context);
  return it == contextWindows().end() ? nullptr : it->second;
}

}  // namespace Quarn
