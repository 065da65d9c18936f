// The per-user settings store over its defaults layer, and the private-profile calls on it.
#include "platform/settings/prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/win32/osexcept.h"

namespace Quarn {

// Answers settings reads from an in-memory user dictionary, falling back to a defaults dictionary,
// and writes the whole user dictionary to disk when a setting is stored. The state sits in a
// single StoreState behind a recursive mutex; the Prefs object holds no data of its own and marks
// that the store has been loaded. Prefs::instance() loads the defaults, then the user file, and
// publishes myPrefs last, so errors met on the way are queued and logged afterwards. The
// private-profile functions fold file name and section into one section name and then use the same
// get and set.
Prefs* myPrefs = nullptr;
PrefDict* gDefaultsProfile = nullptr;

namespace {

constexpr const char* kStoreFolder = "tessarch";
constexpr const char* kStoreFile = "preferences.plist";
constexpr const char* kDefaultsFile = "defaults.plist";

struct StoreState {
  // Recursive because instance() holds it while the Prefs constructor and setDefaultsFilename()
  // lock it again on the same thread.
  std::recursive_mutex mutex;
  PrefDict user;
  std::string path;
  // Set by set() and setValue(), cleared after a successful write; synchronize() does nothing
  // while it is false.
  bool dirty = false;
  // The file on disk could not be read; it stays untouched until a write.
  bool unreadable = false;
  // Lines to log once the store object exists (logging while it is being
  // built would recurse into the logger set-up).
  std::vector<std::string> pendingErrors;
};

// Never destroyed: loggers may read settings during static destruction.
StoreState& store() {
  static StoreState* s = new StoreState;
  return *s;
}

Logging& prefsLog() {
  static Logging log("code", sourceFileBaseName(__FILE__), 4);
  return log;
}

// Lets profileFirstUse() skip its work without taking the store mutex.
std::atomic<bool> gProfileReady{false};

// Accepts an absolute path from HOME, else from the password database, else gives "". Relative
// paths are refused because the store would then move with the current directory.
std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[4096];
  // getpwuid_r returns 0 with found null when the user has no entry, so both are checked. pw_dir
  // points into buf, which is why the result is returned as a std::string copy.
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "";
}

// The text of a stored value; false for kinds that hold no text.
bool valueText(const PrefValue& v, std::string* out) {
  if (v.kind == PrefValue::Kind::String) {
    *out = v.text;
    return true;
  }
  // Numbers are readable as text: an <integer>42</integer> in the file comes back as "42".
  if (v.kind == PrefValue::Kind::Integer) {
    *out = std::to_string(v.number);
    return true;
  }
  return false;
}

bool lookupText(const PrefDict& dict, const char* section, const char* key, std::string* out) {
  auto s = dict.find(section);
  // A top-level value that is not a dictionary counts as a missing section. The same goes for a
  // key holding data, a list or a dictionary, so get() then moves on to the defaults layer.
  if (s == dict.end() || !s->second.isDict()) return false;
  auto k = s->second.dict.find(key);
  if (k == s->second.dict.end()) return false;
  return valueText(k->second, out);
}

void copyOut(const std::string& text, char* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  // Leaves room for the NUL: "window" with capacity 4 is stored as "win" plus the NUL.
  size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

int clampLength(size_t n) {
  return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

// Reads a dictionary file. Missing: false with empty *error.
bool loadDictFile(const std::string& path, PrefDict* out, std::string* error) {
  std::string data;
  std::string why;
  FileReadResult r = readWholeFile(path, kPlistMaxBytes, &data, &why);
  if (r == FileReadResult::Missing) {
    // The empty error is how callers tell an absent file, which is normal on a first run, from a
    // broken one worth reporting.
    error->clear();
    return false;
  }
  if (r == FileReadResult::Failed) {
    *error = why;
    return false;
  }
  PrefValue root;
  if (!parsePlist(data.data(), data.size(), &root, &why)) {
    *error = why;
    return false;
  }
  if (!root.isDict()) {
    *error = "the top level is not a dictionary";
    return false;
  }
  *out = std::move(root.dict);
  return true;
}

// The caller must hold the mutex. The path is worked out here once per load, so later changes to
// the environment do not move the store.
void loadUserStore(StoreState& s) {
  s.user.clear();
  s.dirty = false;
  s.unreadable = false;
  s.path = Prefs::storePath();
  if (s.path.empty()) {
    s.pendingErrors.push_back("No home folder known; settings will not be saved");
    return;
  }
  std::string error;
  // A missing file falls through with an empty, readable store.
  if (!loadDictFile(s.path, &s.user, &error) && !error.empty()) {
    s.user.clear();
    s.unreadable = true;
    s.pendingErrors.push_back("Settings file " + s.path + " cannot be read (" + error +
                              "); starting with the defaults. It is kept as it is until a " +
                              "setting changes, then moved to " + s.path + ".bad");
  }
}

void flushPendingErrors() {
  StoreState& s = store();
  std::vector<std::string> lines;
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // While instance() is still building the store, myPrefs is null and the lines stay queued;
    // instance() calls again once it is set.
    if (!myPrefs) return;
    // Swapping empties the queue under the lock, so a line is logged once and the logging below
    // happens outside this lock scope.
    lines.swap(s.pendingErrors);
  }
  for (const auto& line : lines) prefsLog().error("%s", line.c_str());
}

// The caller must hold the mutex. On failure *error says why and dirty keeps its value, so a later
// call can try again.
bool writeStore(StoreState& s, std::string* error) {
  if (s.path.empty()) {
    *error = "no settings folder";
    return false;
  }
  PrefValue root = PrefValue::makeDict();
  root.dict = s.user;
  std::string text = writePlist(root);
  if (text.size() > kPlistMaxBytes) {
    // It could not be read back.
    *error = "the settings would exceed " + std::to_string(kPlistMaxBytes) + " bytes";
    return false;
  }
  size_t slash = s.path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : s.path.substr(0, slash);
  if (!makeFolders(folder, 0700, error)) return false;
  if (s.unreadable) {
    std::string aside = s.path + ".bad";
    // ENOENT means the bad file has gone in the meantime, which leaves nothing to keep. An earlier
    // ".bad" file is replaced by the rename.
    if (::rename(s.path.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
      *error = "cannot move the unreadable settings file aside: " + std::string(strerror(errno));
      return false;
    }
    // Cleared as soon as the bad file is out of the way; if it stayed set, the next write would
    // move the good new file over the ".bad" one.
    s.unreadable = false;
  }
  if (!writeFileAtomically(s.path.c_str(), text, 0600, error)) return false;
  s.dirty = false;
  return true;
}

}  // namespace

void useSettingsForLogLevels() {
  setLogLevelLookup([](const char* key, int fallback) {
    int level = fallback;
    // Passing true lets the defaults layer supply a level when the user has none; the fallback
    // applies when neither does.
    if (Prefs* prefs = Prefs::instance()) prefs->get("logging", key, &level, fallback, true);
    return level;
  });
}

float atofFloat(const char* text) {
  double d = std::atof(text ? text : "");
  if (std::isnan(d)) return NAN;
  // The range is checked before the cast because converting an out-of-range double to float is
  // undefined. "1e39" gives infinity, as FLT_MAX is about 3.4e38.
  if (d > FLT_MAX) return HUGE_VALF;
  if (d < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(d);
}

std::string Prefs::storePath() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification asks, and the
  // home folder is used instead.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    std::string home = homeFolder();
    if (home.empty()) return "";
    base = home + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // With trailing slashes already stripped, a base of "/data/cfg//" gives
  // "/data/cfg/tessarch/preferences.plist".
  return base + "/" + kStoreFolder + "/" + kStoreFile;
}

Prefs::Prefs() {
  StoreState& s = store();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // The two parts are joined as they are, so resourcesPath() has to end with its separator.
  std::string path = std::string(resourcesPath()) + kDefaultsFile;
  setDefaultsFilename(path.c_str());
}

Prefs* Prefs::instance() {
  StoreState& s = store();
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Checked under the lock, so threads racing for the first call wait here and then get the same
    // object.
    if (myPrefs) return myPrefs;
    Prefs* p = new Prefs;
    loadUserStore(s);
    // Published only after both layers are loaded; flushPendingErrors() relies on the null pointer
    // until then.
    myPrefs = p;
  }
  // Called after the lock scope ends, because a logger may come back here for its level.
  flushPendingErrors();
  return myPrefs;
}

void Prefs::setDefaultsFilename(const char* path) {
  StoreState& s = store();
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The old layer goes first, so a null path or a failed load leaves no layer at all. Readers
    // hold the same mutex while they use the dictionary.
    delete gDefaultsProfile;
    gDefaultsProfile = nullptr;
    if (path) {
      auto dict = std::make_unique<PrefDict>();
      std::string error;
      if (loadDictFile(path, dict.get(), &error)) {
        gDefaultsProfile = dict.release();
      } else if (!error.empty()) {
        s.pendingErrors.push_back(std::string("Defaults file ") + path + " ignored: " + error);
      }
    }
  }
  flushPendingErrors();
}

int Prefs::get(const char* section, const char* key, char* buffer, int* size,
               const char* defaultValue, bool useDefaults) {
  StoreState& s = store();
  std::unique_lock<std::recursive_mutex> lock(s.mutex);
  std::string text;
  int result = 1;
  bool found = false;
  if (section && key) {
    found = lookupText(s.user, section, key, &text);
    if (found) {
      result = 0;
    } else if (useDefaults && gDefaultsProfile) {
      found = lookupText(*gDefaultsProfile, section, key, &text);
    }
  }
  // A null size means capacity 0: nothing is copied, but the return value still tells where the
  // key was found.
  int capacity = size ? *size : 0;
  if (!found) {
    // The logger is used with the mutex released, since setting it up can read levels from this
    // store. A miss is reported even when the caller supplies a default.
    lock.unlock();
    Logging& log = prefsLog();
    log.ensureSetup();
    if (log.warnOn()) log.message("WARNING", RegException());
    // The float and int overloads pass null here and rely on their buffer staying as they filled
    // it.
    if (defaultValue) {
      copyOut(defaultValue, buffer, capacity);
      if (size) *size = clampLength(std::strlen(defaultValue));
    }
    return 1;
  }
  copyOut(text, buffer, capacity);
  // Reports the uncut length: "fullscreen" read with capacity 5 gives "full" and *size 10, which
  // shows the caller that text was lost.
  if (size) *size = clampLength(text.size());
  return result;
}

int Prefs::get(const char* section, const char* key, std::string* out,
               const std::string& defaultValue, bool useDefaults) {
  char buffer[512];
  buffer[0] = '\0';
  // Counts the NUL, so values and defaults longer than 499 characters come back cut.
  int size = 500;
  int result = get(section, key, buffer, &size, defaultValue.c_str(), useDefaults);
  if (out) *out = buffer;
  return result;
}

int Prefs::get(const char* section, const char* key, float* out, float defaultValue,
               bool useDefaults) {
  // Large enough for "%f" of any float.
  char buffer[64];
  // The printed default is already in the buffer when the key is looked up, and survives if it is
  // missing. "%f" keeps six decimals, so a default of 0.0000001 comes back as 0.
  std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(defaultValue));
  // Limits stored text to 19 characters; the default above is not subject to it.
  int size = 20;
  int result = get(section, key, buffer, &size, nullptr, useDefaults);
  if (out) *out = atofFloat(buffer);
  return result;
}

int Prefs::get(const char* section, const char* key, int* out, int defaultValue, bool useDefaults) {
  char buffer[32];
  // Preloads the default, which the lookup overwrites only when it finds the key.
  std::snprintf(buffer, sizeof buffer, "%d", defaultValue);
  int size = 20;
  int result = get(section, key, buffer, &size, nullptr, useDefaults);
  if (out) *out = std::atoi(buffer);
  return result;
}

int Prefs::set(const char* section, const char* key, const char* value) {
  if (!section || !key || !value) {
    prefsLog().error("Settings not saved: no %s given", !section ? "section"
                                                        : !key   ? "key"
                                                                 : "value");
    return 0;
  }
  StoreState& s = store();
  std::unique_lock<std::recursive_mutex> lock(s.mutex);
  auto old = s.user.find(section);
  bool hadSection = old != s.user.end();
  PrefValue previous;
  try {
    if (hadSection) previous = old->second;
    // The change is made on a copy of the section, so running out of memory while building it
    // leaves the stored one intact. A value that is not a dictionary is replaced by a new one.
    PrefValue dict = (hadSection && old->second.isDict()) ? old->second : PrefValue::makeDict();
    dict.dict[key] = PrefValue::makeString(value);
    s.user[section] = std::move(dict);
  } catch (const std::bad_alloc&) {
    lock.unlock();
    osExcept e("create target dictionary", 0, sourceFileBaseName(__FILE__), __LINE__);
    Logging& log = prefsLog();
    log.ensureSetup();
    if (log.errorOn()) log.message("ERROR", e);
    return 0;
  }
  // Remembered because setValue() may have left unsaved changes; after a failed write these must
  // still count as unsaved.
  bool wasDirty = s.dirty;
  s.dirty = true;
  std::string error;
  // Writes the whole store, so changes waiting from setValue() reach the disk too.
  if (writeStore(s, &error)) return 1;
  // Not on disk: keep the store as it was.
  if (hadSection) {
    s.user[section] = std::move(previous);
  } else {
    s.user.erase(section);
  }
  s.dirty = wasDirty;
  lock.unlock();
  prefsLog().error("Settings not saved: %s", error.c_str());
  return 0;
}

// Looks in the user's store alone, never in the defaults. A null out just tests whether the name
// exists.
bool Prefs::getValue(const char* name, PrefValue* out) {
  if (!name) return false;
  StoreState& s = store();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto it = s.user.find(name);
  if (it == s.user.end()) return false;
  if (out) *out = it->second;
  return true;
}

void Prefs::setValue(const char* name, const PrefValue& value) {
  if (!name) return;
  StoreState& s = store();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Replaces the whole top-level value; keys of an existing section are not merged.
  s.user[name] = value;
  s.dirty = true;
}

bool Prefs::synchronize() {
  StoreState& s = store();
  std::unique_lock<std::recursive_mutex> lock(s.mutex);
  if (!s.dirty) return true;
  std::string error;
  // On failure dirty stays set, so the next call writes again.
  if (writeStore(s, &error)) return true;
  lock.unlock();
  prefsLog().error("Settings not saved: %s", error.c_str());
  return false;
}

std::vector<std::string> Prefs::defaultsStringList(const char* key) {
  std::vector<std::string> list;
  StoreState& s = store();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!key || !gDefaultsProfile) return list;
  // The key is looked up at the top level of the defaults, not inside a section.
  auto it = gDefaultsProfile->find(key);
  if (it == gDefaultsProfile->end() || it->second.kind != PrefValue::Kind::Array) return list;
  for (const auto& item : it->second.array) {
    if (item.kind == PrefValue::Kind::String) list.push_back(item.text);
  }
  return list;
}

void Prefs::resetForTesting() {
  StoreState& s = store();
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Pointers obtained from instance() before this call must not be used afterwards.
    delete myPrefs;
    myPrefs = nullptr;
    delete gDefaultsProfile;
    gDefaultsProfile = nullptr;
    s.user.clear();
    s.path.clear();
    s.dirty = false;
    s.unreadable = false;
    s.pendingErrors.clear();
    gProfileReady = false;
  }
  prefsLog().reset();
}

// Reads the file afresh without touching the store or its mutex, so it works before any Prefs
// exists. Errors are not logged; the list is just empty.
std::vector<std::string> readDefaultsStringList(const char* path, const char* key) {
  std::vector<std::string> list;
  if (!path || !key) return list;
  PrefDict dict;
  std::string error;
  if (!loadDictFile(path, &dict, &error)) return list;
  auto it = dict.find(key);
  if (it == dict.end() || it->second.kind != PrefValue::Kind::Array) return list;
  for (const auto& item : it->second.array) {
    if (item.kind == PrefValue::Kind::String) list.push_back(item.text);
  }
  return list;
}

}  // namespace Quarn

namespace Windows {

namespace {

// First private-profile call of the run: create the store and read the
// defaults from the current directory (the resources folder).
void profileFirstUse() {
  if (Quarn::gProfileReady.load()) return;
  Quarn::Prefs* prefs = Quarn::Prefs::instance();
  prefs->setDefaultsFilename(Quarn::kDefaultsFile);
  // Set after the defaults are in place, so a thread that sees true finds them loaded. Two threads
  // may both load them, the second replacing the first under the mutex.
  Quarn::gProfileReady = true;
}

}  // namespace

char* makeKeyNameForProfileReq(const char* section, const char* fileName) {
  if (!section || !fileName) return nullptr;
  const char* base = std::strrchr(fileName, '/');
  // Backslashes count only when there is no slash: "C:\game\settings.ini" gives "settings.ini".
  if (!base) base = std::strrchr(fileName, '\\');
  base = base ? base + 1 : fileName;
  size_t a = std::strlen(base);
  size_t b = std::strlen(section);
  // Room for the base name, '#', the section and the NUL: "settings.ini#Graphix" needs 12 + 1 + 7
  // + 1 = 21 bytes.
  char* name = static_cast<char*>(std::malloc(a + 1 + b + 1));
  if (!name) return nullptr;
  std::memcpy(name, base, a);
  name[a] = '#';
  std::memcpy(name + a + 1, section, b + 1);
  return name;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName) {
  char* name = makeKeyNameForProfileReq(section, fileName);
  if (!name) return 0;
  profileFirstUse();
  int length = size > static_cast<DWORD>(INT_MAX) ? INT_MAX : static_cast<int>(size);
  // length goes in as the capacity and comes out as the full text length, so the result can exceed
  // size - 1 when the text was cut; do not index the buffer with it unchecked. A null key counts
  // as missing.
  Quarn::Prefs::instance()->get(name, key, buffer, &length, defaultValue, true);
  std::free(name);
  return static_cast<DWORD>(length);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  char* name = makeKeyNameForProfileReq(section, fileName);
  if (!name) return 0;
  profileFirstUse();
  // A null key or value is refused by set(), which logs it and returns 0.
  int result = Quarn::Prefs::instance()->set(name, key, value);
  std::free(name);
  return result;
}

INT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  char def[32];
  std::snprintf(def, sizeof def, "%d", defaultValue);
  char buffer[256];
  // A null section or file name makes the call below return without writing to the buffer; the
  // default placed here is then what atoi reads.
  std::memcpy(buffer, def, std::strlen(def) + 1);
  GetPrivateProfileStringA(section, key, def, buffer, 250, fileName);
  return std::atoi(buffer);
}

}  // namespace Windows
