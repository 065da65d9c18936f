// SDL's video start-up and the OpenGL driver leave blocks behind for good;
// not ours to free. The driver is kept loaded so that its blocks are named
// after it rather than after an unloaded module. The software driver's own
// rendering threads share memory in ways ThreadSanitizer cannot follow.
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libLLVM\n";
}

extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:swrast_dri.so\nrace:swrast_dri.so\nmutex:swrast_dri.so\n";
}

namespace {

[[maybe_unused]] void* const gDriver =
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);

}  // namespace
