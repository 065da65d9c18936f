// The video memory of the display's OpenGL renderer, asked of the renderer
// itself, with the kernel's figure for the first graphics card as fallback.
#pragma once

#include <string>

namespace Quarn {

// The kernel's total video memory of the first graphics card in bytes; only
// some drivers provide it.
inline constexpr const char* kKernelVideoMemoryFile =
    "/sys/class/drm/card0/device/mem_info_vram_total";

struct VideoMemory {
  int megs = 0;        // 0: nothing answered
  std::string source;  // where the figure came from, or why there is none
};

// Asks the OpenGL renderer: the GLX context current on the calling thread,
// else a temporary one of its own (on a connection of its own to the X
// display named, null for $DISPLAY, and a 1 x 1 off-screen buffer, made and
// dropped here). The queries, in order: GLX_MESA_query_renderer's video
// memory, GL_NVX_gpu_memory_info's dedicated video memory, GL_ATI_meminfo's
// free texture memory. The source names the query and the renderer; megs 0
// when there is no display, no context or no query answers, the source then
// says which. Any thread; X errors of the temporary context are caught and
// count as no answer.
VideoMemory rendererVideoMemory(const char* displayName);

// The kernel's figure read from path (bytes, as kKernelVideoMemoryFile holds
// it) in megabytes; megs 0 when the file is missing or holds no positive
// number. The source names the file.
VideoMemory kernelVideoMemory(const char* path);

// The renderer's answer on $DISPLAY, else the kernel's from
// kKernelVideoMemoryFile; with neither, megs 0 and both reasons.
VideoMemory queryVideoMemory();

}  // namespace Quarn
