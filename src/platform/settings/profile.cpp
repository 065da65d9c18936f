// Typed access to the game's settings files through the private-profile calls.
#include "platform/settings/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/files.h"
#include "platform/settings/prefs.h"

namespace Windows {

namespace {
// Reads and writes typed settings as text in one of two ini files. Numbers are formatted to text
// before writing and converted back on reading. GetIniFilePath picks the file for each access from
// one process-wide switch, so after SwitchIniToMusic all reads and writes go to the music file
// until SwitchIniToSettings is called.
constexpr const char* kSettingsFile = "./settings.ini";
constexpr const char* kMusicFile = "./music.ini";
}  // namespace

char enVelkorProfile::ini_file_path[MAX_PATH];
int enVelkorProfile::nWhatINIDealWith = 1;

enVelkorProfile init_profiles;

enVelkorProfile::enVelkorProfile() {
  GetFullPathNameA(kSettingsFile, MAX_PATH, ini_file_path, nullptr);
}

const char* enVelkorProfile::GetIniFilePath() {
  const char* file = nWhatINIDealWith != 0 ? kSettingsFile : kMusicFile;
  // Replaces the full path the constructor stored. The caller gets a pointer to this shared
  // buffer, which the next access rewrites.
  std::snprintf(ini_file_path, sizeof ini_file_path, "%s", file);
  return ini_file_path;
}

void enVelkorProfile::SwitchIniToMusic() {
  nWhatINIDealWith = 0;
}

void enVelkorProfile::SwitchIniToSettings() {
  nWhatINIDealWith = 1;
}

int enVelkorProfile::GetInt(const char* section, const char* key, int defaultValue) {
  return GetPrivateProfileIntA(section, key, defaultValue, GetIniFilePath());
}

float enVelkorProfile::GetFloat(const char* section, const char* key, float defaultValue) {
  char def[64];
  // FLT_MAX printed with "%f" takes 46 characters, so def has room for any finite float.
  std::snprintf(def, sizeof def, "%f", static_cast<double>(defaultValue));
  char buffer[256];
  // With the default already in buffer, atofFloat gets terminated text even if the call below
  // writes nothing.
  std::memcpy(buffer, def, std::strlen(def) + 1);
  GetPrivateProfileStringA(section, key, def, buffer, 250, GetIniFilePath());
  return Quarn::atofFloat(buffer);
}

DWORD enVelkorProfile::GetString(const char* section, const char* key, const char* defaultValue,
                                 char* buffer, unsigned int size) {
  return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, GetIniFilePath());
}

BOOL enVelkorProfile::WriteString(const char* section, const char* key, const char* value) {
  return WritePrivateProfileStringA(section, key, value, GetIniFilePath());
}

BOOL enVelkorProfile::WriteInt(const char* section, const char* key, unsigned int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  return WriteString(section, key, text);
}

BOOL enVelkorProfile::WriteFloat(const char* section, const char* key, float value) {
  char text[64];
  // 0.1f is stored as "0.100000"; digits past the sixth decimal are lost.
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return WriteString(section, key, text);
}

}  // namespace Windows
