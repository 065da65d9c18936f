// Paths, directory search, the file calls, resource lookup and atomic replacement.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/base/files.h"

namespace fs = std::filesystem;

namespace {

// Opening without append mode truncates, so a second call on the same name replaces its text. The
// default text makes a file of one byte.
void touch(const fs::path& p, const std::string& text = "x") {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A temporary folder that is the current directory during the test.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tessarch-files-XXXXXX";
    // mkdtemp writes the real name over the X's in place, so the template is a writable array and
    // is copied into mRoot only afterwards.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    mRoot = tmpl;
    mOldCwd = fs::current_path();
    fs::current_path(mRoot);
    // The mask is process-wide. A fixed 022 makes the mode checks below, such as 0755 and 0644,
    // independent of the caller's umask.
    mOldMask = umask(022);
  }
  void TearDown() override {
    umask(mOldMask);
    // The process leaves the folder before it is deleted, so that later tests do not start in a
    // directory that is gone.
    fs::current_path(mOldCwd);
    std::error_code ec;
    // The overload with an error code does not throw for a file system error, so a failed clean-up
    // does not end the test run with an exception.
    fs::remove_all(mRoot, ec);
  }

  // Every name FindFirstFileA/FindNextFileA give for the pattern.
  std::set<std::string> find(const char* pattern, std::set<std::string>* folders = nullptr) {
    std::set<std::string> names;
    Windows::WIN32_FIND_DATAA data;
    Windows::HANDLE h = Windows::FindFirstFileA(pattern, &data);
    // No match means no handle, so there is nothing to close and the set stays empty.
    if (h == Windows::invalidFindHandle()) return names;
    // The first call has already filled data with a match, so the body must run before
    // FindNextFileA overwrites it.
    do {
      names.insert(data.cFileName);
      if (folders && (data.dwFileAttributes & Windows::FILE_ATTRIBUTE_DIRECTORY))
        folders->insert(data.cFileName);
    } while (Windows::FindNextFileA(h, &data));
    EXPECT_EQ(Windows::FindClose(h), 1);
    return names;
  }

  fs::path mRoot;
  fs::path mOldCwd;
  mode_t mOldMask = 0;
};

TEST(Paths, SeparatorConversion) {
  char a[] = "data\\maps/x.map";
  EXPECT_STREQ(Quarn::winToMacPath(a), "data/maps/x.map");
  // The conversion works in place, so this starts from the result of the line above. Both slashes
  // turn into backslashes, including the one that was a slash at the start.
  EXPECT_STREQ(Quarn::macToWinPath(a), "data\\maps\\x.map");

  const char* first = Quarn::winToMacPathG(".\\local\\misc.txt");
  // The text has to be checked before the next winToMacPathG call, which writes over it.
  EXPECT_STREQ(first, "./local/misc.txt");
  const char* second = Quarn::winToMacPathG("save\\p\\profile.bin");
  EXPECT_EQ(first, second);  // one shared buffer, overwritten
  EXPECT_STREQ(first, "save/p/profile.bin");
  EXPECT_STREQ(Quarn::macToWinPathG("a/b"), "a\\b");

  std::string s = "a\\b\\c";
  EXPECT_STREQ(Windows::winToMacPathCW(s), "a/b/c");
}

TEST(Paths, FileNamePartAndTrailingSlashes) {
  char p1[] = "a\\b/c.txt";
  // A backslash takes precedence even when a slash comes later: the cut is after "a\", not after
  // "b/". Slashes count when there is no backslash, as in p2.
  EXPECT_STREQ(Quarn::getFilenamePartFromWinPath(p1), "b/c.txt");  // "\" first
  char p2[] = "a/b/c.txt";
  EXPECT_STREQ(Quarn::getFilenamePartFromWinPath(p2), "c.txt");
  char p3[] = "plain";
  // A name without a separator gives null, not the name itself, so a caller has to handle that
  // case.
  EXPECT_EQ(Quarn::getFilenamePartFromWinPath(p3), nullptr);
  EXPECT_EQ(Quarn::getFilenamePartFromWinPath(nullptr), nullptr);

  char m[8] = "a/";
  EXPECT_STREQ(Quarn::forceTrailingSlashOnMacPath(m, sizeof m), "a/");
  char m2[8] = "a";
  EXPECT_STREQ(Quarn::forceTrailingSlashOnMacPath(m2, sizeof m2), "a/");
  // The two bytes hold "a" and its terminator; a trailing separator would need a third.
  char tight[2] = "a";  // no room: left alone instead of overrunning
  EXPECT_STREQ(Quarn::forceTrailingSlashOnWinPath(tight, sizeof tight), "a");

  // An exact fit: "ab\" and its terminator fill all four bytes. With the three bytes of full
  // below, the Windows variant throws and names the path, where the Quarn variant leaves the text
  // alone.
  char w[4] = "ab";
  EXPECT_STREQ(Windows::forceTrailingSlashOnWinPath(w, sizeof w), "ab\\");
  char full[3] = "ab";
  try {
    Windows::forceTrailingSlashOnWinPath(full, sizeof full);
    FAIL() << "no length_error";
  } catch (const std::length_error& e) {
    EXPECT_STREQ(e.what(), "couldn't expand:ab");
  }
  char* heap = strdup("dir");
  // This overload takes no size and works on a malloc'ed string. The caller must go on with the
  // returned pointer and free that one.
  heap = Windows::forceTrailingSlashOnWinPath(heap);
  EXPECT_STREQ(heap, "dir\\");
  free(heap);
}

TEST(Paths, GetFullPathNameForms) {
  // The results stay relative. A bare name gains ".\", while "." and ".." count as folders: they
  // gain a backslash and have an empty file part, not a null one.
  struct Case {
    const char* path;
    const char* result;
    const char* filePart;  // null: none
  } cases[] = {
      {"./settings.ini", ".\\settings.ini", "settings.ini"},
      {"settings.ini", ".\\settings.ini", "settings.ini"},
      {".", ".\\", ""},
      {"..", "..\\", ""},
      {".\\maps\\", ".\\maps\\", ""},
      {"./save/*", ".\\save\\*", "*"},
      {"data\\sub/x.dat", "data\\sub\\x.dat", "x.dat"},
  };
  for (const Case& c : cases) {
    char buf[260];
    // A junk value that is not null, so that the checks below show the call really set the
    // pointer.
    char* part = reinterpret_cast<char*>(1);
    Windows::DWORD n = Windows::GetFullPathNameA(c.path, sizeof buf, buf, &part);
    EXPECT_STREQ(buf, c.result) << c.path;
    EXPECT_EQ(n, std::strlen(c.result)) << c.path;
    ASSERT_NE(part, nullptr) << c.path;
    EXPECT_STREQ(part, c.filePart) << c.path;
    // The file part points into buf itself. For an empty file part it points at the terminator,
    // which is buf + n.
    EXPECT_TRUE(part >= buf && part <= buf + n);
  }

  // A result that does not fit: cut, full length returned, no file part.
  char small[2];
  char* part = reinterpret_cast<char*>(1);
  // "abc" becomes ".\abc", five characters without the terminator. Two bytes have room for just
  // "." and the terminator.
  EXPECT_EQ(Windows::GetFullPathNameA("abc", sizeof small, small, &part), 5u);
  EXPECT_STREQ(small, ".");
  EXPECT_EQ(part, nullptr);
}

TEST_F(FilesTest, FindMatchesSuffixCaseSensitively) {
  fs::create_directory("data");
  // Each of the last four names misses "*.dat" for its own reason: upper case, a further suffix, a
  // leading dot, and no dot before "dat".
  for (const char* n : {"a.dat", "b.dat", "c.DAT", "d.dat.bak", ".hidden.dat", "dat"})
    touch(fs::path("data") / n);
  fs::create_directory("data/sub.dat");

  std::set<std::string> folders;
  EXPECT_EQ(find("data\\*.dat", &folders), (std::set<std::string>{"a.dat", "b.dat", "sub.dat"}));
  EXPECT_EQ(folders, (std::set<std::string>{"sub.dat"}));
  // The same through a "/" pattern and through a full path.
  EXPECT_EQ(find("data/*.dat").size(), 3u);
  EXPECT_EQ(find((mRoot / "data" / "*.dat").c_str()).size(), 3u);

  // "*.*" is "*": "." may appear, ".." and hidden names never.
  std::set<std::string> all = find("data\\*.*");
  EXPECT_EQ(all.count(".."), 0u);
  EXPECT_EQ(all.count(".hidden.dat"), 0u);
  // Erasing a name that is not there does nothing, so the comparison holds whether or not "." was
  // listed.
  all.erase(".");
  EXPECT_EQ(all, (std::set<std::string>{"a.dat", "b.dat", "c.DAT", "d.dat.bak", "dat", "sub.dat"}));
}

TEST_F(FilesTest, FindFillsTimesAndName) {
  fs::create_directory("save");
  touch("save/game.sav");
  struct stat st;
  ASSERT_EQ(stat("save/game.sav", &st), 0);
  Windows::WIN32_FIND_DATAA data;
  Windows::HANDLE h = Windows::FindFirstFileA(".\\save\\*.sav", &data);
  ASSERT_NE(h, Windows::invalidFindHandle());
  EXPECT_STREQ(data.cFileName, "game.sav");
  EXPECT_EQ(data.dwFileAttributes, 0u);
  // The low word holds Unix seconds cut to 32 bits, not the 100-nanosecond units of a Windows
  // FILETIME.
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, static_cast<Windows::DWORD>(st.st_mtime));
  // The creation time comes from st_ctime, which on POSIX is the last change of the inode.
  EXPECT_EQ(data.ftCreationTime.dwLowDateTime, static_cast<Windows::DWORD>(st.st_ctime));
  // The size stays 0 although the file holds one byte, so the length has to be asked for in
  // another way, such as _filelength.
  EXPECT_EQ(data.nFileSizeLow, 0u);
  EXPECT_EQ(Windows::FindNextFileA(h, &data), 0);
  EXPECT_EQ(Windows::FindClose(h), 1);
}

TEST_F(FilesTest, FindWithoutStarMatchesItsOneName) {
  for (const char* n : {"profile.bin", "profile.bin.bak", "profile2.bin", "other.bin"}) touch(n);
  EXPECT_EQ(find("profile.bin"), (std::set<std::string>{"profile.bin"}));
  // Three of the files begin with "profile", but a pattern without a star must equal the whole
  // name.
  EXPECT_TRUE(find("profile").empty());
}

TEST_F(FilesTest, FindNothingGivesMinusOneAndZeroedData) {
  fs::create_directory("empty");
  Windows::WIN32_FIND_DATAA data;
  // Filled with a non-zero pattern first, so that the zero bytes found below must come from the
  // failed call.
  std::memset(&data, 0xAB, sizeof data);
  EXPECT_EQ(Windows::FindFirstFileA("missing\\*.dat", &data), Windows::invalidFindHandle());
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&data);
  for (size_t i = 0; i < sizeof data; ++i) ASSERT_EQ(bytes[i], 0) << i;
  // A folder that exists but has no match gives the same result as a folder that is missing.
  EXPECT_EQ(Windows::FindFirstFileA("empty\\*.dat", &data), Windows::invalidFindHandle());
  EXPECT_EQ(Windows::FindClose(Windows::invalidFindHandle()), 0);
  EXPECT_EQ(Windows::FindClose(nullptr), 0);
  EXPECT_EQ(Windows::FindNextFileA(nullptr, &data), 0);
}

TEST_F(FilesTest, FileCallsConvertSeparatorsAndUseSaneModes) {
  ASSERT_EQ(Windows::mkdir("save"), 0);
  ASSERT_EQ(Windows::_mkdir("save\\alice"), 0);
  EXPECT_EQ(Windows::mkdir("save\\alice"), -1);
  struct stat st;
  ASSERT_EQ(stat("save/alice", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // No mode is passed in spite of O_CREAT; the wrapper supplies one, which under the mask 022 must
  // come out as 0644.
  int fd = Windows::_open("save\\alice\\profile.bin", O_CREAT | O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "12345", 5), 5);
  // Moved away from both ends, so that a length found by seeking would show if the position were
  // not put back.
  lseek(fd, 2, SEEK_SET);
  EXPECT_EQ(Windows::_filelength(fd), 5);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 2);  // position kept
  close(fd);
  ASSERT_EQ(stat("save/alice/profile.bin", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // data files carry no execute bits
  EXPECT_EQ(Windows::_open("nowhere\\x.bin", O_RDONLY), -1);

  // _access takes the name literally.
  EXPECT_EQ(Windows::_access("save/alice/profile.bin", 0), 0);
  // A backslash is an ordinary character in a POSIX file name, so unconverted this names a file
  // that does not exist.
  EXPECT_EQ(Windows::_access("save\\alice\\profile.bin", 0), -1);
  touch("odd\\name");
  EXPECT_EQ(Windows::_access("odd\\name", 0), 0);

  // CreateDirectoryA and DeleteFileA return 1 for success and 0 for failure, the opposite sense of
  // mkdir above with its 0 and -1.
  EXPECT_EQ(Windows::CreateDirectoryA("save\\bob", nullptr), 1);
  EXPECT_EQ(Windows::CreateDirectoryA("save\\bob", nullptr), 0);
  EXPECT_EQ(Windows::DeleteFileA("save\\alice\\profile.bin"), 1);
  EXPECT_FALSE(fs::exists("save/alice/profile.bin"));
  EXPECT_EQ(Windows::DeleteFileA("save\\alice\\profile.bin"), 0);

  FILE* f = fopen("odd\\name", "rb");
  ASSERT_NE(f, nullptr);
  // Reading one byte moves the position to 1, which ftell must still report after the length was
  // taken.
  fgetc(f);
  EXPECT_EQ(Quarn::filelength(f), 1);
  EXPECT_EQ(ftell(f), 1);
  fclose(f);
}

TEST_F(FilesTest, ResourceLookupPrefersCurrentDirectory) {
  fs::create_directories("res/data");
  fs::create_directories("work/data");
  // The contents name the folder a file lies in, so the text read back tells which copy was found.
  touch("res/data/both.txt", "res");
  touch("res/data/resonly.txt", "res");
  touch("work/data/both.txt", "cwd");
  // An absolute path, so it stays right when the current directory changes below. The trailing
  // slash is added by the call.
  Quarn::setResourcesPath((mRoot / "res").c_str());
  EXPECT_EQ(std::string(Quarn::resourcesPath()), (mRoot / "res").string() + "/");
  fs::current_path("work");

  auto readVia = [](const char* path, const char* mode) {
    FILE* f = Quarn::res_fopen(path, mode);
    if (!f) return std::string("(none)");
    char buf[16] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    return std::string(buf, n);
  };
  EXPECT_EQ(readVia("data/both.txt", "rb"), "cwd");
  EXPECT_EQ(readVia("data/resonly.txt", "r"), "res");
  EXPECT_EQ(readVia("data/missing.txt", "rb"), "(none)");
  // Writing never goes to the resources folder.
  FILE* w = Quarn::res_fopen("data/resonly.txt", "wb");
  ASSERT_NE(w, nullptr);
  fclose(w);
  EXPECT_TRUE(fs::exists("data/resonly.txt"));
  EXPECT_EQ(slurp(mRoot / "res/data/resonly.txt"), "res");

  EXPECT_EQ(Quarn::_res_path("/abs/x"), "/abs/x");
  // A name found in neither folder comes back unchanged.
  EXPECT_STREQ(Quarn::res_path("data/missing.txt"), "data/missing.txt");
  // The write above made a copy in the current directory, which would be found first. Once it is
  // gone, the lookup falls through to the resources folder.
  fs::remove("data/resonly.txt");
  EXPECT_EQ(std::string(Quarn::res_path("data/resonly.txt")),
            (mRoot / "res/data/resonly.txt").string());
  struct stat st;
  EXPECT_EQ(Quarn::res_stat("data/resonly.txt", &st), 0);
  EXPECT_EQ(st.st_size, 3);
}

TEST_F(FilesTest, CreatePathAndUserFolders) {
  // Both separators are accepted in one path, and the missing parents are made as well.
  Quarn::CreatePathIfNeeded("deep\\er/still");
  EXPECT_TRUE(fs::is_directory("deep/er/still"));
  Quarn::CreatePathIfNeeded((mRoot / "abs/one").c_str());
  EXPECT_TRUE(fs::is_directory(mRoot / "abs/one"));

  // Set before userDataPath is called, because the folder is derived from it; the call also
  // creates the folder.
  setenv("XDG_DATA_HOME", (mRoot / "xdgdata").c_str(), 1);
  std::string user = Quarn::userDataPath();
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(user, (mRoot / "xdgdata/tessarch").string() + "/");
  EXPECT_TRUE(fs::is_directory(mRoot / "xdgdata/tessarch"));
  EXPECT_EQ(Quarn::userDataPath(), Quarn::userDataPath());  // cached
}

TEST(SafeNames, Table) {
  // Two dots in a row are refused anywhere, even in "a..b", while a single leading dot is allowed.
  // Both separators, the colon and control characters up to 0x7f are refused, but UTF-8 bytes
  // above that pass.
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"alice", true},
      {"map01.map", true},
      {"My Scenario (2)", true},
      {".hidden", true},
      {"\xc3\xa9t\xc3\xa9", true},  // UTF-8 letters
      {"", false},
      {".", false},
      {"..", false},
      {"a..b", false},
      {"../etc/passwd", false},
      {"a/b", false},
      {"a\\b", false},
      {"/abs", false},
      {"\\abs", false},
      {"C:evil", false},
      {"tab\there", false},
      {"line\nfeed", false},
      {"del\x7f", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Quarn::isSafeDataName(c.name), c.safe) << c.name;
  EXPECT_FALSE(Quarn::isSafeDataName(nullptr));
  // The limit is 255 bytes, the longest file name usual Linux file systems take; one more is
  // refused.
  EXPECT_TRUE(Quarn::isSafeDataName(std::string(255, 'a').c_str()));
  EXPECT_FALSE(Quarn::isSafeDataName(std::string(256, 'a').c_str()));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeFile) {
  fs::create_directory("save");
  // Longer than the new contents, so that writing over the old file without cutting it would leave
  // a visible tail.
  touch("save/state.st", "old contents that are longer");
  std::string err;
  ASSERT_TRUE(Quarn::writeFileAtomically("save\\state.st", std::string("new"), 0600, &err)) << err;
  EXPECT_EQ(slurp("save/state.st"), "new");
  struct stat st;
  ASSERT_EQ(stat("save/state.st", &st), 0);
  // touch made the old file 0644 under the mask 022, so 0600 shows that the mode comes from the
  // argument and not from the replaced file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Null data is accepted with length 0 and makes an empty file.
  ASSERT_TRUE(Quarn::writeFileAtomically("save/empty.bin", nullptr, 0));
  EXPECT_EQ(fs::file_size("save/empty.bin"), 0u);
  // Nothing but the two files: no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator("save"), fs::directory_iterator()), 2);
}

TEST_F(FilesTest, AtomicWriteRemovesTheTemporaryOfAKilledWrite) {
  fs::create_directory("save");
  touch("save/state.st", "old");
  touch("save/state.st.tmp-k1ll3d", "half");  // a write killed before its rename
  // Temporaries are matched by the full target name before ".tmp-", so this one must survive a
  // write to state.st.
  touch("save/other.st.tmp-abcdef", "another file's");
  // A write still running holds a lock on its temporary.
  touch("save/state.st.tmp-living", "running");
  const int living = ::open("save/state.st.tmp-living", O_RDONLY);
  ASSERT_GE(living, 0);
  // An flock belongs to the open file description, so this lock also holds against another open of
  // the file in the same process. It must be held until the write below has finished, since
  // closing the descriptor releases it.
  ASSERT_EQ(::flock(living, LOCK_EX), 0);
  ASSERT_TRUE(Quarn::writeFileAtomically("save/state.st", std::string("new")));
  ::close(living);
  EXPECT_EQ(slurp("save/state.st"), "new");
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator("save")) left.insert(e.path().filename().string());
  EXPECT_EQ(left,
            (std::set<std::string>{"state.st", "state.st.tmp-living", "other.st.tmp-abcdef"}));
}

TEST_F(FilesTest, AtomicWriteFailureChangesNothing) {
  std::string err;
  EXPECT_FALSE(Quarn::writeFileAtomically("nofolder/x.bin", std::string("abc"), 0644, &err));
  EXPECT_NE(err.find("nofolder/x.bin"), std::string::npos) << err;

  // Renaming over a folder fails: the folder stays and no temporary remains.
  fs::create_directories("target/inner");
  // Emptied so that the check below sees a message from the second failure, not the one left by
  // the first.
  err.clear();
  EXPECT_FALSE(Quarn::writeFileAtomically("target", std::string("abc"), 0644, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(fs::is_directory("target/inner"));
  // The one entry is "target": the first failure did not create "nofolder" either.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  EXPECT_FALSE(Quarn::writeFileAtomically("", std::string("abc")));
}

}  // namespace
