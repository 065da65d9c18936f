// The account dialogs' fixture: the toolkit's modal loop driven pass by pass
// (uitest::ModalTest), the loopback lobby server in-process, a working
// folder of the test's own with "./save", and the opened URLs recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontend/profiles/playerprofile.h"
#include "lobby_fixture.h"
#include "modal_env.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "platform/system/sysmedia.h"

namespace onlinetest {

inline std::vector<std::string>& OpenedUrls() {
  static std::vector<std::string> urls;
  return urls;
}
inline int RecordUrl(const char* address) {
  OpenedUrls().emplace_back(address);
  return 1;
}

class AccountTest : public uitest::ModalTest, public LobbyServerTest {
 protected:
  void SetUp() override {
    ModalTest::SetUp();
    std::filesystem::create_directories(mRoot / "work" / "save");
    std::filesystem::current_path(mRoot / "work");
    Texts().clear();
    ConnectionTextsAreTheirKeys();
    mHooks.emplace(Windows::Online::OnlineHooks{.textLookup = &FakeText});
    OpenedUrls().clear();
    Quarn::setURLOpener(&RecordUrl);
    for (const char* key : {"mt_OK", "mi_go", "mt_cancel", "mb_ok", "mb_cancel", "mb_register",
                            "mb_restore", "igm_createprof", "igm_restoreprof", "mm_back"})
      addButton(key);
  }
  void TearDown() override {
    Quarn::setURLOpener(nullptr);
    mHooks.reset();
    Windows::XPlayerProfile::CloseProfile();
    Windows::XLocalButton::button_hash_table.Clear();
    ModalTest::TearDown();
  }
  // The front window of the modal stack as a T (null when it is another).
  template <class T>
  static T* Front() {
    return dynamic_cast<T*>(front());
  }

  ScopedByteTimeout mWait{5000};
  std::optional<Windows::Online::ScopedOnlineHooks> mHooks;
};

}  // namespace onlinetest
