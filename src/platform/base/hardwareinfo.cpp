// The machine's facts for the start-up report: system version, processors and memory.
#include "platform/base/hardwareinfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/base/logging.h"
#include "platform/base/videomemory.h"

namespace Quarn {

namespace {

// Gathers facts about the machine from uname, sysconf and text files under /etc, /proc and /sys.
// setupHardwareInfo builds one block of text and keeps it in gOSVersion; getOSVersionString only
// copies that block, so setup has to come first. The numeric queries do not depend on setup. A
// fact that cannot be read becomes a fallback value (0, 1 or "unknown"), not an error.
Logging hardwareInfoLog("code", sourceFileBaseName(__FILE__), 4);
std::once_flag gSetupOnce;

// A file that cannot be opened gives an empty string, just like an empty first line.
std::string firstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string distributionName() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) == 0) {
      std::string v = line.substr(12);
      // Quotes go only when the same one stands at both ends. The size test keeps a lone quote
      // from counting as both.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  return "unknown";
}

}  // namespace

char* gOSVersion = nullptr;
int gAltivec = 0;

void setupHardwareInfo() {
  std::call_once(gSetupOnce, [] {
    utsname u;
    std::ostringstream text;
    if (uname(&u) == 0) {
      text << "System:\t" << u.sysname << "\n"
           << "Release:\t" << u.release << "\n"
           << "Machine:\t" << u.machine << "\n";
    }
    text << "Distribution:\t" << distributionName() << "\n";
    std::string s = text.str();
    char* copy = static_cast<char*>(std::malloc(s.size() + 1));
    // Returning here still uses up the once flag, so gOSVersion then stays null for the life of
    // the process.
    if (!copy) return;
    std::memcpy(copy, s.c_str(), s.size() + 1);
    gOSVersion = copy;
  });
}

void getOSVersionString(char* buffer, int size) {
  if (!buffer || size <= 0) return;
  // strncpy adds no terminator when it cuts the text; the zeroed last byte supplies it.
  std::memset(buffer, 0, static_cast<size_t>(size));
  if (!gOSVersion) return;
  std::strncpy(buffer, gOSVersion, static_cast<size_t>(size - 1));
  for (char* p = buffer; *p; ++p)
    if (*p == '\n' || *p == '\t') *p = ' ';
}

// Minor digits are added as decimals, four at most: "5.15.2" gives 5 + 0.1 + 0.05 = 5.15. "6.10"
// and "6.1" therefore both give 6.1.
float parseOSVersion(const char* release) {
  if (!release) return 0.0f;
  char* end = nullptr;
  long major = std::strtol(release, &end, 10);
  if (end == release || major < 0) return 0.0f;
  float value = static_cast<float>(major);
  if (*end == '.' && std::isdigit(static_cast<unsigned char>(end[1]))) {
    const char* m = end + 1;
    float scale = 0.1f;
    for (int i = 0; i < 4 && std::isdigit(static_cast<unsigned char>(m[i])); ++i) {
      value += static_cast<float>(m[i] - '0') * scale;
      scale /= 10.0f;
    }
  }
  return value;
}

float getOSVersion() {
  utsname u;
  float v = uname(&u) == 0 ? parseOSVersion(u.release) : 0.0f;
  hardwareInfoLog.info("macOSXVersion %f", static_cast<double>(v));
  return v;
}

int getNumProcessors() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf reports failure as -1; the result is at least 1.
  return n > 0 ? static_cast<int>(n) : 1;
}

int getProcessorSpeed() {
  std::string khz = firstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  if (!khz.empty()) {
    long v = std::strtol(khz.c_str(), nullptr, 10);
    // The file holds kHz: 3600000 becomes 3600 MHz.
    if (v > 0) return static_cast<int>(v / 1000);
  }
  // Without a cpufreq value, the first "cpu MHz" line decides, its fraction dropped.
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("cpu MHz", 0) == 0) {
      size_t colon = line.find(':');
      if (colon != std::string::npos) return static_cast<int>(std::atof(line.c_str() + colon + 1));
    }
  }
  return 0;
}

int getProcessorName(char* buffer, int size) {
  utsname u;
  const char* name = uname(&u) == 0 ? u.machine : "unknown";
  size_t len = std::strlen(name);
  if (buffer && size > 0) {
    // With size 4, "x86_64" is stored as "x86" and 6 is returned, so a caller can detect the cut.
    size_t n = len < static_cast<size_t>(size - 1) ? len : static_cast<size_t>(size - 1);
    std::memcpy(buffer, name, n);
    buffer[n] = '\0';
  }
  return static_cast<int>(len);
}

int getPhysicalMemoryMegs() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 0;
  // Multiplied in 64 bits before dividing: 4194304 pages of 4096 bytes give 16384.
  return static_cast<int>(static_cast<unsigned long long>(pages) *
                          static_cast<unsigned long long>(page) / 1048576ull);
}

int getVideoMemoryMegs(void*) {
  return queryVideoMemory().megs;
}

// Settled by the target compiled for; the processor is not asked at run time.
void checkAltivec() {
#if defined(__SSE2__) || defined(__ARM_NEON) || defined(__ALTIVEC__)
  gAltivec = 1;
#else
  gAltivec = 0;
#endif
}

}  // namespace Quarn
