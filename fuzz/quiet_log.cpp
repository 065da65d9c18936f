// Linked into every fuzz target: the log lines of refused inputs go nowhere,
// so a run's output holds only what the fuzzer and the sanitizers report;
// and the folders and files named on the command line stay where they were
// meant, whatever folder the target moves to.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/logging.h"

namespace {

void dropLine(const char*) {}

[[maybe_unused]] const bool gQuiet = [] {
  Quarn::setLogSink(&dropLine);
  return true;
}();

// True when path lies in folder (both made canonical as far as they exist).
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  const std::filesystem::path f = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  auto fi = f.begin();
  auto pi = p.begin();
  for (; fi != f.end() && !fi->empty(); ++fi, ++pi)
    if (pi == p.end() || *pi != *fi) return false;
  return true;
}

}  // namespace

// Every argument that is not a flag (a corpus folder, an input) becomes an
// absolute path: some targets change their working folder at their first
// input. When the first folder is one of the checked-in seed corpora (and the
// run is no merge), a fresh work folder goes in front of it, so that the
// fuzzer writes its new inputs there and only reads the seeds.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<std::string> gArgs;
  static std::vector<char*> gArgv;
  bool merge = false;
  for (int i = 1; i < *argc; ++i) {
    const std::string a = (*argv)[i];
    merge |= a.rfind("-merge=", 0) == 0 || a.rfind("-set_cover_merge=", 0) == 0;
  }
  bool first = true;
  gArgs.emplace_back((*argv)[0]);
  for (int i = 1; i < *argc; ++i) {
    const char* a = (*argv)[i];
    if (a[0] == '-' || a[0] == '\0') {
      gArgs.emplace_back(a);
      continue;
    }
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(a, ec);
    if (ec) p = a;
    if (first && !merge && std::filesystem::is_directory(p, ec) &&
        isInside(p, TESSARCH_FUZZ_SEEDS)) {
      char work[] = "/tmp/tessarch-fuzz-work-XXXXXX";
      if (mkdtemp(work)) {
        std::fprintf(stderr, "new inputs go to %s: %s holds checked-in seeds\n", work, a);
        gArgs.emplace_back(work);
      }
    }
    first = false;
    gArgs.push_back(p.string());
  }
  for (std::string& s : gArgs) gArgv.push_back(s.data());
  gArgv.push_back(nullptr);
  *argc = static_cast<int>(gArgs.size());
  *argv = gArgv.data();
  return 0;
}
