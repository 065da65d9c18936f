// The loaded OpenGL drivers, marked to stay loaded.
#include "platform/base/gldrivers.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace Quarn {

void keepOpenGLDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        static constexpr char kDriverEnd[] = "_dri.so";
        constexpr size_t kEnd = sizeof kDriverEnd - 1;
        const char* name = info->dlpi_name;
        const size_t length = name ? std::strlen(name) : 0;
        // Opened again without loading, only to take the no-unload flag.
        if (length > kEnd && std::strcmp(name + length - kEnd, kDriverEnd) == 0)
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

}  // namespace Quarn
