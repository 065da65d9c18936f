// The renderer's video memory through GLX and OpenGL, and the kernel's
// figure. Compiled outside the unity batches: the X11 headers define None,
// Bool, True …
#include "platform/base/videomemory.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

namespace Quarn {

namespace {

// GL_NVX_gpu_memory_info and GL_ATI_meminfo answer in kilobytes.
constexpr long long kKilobytesPerMegabyte = 1024;

int clampedMegs(long long megs) {
  return megs > INT_MAX ? INT_MAX : static_cast<int>(megs);
}

// Whether a blank-separated extension list names the extension.
bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t length = std::strlen(name);
  for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

// The queries on the context current on this thread, of the display and
// screen given.
VideoMemory askCurrentRenderer(Display* display, int screen) {
  const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = rendererName ? rendererName : "an unnamed renderer";
  if (hasExtension(glXQueryExtensionsString(display, screen), "GLX_MESA_query_renderer")) {
    const auto query =
        reinterpret_cast<PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC>(glXGetProcAddressARB(
            reinterpret_cast<const GLubyte*>("glXQueryCurrentRendererIntegerMESA")));
    unsigned int megs = 0;
    if (query && query(GLX_RENDERER_VIDEO_MEMORY_MESA, &megs) && megs > 0)
      return {clampedMegs(megs), "GLX_MESA_query_renderer of " + renderer};
  }
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (hasExtension(extensions, "GL_NVX_gpu_memory_info")) {
    GLint kilobytes = 0;
    glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, &kilobytes);
    if (kilobytes > 0)
      return {clampedMegs(kilobytes / kKilobytesPerMegabyte),
              "GL_NVX_gpu_memory_info of " + renderer};
  }
  if (hasExtension(extensions, "GL_ATI_meminfo")) {
    // Free memory of the texture pool: total, largest block, auxiliary total
    // and largest auxiliary block.
    GLint kilobytes[4] = {};
    glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, kilobytes);
    if (kilobytes[0] > 0)
      return {clampedMegs(kilobytes[0] / kKilobytesPerMegabyte),
              "GL_ATI_meminfo (free texture memory) of " + renderer};
  }
  return {0, renderer + " answers no video memory query"};
}

// Counts the X errors of one connection while it lives and passes those of
// every other connection to the handler it found. One at a time.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display) : mHold(sLock) {
    sDisplay = display;
    sErrors = 0;
    sBelow = XSetErrorHandler(&trap);
  }
  ~XErrorTrap() {
    // Someone who set a handler meanwhile keeps it.
    const XErrorHandler top = XSetErrorHandler(sBelow);
    if (top != &trap) XSetErrorHandler(top);
    sDisplay = nullptr;
    sBelow = nullptr;
  }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  int errors() const { return sErrors; }

 private:
  static int trap(Display* display, XErrorEvent* error) {
    if (display == sDisplay) {
      ++sErrors;
      return 0;
    }
    const XErrorHandler below = sBelow;
    return below ? below(display, error) : 0;
  }

  static inline std::mutex sLock;
  // Read by the handler on whichever thread meets an error.
  static inline std::atomic<Display*> sDisplay{nullptr};
  static inline std::atomic<int> sErrors{0};
  static inline std::atomic<XErrorHandler> sBelow{nullptr};
  std::lock_guard<std::mutex> mHold;
};

// A context of its own on a 1 x 1 off-screen buffer of the display's screen,
// current while it lives.
VideoMemory askTemporaryContext(Display* display) {
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(display, &errorBase, &eventBase))
    return {0, "the X display has no OpenGL (GLX)"};
  const int screen = DefaultScreen(display);
  const int wanted[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
  const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
  VideoMemory result{0, "no OpenGL context could be made on the X display"};
  XErrorTrap trap(display);
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, screen, wanted, &count);
  if (!configs || count <= 0) {
    if (configs) XFree(configs);
    return {0, "the X display offers no off-screen OpenGL buffer"};
  }
  GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
  GLXPbuffer buffer = context ? glXCreatePbuffer(display, configs[0], size) : 0;
  XSync(display, False);
  if (context && buffer && trap.errors() == 0 &&
      glXMakeContextCurrent(display, buffer, buffer, context)) {
    result = askCurrentRenderer(display, screen);
    glXMakeContextCurrent(display, None, None, nullptr);
  }
  if (buffer) glXDestroyPbuffer(display, buffer);
  if (context) glXDestroyContext(display, context);
  XFree(configs);
  XSync(display, False);
  return result;
}

}  // namespace

VideoMemory rendererVideoMemory(const char* displayName) {
  // The game's own context, when this thread has one: the renderer it draws
  // with.
  if (GLXContext current = glXGetCurrentContext()) {
    Display* display = glXGetCurrentDisplay();
    int screen = 0;
    if (display && glXQueryContext(display, current, GLX_SCREEN, &screen) == Success)
      return askCurrentRenderer(display, screen);
  }
  Display* display = XOpenDisplay(displayName);
  if (!display) return {0, "no X display"};
  VideoMemory result = askTemporaryContext(display);
  XCloseDisplay(display);
  return result;
}

VideoMemory kernelVideoMemory(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  char* end = nullptr;
  const unsigned long long bytes = std::strtoull(line.c_str(), &end, 10);
  const int megs = clampedMegs(static_cast<long long>(bytes / 1048576ull));
  if (line.empty() || end == line.c_str() || line[0] == '-' || megs <= 0)
    return {0, std::string(path) + " gives no figure"};
  return {megs, path};
}

VideoMemory queryVideoMemory() {
  VideoMemory renderer = rendererVideoMemory(nullptr);
  if (renderer.megs > 0) return renderer;
  VideoMemory kernel = kernelVideoMemory(kKernelVideoMemoryFile);
  if (kernel.megs > 0) return kernel;
  return {0, renderer.source + "; " + kernel.source};
}

}  // namespace Quarn
