// Player profiles: one folder per profile under "./save", named by the
// folder-name rule SafeAlias, holding the 367-byte record "profile.bin"; the
// lobby password lives in the credential store, never in the file.
#pragma once

#include <cstddef>

namespace Windows {

// The profile record, laid out the same in memory and in "profile.bin".
// Every field is a zero-terminated text cut to its width less one.
struct P_PROFILE {
  char name[32] = {};
  char alias[32] = {};
  char password[15] = {};
  char country[32] = {};
  char email[256] = {};
};
static_assert(sizeof(P_PROFILE) == 367, "profile.bin holds 367 bytes");

constexpr int kProfileRecordBytes = sizeof(P_PROFILE);
// The password of the offline profile "default", which start-up creates.
constexpr char kDefaultProfilePassword[] = "default";
// The credential store's entry of an alias is this prefix and the alias.
constexpr char kProfileCredentialPrefix[] = "tessarch-lobby:";

// The folder-name rule: the alias with ':' '\' '/' ',' '*' '?' ';' the
// apostrophe '<' '|' '.' '>' and every control character replaced by '_'
// (bytes of 128 and more stay as they are). The result, at most 1023 bytes,
// lives in one static buffer that the next call overwrites. Applying it to
// its own result changes nothing. An empty alias gives an empty name, which
// no operation below accepts as a folder.
char* SafeAlias(const char* alias);

class XPlayerProfile {
 public:
  // The open profile's record, its password included (in memory only).
  static P_PROFILE profile;
  // The open profile's folder under "./save", or empty.
  static char logged_player_name[32];

  // Makes "./save/<SafeAlias(alias)>" with "net" and "local", writes the
  // record (password into the credential store, fifteen zero bytes in the
  // file) through a temporary file, opens it and sets logged_player_name.
  // 1 on success; 0 for an empty alias or password, an alias whose folder
  // name is unsafe, or a failed write (an earlier file then stays).
  static int CreateProfile(P_PROFILE* record);
  // Reads the profile of the alias into profile: 1 when the whole record
  // was read. The password comes from the credential store when it holds
  // one, else from the file; a file that still holds its password in the
  // clear has it moved into the store and is rewritten without it. A
  // missing, short or unreadable file returns 0 and leaves profile as it was.
  // logged_player_name does not change.
  static int OpenProfile(const char* alias);
  // True when the last OpenProfile that opened a profile found its saved
  // password unreadable (a damaged credential store, logged): the profile
  // is open with an empty password, which the player must enter again.
  static bool PasswordLost();
  // Deletes the open profile's credential entry and its "profile.bin" (the
  // folder and its online store stay) and closes it.
  static void RemoveProfile();
  // Empties profile and logged_player_name.
  static void CloseProfile();
  // logged_player_name = SafeAlias(name), cut to 31 characters.
  static void SetLoggedPlayerName(const char* name);
  // 1 when a folder under "./save" other than "default" (any case) holds a
  // "profile.bin", else 0.
  static int AreThereAnyProfiles();
  // 1 when the open profile's alias is exactly "default".
  static int isDefault();
  // Replaces the open profile's name, password, e-mail and country, rewrites
  // its file and reopens it; 1 on success. On a failed write the texts in
  // memory are replaced and the file is unchanged (0).
  static int UpdateProfile(const char* name, const char* password, const char* email,
                           const char* country);
};

}  // namespace Windows
