// The accelerated renderer's video memory through GLX and OpenGL. Compiled
// outside the unity batches: the X11 headers define None, Bool, True …
#include "platform/base/videomemory.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/gldrivers.h"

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

// The names in GL_RENDERER of renderers that draw on the processor.
constexpr const char* kSoftwareRenderers[] = {"llvmpipe", "softpipe", "lavapipe", "swrast",
                                              "software rasterizer"};

bool namesSoftwareRenderer(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* software : kSoftwareRenderers) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

// The answers of the context current on this thread, of the display and
// screen given.
class CurrentRenderer final : public RendererAnswers {
 public:
  CurrentRenderer(Display* display, int screen)
      : mDisplay(display),
        mMesaQuery(
            hasExtension(glXQueryExtensionsString(display, screen), "GLX_MESA_query_renderer")) {}

  std::string name() override {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
  }
  std::optional<bool> mesaAccelerated() override {
    unsigned int accelerated = 0;
    if (!mesaInteger(GLX_RENDERER_ACCELERATED_MESA, &accelerated)) return std::nullopt;
    return accelerated != 0;
  }
  bool direct() override { return glXIsDirect(mDisplay, glXGetCurrentContext()); }
  long long mesaVideoMemoryMegs() override {
    unsigned int megs = 0;
    return mesaInteger(GLX_RENDERER_VIDEO_MEMORY_MESA, &megs) ? megs : 0;
  }
  long long nvxDedicatedKilobytes() override {
    if (!glExtension("GL_NVX_gpu_memory_info")) return 0;
    GLint kilobytes = 0;
    glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, &kilobytes);
    return kilobytes;
  }
  long long atiFreeTextureKilobytes() override {
    if (!glExtension("GL_ATI_meminfo")) return 0;
    // Free memory of the texture pool: total, largest block, auxiliary total
    // and largest auxiliary block.
    GLint kilobytes[4] = {};
    glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, kilobytes);
    return kilobytes[0];
  }

 private:
  // One value of glXQueryCurrentRendererIntegerMESA; false when there is none.
  bool mesaInteger(int attribute, unsigned int* value) const {
    if (!mMesaQuery) return false;
    const auto query =
        reinterpret_cast<PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC>(glXGetProcAddressARB(
            reinterpret_cast<const GLubyte*>("glXQueryCurrentRendererIntegerMESA")));
    return query && query(attribute, value);
  }
  static bool glExtension(const char* name) {
    return hasExtension(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
  }

  Display* mDisplay = nullptr;
  bool mMesaQuery = false;
};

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
    CurrentRenderer renderer(display, screen);
    result = acceleratedVideoMemory(renderer);
    glXMakeContextCurrent(display, None, None, nullptr);
  }
  if (buffer) glXDestroyPbuffer(display, buffer);
  if (context) glXDestroyContext(display, context);
  XFree(configs);
  XSync(display, False);
  return result;
}

}  // namespace

VideoMemory acceleratedVideoMemory(RendererAnswers& renderer) {
  const std::string name = renderer.name();
  const std::string shown = name.empty() ? "an unnamed renderer" : name;
  if (const std::optional<bool> accelerated = renderer.mesaAccelerated()) {
    if (!*accelerated) return {0, shown + " is not hardware-accelerated"};
  } else if (!renderer.direct()) {
    return {0, shown + " renders indirectly, taken as not hardware-accelerated"};
  } else if (namesSoftwareRenderer(name)) {
    return {0, shown + " is a software renderer"};
  }
  if (const long long megs = renderer.mesaVideoMemoryMegs(); megs > 0)
    return {clampedMegs(megs), "GLX_MESA_query_renderer of " + shown};
  if (const long long kilobytes = renderer.nvxDedicatedKilobytes(); kilobytes > 0)
    return {clampedMegs(kilobytes / kKilobytesPerMegabyte), "GL_NVX_gpu_memory_info of " + shown};
  if (const long long kilobytes = renderer.atiFreeTextureKilobytes(); kilobytes > 0)
    return {clampedMegs(kilobytes / kKilobytesPerMegabyte),
            "GL_ATI_meminfo (free texture memory) of " + shown};
  return {0, shown + " answers no video memory query"};
}

VideoMemory rendererVideoMemory(const char* displayName) {
  // The game's own context, when this thread has one: the renderer it draws
  // with. Another context made current here would take its place.
  if (GLXContext current = glXGetCurrentContext()) {
    Display* display = glXGetCurrentDisplay();
    int screen = 0;
    if (!display || glXQueryContext(display, current, GLX_SCREEN, &screen) != Success)
      return {0, "the screen of the current OpenGL context cannot be queried"};
    CurrentRenderer renderer(display, screen);
    return acceleratedVideoMemory(renderer);
  }
  Display* display = XOpenDisplay(displayName);
  if (!display) return {0, "no X display"};
  VideoMemory result = askTemporaryContext(display);
  keepOpenGLDriversLoaded();
  XCloseDisplay(display);
  return result;
}

VideoMemory queryVideoMemory() {
  return rendererVideoMemory(nullptr);
}

}  // namespace Quarn
