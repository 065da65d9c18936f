// The video memory of the display's OpenGL renderer when it is
// hardware-accelerated, asked of the renderer itself.
#pragma once

#include <optional>
#include <string>

namespace Quarn {

struct VideoMemory {
  int megs = 0;        // 0: not accelerated, or nothing answered
  std::string source;  // where the figure came from, or why there is none
};

// What one OpenGL renderer answers; the real one asks the context current on
// the calling thread, tests answer with fakes.
class RendererAnswers {
 public:
  virtual ~RendererAnswers() = default;
  // GL_RENDERER; empty when the renderer gives none.
  virtual std::string name() = 0;
  // GLX_MESA_query_renderer's GLX_RENDERER_ACCELERATED_MESA; empty when the
  // extension is missing or the query fails.
  virtual std::optional<bool> mesaAccelerated() = 0;
  // Whether the context renders directly (glXIsDirect).
  virtual bool direct() = 0;
  // The video memory queries; 0 when the query is missing or gives nothing.
  virtual long long mesaVideoMemoryMegs() = 0;      // GLX_MESA_query_renderer
  virtual long long nvxDedicatedKilobytes() = 0;    // GL_NVX_gpu_memory_info
  virtual long long atiFreeTextureKilobytes() = 0;  // GL_ATI_meminfo
};

// The renderer's video memory when it is hardware-accelerated.
// GLX_MESA_query_renderer's flag decides where it answers; elsewhere a direct
// context whose GL_RENDERER names no software renderer (llvmpipe, softpipe,
// lavapipe, swrast, "Software Rasterizer") counts as accelerated. A renderer
// that is not gives megs 0 and is asked no video memory query; one that is
// gives the first of GLX_MESA_query_renderer's video memory,
// GL_NVX_gpu_memory_info's dedicated video memory and GL_ATI_meminfo's free
// texture memory that answers, or megs 0. The source names the query and the
// renderer, or says why there is no figure.
VideoMemory acceleratedVideoMemory(RendererAnswers& renderer);

// acceleratedVideoMemory of the GLX context current on the calling thread,
// else of a temporary one of its own (on a connection of its own to the X
// display named, null for $DISPLAY, and a 1 x 1 off-screen buffer, made and
// dropped here). A current context whose screen cannot be queried stays
// current and gives megs 0; so do no display and no context, the source
// saying which. Any thread; X errors of the temporary context are caught and
// count as no answer.
VideoMemory rendererVideoMemory(const char* displayName);

// The figure the game goes by: rendererVideoMemory on $DISPLAY.
VideoMemory queryVideoMemory();

}  // namespace Quarn
