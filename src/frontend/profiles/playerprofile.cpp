// Player profiles on disk and the profile passwords in the credential store.
#include "frontend/profiles/playerprofile.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/settings/credentials.h"
#include "platform/win32/strings.h"
#include "rules/data/stream.h"
#include "rules/data/text.h"

namespace Windows {

// Keeps one open player profile in static memory and moves it to and from its folder under
// "./save". Creating and updating both put the password into the credential store first, write the
// record with that field zeroed, then reopen the profile from disk. Opening joins the file's
// fields with the stored password again. Folder names come from SafeAlias and are checked in
// profilePath, whose empty result stops the operation on the file. The open record, the folder
// name and the lost-password flag are shared state that CloseProfile clears together.
P_PROFILE XPlayerProfile::profile;
char XPlayerProfile::logged_player_name[32] = {};

namespace {

constexpr char kSaveFolder[] = "./save/";
constexpr char kProfileFile[] = "profile.bin";

// Set by OpenProfile when the credential store could not be read.
bool gPasswordLost = false;

// Copies a text of at most width - 1 bytes into a field and zeroes the rest
// (the text may be the field itself).
template <size_t N>
void setField(char (&field)[N], const char* text) {
  // Building the new value in a zeroed local lets text point at the field being written. A null
  // text empties the field. For a 32-byte field a text of 40 characters keeps its first 31.
  char copy[N] = {};
  if (text) std::memcpy(copy, text, strnlen(text, N - 1));
  std::memcpy(field, copy, N);
}

bool isProfileNameByte(unsigned char c) {
  // The test for 32 comes first because strchr would find the terminating zero of the list if
  // asked for a zero byte.
  return c >= 32 && !std::strchr(":\\/,*?;'<|.>", c);
}

std::string credentialEntry(const char* alias) {
  // The entry uses the alias as typed, not the folder name: the alias "a:b" has the folder "a_b"
  // but an entry ending in "a:b".
  return std::string(kProfileCredentialPrefix) + alias;
}

// "./save/<folder>/<file>", or empty when the folder name is unsafe.
std::string profilePath(const char* folder, const char* file) {
  if (!Quarn::isSafeDataName(folder)) return {};
  std::string path = std::string(kSaveFolder) + folder;
  if (file) path += std::string("/") + file;
  return path;
}

// The record as the file holds it: the password replaced by zero bytes.
bool writeRecord(const std::string& path, const P_PROFILE& record) {
  // Works on a copy so that the caller's record keeps its password in memory.
  P_PROFILE onDisk = record;
  std::memset(onDisk.password, 0, sizeof onDisk.password);
  return Quarn::writeFileAtomically(path.c_str(), &onDisk, sizeof onDisk, 0600);
}

// Puts the record's password into the store, then writes the file.
bool storeRecord(const std::string& path, const P_PROFILE& record) {
  std::string why;
  // The store comes before the file. If it refuses the password, the file is not touched, since a
  // file written now would hold zeros and the new password would be nowhere.
  if (!Quarn::CredentialStore::store(credentialEntry(record.alias).c_str(), record.password,
                                     &why)) {
    XSmartLog::WriteError("profile \"%s\": the lobby password cannot be stored (%s)", record.alias,
                          why.c_str());
    return false;
  }
  return writeRecord(path, record);
}

}  // namespace

char* SafeAlias(const char* alias) {
  static char buffer[1024];
  size_t n = alias ? strnlen(alias, sizeof buffer - 1) : 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(alias[i]);
    // Each byte is replaced by exactly one byte, so the length never changes: "a/b?" becomes
    // "a_b_".
    buffer[i] = c >= 128 || isProfileNameByte(c) ? alias[i] : '_';
  }
  buffer[n] = 0;
  return buffer;
}

int XPlayerProfile::CreateProfile(P_PROFILE* record) {
  if (!record || !record->password[0] || !record->alias[0]) return 0;
  P_PROFILE copy;
  setField(copy.name, record->name);
  setField(copy.alias, record->alias);
  setField(copy.password, record->password);
  setField(copy.country, record->country);
  setField(copy.email, record->email);
  // Copied into a string because the OpenProfile call further down runs SafeAlias again and
  // overwrites its static buffer.
  std::string folder = SafeAlias(copy.alias);
  std::string path = profilePath(folder.c_str(), kProfileFile);
  if (path.empty()) return 0;
  vRmDir(profilePath(folder.c_str(), nullptr).c_str());
  vMkDir(profilePath(folder.c_str(), nullptr).c_str());
  vMkDir(profilePath(folder.c_str(), "net").c_str());
  vMkDir(profilePath(folder.c_str(), "local").c_str());
  if (!storeRecord(path, copy)) return 0;
  OpenProfile(copy.alias);
  setField(logged_player_name, folder.c_str());
  return 1;
}

int XPlayerProfile::OpenProfile(const char* alias) {
  std::string folder = SafeAlias(alias);
  std::string path = profilePath(folder.c_str(), kProfileFile);
  if (path.empty()) return 0;
  XFileStream file;
  if (!file.Open(path.c_str(), XFileStream::OPEN_READ)) return 0;
  // Reads into a local record. The shared profile is replaced only at the end, so every early
  // return leaves the open profile as it was.
  P_PROFILE read;
  int whole = file.Read(&read, sizeof read);
  file.Close();
  if (!whole) return 0;
  // Every field ends inside its width, whatever the file holds.
  read.name[sizeof read.name - 1] = 0;
  read.alias[sizeof read.alias - 1] = 0;
  read.password[sizeof read.password - 1] = 0;
  read.country[sizeof read.country - 1] = 0;
  read.email[sizeof read.email - 1] = 0;
  std::string stored, why;
  bool lost = false;
  // Three cases follow. A stored password replaces the one from the file; without one, a password
  // in the file is used and moved to the store; with neither, a reported reason marks the password
  // as lost. A plain missing entry with no reason is not an error.
  if (read.alias[0] &&
      Quarn::CredentialStore::read(credentialEntry(read.alias).c_str(), &stored, &why)) {
    setField(read.password, stored.c_str());
  } else if (read.alias[0] && read.password[0]) {
    // A file of the old form: its password moves into the store.
    if (Quarn::CredentialStore::store(credentialEntry(read.alias).c_str(), read.password))
      writeRecord(path, read);
  } else if (read.alias[0] && !why.empty()) {
    lost = true;
    XSmartLog::WriteError(
        "profile \"%s\": the saved lobby password cannot be read (%s); it must be entered again",
        read.alias, why.c_str());
  }
  profile = read;
  gPasswordLost = lost;
  return 1;
}

void XPlayerProfile::RemoveProfile() {
  // The entry is found by the alias, the folder by logged_player_name. Both are cleared by
  // CloseProfile, so that call has to come last.
  if (profile.alias[0]) Quarn::CredentialStore::remove(credentialEntry(profile.alias).c_str());
  std::string folder = SafeAlias(logged_player_name);
  std::string path = profilePath(folder.c_str(), kProfileFile);
  if (!path.empty()) {
    vRmDir(profilePath(folder.c_str(), nullptr).c_str());
    // The folder stays; without its record the player list no longer shows it.
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  CloseProfile();
}

bool XPlayerProfile::PasswordLost() {
  return gPasswordLost;
}

void XPlayerProfile::CloseProfile() {
  gPasswordLost = false;
  profile = P_PROFILE{};
  std::memset(logged_player_name, 0, sizeof logged_player_name);
}

void XPlayerProfile::SetLoggedPlayerName(const char* name) {
  setField(logged_player_name, SafeAlias(name));
}

int XPlayerProfile::AreThereAnyProfiles() {
  std::error_code ec;
  std::filesystem::directory_iterator it(kSaveFolder, ec), end;
  // A missing save folder sets ec at once and gives 0. An error on a single entry does not end the
  // search, because increment sets ec anew.
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec)) continue;
    std::string name = it->path().filename().string();
    if (name == "." || name == ".." || stricmp(name.c_str(), "default") == 0) continue;
    if (std::filesystem::exists(it->path() / kProfileFile, ec)) return 1;
  }
  return 0;
}

int XPlayerProfile::isDefault() {
  return std::strcmp(profile.alias, "default") == 0 ? 1 : 0;
}

int XPlayerProfile::UpdateProfile(const char* name, const char* password, const char* email,
                                  const char* country) {
  std::string folder = SafeAlias(profile.alias);
  setField(profile.email, email);
  setField(profile.name, name);
  setField(profile.password, password);
  setField(profile.country, country);
  std::string path = profilePath(folder.c_str(), kProfileFile);
  if (path.empty() || !storeRecord(path, profile)) return 0;
  // OpenProfile replaces the whole shared record, so it gets a copy of the alias and not a pointer
  // into that record.
  char alias[sizeof profile.alias];
  std::memcpy(alias, profile.alias, sizeof alias);
  OpenProfile(alias);
  setField(logged_player_name, folder.c_str());
  return 1;
}

}  // namespace Windows
