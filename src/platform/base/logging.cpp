// Named loggers, their levels from the settings, assertions and the game log.
#include "platform/base/logging.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace Quarn {

namespace {

void stderrSink(const char* line) {
  // One write per line keeps lines of different threads apart.
  std::string out(line);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

// Both atomics are constant-initialised, so a logger used during another file's static
// initialisation already finds a valid sink.
std::atomic<LogSink> gSink{&stderrSink};
std::atomic<LogLevelLookup> gLevelLookup{nullptr};

constexpr size_t kTextBuffer = 4000;

}  // namespace

void setLogSink(LogSink sink) {
  // Null is never stored, which is why message() can call logSink() without a check.
  gSink.store(sink ? sink : &stderrSink);
}

LogSink logSink() {
  return gSink.load();
}

void setLogLevelLookup(LogLevelLookup lookup) {
  // Loggers already set up keep their flags; a new lookup reaches them only after reset().
  gLevelLookup.store(lookup);
}

const char* sourceFileBaseName(const char* path) {
  if (!path) return path;
  const char* slash = std::strrchr(path, '/');
  // The result points into path and lives only as long as it does.
  return slash ? slash + 1 : path;
}

std::string exceptionTypeName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  // With a null buffer the call allocates the result with malloc, hence the free below. On failure
  // the mangled name is used instead.
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && plain) ? plain : mangled;
  std::free(plain);
  return name;
}

// "com.Brennmoor.assert" gives "assert". "code" with "logging.cpp" gives "code.logging.cpp": its
// last dot is at 12 of 16 characters, so it counts as an extension and the key is "logging.cpp".
std::string loggingKeyFor(const char* name, const char* code) {
  std::string full = name ? name : "";
  if (code) {
    full += '.';
    full += code;
  }
  size_t dot = full.rfind('.');
  if (dot == std::string::npos) return full;
  // A dot among the last four characters starts an extension of up to three
  // letters: the key then runs from the dot before it.
  if (static_cast<long>(dot) >= static_cast<long>(full.size()) - 4) {
    // For a leading dot, dot - 1 would wrap round and the search would find the same dot again.
    if (dot == 0) return full;
    dot = full.rfind('.', dot - 1);
    if (dot == std::string::npos) return full;
  }
  return full.substr(dot + 1);
}

Logging::Logging(const char* name, const char* code, Level level)
    : mName(name), mCode(code), mLevel(level) {
  mFullName = mName ? mName : "";
  if (mCode) {
    mFullName += '.';
    mFullName += mCode;
  }
  mKey = loggingKeyFor(mName, mCode);
}

void Logging::reset() {
  mDebugOn = mInfoOn = mWarnOn = mErrorOn = 0;
  mSetup = 0;
}

// A lookup that logs through this same logger does not recurse: ensureSetup has already marked it
// set up, and the flags are still 0, so that line is dropped.
void Logging::SetupEnabled() {
  mDebugOn = mInfoOn = mWarnOn = mErrorOn = 0;

  int level = mLevel;
  if (LogLevelLookup lookup = gLevelLookup.load()) {
    // The "default" setting becomes the fallback for the logger's own key. With "default" at 2, no
    // entry for the key and a built-in level of 4, the level is 2: info, warnings and errors.
    const int fallback = lookup("default", mLevel);
    level = lookup(mKey.c_str(), fallback);
  }
  if (level >= 1 && level <= 4) {
    mDebugOn = level <= 1;
    mInfoOn = level <= 2;
    mWarnOn = level <= 3;
    mErrorOn = 1;
  }
}

// Uses up args; the caller keeps va_start and va_end and must not read args again afterwards.
void Logging::message(const char* tag, const char* format, va_list args) {
  char text[kTextBuffer];
  int n = std::vsnprintf(text, sizeof text, format ? format : "", args);
  // After a formatting error the buffer's content cannot be relied on, so the line goes out with
  // empty text.
  if (n < 0) text[0] = '\0';
  char line[kTextBuffer + 128];
  int m = std::snprintf(line, sizeof line, "%s [%s] %s", tag ? tag : "", mKey.c_str(), text);
  // snprintf returns the length it needed, not what it wrote. With a full 3999-character text, tag
  // and key have 124 characters between them before this branch is taken.
  if (m >= 0 && static_cast<size_t>(m) >= sizeof line) {
    // Only an absurdly long key gets here; keep the whole text anyway.
    std::string big = std::string(tag ? tag : "") + " [" + mKey + "] " + text;
    logSink()(big.c_str());
    return;
  }
  // The line lives on this stack frame, so a sink must copy what it wants to keep.
  logSink()(line);
}

// Built as a std::string, so nothing is cut here, unlike the formatted overload.
void Logging::message(const char* tag, const std::exception& e) {
  std::string type = exceptionTypeName(e);
  const char* what = e.what();
  std::string line =
      std::string(tag ? tag : "") + " [" + mKey + "] " + type + ":" + (what ? what : "");
  logSink()(line.c_str());
}

// ensureSetup must come before the flag test, because the flags are 0 until the levels are read. A
// disabled level returns before any formatting is done.
#define QN_LOG_LEVEL(fn, flag, tag)           \
  void Logging::fn(const char* format, ...) { \
    ensureSetup();                            \
    if (!flag) return;                        \
    va_list args;                             \
    va_start(args, format);                   \
    message(tag, format, args);               \
    va_end(args);                             \
  }

QN_LOG_LEVEL(debug, mDebugOn, "DEBUG")
QN_LOG_LEVEL(info, mInfoOn, "INFO")
QN_LOG_LEVEL(warn, mWarnOn, "WARNING")
QN_LOG_LEVEL(error, mErrorOn, "ERROR")

#undef QN_LOG_LEVEL

Logging& assertLogger() {
  // Built on first call, so an assertion that fails during static initialisation finds a finished
  // logger.
  static Logging logger("com.Brennmoor.assert", nullptr, 4);
  return logger;
}

}  // namespace Quarn

// A failed check gives, for example, "ERROR [assert] p != 0 (view.cpp:42)", provided the logger's
// level lets errors through.
void QN_assert_failed(const char* expression, const char* file, unsigned int line) {
  Quarn::assertLogger().error("%s (%s:%d)", expression ? expression : "",
                              file ? Quarn::sourceFileBaseName(file) : "", static_cast<int>(line));
}

namespace Windows {

XSmartLog* XSmartLog::pLog = nullptr;

Quarn::Logging& XSmartLog::logger() {
  static Quarn::Logging logger("com.Brennmoor.Tessarch.game", nullptr, 4);
  return logger;
}

void XSmartLog::Init() {
  // A second Init keeps the existing instance.
  if (!pLog) pLog = new XSmartLog;
}

void XSmartLog::Finit() {
  if (!pLog) return;
  delete pLog;
  // Cleared so that a later Init can create a new instance and a repeated Finit does nothing.
  pLog = nullptr;
}

// Goes through the public accessors, as the flags are private to Logging.
#define QN_SMARTLOG(fn, flag, tag)              \
  void XSmartLog::fn(const char* format, ...) { \
    Quarn::Logging& l = logger();               \
    l.ensureSetup();                            \
    if (!l.flag()) return;                      \
    va_list args;                               \
    va_start(args, format);                     \
    l.message(tag, format, args);               \
    va_end(args);                               \
  }

QN_SMARTLOG(WriteDebug, debugOn, "DEBUG")
QN_SMARTLOG(WriteInfo, infoOn, "INFO")
QN_SMARTLOG(WriteWarning, warnOn, "WARNING")
QN_SMARTLOG(WriteError, errorOn, "ERROR")

#undef QN_SMARTLOG

namespace {
// The game log exists from static initialisation to exit.
struct SmartLogLifetime {
  SmartLogLifetime() {
    // Calling logger() here finishes its static object before this constructor ends, so at exit
    // the logger is destroyed after this object.
    XSmartLog::logger();
    XSmartLog::Init();
  }
  ~SmartLogLifetime() { XSmartLog::Finit(); }
} gSmartLogLifetime;
}  // namespace

}  // namespace Windows
