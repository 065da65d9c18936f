// Reads a campaign mission's state file (".st") for a three-step mission and
// marks a step in it. A taken file holds three marks; marking a step changes
// at most its mark and keeps every byte after the marks.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/mission.h"
#include "stream_input.h"

namespace {

std::string folder() {
  static std::string dir = [] {
    char pattern[] = "/tmp/tessarch-fuzz-mission-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

std::vector<uint8_t> readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Windows::XMemoryStream quiet;
  fuzzing::LoadInput(quiet, data, 0);
  const std::string state = folder() + "/m.st";
  {
    std::ofstream out(state, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Windows::XMission mission;
  std::snprintf(mission.name, sizeof(mission.name), "%s/m.msn", folder().c_str());
  mission.nSteps = 3;
  if (mission.LoadMissionState()) {
    if (mission.nScenarios != 3 || !mission.scn_complete) std::abort();
    if (mission.GetCurrentScenario() > 3) std::abort();
  }

  std::ofstream(state, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const int step = size > 0 ? data[0] % 5 : 1;
  if (!Windows::XMission::SaveMissionState(state.c_str(), step)) return 0;
  const std::vector<uint8_t> after = readAll(state);
  if (after.size() != size) std::abort();
  for (size_t i = 0; i < size; ++i) {
    const size_t mark = i / 4;
    if (after[i] != data[i] && (i < 4 || mark != static_cast<size_t>(step))) std::abort();
  }
  return 0;
}
