// Facts about the machine that the engine's settings choose by: processors,
// memory, video memory and whether the system is current. Read from the
// platform once; tests install their own.
#pragma once

namespace Windows {

struct enMachineFacts {
  int processors = 1;
  char processorName[51] = {};
  float processorMHz = 0.0f;  // clock of one processor
  int memoryMegs = 0;
  int videoMegs = 0;
  // Where videoMegs came from (the renderer's query), or why it is 0 (a
  // renderer that is not hardware-accelerated, no query answering).
  char videoSource[192] = {};
  // The running kernel (6.x) is never an "old system": the rules for systems
  // below 10.3 do not apply to it. Tests clear this to see those rules.
  bool currentSystem = true;
  char osVersion[256] = {};
};

// The installed facts, else the platform's (read at the first call).
const enMachineFacts& machineFacts();
// Installs facts (copied); null goes back to the platform's.
void setMachineFacts(const enMachineFacts* facts);

// The processor name of the last getCPUInfo, at most 50 characters.
extern char CPUstring[51];
// Fills CPUstring, logs "Processor(s): ..." and returns the processor rate
// in MHz summed over all processors.
float getCPUInfo();
// The video memory of the display in bytes.
float getVideoMemoryAmount();

}  // namespace Windows
