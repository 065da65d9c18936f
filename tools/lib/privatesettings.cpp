// A tool run's own settings store in a temporary folder.
#include "lib/privatesettings.h"

#include <cstdlib>
#include <filesystem>

#include "platform/settings/prefs.h"

namespace Tools {

// Points XDG_CONFIG_HOME at a fresh temporary folder, optionally holding a copy of the user's
// settings, and deletes that folder with all its contents in the destructor.
PrivateSettings::PrivateSettings(bool copyUser) {
  namespace fs = std::filesystem;
  // Must be asked before setenv; the later storePath call gives the copy's place.
  const std::string user = Quarn::Prefs::storePath();
  char tmpl[] = "/tmp/tessarch-settings-XXXXXX";
  if (!mkdtemp(tmpl)) return;
  mDir = tmpl;
  setenv("XDG_CONFIG_HOME", mDir.c_str(), 1);
  std::error_code ec;
  if (copyUser && !user.empty() && fs::exists(user, ec)) {
    const fs::path copy = Quarn::Prefs::storePath();
    fs::create_directories(copy.parent_path(), ec);
    fs::copy_file(user, copy, ec);
  }
}

PrivateSettings::~PrivateSettings() {
  std::error_code ec;
  if (!mDir.empty()) std::filesystem::remove_all(mDir, ec);
}

}  // namespace Tools
