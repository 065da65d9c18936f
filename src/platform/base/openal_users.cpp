// The register of OpenAL's streaming users, stopped before the device goes.
#include "platform/base/openal_users.h"

#include <map>
#include <mutex>
#include <vector>

namespace Quarn {

namespace {

// Recursive, so that a stop call may remove its own registration.
std::recursive_mutex gUsersMutex;
std::map<int, std::function<void()>> gUsers;
int gNextToken = 1;

}  // namespace

int addOpenALUser(std::function<void()> stop) {
  std::lock_guard<std::recursive_mutex> lock(gUsersMutex);
  const int token = gNextToken++;
  gUsers.emplace(token, std::move(stop));
  return token;
}

void removeOpenALUser(int token) {
  std::lock_guard<std::recursive_mutex> lock(gUsersMutex);
  gUsers.erase(token);
}

void stopOpenALUsers() {
  // Held throughout, so no registered user is destroyed while it is stopped.
  std::lock_guard<std::recursive_mutex> lock(gUsersMutex);
  std::vector<int> tokens;
  for (const auto& user : gUsers) tokens.push_back(user.first);
  for (int token : tokens) {
    auto it = gUsers.find(token);
    if (it == gUsers.end() || !it->second) continue;
    std::function<void()> stop = it->second;
    stop();
  }
}

}  // namespace Quarn
