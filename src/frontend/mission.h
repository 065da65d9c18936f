// A campaign mission: its script (the steps' scenarios, one to nine) and the
// player's progress in the state file beside it ("<mission>.st": a u32 count
// of steps, one u32 mark per step, 1 = won, then optional records a step
// passes on). Short-lived: made for one decision, progress lives on disk.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "rules/board/country.h"

namespace Windows {

class XScriptParser;
class XStream;

// Sizes of the state file.
inline constexpr int MISSION_STATE_WORD = 4;
inline constexpr int MISSION_MAX_STEPS = 9;
// Room of the path and name fields.
inline constexpr int MISSION_PATH_SIZE = 260;

// The state file's name for a mission script's name: the first ".msn"
// replaced by ".st", the rest dropped; empty when there is no ".msn".
std::string MissionStateName(const char* missionName);

class XMission {
 public:
  XMission();
  ~XMission();
  XMission(const XMission&) = delete;
  XMission& operator=(const XMission&) = delete;

  // The folder of the step scenarios (with its final "/").
  void SetPath(const char* folder);
  // Reads the mission script: 1 on success, 0 when it cannot be opened.
  // Steps outside 1..9, a step table of another size and a name of 260
  // characters or more are logged; a name that long is refused (0).
  int Load(const char* scriptName);
  // Reads the state file, creating it when missing; non-zero on success.
  // A count that differs from the script's steps is refused and the file
  // kept. A finished mission is reported as finished (every mark 1) and its
  // file reset to zero marks.
  int LoadMissionState();
  // Writes a fresh state file of nSteps zero marks (through a temporary
  // file); non-zero when written.
  int CreateNewFile(const char* stateFile);
  // Marks the step (from 1) won in the state file, keeping the bytes after
  // the marks; a step outside 1..count changes no mark. Non-zero when the
  // file was read and written again.
  static int SaveMissionState(const char* stateFile, int step);
  // Index of the first step not won, or nScenarios when every one is.
  int GetCurrentScenario();
  // The scenario file of the step (from 0); null past the table. Valid until
  // the next lookup.
  const char* GetNameForScenarioNumber(int index);
  // The "STAGES" value of the script: 0 when it cannot be opened, -1 without
  // "STAGES".
  static int GetNumberOfSteps(const char* scriptName);
  // The steps (from 1) whose scenario saves its country list.
  void MakeClList();
  // Reads records (u32 step, stored country list) from the stream's position
  // until the step's record was read: 1 then, 0 at the end or on a bad list.
  int GetCountryList(XStream* stream, int step);
  // Stores nothing.
  int SaveCountryList(const char*, int, XCountryList*) { return 1; }

  char path[MISSION_PATH_SIZE] = {};
  int nScenarios = 0;
  int nSteps = 0;
  char name[MISSION_PATH_SIZE] = {};
  std::unique_ptr<uint32_t[]> scn_complete;
  std::unique_ptr<XScriptParser> script;
  std::list<int> cl_list;
  XCountryList countries;
};

}  // namespace Windows
