// The per-user settings store and the Win32 private-profile calls on it.
//
// The user's store is a map from section name to a dictionary of key -> text,
// kept in $XDG_CONFIG_HOME/tessarch/preferences.plist (default
// ~/.config/tessarch/), mode 0600, rewritten through a temporary file and a
// rename on every change. "defaults.plist" in the resources folder is a
// read-only layer under it (the first private-profile call reads it again
// from the current directory, which the game thread makes the resources
// folder). Both files use the format described in
// platform/settings/prefs_io.h.
//
// A user file that cannot be read or parsed is left on disk untouched: the
// program runs on the defaults, logs one error line, and only when a setting
// is changed is the bad file moved aside to "<file>.bad" and a new one written.
//
// Private-profile files map onto sections named "<file base name>#<section>",
// so section "Graphix" of "./settings.ini" lives in "settings.ini#Graphix".
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "platform/settings/prefs_io.h"
#include "platform/win32/wintypes.h"

namespace Quarn {

// The store's not-found error.
class RegException : public std::exception {
 public:
  const char* what() const noexcept override { return "Registry missing item"; }
};

class Prefs {
 public:
  // Loads the defaults layer from the resources folder.
  Prefs();

  // The one store, created on first use.
  static Prefs* instance();

  // Replaces the defaults layer with the dictionary file at path; a missing
  // or unreadable file leaves the layer empty.
  void setDefaultsFilename(const char* path);

  // Basic read. *size holds the buffer's capacity on entry and the full
  // length of the value (or of the default) on return. The value is cut to
  // capacity - 1 characters plus a NUL. Returns 0 when the value came from the
  // user's store, 1 otherwise. A missing key with a null default leaves the
  // buffer and *size alone.
  int get(const char* section, const char* key, char* buffer, int* size, const char* defaultValue,
          bool useDefaults);
  int get(const char* section, const char* key, std::string* out, const std::string& defaultValue,
          bool useDefaults);
  // Missing keys give the default as printed with "%f" / "%d"; stored text is
  // converted with the C rules (leading digits count, else 0).
  int get(const char* section, const char* key, float* out, float defaultValue, bool useDefaults);
  int get(const char* section, const char* key, int* out, int defaultValue, bool useDefaults);

  // Stores value under section/key and writes the store to disk before it
  // returns. 1 on success, 0 when the store was not written (then nothing
  // changed).
  int set(const char* section, const char* key, const char* value);

  // Whole top-level values of the user's store (the registry keeps one tree
  // per root key this way). setValue does not write to disk; synchronize does.
  bool getValue(const char* name, PrefValue* out);
  void setValue(const char* name, const PrefValue& value);
  // Writes the store to disk when it has changes. False when that failed.
  bool synchronize();

  // A list of texts from the defaults layer, e.g. "dataDirs". Entries that
  // are not texts are skipped; a missing key gives an empty list.
  std::vector<std::string> defaultsStringList(const char* key);

  // Where the user's store lives ("" when no home folder is known).
  static std::string storePath();

  // Drops the store, the defaults and the private-profile first-use flag so
  // the next call reads everything from disk again. For tests.
  static void resetForTesting();
};

// The store object (null until first use) and the defaults layer (null when
// no defaults file was read).
extern Prefs* myPrefs;
extern PrefDict* gDefaultsProfile;

// Reads the list under key from a dictionary file, e.g. "dataDirs" of
// "defaults.plist". Missing file, key or bad file: empty list.
std::vector<std::string> readDefaultsStringList(const char* path, const char* key);

// Makes every logger read its levels from section "logging" of this store
// (see platform/base/logging.h). The game calls it at start-up; data tools
// leave it out and so never read the user's settings.
void useSettingsForLogLevels();

// C atof narrowed to float; values beyond the float range become infinities.
float atofFloat(const char* text);

}  // namespace Quarn

namespace Windows {

// "<base name of fileName>#<section>", allocated with malloc (free() it);
// null when out of memory or an argument is null.
char* makeKeyNameForProfileReq(const char* section, const char* fileName);

// Length of the stored value, of the default when the key is missing, or
// size itself when the key is missing and the default is null.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName);
// 1 when stored, 0 otherwise. Deleting (null key or value) is not provided.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
INT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

}  // namespace Windows
