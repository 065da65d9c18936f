// Sounds, attention requests, the cursor call and web addresses.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/shell/entry.h"
#include "platform/shell/windowcore.h"
#include "platform/system/sysmedia.h"
#include "platform/window/gamewindow.h"

namespace {

namespace fs = std::filesystem;

// Checks the shell's calls to the desktop: opening web addresses, playing sounds, flashing a
// window and showing the cursor. For addresses, WebAddressTest installs recordingOpener in place
// of the browser, and the two globals here carry what it received and what it should answer. The
// sound tests write small files into a temporary folder and play them through OpenAL's null driver
// unless the environment names another. The opener and the window wrapper are set globally, so the
// tests take them out again when done.
std::vector<std::string> gOpened;
// The opener's answer: 1 stands for an address that was opened, 0 for one the browser refused.
int gOpenerResult = 1;

int recordingOpener(const char* address) {
  gOpened.push_back(address);
  return gOpenerResult;
}

class WebAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals outlive a single test, so records from an earlier one are dropped before the
    // opener is installed.
    gOpened.clear();
    gOpenerResult = 1;
    Quarn::setURLOpener(&recordingOpener);
  }
  void TearDown() override { Quarn::setURLOpener(nullptr); }
};

TEST_F(WebAddressTest, AcceptedAddresses) {
  struct Case {
    const char* text;
    const char* opened;
  };
  const Case cases[] = {
      {"www.example.com", "http://www.example.com"},
      {"example.com/path?q=1#top", "http://example.com/path?q=1#top"},
      {"localhost:8080/x", "http://localhost:8080/x"},
      {"https://example.com/a", "https://example.com/a"},
      {"http://example.com", "http://example.com"},
      {"HTTP://Example.com/", "HTTP://Example.com/"},
      {"http://user@example.com:81/", "http://user@example.com:81/"},
      {"http://[::1]:8080/", "http://[::1]:8080/"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"mailto:a@b.c?subject=Hi%20there", "mailto:a@b.c?subject=Hi%20there"},
  };
  for (const Case& c : cases) {
    gOpened.clear();
    EXPECT_EQ(Quarn::OpenURLInBrowser(c.text), 1) << c.text;
    ASSERT_EQ(gOpened.size(), 1u) << c.text;
    EXPECT_EQ(gOpened[0], c.opened);
  }
}

TEST_F(WebAddressTest, RefusedAddressesNeverReachTheBrowser) {
  const char* refused[] = {
      "",
      "file:///etc/passwd",
      "ftp://example.com/",
      "javascript:alert(1)",
      "data:text/html,hi",
      "http://",
      "https:///path",
      "http://exa mple.com",
      "http://example.com/a b",
      "example.com;rm -rf ~",
      "http://example.com:80a/",
      "http://example.com:/",
      "http://[::1/",
      "-e http://example.com",
      "http://example.com/\n",
      "http://exa\"mple.com",
      "http://example.com/`id`",
      "mailto:",
      "mailto:a@b.c |id",
  };
  for (const char* text : refused) {
    EXPECT_EQ(Quarn::OpenURLInBrowser(text), 0) << text;
  }
  EXPECT_EQ(Quarn::OpenURLInBrowser(nullptr), 0);
  // The recorder would have answered 1, so the zeros above come from the check made before the
  // opener is called.
  EXPECT_TRUE(gOpened.empty());
}

TEST_F(WebAddressTest, BrowserRefusalIsReported) {
  gOpenerResult = 0;
  EXPECT_EQ(Quarn::OpenURLInBrowser("https://example.com/"), 0);
  // One recorded call together with a result of 0 shows that the address passed the check, and
  // that the refusal was handed back without a second try.
  EXPECT_EQ(gOpened.size(), 1u);
}

TEST_F(WebAddressTest, ShellExecuteOpensOnlyForOpen) {
  EXPECT_EQ(Windows::ShellExecuteA(nullptr, "print", "example.com", nullptr, nullptr, 1), nullptr);
  EXPECT_EQ(Windows::ShellExecuteA(nullptr, nullptr, "example.com", nullptr, nullptr, 1), nullptr);
  EXPECT_EQ(Windows::ShellExecuteA(nullptr, "OPEN", "example.com", nullptr, nullptr, 1), nullptr);
  // ShellExecuteA returns null in these tests whether or not it opens something, so only the
  // recorded list tells the cases apart. The verb must be exactly "open": capitals or null do not
  // count.
  EXPECT_TRUE(gOpened.empty());
  // A pseudo handle is a value, never followed.
  EXPECT_EQ(
      Windows::ShellExecuteA(Windows::pseudoWindow(-5), "open", "example.com", nullptr, nullptr, 1),
      nullptr);
  ASSERT_EQ(gOpened.size(), 1u);
  EXPECT_EQ(gOpened[0], "http://example.com");
  EXPECT_EQ(Windows::ShellExecuteA(nullptr, "open", "file:///bin/sh", nullptr, nullptr, 1),
            nullptr);
  EXPECT_EQ(gOpened.size(), 1u);
}

// A minimal PCM WAV file: 0.05 s of 8-bit mono silence at 8000 Hz.
void writeWav(const fs::path& path) {
  const uint32_t samples = 400;
  std::string b;
  auto u32 = [&b](uint32_t v) {
    // WAV numbers are stored with the low byte first, so 8000, which is 0x1F40, becomes 40 1F 00
    // 00.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&b](uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
  };
  b += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 36 bytes of remaining headers and 400 samples
  // give 436, in a file of 444 bytes.
  u32(36 + samples);
  b += "WAVEfmt ";
  u32(16);
  u16(1);     // PCM
  u16(1);     // mono
  u32(8000);  // rate
  u32(8000);  // bytes per second
  u16(1);     // block align
  u16(8);     // bits
  b += "data";
  u32(samples);
  // 8-bit samples are unsigned, so silence is the middle value 0x80 and not 0.
  b.append(samples, static_cast<char>(0x80));
  FILE* f = std::fopen(path.c_str(), "wb");
  // A fatal assertion returns from this helper only; the calling test carries on.
  ASSERT_NE(f, nullptr);
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    char pattern[] = "/tmp/tessarch-sound-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = pattern;
  }
  void TearDown() override {
    Quarn::shutdownSimpleSound();
    std::error_code ec;
    fs::remove_all(mDir, ec);
  }
  fs::path mDir;
};

TEST_F(SoundTest, PlaysAFileAndRefusesMissingOrBadOnes) {
  writeWav(mDir / "beep.wav");
  EXPECT_EQ(Windows::PlaySoundA((mDir / "beep.wav").c_str(), nullptr, 0), 1);
  // Windows separators are accepted.
  std::string winPath = (mDir / "beep.wav").string();
  for (char& c : winPath) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(Windows::PlaySoundA(winPath.c_str(), nullptr, 0), 1);
  // The first sound may already have finished by now, so only the upper limit is certain.
  EXPECT_LE(Quarn::simpleSoundsPlaying(), 2);

  EXPECT_EQ(Windows::PlaySoundA((mDir / "missing.wav").c_str(), nullptr, 0), 0);
  EXPECT_EQ(Windows::PlaySoundA(nullptr, nullptr, 0), 0);
  EXPECT_EQ(Windows::PlaySoundA("", nullptr, 0), 0);
  FILE* f = std::fopen((mDir / "bad.wav").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("RIFF\x10\0\0\0WAVEjunkjunk", f);
  std::fclose(f);
  EXPECT_EQ(Windows::PlaySoundA((mDir / "bad.wav").c_str(), nullptr, 0), 0);

  // Finished sounds are freed.
  for (int i = 0; i < 100 && Quarn::simpleSoundsPlaying() > 0; ++i) usleep(20000);
  EXPECT_EQ(Quarn::simpleSoundsPlaying(), 0);
}

TEST(AttentionTest, PseudoHandlesAreValuesAndNoWindowIsNeeded) {
  for (intptr_t handle : {-1, -4, -5, -20, 0}) {
    EXPECT_EQ(Windows::FlashWindow(Windows::pseudoWindow(handle), 1), 1) << handle;
  }
}

// A window object that has a view but no window on screen.
class ViewOnlyWrapper : public Quarn::GameWindowWrapper {
 public:
  void close() override {}
  void startTemporaryWindowedMode() override {}
  void doneTemporaryWindowedMode() override {}
  void startWaitState() override {}
  void doneWaitState() override {}
  Quarn::GameSubWindow* getGameWindow() override { return nullptr; }
  // The pointer leads into this object, so the wrapper must not be destroyed while it is still
  // registered.
  Quarn::GameOpenGLView* getResponder() override { return &view; }
  Quarn::GameOpenGLView view;
};

TEST(CursorTest, ShowCursorAlwaysAnswersZero) {
  // The first two calls are meant to run without a wrapper, so one left behind by another test
  // would spoil them.
  ASSERT_EQ(Quarn::getGameWindowWrapper(), nullptr);
  EXPECT_EQ(Windows::ShowCursor(1), 0);
  EXPECT_EQ(Windows::ShowCursor(0), 0);
  ViewOnlyWrapper wrapper;
  Quarn::setGameWindowWrapper(&wrapper);
  EXPECT_EQ(Windows::ShowCursor(0), 0);
  EXPECT_EQ(Windows::ShowCursor(1), 0);
  // The wrapper is a local object; it is unregistered before it goes out of scope, or the global
  // pointer would dangle.
  Quarn::setGameWindowWrapper(nullptr);
}

}  // namespace
