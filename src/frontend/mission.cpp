// The campaign mission's script and its state file.
#include "frontend/mission.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "gamescreen/packetitems.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "rules/data/stream.h"
#include "rules/game/scenario.h"
#include "rules/script/scriptparser.h"

namespace Windows {

namespace {

// Puts the lowest byte first whatever the machine's own byte order, so 5 is stored as 05 00 00 00,
// the layout ReadLE takes back in LoadMissionState.
void appendWord(std::string& bytes, uint32_t v) {
  for (int i = 0; i < MISSION_STATE_WORD; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
}

// Shared end of CreateNewFile and SaveMissionState. The failure is logged here with its reason, so
// they only pass the result on.
bool writeState(const char* file, const std::string& bytes) {
  std::string error;
  if (Quarn::writeFileAtomically(file, bytes, 0644, &error)) return true;
  XSmartLog::WriteError("Can't write the mission state \"%s\": %s", file, error.c_str());
  return false;
}

}  // namespace

std::string MissionStateName(const char* missionName) {
  if (!missionName) return {};
  const char* msn = std::strstr(missionName, ".msn");
  if (!msn) return {};
  return std::string(missionName, msn) + ".st";
}

XMission::XMission() = default;

// Defined here rather than in the header, which only forward-declares XScriptParser: the
// unique_ptr needs the complete type to delete it.
XMission::~XMission() {
  countries.Clear();
}

// A null folder becomes an empty one, and a text over 259 characters is cut. MakeClList joins this
// text and the step's file name with nothing between.
void XMission::SetPath(const char* folder) {
  std::snprintf(path, sizeof(path), "%s", folder ? folder : "");
}

// Must come before LoadMissionState, which depends on the name and nSteps set here. The name is
// stored last, so it stays empty if a first load fails, and LoadMissionState then refuses.
int XMission::Load(const char* scriptName) {
  if (!scriptName) scriptName = "";
  if (!std::strstr(scriptName, ".msn")) QN_assert_failed("result", __FILE__, __LINE__);
  script = std::make_unique<XScriptParser>();
  if (!script->OpenScript(scriptName)) return 0;
  nSteps = script->GetScenariosInMission();
  if (!(nSteps < 10 && nSteps > 0))
    QN_assert_failed("nSteps < 10 && nSteps > 0", __FILE__, __LINE__);
  const int n = script->MakeScenariosNameTable();
  if (n != nSteps) QN_assert_failed("n == nSteps", __FILE__, __LINE__);
  // Tested before the copy, because snprintf would cut the name silently: 259 characters and the
  // final zero just fill the field.
  if (std::strlen(scriptName) >= MISSION_PATH_SIZE) {
    QN_assert_failed("strlen(name) < _MAX_PATH", __FILE__, __LINE__);
    return 0;
  }
  std::snprintf(name, sizeof(name), "%s", scriptName);
  return 1;
}

int XMission::LoadMissionState() {
  if (!name[0]) return 0;
  const std::string stateFile = MissionStateName(name);
  if (stateFile.empty()) {
    QN_assert_failed("msn", __FILE__, __LINE__);
    return 0;
  }
  XFileStream file;
  if (!file.Open(stateFile.c_str(), XFileStream::OPEN_READ)) {
    // A file that can't be opened is created and then read like an old one, so the marks in memory
    // are filled in one place only.
    if (!CreateNewFile(stateFile.c_str())) return 0;
    if (!file.Open(stateFile.c_str(), XFileStream::OPEN_READ)) return 0;
  }
  uint32_t count = 0;
  // A file too short for its count is replaced by a fresh one, yet this call still fails, with no
  // marks loaded.
  if (!ReadLE(&file, &count)) {
    file.Close();
    CreateNewFile(stateFile.c_str());
    return 0;
  }
  // The limit of 9 also covers a negative nSteps: -1 casts to 4294967295 and would match such a
  // count. It bounds the allocation below too.
  if (count == 0 || count != static_cast<uint32_t>(nSteps) || count > MISSION_MAX_STEPS) {
    XSmartLog::WriteError("Mission state \"%s\" holds %u steps, the mission %d", stateFile.c_str(),
                          count, nSteps);
    QN_assert_failed("0", __FILE__, __LINE__);
    return 0;
  }
  nScenarios = static_cast<int>(count);
  scn_complete = std::make_unique<uint32_t[]>(count);
  for (uint32_t i = 0; i < count; ++i)
    if (!ReadLE(&file, &scn_complete[i])) return 0;
  file.Close();
  // Only the file is reset. The marks in memory stay 1, so the caller still sees
  // GetCurrentScenario() equal to nSteps, while the next load starts at step 0.
  if (GetCurrentScenario() == nSteps) return CreateNewFile(stateFile.c_str());
  return 1;
}

// Three steps give 16 bytes: the count 3 and three zero words. Records that followed the marks in
// an older file are dropped.
int XMission::CreateNewFile(const char* stateFile) {
  if (nSteps < 0 || nSteps > MISSION_MAX_STEPS) {
    XSmartLog::WriteError("Mission state \"%s\": %d steps is no mission", stateFile, nSteps);
    return 0;
  }
  std::string bytes;
  appendWord(bytes, static_cast<uint32_t>(nSteps));
  for (int i = 0; i < nSteps; ++i) appendWord(bytes, 0);
  return writeState(stateFile, bytes) ? 1 : 0;
}

int XMission::SaveMissionState(const char* stateFile, int step) {
  XFileStream file;
  if (!stateFile || !file.Open(stateFile, XFileStream::OPEN_READ)) return 0;
  const int size = file.Size();
  std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  const bool read = size > 0 && file.Read(bytes.data(), size);
  file.Close();
  if (!read || size < MISSION_STATE_WORD) return 0;
  // The marks the file holds, up to its count; every other byte stays.
  const uint32_t count = WordAt(reinterpret_cast<const BYTE*>(bytes.data()));
  // The count may promise more marks than the file has. A size of 14 holds (14 - 4) / 4 = 2 whole
  // marks, so step 3 is left alone even when the count says 3.
  const int64_t held = (size - MISSION_STATE_WORD) / MISSION_STATE_WORD;
  if (step >= 1 && step <= static_cast<int64_t>(count) && step <= held) {
    // Steps count from 1 and the count takes the first word, so the step is also the word's index:
    // step 1 is at byte 4, step 3 at byte 12.
    const size_t at = static_cast<size_t>(MISSION_STATE_WORD * step);
    for (int i = 0; i < MISSION_STATE_WORD; ++i) bytes[at + i] = i == 0 ? 1 : 0;
  }
  return writeState(stateFile, bytes) ? 1 : 0;
}

// Needs a successful LoadMissionState. The first zero decides, whatever follows: marks 1, 0, 1
// give 1.
int XMission::GetCurrentScenario() {
  if (!scn_complete) QN_assert_failed("scn_complete", __FILE__, __LINE__);
  if (!nScenarios) QN_assert_failed("nScenarios", __FILE__, __LINE__);
  if (!scn_complete) return nScenarios;
  for (int i = 0; i < nScenarios; ++i)
    if (scn_complete[i] == 0) return i;
  return nScenarios;
}

const char* XMission::GetNameForScenarioNumber(int index) {
  if (!script || index < 0) return nullptr;
  return script->GetStageName(index);
}

int XMission::GetNumberOfSteps(const char* scriptName) {
  XScriptParser parser;
  if (!scriptName || !parser.OpenScript(scriptName)) return 0;
  return parser.GetScenariosInMission();
}

// Needs Load for the step names and SetPath for their folder. A step whose scenario can't be
// opened is logged and passed over, and the later ones are still checked.
void XMission::MakeClList() {
  cl_list.clear();
  for (int i = 0; i < nSteps; ++i) {
    const char* step = GetNameForScenarioNumber(i);
    const std::string file = std::string(path) + (step ? step : "");
    XScriptParser parser;
    if (!step || !parser.OpenScript(file.c_str())) {
      QN_assert_failed("n", __FILE__, __LINE__);
      continue;
    }
    XScenario scenario(nullptr);
    parser.IsNeedSaveCL(&scenario);
    if (scenario.bSaveCountryList) cl_list.push_back(i + 1);
  }
}

// Records of other steps are restored into countries as well, since reading a list is what brings
// the stream to the next record. Use countries only after a result of 1.
int XMission::GetCountryList(XStream* stream, int step) {
  if (!stream) return 0;
  for (;;) {
    uint32_t recordStep = 0;
    if (!ReadLE(stream, &recordStep)) return 0;
    if (!countries.Restore(stream)) return 0;
    // Compared as signed 64-bit values, so a step of -1 can't match a stored 4294967295.
    if (static_cast<int64_t>(recordStep) == step) return 1;
  }
}

}  // namespace Windows
