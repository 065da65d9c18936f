// The system's version and the machine's facts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "platform/base/hardwareinfo.h"
#include "platform/base/videomemory.h"

namespace {

// Checks the system version text, the machine's facts and the choice of a video memory figure. The
// first tests ask the real machine, so apart from fixed version strings they can only check bounds
// and text layout. The last one feeds table rows through a fake renderer to acceleratedVideoMemory
// and compares the size, the explanation and whether a memory query was made at all.
TEST(SysInfo, VersionTextOnOneLine) {
  // Runs before gOSVersion is read, which has to be non-null afterwards.
  Quarn::setupHardwareInfo();
  ASSERT_NE(Quarn::gOSVersion, nullptr);
  EXPECT_NE(std::strchr(Quarn::gOSVersion, '\n'), nullptr);

  char buf[256];
  // The global text contains a line break; this copy must have neither line breaks nor tabs.
  Quarn::getOSVersionString(buf, sizeof buf);
  EXPECT_GT(std::strlen(buf), 0u);
  EXPECT_EQ(std::strchr(buf, '\n'), nullptr);
  EXPECT_EQ(std::strchr(buf, '\t'), nullptr);

  // One byte has room for the terminator only, and the preset 'x' shows that it really is written.
  char one[1] = {'x'};
  Quarn::getOSVersionString(one, 1);
  EXPECT_EQ(one[0], '\0');
}

// Only the first two numbers count, read as one decimal: "6.1.0-13-amd64" gives 6.1 and "10" gives
// 10. Text without a leading number gives 0.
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
  // Speed and video memory may be 0 here, unlike the processor count and the main memory.
  EXPECT_GE(Quarn::getProcessorSpeed(), 0);
  EXPECT_GE(Quarn::getVideoMemoryMegs(nullptr), 0);

  // A null buffer of size 0 asks for the length alone.
  int len = Quarn::getProcessorName(nullptr, 0);
  ASSERT_GT(len, 0);
  char small[3];
  // The full length comes back even when the name is cut, so a caller can detect truncation. Three
  // bytes hold at most two characters and the terminator.
  EXPECT_EQ(Quarn::getProcessorName(small, sizeof small), len);
  EXPECT_EQ(std::strlen(small), std::min<size_t>(2, static_cast<size_t>(len)));
}

// A renderer's answers, as a table row gives them.
struct Answers {
  std::string renderer = {};
  std::optional<bool> accelerated = {};  // empty: GLX_MESA_query_renderer missing
  // Direct unless a row says otherwise, so only the indirect case has to name it.
  bool direct = true;
  // The units differ: the Mesa answer is in megabytes, the other two in kilobytes. A 0 counts as
  // no answer, and the next source is used.
  long long mesaMegs = 0, nvxKilobytes = 0, atiKilobytes = 0;
};

// Answers a row and records whether a video memory query was asked.
class FakeRenderer final : public Quarn::RendererAnswers {
 public:
  explicit FakeRenderer(const Answers& answers) : mAnswers(answers) {}
  std::string name() override { return mAnswers.renderer; }
  std::optional<bool> mesaAccelerated() override { return mAnswers.accelerated; }
  bool direct() override { return mAnswers.direct; }
  // The three memory answers go through asked(), which notes the query; name, flag and directness
  // leave no trace.
  long long mesaVideoMemoryMegs() override { return asked(mAnswers.mesaMegs); }
  long long nvxDedicatedKilobytes() override { return asked(mAnswers.nvxKilobytes); }
  long long atiFreeTextureKilobytes() override { return asked(mAnswers.atiKilobytes); }
  bool memoryAsked() const { return mMemoryAsked; }

 private:
  long long asked(long long answer) {
    mMemoryAsked = true;
    return answer;
  }
  Answers mAnswers;
  bool mMemoryAsked = false;
};

// Only an accelerated renderer's memory counts: the renderer's own flag where
// it answers, else a direct context of no software renderer. A renderer that
// draws on the processor reports the machine's memory and is not asked.
TEST(SysInfo, AcceleratedRendererVideoMemory) {
  const std::string mesa = "llvmpipe (LLVM 15.0.6, 256 bits)";
  // Both names contain "LLVM", yet only the first one draws on the processor, so that word alone
  // cannot mark a software renderer.
  const std::string card = "Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)";
  struct Case {
    Answers renderer = {};
    bool accelerated = false;  // asked its video memory
    // Expected whole megabytes: 6 << 20 kilobytes / 1024 = 6144, and 2047 kilobytes round down to
    // 1. An answer of 1LL << 40 megabytes does not fit an int and is held at INT_MAX.
    int megs = 0;
    std::string source = {};
  } cases[] = {
      {.renderer = {.renderer = mesa, .accelerated = false, .mesaMegs = 24103},
       .source = mesa + " is not hardware-accelerated"},
      {.renderer = {.renderer = mesa, .mesaMegs = 24103},
       .source = mesa + " is a software renderer"},
      {.renderer = {.renderer = "Gallium 0.4 on softpipe"},
       .source = "Gallium 0.4 on softpipe is a software renderer"},
      {.renderer = {.renderer = "Software Rasterizer"},
       .source = "Software Rasterizer is a software renderer"},
      {.renderer = {.renderer = "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits))",
                    .accelerated = false},
       .source = "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits)) is not hardware-accelerated"},
      {.renderer = {.renderer = card, .direct = false, .nvxKilobytes = 8 << 20},
       .source = card + " renders indirectly, taken as not hardware-accelerated"},
      {.renderer = {.renderer = card, .accelerated = true, .mesaMegs = 8192},
       .accelerated = true,
       .megs = 8192,
       .source = "GLX_MESA_query_renderer of " + card},
      // The renderer's own flag outweighs its name.
      {.renderer = {.renderer = "virgl (llvmpipe host)", .accelerated = true, .mesaMegs = 512},
       .accelerated = true,
       .megs = 512,
       .source = "GLX_MESA_query_renderer of virgl (llvmpipe host)"},
      {.renderer = {.renderer = "NVIDIA GeForce GTX 1060/PCIe/SSE2", .nvxKilobytes = 6 << 20},
       .accelerated = true,
       .megs = 6144,
       .source = "GL_NVX_gpu_memory_info of NVIDIA GeForce GTX 1060/PCIe/SSE2"},
      {.renderer = {.renderer = card, .accelerated = true, .atiKilobytes = 2047},
       .accelerated = true,
       .megs = 1,
       .source = "GL_ATI_meminfo (free texture memory) of " + card},
      {.renderer = {.renderer = card, .accelerated = true, .mesaMegs = 1LL << 40},
       .accelerated = true,
       .megs = INT_MAX,
       .source = "GLX_MESA_query_renderer of " + card},
      {.renderer = {.accelerated = true},
       .accelerated = true,
       .source = "an unnamed renderer answers no video memory query"},
  };
  for (const Case& c : cases) {
    // A new fake for each row, so the record of queries starts out false.
    FakeRenderer renderer(c.renderer);
    const Quarn::VideoMemory found = Quarn::acceleratedVideoMemory(renderer);
    EXPECT_EQ(found.megs, c.megs) << c.source;
    EXPECT_EQ(found.source, c.source);
    // Catches a memory query to a rejected renderer even if its answer was then dropped. The last
    // row is the reverse: accelerated and asked, but with no answer, so 0 megabytes.
    EXPECT_EQ(renderer.memoryAsked(), c.accelerated) << c.source;
  }
}

}  // namespace
