// OpenGL context pairs and the current, saved and stage context.
//
// A pair names one OpenGL context through one of two handles (the window
// system's context object, or its core handle); the null pair means no
// context. Switching contexts is costly, so the switches here compare with
// the pair last made current (OurContext::gCur) and skip needless ones.
// The calls are made from one thread at a time (the game thread, and the
// window object's code while it sets up its context); nothing here locks.
#pragma once

#include <SDL.h>

namespace Quarn {

struct OurContext {
  // The window system's context (an SDL_GLContext here), or null.
  void* cocoa = nullptr;
  // The core context handle, or null.
  void* core = nullptr;

  void SetCocoa(void* handle) {
    cocoa = handle;
    core = nullptr;
  }
  void SetCore(void* handle) {
    core = handle;
    cocoa = nullptr;
  }
  bool isNull() const { return cocoa == nullptr && core == nullptr; }
  bool operator==(const OurContext&) const = default;
  // Key order: two window-system pairs by handle, else two core pairs by
  // handle, else a pair with a core handle and no window-system handle is
  // less; two null pairs are equal.
  bool operator<(const OurContext& other) const;

  // Makes the pair current (the null pair clears the current context), even
  // when it already is, and records it in gCur.
  void use_() const;

  // The pair last made current through these functions.
  static OurContext gCur;
};

// The current context as a pair; the pair in gCur when the platform's
// current context is gCur's, so a saved pair compares equal to gCur.
OurContext GetCurrentContext();
// Makes the pair current unless it already is gCur.
void UseSavedContext(const OurContext& pair);
// Makes the stage context current unless it already is gCur.
void UseStageContext();
void UseSharedContext();
OurContext GetStageContext();
// Stores the game window's context, makes it current and reads the OpenGL
// version into openGLVersion (logs "GlVersion %f").
void SetStageContext(const OurContext& pair);

extern OurContext gStageContext;
// The stage context's OpenGL version rounded to one decimal; 0 before the
// first SetStageContext.
extern float openGLVersion;

// The version number at the start of a GL_VERSION text: the leading digits
// and '.' (at most 32) read as a float, rounded to one decimal. 0 for null,
// empty or unreadable text.
float parseGLVersionNumber(const char* version);

// The platform's context calls. The default works on SDL contexts; tests
// install a recording fake.
struct ContextPlatform {
  void (*makeCurrent)(void* cocoa) = nullptr;    // makes a window-system context current
  void (*clearCurrent)() = nullptr;              // no window-system context current
  void* (*currentCocoa)() = nullptr;             // the current window-system context
  void (*setCurrentCore)(void* core) = nullptr;  // null clears
  void* (*currentCore)() = nullptr;              // the current core context
  const char* (*glVersionString)() = nullptr;    // GL_VERSION of the current context
};
// Installs the calls; null restores the SDL ones.
void setContextPlatform(const ContextPlatform* platform);
const ContextPlatform& contextPlatform();

// SDL makes a context current on a window: whoever creates a context
// registers the window it draws into, and unregisters it before deleting it.
void registerContextWindow(SDL_GLContext context, SDL_Window* window);
void unregisterContextWindow(SDL_GLContext context);
SDL_Window* contextWindow(SDL_GLContext context);

}  // namespace Quarn
