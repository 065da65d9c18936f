// Fuzzes the readers of "profile.bin" and "complete.bin" in a working folder
// of the target's own: the first byte picks the file, the rest is its
// content. A profile is read whole or not at all (the open one stays), every
// field ends inside its width; "complete.bin" gives whole records only.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/profiles/playerprofile.h"
#include "frontend/scenarios/scenariolist.h"
#include "platform/base/logging.h"

namespace {

void Quiet(const char*) {}

// A folder of this process, made the working folder once; the credential
// store's settings folder lies inside it.
void enterWorkFolder() {
  static bool done = false;
  if (done) return;
  char tmpl[] = "/tmp/tessarch-fuzz-profile-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  std::filesystem::current_path(tmpl);
  std::filesystem::create_directories("save/f");
  setenv("XDG_CONFIG_HOME", (std::string(tmpl) + "/config").c_str(), 1);
  done = true;
}

void writeBytes(const char* path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  Quarn::setLogSink(&Quiet);
  enterWorkFolder();
  using namespace Windows;
  if (data[0] & 1) {
    writeBytes("save/f/profile.bin", data + 1, size - 1);
    XPlayerProfile::CloseProfile();
    std::strcpy(XPlayerProfile::profile.alias, "before");
    const int read = XPlayerProfile::OpenProfile("f");
    if (read != (size - 1 >= sizeof(P_PROFILE) ? 1 : 0)) __builtin_trap();
    const P_PROFILE& p = XPlayerProfile::profile;
    if (!read && std::strcmp(p.alias, "before") != 0) __builtin_trap();
    if (p.name[31] || p.alias[31] || p.password[14] || p.country[31] || p.email[255])
      __builtin_trap();
    return 0;
  }
  writeBytes(kCompleteFile, data + 1, size - 1);
  std::vector<COMPLETE_SCENARIO> records;
  if (!ReadCompleteRecords(&records, nullptr, nullptr)) return 0;
  for (const COMPLETE_SCENARIO& r : records)
    if (r.name[255] || r.campaign[255]) __builtin_trap();
  if (records.size() > size / kCompleteOldNameBytes + 1) __builtin_trap();
  return 0;
}
