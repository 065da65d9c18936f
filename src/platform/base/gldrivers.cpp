// The loaded OpenGL drivers, marked to stay loaded.
#include "platform/base/gldrivers.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace Quarn {

std::vector<std::string> loadedOpenGLDrivers() {
  std::vector<std::string> drivers;
  // The walk holds the loader's lock: the callback only takes names.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        static constexpr char kDriverEnd[] = "_dri.so";
        constexpr size_t kEnd = sizeof kDriverEnd - 1;
        const char* name = info->dlpi_name;
        const size_t length = name ? std::strlen(name) : 0;
        if (length > kEnd && std::strcmp(name + length - kEnd, kDriverEnd) == 0)
          static_cast<std::vector<std::string>*>(found)->emplace_back(name, length);
        return 0;
      },
      &drivers);
  return drivers;
}

void keepLibraryLoaded(const std::string& name) {
  // The handle stays open: the library is never unloaded anyway.
  dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void keepOpenGLDriversLoaded(const std::function<void(const std::string& name)>& open) {
  for (const std::string& name : loadedOpenGLDrivers()) open(name);
}

}  // namespace Quarn
