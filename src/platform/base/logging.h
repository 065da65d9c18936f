// Named loggers, assertions and the game log.
//
// Every line goes to the console sink as "TAG [key] text". Which levels a
// logger writes is read once, on its first use, through the level lookup
// (the settings store's section "logging", once the program installs it):
// the integer under the logger's key, else under "default", else the logger's
// built-in level (1 debug and up, 2 info and up, 3 warnings and errors, 4
// errors only, anything else nothing).
//
// A per-file logger, named after its file (unity builds compile several
// files as one, so two files' loggers must not share a name):
//   static Quarn::Logging creditsLog("code", Quarn::sourceFileBaseName(__FILE__), 4);
// (or QN_FILE_LOGGER(creditsLog);); outside namespace Quarn, sCreditsLog.
#pragma once

#include <atomic>
#include <cstdarg>
#include <exception>
#include <string>

namespace Quarn {

// The console sink receives one finished line without its newline. The
// default writes it to stderr. Tests install their own to capture lines;
// passing null restores the default.
using LogSink = void (*)(const char* line);
void setLogSink(LogSink sink);
LogSink logSink();

// Where loggers read their levels: the lookup answers the level stored under
// key, or fallback when there is none. The settings store provides one
// (Quarn::useSettingsForLogLevels); the game installs it at start-up. Without
// a lookup every logger keeps its built-in level and no setting is read.
// Null removes it.
using LogLevelLookup = int (*)(const char* key, int fallback);
void setLogLevelLookup(LogLevelLookup lookup);

// Pointer just past the last '/' of path, or path itself when it has none.
const char* sourceFileBaseName(const char* path);

// Type name of an exception as printed by Logging::message(tag, e).
std::string exceptionTypeName(const std::exception& e);

class Logging {
 public:
  using Level = int;

  // name and code are not copied: they must outlive the logger (string
  // literals or sourceFileBaseName(__FILE__)). code may be null.
  Logging(const char* name, const char* code, Level level);

  void debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void info(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void error(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Writes one line, whatever the enabled levels; text is cut to 3999 chars.
  void message(const char* tag, const char* format, va_list args);
  // "TAG [key] Type:what()", whatever the enabled levels.
  void message(const char* tag, const std::exception& e);

  // Reads the enabled levels through the level lookup. Callers mark the logger
  // set up first (ensureSetup does both).
  void SetupEnabled();
  // Sets the logger up unless it already is.
  void ensureSetup() {
    if (!mSetup.load(std::memory_order_acquire)) {
      mSetup.store(1, std::memory_order_release);
      SetupEnabled();
    }
  }

  bool isSetup() const { return mSetup.load(std::memory_order_acquire) != 0; }
  bool debugOn() const { return mDebugOn.load(std::memory_order_relaxed) != 0; }
  bool infoOn() const { return mInfoOn.load(std::memory_order_relaxed) != 0; }
  bool warnOn() const { return mWarnOn.load(std::memory_order_relaxed) != 0; }
  bool errorOn() const { return mErrorOn.load(std::memory_order_relaxed) != 0; }
  const std::string& key() const { return mKey; }
  const std::string& fullName() const { return mFullName; }
  Level builtInLevel() const { return mLevel; }

  // Back to the unset state, so the next call reads the levels again.
  // For tests; not thread-safe.
  void reset();

 private:
  // The flags are atomics so that two threads making a logger's first call
  // at once stay well defined; the name and key are fixed at construction.
  std::atomic<int> mSetup{0};
  std::string mFullName;
  std::string mKey;
  std::atomic<int> mDebugOn{0};
  std::atomic<int> mInfoOn{0};
  std::atomic<int> mWarnOn{0};
  std::atomic<int> mErrorOn{0};
  const char* mName;
  const char* mCode;
  Level mLevel;
};

// The key a logger of this name and code gets (see SetupEnabled).
std::string loggingKeyFor(const char* name, const char* code);

// The assertion logger ("assert").
Logging& assertLogger();

}  // namespace Quarn

// Logs "expression (file:line)" at error level through the assertion logger
// and returns; an assertion is never fatal.
void QN_assert_failed(const char* expression, const char* file, unsigned int line);

// Logs a failed condition and goes on. Where the condition guards an index or
// a pointer, the caller must still stop the bad access itself.
#define QN_ASSERT(cond) \
  ((cond) ? static_cast<void>(0) : QN_assert_failed(#cond, __FILE__, __LINE__))

#define QN_FILE_LOGGER(var) \
  static Quarn::Logging var("code", Quarn::sourceFileBaseName(__FILE__), 4)

namespace Windows {

// The game's log ("game"). All logging calls are static and work whether or
// not the instance exists.
class XSmartLog {
 public:
  virtual ~XSmartLog() = default;

  static void Init();
  static void Finit();

  static void WriteDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void WriteInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void WriteWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void WriteError(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // The game logger behind the calls above.
  static Quarn::Logging& logger();

  static XSmartLog* pLog;
};

}  // namespace Windows
