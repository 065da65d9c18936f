// Typed access to the game's settings files.
//
// Every call goes through the private-profile calls, so a value lands in the
// settings store under "<file base name>#<section>". The main file is
// "./settings.ini"; the music file "./music.ini" holds the playlists. A
// process-wide switch picks the file for all later calls; only the game
// thread uses it.
#pragma once

#include "platform/win32/wintypes.h"

namespace Windows {

class enVelkorProfile {
 public:
  enVelkorProfile();

  // atoi of the stored text; the default when the key is missing.
  static int GetInt(const char* section, const char* key, int defaultValue);
  // atof of the stored text; a missing key gives the default printed with
  // "%f", so defaults below 0.0000005 come back as 0.
  static float GetFloat(const char* section, const char* key, float defaultValue);
  // The length GetPrivateProfileStringA reports.
  static DWORD GetString(const char* section, const char* key, const char* defaultValue,
                         char* buffer, unsigned int size);
  // 1 when stored, 0 otherwise.
  static BOOL WriteString(const char* section, const char* key, const char* value);
  // Written with "%d" of the bits as a signed int (4294967295 is "-1").
  static BOOL WriteInt(const char* section, const char* key, unsigned int value);
  // Written with "%f" (six decimals).
  static BOOL WriteFloat(const char* section, const char* key, float value);

  // The file currently addressed (rewritten by every call).
  static const char* GetIniFilePath();
  static void SwitchIniToMusic();
  static void SwitchIniToSettings();

  static char ini_file_path[MAX_PATH];
  // 1: "./settings.ini" (initial); 0: "./music.ini".
  static int nWhatINIDealWith;
};

extern enVelkorProfile init_profiles;

}  // namespace Windows
