// The system's version and the machine's facts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/base/hardwareinfo.h"
#include "platform/base/videomemory.h"

namespace {

TEST(SysInfo, VersionTextOnOneLine) {
  Quarn::setupHardwareInfo();
  ASSERT_NE(Quarn::gOSVersion, nullptr);
  EXPECT_NE(std::strchr(Quarn::gOSVersion, '\n'), nullptr);

  char buf[256];
  Quarn::getOSVersionString(buf, sizeof buf);
  EXPECT_GT(std::strlen(buf), 0u);
  EXPECT_EQ(std::strchr(buf, '\n'), nullptr);
  EXPECT_EQ(std::strchr(buf, '\t'), nullptr);

  char one[1] = {'x'};
  Quarn::getOSVersionString(one, 1);
  EXPECT_EQ(one[0], '\0');
}

TEST(SysInfo, VersionNumber) {
  EXPECT_FLOAT_EQ(Quarn::parseOSVersion("6.1.0-13-amd64"), 6.1f);
  EXPECT_FLOAT_EQ(Quarn::parseOSVersion("5.15.2"), 5.15f);
  EXPECT_FLOAT_EQ(Quarn::parseOSVersion("10"), 10.0f);
  EXPECT_FLOAT_EQ(Quarn::parseOSVersion("junk"), 0.0f);
  EXPECT_GT(Quarn::getOSVersion(), 1.0f);
}

TEST(SysInfo, MachineFacts) {
  EXPECT_GE(Quarn::getNumProcessors(), 1);
  EXPECT_GT(Quarn::getPhysicalMemoryMegs(), 16);
  EXPECT_GE(Quarn::getProcessorSpeed(), 0);
  EXPECT_GE(Quarn::getVideoMemoryMegs(nullptr), 0);

  int len = Quarn::getProcessorName(nullptr, 0);
  ASSERT_GT(len, 0);
  char small[3];
  EXPECT_EQ(Quarn::getProcessorName(small, sizeof small), len);
  EXPECT_EQ(std::strlen(small), std::min<size_t>(2, static_cast<size_t>(len)));
}

// The kernel's file holds the total in bytes; anything but a positive
// figure of at least a megabyte gives none.
TEST(SysInfo, KernelVideoMemoryFile) {
  char folder[] = "/tmp/tessarch-vram-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/mem_info_vram_total";
  struct Case {
    const char* contents = nullptr;  // null: no file
    int megs = 0;
  } cases[] = {
      {.contents = "268435456\n", .megs = 256},
      {.contents = "8589934592", .megs = 8192},
      {.contents = "99999999999999999999999\n", .megs = INT_MAX},  // past 64 bits
      {.contents = "1048575\n"},
      {.contents = "0\n"},
      {.contents = "-268435456\n"},
      {.contents = "junk\n"},
      {.contents = ""},
      {},
  };
  for (const Case& c : cases) {
    std::remove(path.c_str());
    if (c.contents) std::ofstream(path) << c.contents;
    const Quarn::VideoMemory found = Quarn::kernelVideoMemory(path.c_str());
    const std::string what = c.contents ? c.contents : "(no file)";
    EXPECT_EQ(found.megs, c.megs) << what;
    EXPECT_NE(found.source.find(path), std::string::npos) << what;
    EXPECT_EQ(found.source.find("no figure") == std::string::npos, c.megs > 0) << what;
  }
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace
