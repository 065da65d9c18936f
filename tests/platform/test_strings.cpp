// The Microsoft C library's string calls, case folding and the fixed results of the Win32 stubs.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/logging.h"
#include "platform/base/stubs.h"
#include "platform/settings/prefs.h"
#include "platform/settings_env.h"
#include "platform/win32/strings.h"
#include "platform/win32/textcase.h"

namespace {

// Pins down exact results of the string calls, the case folding and the Win32 stubs, so that a
// change in any return value shows up here. Most tests call a function on a local buffer and
// compare both the result and the buffer. The debug-output test reads captured log lines instead,
// and the GDI test counts calls through a recording object.
TEST(Strings, ItoaDecimalAndHex) {
  char buf[32];
  EXPECT_STREQ(itoa(255, buf, 16), "ff");
  EXPECT_STREQ(itoa(-5, buf, 10), "-5");
  EXPECT_STREQ(Windows::itoa(0, buf, 10), "0");
  // FAIL() returns from the test if the call comes back, so reaching the catch block is the only
  // way to pass.
  try {
    itoa(8, buf, 8);
    FAIL() << "radix 8 accepted";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Unknown base value.");
  }
}

// Results are exactly -1, 0 or 1, and letters compare after folding: by raw bytes "apple" (97)
// would sort after "Banana" (66), but folded it comes first. A string that is a prefix of the
// other is the smaller.
TEST(Strings, StricmpTable) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"HELLO", "hello", 0}, {"apple", "Banana", -1}, {"Banana", "apple", 1},
      {"abc", "abcd", -1},   {"abcd", "ABC", 1},      {"", "", 0},
      {"", "a", -1},         {"a1", "A2", -1},        {"Zeta", "zetA", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stricmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(Windows::stricmp(c.a, c.b), c.expected);
  }
  // Never the difference of the characters.
  EXPECT_EQ(stricmp("a", "z"), -1);
}

TEST(Strings, StrnicmpStopsAfterN) {
  EXPECT_EQ(strnicmp("abcX", "ABCy", 3), 0);
  EXPECT_EQ(strnicmp("abcX", "ABCy", 4), -1);
  EXPECT_EQ(strnicmp("x", "y", 0), 0);
  // The terminator ends the comparison before the limit of 5 does, and the shorter string counts
  // as less.
  EXPECT_EQ(strnicmp("ab", "abc", 5), -1);
}

TEST(Strings, CaseChangeLeavesOtherCharacters) {
  // A writable array, because both calls change the text in place; the second works on the output
  // of the first.
  char text[] = "Map-12_ok!";
  EXPECT_STREQ(strupr(text), "MAP-12_OK!");
  EXPECT_STREQ(strlwr(text), "map-12_ok!");
}

TEST(Strings, CaseFoldingChangesOnlyTheCapitalsAToZ) {
  // The characters @ [ ` { sit just outside A-Z and a-z, so an off-by-one range would change them.
  // 0xC4 and 0xE4 are a capital and small pair in Latin-1, which a locale-aware fold would merge.
  EXPECT_EQ(Quarn::foldedCase("@AZ[`az{09\xC4\xE4"), "@az[`az{09\xC4\xE4");
  char text[] = "Data\\MAP.Ini";
  EXPECT_STREQ(Quarn::foldCaseInPlace(text), "data\\map.ini");
  // The name hash folds alike; bytes above 127 count as they are.
  EXPECT_EQ(vGetHash("\xC4"), 0xC4u);
  EXPECT_EQ(vGetHash("Q\xC4"), vGetHash("q\xC4"));
  EXPECT_EQ(vGetHash(nullptr), 0u);
}

TEST(Strings, CopyConcatAndNoOps) {
  char buf[16];
  Windows::lstrcpyA(buf, "ab");
  EXPECT_STREQ(Windows::lstrcatA(buf, "cd"), "abcd");
  // strnset writes nothing: a real fill of 2 would give "xxcd".
  EXPECT_STREQ(strnset(buf, 'x', 2), "abcd");
  EXPECT_EQ(SwapShortMemory(buf), 1);
  EXPECT_EQ(SwapShortMemory(nullptr), 0);
}

class StubLog : public testenv::SettingsTest {};

TEST_F(StubLog, OutputDebugStringIsNotAFormat) {
  // The stub file's logger reads its level on its first line.
  ASSERT_EQ(Quarn::Prefs::instance()->set("logging", "stubs.cpp", "1"), 1);
  // The %d has no argument to match it, so used as a format the text could not come out unchanged.
  Windows::OutputDebugStringA("100%d done");
  std::vector<std::string> lines = testenv::takeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "DEBUG [stubs.cpp] 100%d done");
}

TEST(Stubs, FixedResults) {
  EXPECT_EQ(Windows::MapVirtualKeyExA(65, 0, nullptr), 65u);
  EXPECT_EQ(Windows::GetFocus(), reinterpret_cast<Windows::HWND>(static_cast<intptr_t>(-1)));
  EXPECT_EQ(Windows::LoadImageA(nullptr, "x", 0, 0, 0, 0),
            reinterpret_cast<Windows::HANDLE>(static_cast<intptr_t>(-1)));
  EXPECT_EQ(Windows::CopyFileA("a", "b", 0), 0);
  EXPECT_EQ(Windows::CompareFileTime(nullptr, nullptr), 0);

  // Buffers and structs in this test start with known contents, which tells an untouched output
  // from one that was written.
  char dir[8] = "keep";
  EXPECT_EQ(Windows::GetCurrentDirectoryA(sizeof dir, dir), 0u);
  EXPECT_STREQ(dir, "keep");

  Windows::RECT r{1, 2, 3, 4};
  EXPECT_EQ(Windows::InflateRect(&r, 5, 5), 0);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(Windows::SetRect(&r, 10, 20, 30, 40), 1);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom, 40);

  Windows::MEMORYSTATUS m;
  // Filling with 0xff proves that the zero fields below are written by the call and not left over.
  // The available memory is 512 * 1024 * 1024 bytes.
  std::memset(&m, 0xff, sizeof m);
  Windows::GlobalMemoryStatus(&m);
  EXPECT_EQ(m.dwAvailPhys, 536870912u);
  EXPECT_EQ(m.dwLength, 0u);
  EXPECT_EQ(m.dwTotalPhys, 0u);

  wchar_t w[4] = L"abc";
  Windows::wstrdate(w);
  EXPECT_EQ(w[0], 0);

  char err[8] = "x";
  EXPECT_EQ(Windows::D3DXGetErrorStringA(5, err, sizeof err), 0);
  EXPECT_STREQ(err, "");
  EXPECT_GT(std::strlen(Windows::GetCommandLineA()), 0u);
}

struct RecordingObject : Quarn::GDIObjectImp {
  // Static, because the deletion count is read after the object is gone.
  static int selected;
  static int deleted;
  void select(Quarn::HDCImp*) override { ++selected; }
  ~RecordingObject() override { ++deleted; }
};
int RecordingObject::selected = 0;
int RecordingObject::deleted = 0;

TEST(Stubs, GdiObjects) {
  Quarn::HDCImp dc;
  auto* obj = new RecordingObject;
  // Without a device context nothing is selected: the count is still 1 after the second call.
  EXPECT_EQ(Windows::SelectObject(nullptr, obj), nullptr);
  EXPECT_EQ(Windows::SelectObject(&dc, obj), obj);
  EXPECT_EQ(RecordingObject::selected, 1);
  EXPECT_EQ(Windows::DeleteObject(nullptr), 0);
  // DeleteObject takes ownership and frees the object, so obj must not be used after this.
  EXPECT_EQ(Windows::DeleteObject(obj), 1);
  EXPECT_EQ(RecordingObject::deleted, 1);
}

}  // namespace
