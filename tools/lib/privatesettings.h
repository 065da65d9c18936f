// A settings store of the tool's own for one run: a temporary folder made
// the settings home, removed again when the object goes, so that the run's
// settings never reach the user's file.
#pragma once

#include <string>

namespace Tools {

class PrivateSettings {
 public:
  // With copyUser, the store starts as a copy of the user's settings;
  // otherwise empty. Call before the settings store is first used.
  explicit PrivateSettings(bool copyUser);
  ~PrivateSettings();
  PrivateSettings(const PrivateSettings&) = delete;
  PrivateSettings& operator=(const PrivateSettings&) = delete;

  // False when no folder could be made.
  bool Ok() const { return !mDir.empty(); }

 private:
  std::string mDir;
};

}  // namespace Tools
