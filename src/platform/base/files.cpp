// Paths and files: application folders, separators, resource lookup, the Win32 and C file calls,
// directory search, the check of names from data and atomic replacement.
#include "platform/base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/base/logging.h"

namespace Quarn {

// Finds the application's folders and serves files by path, with Win32 and C style calls on top of
// POSIX ones. Folder texts are worked out on first use and cached under a mutex; relative names
// for reading go through a lookup that may redirect them into the resources folder. Backslashes
// are turned into slashes before most system calls, and several converters hand out one shared
// buffer that the next such call overwrites. FileSearch lists one folder against a one-star
// pattern, and the FindFirstFileA family wraps such an object as its handle. Whole files are
// written through a locked temporary that is renamed over the target.
static Logging filesLog("code", sourceFileBaseName(__FILE__), 4);

namespace {

// Guards the three cached folder texts below. It is not recursive, so code that holds it must not
// call resourcesPath, userDataPath or cacheDataPath.
std::mutex gFolderMutex;
// Each text is null until first asked for, ends in "/" and is never freed, because callers receive
// the raw pointer and may keep it.
char* gResourcesPath = nullptr;
char* gUserDataPath = nullptr;
char* gCacheDataPath = nullptr;

// The shared buffer of the converters and res_path.
char* gTempPath = nullptr;
// The capacity of gTempPath in bytes, not the length of the text in it.
int gTempPathLen = 0;

// Copies n bytes into the shared buffer and ends them with a NUL. The result lasts only until the
// next call that fills the buffer, so a caller that needs it longer must copy it. Nothing locks
// the buffer, so its users must not overlap on different threads.
const char* toTempPath(const char* text, size_t n) {
  if (n + 1 > static_cast<size_t>(gTempPathLen)) {
    // Growth leaves ten spare bytes beyond the NUL: a text of 20 characters makes a buffer of 31.
    // On failure the old buffer and its length stay valid.
    char* bigger = static_cast<char*>(std::realloc(gTempPath, n + 11));
    if (!bigger) throw std::bad_alloc();
    gTempPath = bigger;
    gTempPathLen = static_cast<int>(n + 11);
  }
  std::memcpy(gTempPath, text, n);
  gTempPath[n] = '\0';
  return gTempPath;
}

// Works on a copy, so the caller's text is untouched; null gives an empty string.
std::string withSlashes(const char* path) {
  std::string s(path ? path : "");
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A heap copy of text ending in exactly one "/"; never freed.
char* folderText(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  // The loop above stops at one character, so "/" stays "/", while "data//" becomes "data/". An
  // empty text becomes "/".
  if (text.empty() || text.back() != '/') text += '/';
  char* copy = static_cast<char*>(std::malloc(text.size() + 2));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

std::string executableFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  // readlink does not end its result with a NUL, which is why one byte of buf was held back.
  buf[n] = '\0';
  std::string s(buf);
  size_t slash = s.rfind('/');
  // For "/opt/x/game" this gives "/opt/x". A program directly in the root has its slash at 0, and
  // keeping one character gives "/" instead of an empty name.
  return slash == std::string::npos ? std::string(".") : s.substr(0, slash == 0 ? 1 : slash);
}

// The per-user folder below XDG variable var (default home + fallback).
const char* userFolder(char*& cache, const char* var, const char* fallback) {
  std::lock_guard<std::mutex> lock(gFolderMutex);
  if (cache) return cache;
  std::string base;
  const char* xdg = std::getenv(var);
  // Only an absolute value counts; a relative or empty one is treated as if the variable were not
  // set.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    // This answer is not cached, so a later call looks at the environment again.
    if (!home || home[0] != '/') return ".";
    base = std::string(home) + fallback;
  }
  std::string folder = base + "/tessarch";
  // Runs with gFolderMutex held, which works because folder creation never takes that lock. The
  // result is not checked: the path is cached and returned even if the folder could not be made.
  CreatePathIfNeeded(folder.c_str());
  cache = folderText(folder);
  return cache;
}

}  // namespace

// Decides once, in this order: the environment variable, "resources" beside the executable,
// "resources" one level up, then the executable's own folder. The variable's value is taken
// without checking that the folder exists, and changing it after the first call has no effect.
const char* resourcesPath() {
  std::lock_guard<std::mutex> lock(gFolderMutex);
  if (gResourcesPath) return gResourcesPath;
  std::string chosen;
  const char* env = std::getenv("TESSARCH_RESOURCES");
  if (env && *env) {
    chosen = env;
  } else {
    std::string exe = executableFolder();
    if (isDirectory(exe + "/resources"))
      chosen = exe + "/resources";
    else if (isDirectory(exe + "/../resources"))
      chosen = exe + "/../resources";
    else
      chosen = exe;
  }
  gResourcesPath = folderText(chosen);
  return gResourcesPath;
}

// Replaces the cached folder, or sets it before the first lookup, which then skips the search in
// resourcesPath. Null or empty leaves the present folder in place.
void setResourcesPath(const char* path) {
  if (!path || !*path) return;
  char* text = folderText(path);
  std::lock_guard<std::mutex> lock(gFolderMutex);
  // Callers may still hold the old text: keep it alive for the run.
  static auto* retired = new std::vector<char*>;  // never destroyed
  if (gResourcesPath) retired->push_back(gResourcesPath);
  gResourcesPath = text;
}

const char* userDataPath() {
  return userFolder(gUserDataPath, "XDG_DATA_HOME", "/.local/share");
}

const char* cacheDataPath() {
  return userFolder(gCacheDataPath, "XDG_CACHE_HOME", "/.cache");
}

void CreatePathIfNeeded(const char* path) {
  if (!path || !*path) return;
  makeFolders(withSlashes(path), 0755, nullptr);
}

// Creates every missing level from the top down: "/a/b" tries "/a", then "/a/b". The search for a
// slash starts at index 1, so the leading one never yields an empty part. On failure the levels
// already made stay, and error, if given, receives the reason.
bool makeFolders(const std::string& path, mode_t mode, std::string* error) {
  if (path.empty()) {
    if (error) *error = "empty folder name";
    return false;
  }
  size_t pos = 0;
  for (;;) {
    pos = path.find('/', pos + 1);
    std::string part = path.substr(0, pos);
    // EEXIST is accepted for whatever bears the name, even a plain file, so the check after the
    // loop is what proves that the full path is a folder.
    if (!part.empty() && ::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
      if (error) *error = "cannot create folder " + part + ": " + std::strerror(errno);
      return false;
    }
    if (pos == std::string::npos) break;
  }
  if (!isDirectory(path)) {
    if (error) *error = path + " is not a folder";
    return false;
  }
  return true;
}

// Resolves a name for reading. Absolute names pass unchanged; a relative one moves to the
// resources folder only if it exists there and not relative to the working directory, so a local
// file wins. When neither exists the name comes back as given. The plain concatenation relies on
// resourcesPath ending in "/".
std::string _res_path(const char* path) {
  if (!path) return std::string();
  if (path[0] == '/') return path;
  std::string candidate = std::string(resourcesPath()) + path;
  if (!exists(candidate)) return path;
  if (exists(path)) return path;
  return candidate;
}

const char* res_path(const char* path) {
  std::string s = _res_path(path);
  return toTempPath(s.c_str(), s.size());
}

FILE* res_fopen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  // Only pure reading is redirected. Modes that can write, "r+" included, open the path exactly as
  // given, so they do not land in the resources folder through the lookup.
  if (std::strcmp(mode, "r") == 0 || std::strcmp(mode, "rb") == 0)
    return std::fopen(_res_path(path).c_str(), mode);
  return std::fopen(path, mode);
}

int res_stat(const char* path, struct stat* info) {
  if (!path || !info) return -1;
  return ::stat(_res_path(path).c_str(), info);
}

// Measures by seeking to the end and then puts the read position back, so it can be called in the
// middle of reading. A null or unseekable file gives -1.
long filelength(FILE* file) {
  if (!file) return -1;
  long old = std::ftell(file);
  if (old < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(file);
  std::fseek(file, old, SEEK_SET);
  return end;
}

char* winToMacPath(char* path) {
  if (path)
    for (char* p = path; *p; ++p)
      if (*p == '\\') *p = '/';
  return path;
}

char* macToWinPath(char* path) {
  if (path)
    for (char* p = path; *p; ++p)
      if (*p == '/') *p = '\\';
  return path;
}

const char* winToMacPathG(const char* path) {
  if (!path) return nullptr;
  // The caller's text is copied first, because the conversion works in place.
  toTempPath(path, std::strlen(path));
  return winToMacPath(gTempPath);
}

const char* macToWinPathG(const char* path) {
  if (!path) return nullptr;
  toTempPath(path, std::strlen(path));
  return macToWinPath(gTempPath);
}

// Returns a pointer into path, or null when there is no separator. A backslash takes precedence
// over any slash: "a\b/c" gives "b/c", so mixed paths need converting first. A path that ends in
// its separator gives an empty text, not null.
char* getFilenamePartFromWinPath(char* path) {
  if (!path) return nullptr;
  char* sep = std::strrchr(path, '\\');
  if (!sep) sep = std::strrchr(path, '/');
  return sep ? sep + 1 : nullptr;
}

namespace {

// Appends sep in place; size is the whole capacity of path. Adding to "abc" needs 5 bytes, for
// three letters, the separator and the NUL; with less, the path is returned unchanged and without
// an error.
char* forceTrailing(char* path, int size, char sep) {
  if (!path) return path;
  size_t n = std::strlen(path);
  if (n > 0 && path[n - 1] == sep) return path;
  if (size < 0 || n + 2 > static_cast<size_t>(size)) return path;
  path[n] = sep;
  path[n + 1] = '\0';
  return path;
}

}  // namespace

char* forceTrailingSlashOnWinPath(char* path, int size) {
  return forceTrailing(path, size, '\\');
}

char* forceTrailingSlashOnMacPath(char* path, int size) {
  return forceTrailing(path, size, '/');
}

// ---- FileSearch -----------------------------------------------------------------

FileSearch::~FileSearch() {
  if (mDir) ::closedir(static_cast<DIR*>(mDir));
  std::free(mDirPath);
  std::free(mFullPath);
}

// Can be called again on the same object: the old folder is closed and the old pattern freed
// first. A null pattern, lack of memory or a folder that cannot be opened throws, and next then
// returns 0 because mDir is null.
void FileSearch::start(const char* pattern) {
  if (mDir) {
    ::closedir(static_cast<DIR*>(mDir));
    mDir = nullptr;
  }
  std::free(mDirPath);
  mDirPath = nullptr;
  mPrefix = mSuffix = nullptr;
  if (!pattern) throw std::invalid_argument("no search pattern");

  std::string copy(pattern);
  size_t sep = copy.find_last_of("\\/");
  if (sep == std::string::npos) {
    copy.insert(0, "./");
    sep = 1;
  }
  // One block: the folder, a NUL, the name part, a NUL.
  mDirPath = static_cast<char*>(std::malloc(copy.size() + 2));
  if (!mDirPath) throw std::bad_alloc();
  std::memcpy(mDirPath, copy.c_str(), copy.size() + 1);
  mDirPath[sep] = '\0';
  char* name = mDirPath + sep + 1;
  // "*.*" is shortened to "*", so names without a dot match too, as they do on Windows.
  if (std::strcmp(name, "*.*") == 0) name[1] = '\0';
  // The first star splits the name in place: "save*.dat" gives prefix "save" and suffix ".dat".
  // Both point into the mDirPath block and die with it. Any later star stays in the suffix and is
  // compared as an ordinary character; with no star mSuffix stays null.
  if (char* star = std::strchr(name, '*')) {
    *star = '\0';
    mSuffix = star + 1;
  }
  mPrefix = name;
  winToMacPath(mDirPath);
  // A pattern right below the root keeps "/" as its folder.
  const char* open = mDirPath[0] ? mDirPath : "/";
  DIR* d = ::opendir(open);
  if (!d) throw std::runtime_error(std::string("cannot open folder ") + open);
  mDir = d;
}

// Fills result with the next match and returns 1, or returns 0 at the end; a read error throws.
// The result is cleared first, so fields that are not filled in read as 0.
int FileSearch::next(FileSearchResult* result) {
  if (!result) return 0;
  std::memset(result, 0, sizeof *result);
  if (!mDir) return 0;
  size_t prefixLen = std::strlen(mPrefix);
  size_t suffixLen = mSuffix ? std::strlen(mSuffix) : 0;
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, and
    // readdir leaves it alone at the end, so it must be cleared each time.
    errno = 0;
    dirent* e = ::readdir(static_cast<DIR*>(mDir));
    if (!e) {
      if (errno != 0) throw std::runtime_error("cannot read folder");
      return 0;
    }
    const char* n = e->d_name;
    size_t len = std::strlen(n);
    // Skips ".." and hidden names, but lets "." through to the pattern check.
    if (n[0] == '.' && n[1] != '\0') continue;
    // A name that would not fit with its NUL is passed over, not cut, since a cut name would point
    // at another file or none.
    if (len >= sizeof result->name) continue;
    if (std::strncmp(n, mPrefix, prefixLen) != 0) continue;
    if (mSuffix) {
      // The prefix matched, so len is at least prefixLen and the subtraction cannot wrap. It also
      // keeps the two parts from overlapping: "a*a" does not match "a", because 1 - 1 is less than
      // 1.
      if (len - prefixLen < suffixLen) continue;
      if (std::memcmp(n + len - suffixLen, mSuffix, suffixLen) != 0) continue;
    } else if (len != prefixLen) {
      continue;  // a pattern without "*" names one file
    }
    std::memcpy(result->name, n, len + 1);
    // The extra stat is made only if a time was asked for or the file system does not report the
    // entry's type. If it fails, the entry is still returned, with times of 0.
    bool needStat = wantModificationTime || wantChangeTime || e->d_type == DT_UNKNOWN;
    if (e->d_type == DT_DIR) result->isDirectory = 1;
    if (needStat) {
      const char* full = fullMacPath(*result);
      struct stat st;
      if (full && ::stat(full, &st) == 0) {
        if (e->d_type == DT_UNKNOWN) result->isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
        if (wantModificationTime) result->modificationTime = static_cast<uint32_t>(st.st_mtime);
        if (wantChangeTime) result->changeTime = static_cast<uint32_t>(st.st_ctime);
      }
    }
    return 1;
  }
}

// Joins the folder and the name in a buffer owned by this object; the next call overwrites it and
// may move it. It returns null before a pattern is set or when memory runs out.
const char* FileSearch::fullMacPath(const FileSearchResult& result) {
  if (!mDirPath) return nullptr;
  size_t dirLen = std::strlen(mDirPath);
  size_t nameLen = strnlen(result.name, sizeof result.name);
  size_t need = dirLen + nameLen + 10;
  if (need > static_cast<size_t>(mFullPathCapacity)) {
    char* bigger = static_cast<char*>(std::realloc(mFullPath, need));
    if (!bigger) return nullptr;
    mFullPath = bigger;
    mFullPathCapacity = static_cast<int>(need);
  }
  std::memcpy(mFullPath, mDirPath, dirLen);
  size_t at = dirLen;
  // For the root the stored folder is empty, so this adds the "/" that makes "/name".
  if (at == 0 || mFullPath[at - 1] != '/') mFullPath[at++] = '/';
  std::memcpy(mFullPath + at, result.name, nameLen);
  mFullPath[at + nameLen] = '\0';
  return mFullPath;
}

// ---- Safety helpers ---------------------------------------------------------------

bool isSafeDataName(const char* name) {
  // Accepts a single name component only. ".." is refused anywhere, so "a..b" fails too, as does a
  // drive prefix such as "C:".
  if (!name || !*name) return false;
  size_t len = std::strlen(name);
  if (len > 255) return false;
  if (std::strcmp(name, ".") == 0) return false;
  if (std::strstr(name, "..")) return false;
  if (len >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return false;
  // The bytes are read as unsigned so that those from 0x80 up, as in UTF-8 names, are not taken
  // for negative values and refused as control characters.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    if (*p == '/' || *p == '\\') return false;
    if (*p < 0x20 || *p == 0x7f) return false;
  }
  return true;
}

bool checkReadableFile(const char* path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!path || !*path) return fail("no file name given");
  const std::string name = withSlashes(path);
  struct stat st;
  if (::stat(name.c_str(), &st) != 0)
    return fail("cannot open " + name + ": " + std::strerror(errno));
  // The type is checked before the open, because opening a pipe for reading would block until a
  // writer appears.
  if (S_ISDIR(st.st_mode)) return fail(name + " is a directory, not a file");
  if (!S_ISREG(st.st_mode)) return fail(name + " is not a regular file");
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot open " + name + ": " + std::strerror(errno));
  ::close(fd);
  return true;
}

namespace {

constexpr char kTemporaryTag[] = ".tmp-";
constexpr size_t kTemporaryRandom = 6;  // the "XXXXXX" of mkostemp

// Removes the temporaries of target that a killed earlier write left behind:
// a writer holds a lock on its temporary while it lives, so one nobody holds
// is abandoned.
void removeAbandonedTemporaries(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  const std::string stem =
      (slash == std::string::npos ? target : target.substr(slash + 1)) + kTemporaryTag;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // Exact length plus stem keeps other files out: for "save.dat" the stem "save.dat.tmp-" has 13
    // characters, so only names of 19 qualify.
    if (name.size() == stem.size() + kTemporaryRandom && name.compare(0, stem.size(), stem) == 0)
      stale.push_back(folder + "/" + name);
  }
  ::closedir(d);
  for (const std::string& path : stale) {
    // O_NOFOLLOW refuses a link in place of a temporary, and O_NONBLOCK keeps the open from
    // hanging on a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    // The lock is tried without waiting, so a temporary still held by a writer is left in place.
    // Closing the descriptor gives the lock up again.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.c_str());
    ::close(fd);
  }
}

}  // namespace

// Readers of path see either the old content or the complete new one, since the target changes
// only at the rename. Returns false with the reason in error, if given; a failure up to and
// including the rename leaves the old file as it was.
bool writeFileAtomically(const char* path, const void* data, size_t size, mode_t mode,
                         std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!path || !*path) return fail("no file name to write");
  if (!data && size > 0) return fail("no data to write");
  std::string target = withSlashes(path);
  if (target.back() == '/') return fail(target + ": not a file name");

  // Never replace a folder, a device or a pipe (or a link to one) by a file.
  struct stat st;
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return fail("cannot write " + target + ": not a regular file");
  removeAbandonedTemporaries(target);
  std::string tmp = target + kTemporaryTag + std::string(kTemporaryRandom, 'X');
  // mkostemp writes the chosen letters into tmp itself, so tmp names the real file from here on.
  // It lies beside the target because rename cannot cross file systems.
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot write " + target + ": " + std::strerror(errno));
  // Held until the close: the mark of a live write.
  ::flock(fd, LOCK_EX);

  const char* p = static_cast<const char*>(data);
  size_t left = size;
  int err = 0;
  while (left > 0) {
    // write may take only part of the data: of 10000 bytes it may accept 4096, and the loop goes
    // on with the remaining 5904. An interrupted call is simply repeated.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // mkostemp creates the file for its owner only, so the wanted mode is set explicitly; unlike a
  // mode given to open, it is not reduced by the umask.
  if (!err && ::fchmod(fd, mode) != 0) err = errno;
  // The data must reach the disk before the rename; otherwise a crash could leave the target's
  // name on an incomplete file.
  if (!err && ::fsync(fd) != 0) err = errno;
  // The descriptor is closed even after an error, but err keeps the first failure so that the
  // message names the real cause.
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    return fail("cannot write " + target + ": " + std::strerror(err));
  }
  // Make the rename itself durable; a failure here loses nothing.
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool writeFileAtomically(const char* path, const std::string& bytes, mode_t mode,
                         std::string* error) {
  return writeFileAtomically(path, bytes.data(), bytes.size(), mode, error);
}

}  // namespace Quarn

// ---- Win32 and C runtime calls ---------------------------------------------------------

namespace Windows {

// Unlike the version with a size, this one may move the text: path must come from malloc, and
// after the call only the returned pointer is valid. If it throws, the old block still belongs to
// the caller.
char* forceTrailingSlashOnWinPath(char* path) {
  if (!path) return path;
  size_t n = std::strlen(path);
  if (n > 0 && path[n - 1] == '\\') return path;
  char* bigger = static_cast<char*>(std::realloc(path, n + 2));
  if (!bigger) throw std::bad_alloc();
  bigger[n] = '\\';
  bigger[n + 1] = '\0';
  return bigger;
}

// Works in place and throws when the separator does not fit, where the Quarn function of the same
// name returns the path unchanged.
const char* forceTrailingSlashOnWinPath(char* path, int size) {
  if (!path) return path;
  size_t n = std::strlen(path);
  if (n > 0 && path[n - 1] == '\\') return path;
  if (size < 0 || n + 2 > static_cast<size_t>(size))
    throw std::length_error(std::string("couldn't expand:") + path);
  path[n] = '\\';
  path[n + 1] = '\0';
  return path;
}

const char* winToMacPathCW(std::string& path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path.c_str();
}

const char* macToWinPathCW(std::string& path) {
  Quarn::filesLog.debug("\nNot done;g");
  return path.c_str();
}

// The optional mode argument is not read; a file created here gets 0644 less the umask.
int _open(const char* path, int flags, ...) {
  if (!path) return -1;
  std::string p = Quarn::withSlashes(path);
  int fd;
  do {
    fd = ::open(p.c_str(), flags | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int mkdir(const char* path, ...) {
  if (!path) return -1;
  return ::mkdir(Quarn::withSlashes(path).c_str(), 0755) == 0 ? 0 : -1;
}

int _mkdir(const char* path, ...) {
  return Windows::mkdir(path);
}

int _access(const char* path, int mode) {
  return path ? ::access(path, mode) : -1;
}

// Leaves the descriptor's position where it was; a pipe or another unseekable descriptor gives -1.
long _filelength(int fd) {
  off_t old = ::lseek(fd, 0, SEEK_CUR);
  if (old < 0) return -1;
  off_t end = ::lseek(fd, 0, SEEK_END);
  ::lseek(fd, old, SEEK_SET);
  return static_cast<long>(end);
}

// Rewrites the text alone and never consults the working directory: "a/b" becomes "a\b" and
// "file.txt" becomes ".\file.txt". The return value is the full length without the NUL, even if
// the buffer was too small, and 0 on failure.
DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart) {
  if (filePart) *filePart = nullptr;
  if (buffer && size > 0) buffer[0] = '\0';
  if (!path) return 0;
  char* copy = nullptr;
  try {
    copy = strdup(path);
    if (!copy) throw std::bad_alloc();
    // With the separator added, "." and ".." count as having one, so the next step does not put
    // ".\" in front of them.
    if (std::strcmp(copy, ".") == 0 || std::strcmp(copy, "..") == 0)
      copy = forceTrailingSlashOnWinPath(copy);
    if (!Quarn::getFilenamePartFromWinPath(copy)) {
      size_t n = std::strlen(copy);
      char* prefixed = static_cast<char*>(std::malloc(n + 3));
      if (!prefixed) throw std::bad_alloc();
      prefixed[0] = '.';
      prefixed[1] = '\\';
      std::memcpy(prefixed + 2, copy, n + 1);
      std::free(copy);
      copy = prefixed;
    }
    Quarn::macToWinPath(Quarn::winToMacPath(copy));
    // Taken after the conversion, so "a\\b/c" names "c", not "b/c".
    char* part = Quarn::getFilenamePartFromWinPath(copy);
    size_t len = std::strlen(copy);
    if (buffer && size > 0) {
      // With size 5 at most 4 characters are copied, leaving room for the NUL. filePart is set
      // only if the whole text fitted, since the name may lie beyond the cut.
      size_t n = len < size - 1 ? len : size - 1;
      std::memcpy(buffer, copy, n);
      buffer[n] = '\0';
      if (len < size && filePart) *filePart = buffer + (part - copy);
    }
    std::free(copy);
    return static_cast<DWORD>(len);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    std::free(copy);
    return 0;
  }
}

// The handle is the FileSearch object itself and must be released with FindClose. A null pattern,
// a folder that cannot be opened and a search without matches all delete the object and give the
// invalid handle.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (data) std::memset(data, 0, sizeof *data);
  Quarn::FileSearch* search = nullptr;
  try {
    search = new Quarn::FileSearch;
    search->wantModificationTime = 1;
    search->wantChangeTime = 1;
    search->start(pattern);
    if (FindNextFileA(search, data)) return search;
  } catch (const std::exception&) {
  }
  delete search;
  return invalidFindHandle();
}

// Returns 0 both at the end and on a read error, so no exception leaves the call. data may be
// null, which just steps over one match.
BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  if (!handle || handle == invalidFindHandle()) return 0;
  if (data) std::memset(data, 0, sizeof *data);
  Quarn::FileSearchResult r;
  try {
    if (!static_cast<Quarn::FileSearch*>(handle)->next(&r)) return 0;
  } catch (const std::exception&) {
    return 0;
  }
  if (data) {
    data->dwFileAttributes = r.isDirectory ? FILE_ATTRIBUTE_DIRECTORY : 0;
    // Only the low words are set, to seconds as stat reports them; the high words stay 0 from the
    // memset.
    data->ftCreationTime.dwLowDateTime = r.changeTime;
    data->ftLastWriteTime.dwLowDateTime = r.modificationTime;
    // Copies the full size of cFileName, so the name array in FileSearchResult must be at least
    // that large.
    std::memcpy(data->cFileName, r.name, sizeof data->cFileName);
  }
  return 1;
}

BOOL FindClose(HANDLE handle) {
  if (!handle || handle == invalidFindHandle()) return 0;
  delete static_cast<Quarn::FileSearch*>(handle);
  return 1;
}

// Makes one level only: a missing parent or an existing folder gives 0.
BOOL CreateDirectoryA(LPCSTR path, void* /*security*/) {
  if (!path) return 0;
  return ::mkdir(Quarn::withSlashes(path).c_str(), 0755) == 0 ? 1 : 0;
}

BOOL DeleteFileA(LPCSTR path) {
  if (!path) return 0;
  return ::unlink(Quarn::withSlashes(path).c_str()) == 0 ? 1 : 0;
}

}  // namespace Windows
