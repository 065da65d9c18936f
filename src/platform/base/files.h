// Paths and files: the application folders, "\" and "/" separator
// conversion, resource lookup, the Win32 and C runtime file calls, directory
// search, the check for names taken from data, and atomic file replacement.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

#include "platform/win32/wintypes.h"

namespace Quarn {

// ---- Folders ---------------------------------------------------------------

// The resources folder, ending in one "/": the folder set with
// setResourcesPath, else $TESSARCH_RESOURCES, else "resources" beside (or one
// level above) the executable, else the executable's folder.
const char* resourcesPath();
// Overrides the resources folder (the shell or tests); the path is copied.
void setResourcesPath(const char* path);
// $XDG_DATA_HOME/tessarch/ (default ~/.local/share/tessarch/), created when
// missing; "." when no home folder is known (then nothing is cached).
const char* userDataPath();
// $XDG_CACHE_HOME/tessarch/ (default ~/.cache/tessarch/), likewise.
const char* cacheDataPath();
// Creates the folder and every missing parent (0755); stops at the first
// folder that cannot be created.
void CreatePathIfNeeded(const char* path);
// Creates the folder and every missing parent with the given mode; false,
// with the reason in *error when given, when it cannot.
bool makeFolders(const std::string& path, mode_t mode, std::string* error);

// ---- Resource lookup ----------------------------------------------------------

// A path found relative to the current directory wins; otherwise the
// resources folder's copy when it exists; otherwise the path unchanged.
std::string _res_path(const char* path);
// _res_path in the shared path buffer (valid until the next buffered call).
const char* res_path(const char* path);
// Modes "r" and "rb" look the path up with _res_path; others open it as given.
FILE* res_fopen(const char* path, const char* mode);
int res_stat(const char* path, struct stat* info);
// Length of an open file; its position is kept.
long filelength(FILE* file);

// ---- Separators -------------------------------------------------------------

char* winToMacPath(char* path);
char* macToWinPath(char* path);
// Converted copies in the shared path buffer; the next call overwrites it.
const char* winToMacPathG(const char* path);
const char* macToWinPathG(const char* path);
// Just past the last "\", else the last "/", else null.
char* getFilenamePartFromWinPath(char* path);
// Append "\" or "/" unless the text ends with it; size is the buffer's size.
// Nothing is appended when it would not fit.
char* forceTrailingSlashOnWinPath(char* path, int size);
char* forceTrailingSlashOnMacPath(char* path, int size);

// ---- Directory search ---------------------------------------------------------

struct FileSearchResult {
  char name[260];
  int32_t isDirectory;
  uint32_t modificationTime;  // seconds since 1970, 0 when not filled
  uint32_t changeTime;
};

// Searches one folder for names matching a pattern with at most one "*"
// ("?" is literal; "*.*" means "*"). Names are matched case-sensitively;
// ".." and hidden names are never returned, "." can be.
class FileSearch {
 public:
  FileSearch() = default;
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;
  ~FileSearch();

  // Throws std::exception when the folder cannot be opened.
  void start(const char* pattern);
  // 1 with a match in result, 0 when there is none; throws on read errors.
  int next(FileSearchResult* result);
  // Folder + "/" + name, in a buffer reused by the next call; null on failure.
  const char* fullMacPath(const FileSearchResult& result);

  int32_t wantModificationTime = 0;
  int32_t wantChangeTime = 0;

 private:
  void* mDir = nullptr;  // DIR*
  char* mDirPath = nullptr;
  const char* mPrefix = nullptr;
  const char* mSuffix = nullptr;
  char* mFullPath = nullptr;
  int mFullPathCapacity = 0;
};

// ---- Safety helpers -------------------------------------------------------------

// True when a name taken from data can safely become one component of a path:
// not empty, at most 255 bytes, no "/", "\", "..", control characters or
// drive prefix ("C:"), and not ".".
bool isSafeDataName(const char* name);

// True when path ("\" separators accepted) names a regular file this process
// can open for reading. Otherwise false, and error (when given) receives a
// reason that names the file: "cannot open <path>: <system's reason>", "<path>
// is a directory, not a file" or "<path> is not a regular file". Readers of a
// named file ask this before they read.
bool checkReadableFile(const char* path, std::string* error);

// Writes the bytes to a temporary file in the same folder and renames it over
// path, so a crash never leaves a half-written file. "\" separators are
// accepted; a path that names a folder, a device or a pipe (or a link to one)
// is refused. On failure nothing at path changes, the temporary file is removed
// and, when error is given, it receives the reason; nothing is logged (the
// caller tells the reason once). Temporaries of path that a killed earlier
// write left behind are removed first.
bool writeFileAtomically(const char* path, const void* data, size_t size, mode_t mode = 0644,
                         std::string* error = nullptr);
bool writeFileAtomically(const char* path, const std::string& bytes, mode_t mode = 0644,
                         std::string* error = nullptr);

}  // namespace Quarn

namespace Windows {

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 16;

struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[260];
  CHAR cAlternateFileName[14];
};
using WIN32_FIND_DATAA = _WIN32_FIND_DATAA;
using LPWIN32_FIND_DATAA = _WIN32_FIND_DATAA*;
static_assert(sizeof(_WIN32_FIND_DATAA) == 320);

// The "no search" handle of FindFirstFileA.
inline HANDLE invalidFindHandle() {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

// Heap text: appends "\" (reallocating) unless it ends with one; returns the
// new pointer. Throws std::bad_alloc when the reallocation fails.
char* forceTrailingSlashOnWinPath(char* path);
// Appends "\" in place; throws std::length_error("couldn't expand:" + path)
// when it does not fit in size bytes.
const char* forceTrailingSlashOnWinPath(char* path, int size);
const char* winToMacPathCW(std::string& path);
// Not supported: logs a note and returns the text unchanged.
const char* macToWinPathCW(std::string& path);

// The path with "\" turned into "/"; files are created 0644.
int _open(const char* path, int flags, ...);
// Folders are created 0755. 0 or -1.
int mkdir(const char* path, ...);
int _mkdir(const char* path, ...);
// access() of the path exactly as given.
int _access(const char* path, int mode);
long _filelength(int fd);

// Puts the path into Windows form (".\" before a bare name, "\" separators)
// without resolving it; returns the full length of the result.
DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart);

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE handle);

// 1 when the folder was created (0755), else 0.
BOOL CreateDirectoryA(LPCSTR path, void* security);
// 1 when the file was removed, else 0.
BOOL DeleteFileA(LPCSTR path);

}  // namespace Windows
