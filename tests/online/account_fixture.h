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
#include "online/net/connectiondialog.h"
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
    for (const char* key :
         {"mt_OK", "mi_go", "mt_cancel", "mb_ok", "mb_cancel", "mb_register", "mb_restore",
          "igm_createprof", "igm_restoreprof", "mm_back", "igm_empty"})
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
  // The front window draws a line holding the text.
  static bool FrontShows(const std::string& text) {
    Windows::XWin* w = front();
    if (!w) return false;
    uitest::drawLog().clear();
    w->onDraw();
    for (const std::string& line : uitest::drawLog())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // A step: the connection dialog's worker asked for the loop's end.
  static void WaitForWorker() {
    auto* d = Front<Windows::XConnectionDialog>();
    ASSERT_NE(d, nullptr) << "no connection dialog in front";
    ASSERT_TRUE(d->Connection().WaitForBreakOrEnd(20000));
  }
  // The lobby openings asked through OnlineHooks::openLobby: parent, mode.
  struct LobbyOpening {
    Windows::XWin* parent;
    int mode;
  };
  std::vector<LobbyOpening> mLobbies;
  void RecordLobbyOpenings() {
    mHooks.reset();
    mHooks.emplace(Windows::Online::OnlineHooks{
        .textLookup = &FakeText, .openLobby = [this](Windows::XWin* parent, int mode) {
          mLobbies.push_back({parent, mode});
        }});
  }

  ScopedByteTimeout mWait{5000};
  std::optional<Windows::Online::ScopedOnlineHooks> mHooks;
};

}  // namespace onlinetest
