// The settings store: reading, writing, the defaults layer and the file format.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/settings/prefs.h"
#include "platform/settings/prefs_io.h"
#include "settings_env.h"

namespace {

using Quarn::PrefValue;
using testenv::plist;
using testenv::readFile;
using testenv::takeLines;
using testenv::writeFile;
using Lines = std::vector<std::string>;

// Checks how settings are layered, saved and parsed. A read takes the user's value first, then the
// one from the defaults file, then the caller's default, while a write goes to the user's store
// file. The private-profile calls reach the same store, with the file name and section joined into
// one section name. Tests confirm a write by reading it back, by reading again after restart(), or
// by parsing the file itself.
class PrefsTest : public testenv::SettingsTest {
 protected:
  // The user's store as it is on disk.
  PrefValue storeOnDisk() {
    // Parses the file itself, so a test sees what was really saved and not what the store holds in
    // memory.
    std::string text = readFile(storeFile());
    PrefValue root;
    std::string error;
    // An ASSERT_ macro would not compile here: on failure it returns without a value, and this
    // method must return a PrefValue.
    EXPECT_TRUE(Quarn::parsePlist(text.data(), text.size(), &root, &error)) << error;
    return root;
  }

  std::string readProfile(const char* section, const char* key, const char* file,
                          const char* def = "") {
    // Starts as an empty string, so the result is defined even when the call writes nothing. Texts
    // longer than 255 characters would come back cut.
    char buffer[256] = "";
    Windows::GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, file);
    return buffer;
  }
};

// ---------------------------------------------------------------------------
// Private-profile calls

TEST_F(PrefsTest, WriteThenReadAndSectionNaming) {
  EXPECT_EQ(Windows::GetPrivateProfileIntA("Graphix", "SkipAll", 0, "./settings.ini"), 0);
  EXPECT_EQ(Windows::WritePrivateProfileStringA("Graphix", "SkipAll", "1", "./settings.ini"), 1);
  EXPECT_EQ(Windows::GetPrivateProfileIntA("Graphix", "SkipAll", 0, "./settings.ini"), 1);

  PrefValue root = storeOnDisk();
  ASSERT_TRUE(root.isDict());
  // File name and section are joined with '#'. The value stays the text "1" on disk, although it
  // is read as an integer above.
  ASSERT_TRUE(root.dict.count("settings.ini#Graphix"));
  EXPECT_EQ(root.dict["settings.ini#Graphix"].dict["SkipAll"], PrefValue::makeString("1"));

  // The folder part plays no role; "\" and "/" both separate.
  EXPECT_EQ(readProfile("Graphix", "SkipAll", ".\\settings.ini"), "1");
  EXPECT_EQ(readProfile("Graphix", "SkipAll", "/elsewhere/settings.ini"), "1");
  EXPECT_EQ(readProfile("Graphix", "SkipAll", "settings.ini"), "1");
  // The file name does count: music.ini has no Graphix section of its own, so the caller's default
  // comes back.
  EXPECT_EQ(readProfile("Graphix", "SkipAll", "./music.ini", "none"), "none");
}

TEST_F(PrefsTest, SectionNamesAndKeysAreCaseSensitive) {
  ASSERT_EQ(Windows::WritePrivateProfileStringA("misc", "Lang", "en", "./settings.ini"), 1);
  ASSERT_EQ(Windows::WritePrivateProfileStringA("Misc", "Lang", "de", "./settings.ini"), 1);
  EXPECT_EQ(readProfile("misc", "Lang", "./settings.ini"), "en");
  EXPECT_EQ(readProfile("Misc", "Lang", "./settings.ini"), "de");
  EXPECT_EQ(readProfile("misc", "lang", "./settings.ini", "?"), "?");
  PrefValue root = storeOnDisk();
  EXPECT_TRUE(root.dict.count("settings.ini#misc"));
  EXPECT_TRUE(root.dict.count("settings.ini#Misc"));
}

TEST_F(PrefsTest, SettingsSurviveARestart) {
  ASSERT_EQ(Windows::WritePrivateProfileStringA("Sound", "Volume", "70", "./settings.ini"), 1);
  ASSERT_EQ(Windows::WritePrivateProfileStringA("music", "List", "a;b;c", "./music.ini"), 1);
  // After this the values can only come from the file, not from memory.
  restart();
  EXPECT_EQ(Windows::GetPrivateProfileIntA("Sound", "Volume", 0, "./settings.ini"), 70);
  EXPECT_EQ(readProfile("music", "List", "./music.ini"), "a;b;c");

  // Another process sees the same store.
  ASSERT_EQ(Windows::WritePrivateProfileStringA("Sound", "Volume", "35", "./settings.ini"), 1);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child inherits a copy of the parent's memory, with the store in it. Dropping that copy
    // makes the read below go to the file.
    Quarn::Prefs::resetForTesting();
    int v = Windows::GetPrivateProfileIntA("Sound", "Volume", 0, "./settings.ini");
    // The exit status carries the result, since a failed check in the child would not be counted
    // in the parent. _exit() skips the exit handlers and buffered output inherited from the
    // parent.
    _exit(v == 35 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only if the child ended by exiting and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PrefsTest, StringReadResults) {
  ASSERT_EQ(Windows::WritePrivateProfileStringA("s", "long", "abcdefghij", "f.ini"), 1);
  char buffer[8];
  // Cut to capacity - 1 with a NUL; the result is the whole length.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(Windows::GetPrivateProfileStringA("s", "long", "", buffer, 5, "f.ini"), 10u);
  EXPECT_STREQ(buffer, "abcd");
  // This is the first byte beyond the given capacity of 5, though the array holds 8. The '#' shows
  // that the call stayed within its limit.
  EXPECT_EQ(buffer[5], '#');
  // Missing key: the default's length and text.
  EXPECT_EQ(Windows::GetPrivateProfileStringA("s", "none", "xyz", buffer, 8, "f.ini"), 3u);
  EXPECT_STREQ(buffer, "xyz");
  // Missing key with a null default: buffer untouched, the capacity returned.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(Windows::GetPrivateProfileStringA("s", "none", nullptr, buffer, 8, "f.ini"), 8u);
  EXPECT_EQ(std::string(buffer, 8), std::string(8, '#'));
  // Null section: nothing read, 0.
  EXPECT_EQ(Windows::GetPrivateProfileStringA(nullptr, "k", "d", buffer, 8, "f.ini"), 0u);
  // On Windows a null value deletes the key; here the call returns 0, as a failed write does.
  EXPECT_EQ(Windows::WritePrivateProfileStringA("s", "k", nullptr, "f.ini"), 0);
}

TEST_F(PrefsTest, IntReadsFollowCRules) {
  struct Case {
    const char* stored;
    int expected;
  };
  // The default 99 is for an absent key only. "abc" and "" are present but start with no number,
  // so they read as 0, and "12abc" reads up to the first letter.
  const Case cases[] = {{"42", 42}, {"12abc", 12}, {"abc", 0}, {"-7", -7}, {"", 0}, {" 5", 5}};
  for (const auto& c : cases) {
    ASSERT_EQ(Windows::WritePrivateProfileStringA("ints", "k", c.stored, "f.ini"), 1);
    EXPECT_EQ(Windows::GetPrivateProfileIntA("ints", "k", 99, "f.ini"), c.expected) << c.stored;
  }
  EXPECT_EQ(Windows::GetPrivateProfileIntA("ints", "missing", 99, "f.ini"), 99);
  EXPECT_EQ(Windows::GetPrivateProfileIntA("ints", "missing", -3, "f.ini"), -3);
}

// ---------------------------------------------------------------------------
// Defaults layer

TEST_F(PrefsTest, DefaultsLayerAnswersMissingKeys) {
  // dataDirs is an array beside the sections, not inside one. It contains an integer among its
  // strings to show what the list readers do with it.
  const std::string defaults = plist(
      "<key>settings.ini#Graphix</key><dict>"
      "<key>Gamma</key><string>1.5</string>"
      "<key>Detail</key><integer>3</integer>"
      "</dict>"
      "<key>dataDirs</key><array><string>save</string><string>replays</string>"
      "<integer>7</integer><string>save/net</string></array>");
  writeFile(defaultsFile(), defaults);
  restart();

  Quarn::Prefs* prefs = Quarn::Prefs::instance();
  std::string out;
  // The result tells where the value came from: 0 for the user's own store, 1 for the defaults
  // file or the caller's default.
  EXPECT_EQ(prefs->get("settings.ini#Graphix", "Gamma", &out, "x", true), 1);
  EXPECT_EQ(out, "1.5");
  // With false as the last argument the defaults file is passed over, so "x" comes back instead of
  // "1.5".
  EXPECT_EQ(prefs->get("settings.ini#Graphix", "Gamma", &out, "x", false), 1);
  EXPECT_EQ(out, "x");
  EXPECT_EQ(Windows::GetPrivateProfileIntA("Graphix", "Detail", 0, "./settings.ini"), 3);

  // A user write shadows the default; only the written key enters the user's
  // section; the rest still comes from the defaults; the defaults file stays.
  ASSERT_EQ(Windows::WritePrivateProfileStringA("Graphix", "Gamma", "2.0", "./settings.ini"), 1);
  EXPECT_EQ(prefs->get("settings.ini#Graphix", "Gamma", &out, "x", true), 0);
  EXPECT_EQ(out, "2.0");
  EXPECT_EQ(Windows::GetPrivateProfileIntA("Graphix", "Detail", 0, "./settings.ini"), 3);
  PrefValue root = storeOnDisk();
  EXPECT_EQ(root.dict["settings.ini#Graphix"].dict.size(), 1u);
  EXPECT_EQ(readFile(defaultsFile()), defaults);

  // The integer 7 is skipped and the strings keep their order.
  EXPECT_EQ(prefs->defaultsStringList("dataDirs"),
            (std::vector<std::string>{"save", "replays", "save/net"}));
  // The same list read straight from the file by name, without going through the store object.
  EXPECT_EQ(Quarn::readDefaultsStringList(defaultsFile().c_str(), "dataDirs"),
            (std::vector<std::string>{"save", "replays", "save/net"}));
  EXPECT_TRUE(prefs->defaultsStringList("nothing").empty());
}

TEST_F(PrefsTest, MissingOrBadDefaultsFileGivesEmptyLayer) {
  Quarn::Prefs* prefs = Quarn::Prefs::instance();
  // Null means that no defaults are held, whether the file is absent, as here, or cannot be
  // parsed, as below.
  EXPECT_EQ(Quarn::gDefaultsProfile, nullptr);
  EXPECT_TRUE(prefs->defaultsStringList("dataDirs").empty());
  writeFile(defaultsFile(), "<plist><dict><key>a</key>");
  // Reads the file at once, with no restart needed. The dictionary above is never closed, so
  // parsing fails.
  prefs->setDefaultsFilename(defaultsFile().c_str());
  EXPECT_EQ(Quarn::gDefaultsProfile, nullptr);
  writeFile(defaultsFile(), plist("<key>s</key><dict><key>k</key><string>v</string></dict>"));
  prefs->setDefaultsFilename(defaultsFile().c_str());
  ASSERT_NE(Quarn::gDefaultsProfile, nullptr);
  std::string out;
  EXPECT_EQ(prefs->get("s", "k", &out, "", true), 1);
  EXPECT_EQ(out, "v");
  // Reading another file drops what was held before.
  prefs->setDefaultsFilename("/nonexistent/defaults.plist");
  EXPECT_EQ(Quarn::gDefaultsProfile, nullptr);
  EXPECT_EQ(prefs->get("s", "k", &out, "d", true), 1);
  EXPECT_EQ(out, "d");
}

// ---------------------------------------------------------------------------
// Typed store reads

TEST_F(PrefsTest, TypedReads) {
  Quarn::Prefs* prefs = Quarn::Prefs::instance();
  ASSERT_EQ(prefs->set("debug", "CubeMapTextures", "0"), 1);
  ASSERT_EQ(prefs->set("debug", "Scale", "0.25"), 1);
  ASSERT_EQ(prefs->set("debug", "Word", "abc"), 1);
  // -5 is neither stored nor given as a default below, so a first read that left its output alone
  // would be noticed.
  int i = -5;
  float f = -5;
  EXPECT_EQ(prefs->get("debug", "CubeMapTextures", &i, -1, true), 0);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(prefs->get("debug", "Missing", &i, -1, true), 1);
  EXPECT_EQ(i, -1);
  // The key is present, so the result is 0 and the default 3 is not used, although "abc" holds no
  // number.
  EXPECT_EQ(prefs->get("debug", "Word", &i, 3, true), 0);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(prefs->get("debug", "Scale", &f, 1.0f, true), 0);
  EXPECT_FLOAT_EQ(f, 0.25f);
  // A float default need not come back exactly as given: 1e-7 turns into 0, while 3.5 below is
  // kept.
  EXPECT_EQ(prefs->get("debug", "Missing", &f, 1e-7f, true), 1);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(prefs->get("debug", "Missing", &f, 3.5f, true), 1);
  EXPECT_EQ(f, 3.5f);
  // Out of float range: infinity, not undefined behaviour.
  ASSERT_EQ(prefs->set("debug", "Huge", "1e300"), 1);
  EXPECT_EQ(prefs->get("debug", "Huge", &f, 0.0f, true), 0);
  EXPECT_TRUE(std::isinf(f));
}

// ---------------------------------------------------------------------------
// The file on disk

TEST_F(PrefsTest, StoreFileIsPrivateAndReplacedWhole) {
  ASSERT_EQ(Quarn::Prefs::instance()->set("a", "b", "c"), 1);
  struct stat st1;
  ASSERT_EQ(stat(storeFile().c_str(), &st1), 0);
  // The mask drops the file type bits. 0600 lets only the owner read and write.
  EXPECT_EQ(st1.st_mode & 0777, 0600u);
  // A file with wider rights is replaced by a private one.
  chmod(storeFile().c_str(), 0644);
  ASSERT_EQ(Quarn::Prefs::instance()->set("a", "b", "d"), 1);
  struct stat st2;
  ASSERT_EQ(stat(storeFile().c_str(), &st2), 0);
  EXPECT_EQ(st2.st_mode & 0777, 0600u);
  // Written as a new file renamed over the old one, not in place.
  EXPECT_NE(st1.st_ino, st2.st_ino);
  // No temporary files are left behind.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(storeFile().parent_path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST_F(PrefsTest, FailedReplaceKeepsOldFileAndLeavesNoTemporary) {
  std::filesystem::path target = mRoot / "target";
  // rename() cannot put a plain file over a directory, so the write fails at its last step, when a
  // temporary could be left over.
  std::filesystem::create_directories(target / "inside");  // rename over it must fail
  std::string error;
  EXPECT_FALSE(Quarn::writeFileAtomically(target.string().c_str(), "new", 0600, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(mRoot)) {
    // Looks for leftovers named after the target with a dot and more behind it. The folder
    // "target" itself has no dot and is not counted.
    if (entry.path().filename().string().rfind("target.", 0) == 0) ++files;
  }
  EXPECT_EQ(files, 0u);

  std::filesystem::path file = mRoot / "file.txt";
  writeFile(file, "old");
  ASSERT_TRUE(Quarn::writeFileAtomically(file.string().c_str(), "new contents", 0600, &error))
      << error;
  EXPECT_EQ(readFile(file), "new contents");
}

TEST_F(PrefsTest, UnwritableStoreReportsFailureAndChangesNothing) {
  ASSERT_EQ(Windows::WritePrivateProfileStringA("s", "k", "old", "f.ini"), 1);
  // Make the store folder impossible to create or write: a plain file.
  std::filesystem::remove_all(mRoot / "config");
  // A path through a plain file fails for every user, whereas permission bits would not stop a
  // test run as root.
  writeFile(mRoot / "config", "not a folder");
  takeLines();
  // One write changes an existing key and the next adds a new one; both must fail, with one error
  // line each.
  EXPECT_EQ(Windows::WritePrivateProfileStringA("s", "k", "new", "f.ini"), 0);
  EXPECT_EQ(Windows::WritePrivateProfileStringA("s", "other", "x", "f.ini"), 0);
  Lines lines = takeLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("ERROR [prefs.cpp] Settings not saved: ", 0), 0u) << lines[0];
  // The store file was deleted above, so these answers come from memory. A failed write must
  // therefore be undone there too, or the program would show a value that was never saved.
  EXPECT_EQ(readProfile("s", "k", "f.ini"), "old");
  EXPECT_EQ(readProfile("s", "other", "f.ini", "none"), "none");
}

TEST_F(PrefsTest, CorruptStoreIsKeptUntilASettingChanges) {
  std::filesystem::create_directories(storeFile().parent_path());
  // The text breaks off inside a string, so the parser must refuse it as a whole.
  const std::string garbage = "<plist><dict><key>settings.ini#Sound</key><string>oops";
  writeFile(storeFile(), garbage);
  writeFile(defaultsFile(),
            plist("<key>settings.ini#Sound</key><dict><key>Volume</key><string>50</string>"
                  "</dict>"));
  restart();

  // Starts on the defaults and says so once.
  EXPECT_EQ(Windows::GetPrivateProfileIntA("Sound", "Volume", 0, "./settings.ini"), 50);
  EXPECT_EQ(Windows::GetPrivateProfileIntA("Sound", "Other", 9, "./settings.ini"), 9);
  Lines lines = takeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(
                "ERROR [prefs.cpp] Settings file " + storeFile().string() + " cannot be read (", 0),
            0u)
      << lines[0];

  // Reading, synchronising and restarting leave the bad file alone.
  EXPECT_TRUE(Quarn::Prefs::instance()->synchronize());
  restart();
  EXPECT_EQ(Windows::GetPrivateProfileIntA("Sound", "Volume", 0, "./settings.ini"), 50);
  EXPECT_EQ(readFile(storeFile()), garbage);
  // The restart read the file again, so the error is reported once more: one line per start, not
  // per read.
  EXPECT_EQ(takeLines().size(), 1u);

  // The first change moves it aside and writes a good store.
  ASSERT_EQ(Windows::WritePrivateProfileStringA("Sound", "Volume", "80", "./settings.ini"), 1);
  // The old contents stay available under the added ".bad" ending, so nothing the user had is
  // lost.
  EXPECT_EQ(readFile(storeFile().string() + ".bad"), garbage);
  restart();
  EXPECT_EQ(Windows::GetPrivateProfileIntA("Sound", "Volume", 0, "./settings.ini"), 80);
  // The store written by the change parses again, so this start reports nothing.
  EXPECT_EQ(takeLines(), Lines{});
}

TEST_F(PrefsTest, StoreThatIsNotAFileStartsOnDefaults) {
  // Something that cannot be read at all (here a folder) at the store's path.
  std::filesystem::create_directories(storeFile() / "x");
  restart();
  EXPECT_EQ(Windows::GetPrivateProfileIntA("Sound", "Volume", 4, "./settings.ini"), 4);
  Lines lines = takeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("is not a regular file"), std::string::npos) << lines[0];
  EXPECT_TRUE(std::filesystem::is_directory(storeFile() / "x"));
}

TEST_F(PrefsTest, StoreFollowsXdgConfigHome) {
  EXPECT_EQ(Quarn::Prefs::storePath(), storeFile().string());
  const char* oldHome = std::getenv("HOME");
  // Copied because the setenv() below may make the pointer from getenv() invalid.
  std::string savedHome = oldHome ? oldHome : "";
  // The XDG rules want an absolute path here and a relative one ignored, so the path falls back to
  // .config under HOME.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  setenv("HOME", mRoot.c_str(), 1);
  EXPECT_EQ(Quarn::Prefs::storePath(), (mRoot / ".config/tessarch/preferences.plist").string());
  // An unset HOME is not the same as an empty one, so it is removed again if it was not there
  // before.
  if (oldHome) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

// ---------------------------------------------------------------------------
// The file format

TEST(PrefsFormat, RoundTrip) {
  PrefValue root = PrefValue::makeDict();
  root.dict["plain"] = PrefValue::makeString("hello world");
  root.dict["marks <&> \"'"] = PrefValue::makeString("a<b>&c;\"'");
  root.dict["latin1"] = PrefValue::makeString("caf\xE9 \xFF");
  root.dict["control"] = PrefValue::makeString("tab\tnl\ncr\r\x01\x7F");
  root.dict["empty"] = PrefValue::makeString("");
  // The smallest 64-bit value. It is written as a subtraction because 9223372036854775808 alone
  // does not fit a long long.
  root.dict["n"] = PrefValue::makeInteger(-9223372036854775807LL - 1);
  root.dict["m"] = PrefValue::makeInteger(4294967295LL);
  // Lengths 0 to 4 cover each kind of Base64 ending: 1 byte needs two '=', 2 bytes need one, 3
  // need none, and 4 start a second group.
  for (size_t len = 0; len < 5; ++len) {
    std::vector<uint8_t> bytes;
    // The values wrap past 0xFF: the fourth byte is 0xFD + 3, cut to 0x00.
    for (size_t i = 0; i < len; ++i) bytes.push_back(static_cast<uint8_t>(0xFD + i));
    root.dict["data" + std::to_string(len)] = PrefValue::makeData(bytes);
  }
  PrefValue tree = PrefValue::makeDict();
  tree.dict["sub"] = PrefValue::makeDict();
  tree.dict["list"] = PrefValue::makeArray();
  tree.dict["list"].array.push_back(PrefValue::makeString("x"));
  tree.dict["list"].array.push_back(PrefValue::makeArray());
  root.dict["tree"] = tree;

  std::string text = Quarn::writePlist(root);
  PrefValue back;
  std::string error;
  ASSERT_TRUE(Quarn::parsePlist(text.data(), text.size(), &back, &error)) << error;
  EXPECT_EQ(back, root);
  // The file is UTF-8: 8-bit texts are written as Latin-1 characters.
  EXPECT_NE(text.find("caf\xC3\xA9"), std::string::npos);
}

TEST(PrefsFormat, ReaderAcceptsHandWrittenFiles) {
  const std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//x//y\" \"z.dtd\">\n"
      "<!-- defaults for the demo -->\n"
      "<plist version=\"1.0\"><dict>\n"
      "  <key>a</key> <true/> <key>b</key><false/>\n"
      "  <key>c</key><string/>  <key>d</key><dict/> <!-- inside -->\n"
      "  <key>e</key><string>&#65;&#x42;&#x263A;\xC3\xA9\xE9</string>\n"
      "  <key>f</key><data> AAEC\n /w== </data>\n"
      "  <key>a</key><integer> +12 </integer>\n"
      "</dict></plist>\n";
  PrefValue v;
  std::string error;
  ASSERT_TRUE(Quarn::parsePlist(text.data(), text.size(), &v, &error)) << error;
  // The first "a" was <true/>. The sign and the spaces around +12 are accepted.
  EXPECT_EQ(v.dict["a"], PrefValue::makeInteger(12));  // the last of a repeated key
  // <true/> and <false/> have no type of their own; false is kept as the integer 0.
  EXPECT_EQ(v.dict["b"], PrefValue::makeInteger(0));
  EXPECT_EQ(v.dict["c"], PrefValue::makeString(""));
  EXPECT_EQ(v.dict["d"], PrefValue::makeDict());
  // &#65; and &#x42; give A and B. U+263A does not fit in 8 bits and becomes '?'. The UTF-8 pair
  // C3 A9 and the lone byte E9, which is not valid UTF-8, both end as E9.
  EXPECT_EQ(v.dict["e"], PrefValue::makeString("AB?\xE9\xE9"));
  // White space inside the data is skipped: AAEC gives 0, 1, 2 and /w== gives 0xFF.
  EXPECT_EQ(v.dict["f"], PrefValue::makeData({0, 1, 2, 0xFF}));
}

TEST(PrefsFormat, ReaderRefusesBadInput) {
  // Several entries sit just past a limit: 9223372036854775808 is one above the largest 64-bit
  // integer, and 0x110000 follows the last Unicode code point. Others are well formed but not
  // accepted here, such as <real>.
  const char* bad[] = {
      "",
      "<dict></dict>",
      "<plist><dict></dict>",
      "<plist><dict><key>a</key></dict></plist>",
      "<plist><dict><string>a</string></dict></plist>",
      "<plist><string>a</plist>",
      "<plist><integer>12x</integer></plist>",
      "<plist><integer>9223372036854775808</integer></plist>",
      "<plist><integer></integer></plist>",
      "<plist><string>&bogus;</string></plist>",
      "<plist><string>&#0;</string></plist>",
      "<plist><string>&#x110000;</string></plist>",
      "<plist><string>&amp</string></plist>",
      "<plist><data>A=A</data></plist>",
      "<plist><data>**</data></plist>",
      "<plist><real>1.0</real></plist>",
      "<plist><string>a</string></plist> trailing",
      "<plist><!-- open </plist>",
      "<plistx><string/></plistx>",
  };
  for (const char* text : bad) {
    // Filled beforehand to show that a failed parse leaves the caller's value as it was.
    PrefValue v = PrefValue::makeString("untouched");
    std::string error;
    EXPECT_FALSE(Quarn::parsePlist(text, std::strlen(text), &v, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(v, PrefValue::makeString("untouched")) << text;
  }
  // A raw NUL cannot be part of a text.
  const char withNul[] = "<plist><string>a\0b</string></plist>";
  PrefValue v;
  std::string error;
  // sizeof counts the NUL inside the text, where strlen() would stop; the 1 taken off is the
  // terminator.
  EXPECT_FALSE(Quarn::parsePlist(withNul, sizeof withNul - 1, &v, &error));
  // An over-long UTF-8 form of NUL reads as '?', never as a NUL.
  const std::string overlong =
      "<plist><string>a\xC0\x80"
      "b</string></plist>";
  ASSERT_TRUE(Quarn::parsePlist(overlong.data(), overlong.size(), &v, &error)) << error;
  EXPECT_EQ(v, PrefValue::makeString("a?b"));
}

TEST(PrefsFormat, DepthAndSizeAreCapped) {
  std::string deep = "<plist>";
  // The arrays are opened and closed in equal number, so depth is the only reason to refuse the
  // text.
  for (int i = 0; i < 100; ++i) deep += "<array>";
  for (int i = 0; i < 100; ++i) deep += "</array>";
  deep += "</plist>";
  PrefValue v;
  std::string error;
  EXPECT_FALSE(Quarn::parsePlist(deep.data(), deep.size(), &v, &error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;

  // The string alone fills the size limit, so the tags around it push the text over.
  std::string big =
      "<plist><string>" + std::string(Quarn::kPlistMaxBytes, 'x') + "</string></plist>";
  EXPECT_FALSE(Quarn::parsePlist(big.data(), big.size(), &v, &error));
}

}  // namespace
