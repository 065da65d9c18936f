// Facts about the machine for the engine's start-up report.
#pragma once

namespace Quarn {

// The system description kept by setupHardwareInfo; null before it ran.
extern char* gOSVersion;
// 1 when the processor has a vector unit; set by checkAltivec.
extern int gAltivec;

// Collects the system description (kernel, distribution, machine). Called
// once by the shell at launch; later calls keep the first result.
void setupHardwareInfo();
// The description on one line (line feeds and tabs become blanks), at most
// size - 1 bytes; empty before setupHardwareInfo.
void getOSVersionString(char* buffer, int size);
// The kernel version as major + minor (6.1 for "6.1.0", 5.15 for "5.15.2");
// logged at info level.
float getOSVersion();
int getNumProcessors();
// Processor clock in MHz; 0 when the system does not say.
int getProcessorSpeed();
// Copies the processor architecture's name (at most size - 1 characters) when
// buffer is not null; returns the name's full length.
int getProcessorName(char* buffer, int size);
int getPhysicalMemoryMegs();
// Video memory in MB of the display's renderer when it is
// hardware-accelerated (queryVideoMemory); 0 when it is not or nothing
// answers. The argument plays no role.
int getVideoMemoryMegs(void* display);
void checkAltivec();

// The version number of a "major.minor..." text, as getOSVersion reads it.
float parseOSVersion(const char* release);

}  // namespace Quarn
