// The open profile, the clock and the text lookup of the online library.
#include "online/base/session.h"

#include "frontend/profiles/playerprofile.h"
#include "online/base/hooks.h"

#include <ctime>
#include <string>

namespace Windows::Online {
namespace {
std::string gAlias;
std::string gFolder;
std::string gPassword;
ClockHook gClock = nullptr;
}  // namespace

void SetCurrentPlayer(const char* alias, const char* folder) {
  gAlias = alias ? alias : "";
  gFolder = folder ? folder : "";
}
// A player set here (tests, the store writer) stands for the open profile.
const char* CurrentAlias() {
  return gAlias.empty() && gFolder.empty() ? XPlayerProfile::profile.alias : gAlias.c_str();
}
const char* LoggedPlayerName() {
  return gAlias.empty() && gFolder.empty() ? XPlayerProfile::logged_player_name : gFolder.c_str();
}

void SetCurrentPassword(const char* password) {
  gPassword.assign(gPassword.size(), '\0');
  gPassword = password ? password : "";
}
const char* CurrentPassword() {
  return gAlias.empty() && gFolder.empty() ? XPlayerProfile::profile.password : gPassword.c_str();
}

void SetClock(ClockHook clock) {
  gClock = clock;
}
int64_t Now() {
  return gClock ? gClock() : static_cast<int64_t>(std::time(nullptr));
}

const char* LookupText(const char* key) {
  const auto& lookup = installedOnlineHooks().textLookup;
  const char* text = lookup && key ? lookup(key) : nullptr;
  return text ? text : "";
}

}  // namespace Windows::Online
