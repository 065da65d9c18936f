#include "platform/base/hugepages.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

constexpr const char* kTunable = "glibc.malloc.hugetlb";

}  // namespace

std::string hugePageTunables(const char* current) {
  const std::string have = current ? current : "";
  if (have.find(kTunable) != std::string::npos) return {};
  const std::string ask = std::string(kTunable) + "=1";
  return have.empty() ? ask : have + ":" + ask;
}

void restartWithHugePageHeap(char** argv) {
#if defined(__GLIBC__) && defined(__linux__)
  // A privileged start drops the tunables: asking again would never end.
  if (!argv || !argv[0] || ::getauxval(AT_SECURE) != 0) return;
  const char* current = std::getenv("GLIBC_TUNABLES");
  const std::string saved = current ? current : "";
  const std::string wanted = hugePageTunables(current);
  if (wanted.empty() || ::setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0) return;
  // By the file's own name, so that the process keeps its name (an exec of
  // /proc/self/exe would name it "exe").
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    path[n] = '\0';
    ::execv(path, argv);
  }
  // Not started again: the children started later see what this process had.
  if (current)
    ::setenv("GLIBC_TUNABLES", saved.c_str(), 1);
  else
    ::unsetenv("GLIBC_TUNABLES");
#else
  (void)argv;
#endif
}

}  // namespace Quarn
