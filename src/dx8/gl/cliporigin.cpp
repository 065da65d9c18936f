// The clip origin through glClipControl, looked up through SDL once.
#include "dx8/gl/cliporigin.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cstdio>

namespace Quarn {
namespace {

// glClipControl where the context has it (OpenGL 4.5 or the extension).
PFNGLCLIPCONTROLPROC clipControl() {
  static const PFNGLCLIPCONTROLPROC call = []() -> PFNGLCLIPCONTROLPROC {
    int major = 0, minor = 0;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version) std::sscanf(version, "%d.%d", &major, &minor);
    const bool has = major > 4 || (major == 4 && minor >= 5) ||
                     SDL_GL_ExtensionSupported("GL_ARB_clip_control") == SDL_TRUE;
    if (!has) return nullptr;
    return reinterpret_cast<PFNGLCLIPCONTROLPROC>(SDL_GL_GetProcAddress("glClipControl"));
  }();
  return call;
}

}  // namespace

bool SetClipOriginTopRowFirst(bool topRowFirst) {
  const PFNGLCLIPCONTROLPROC call = clipControl();
  if (!call) return false;
  call(topRowFirst ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  return true;
}

}  // namespace Quarn
