// The system's version and the machine's facts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/hardwareinfo.h"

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

}  // namespace
