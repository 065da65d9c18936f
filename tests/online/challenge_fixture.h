// The lobby dialogs' fixture: the toolkit's modal loop driven pass by pass
// with the demo text tables (dialogtest::DialogTest), the loopback lobby
// server in-process, a working folder of the test's own holding the online
// scenarios and maps of the demo resources and "./save/alice/net", the
// player alice logged in, a settable clock, the lobby's opening recorded
// and the opened addresses recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialog_env.h"
#include "lobby_fixture.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "online/dialogs/playerinfodialog.h"
#include "online/net/connectiondialog.h"
#include "platform/system/sysmedia.h"
#include "store_fixture.h"
#include "ui/controls/editctrl.h"
#include "ui/dialogs/dialogbox.h"

namespace onlinetest {

inline std::vector<std::string>& OpenedAddresses() {
  static std::vector<std::string> urls;
  return urls;
}
inline int RecordAddress(const char* address) {
  OpenedAddresses().emplace_back(address);
  return 1;
}

// The buttons of the lobby dialogs.
inline constexpr const char* kLobbyDialogButtons[] = {
    "chb_name_sort", "chb_wins_sort",   "chb_rank_sort", "chb_snd_chall",
    "chb_back",      "chb_refreshlist", "lan_message",   "mb_change",
    "mb_email",      "chb_listbutton",  "mb_std_item",   "mb_apply",
    "mb_back",       "lan_remove",      "mb_ok",         "mb_cancel"};

class LobbyDialogTest : public dialogtest::DialogTest, public LobbyServerTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    namespace fs = std::filesystem;
    mOld = fs::current_path();
    fs::create_directories(mDir.path() + "/save/alice/net");
    for (const char* folder : {"maps", "scenarios/net", "local"}) {
      fs::create_directories(fs::path(mDir.path()) / folder);
      fs::copy(fs::path(TESSARCH_RESOURCES_DIR) / folder, fs::path(mDir.path()) / folder,
               fs::copy_options::recursive);
    }
    fs::current_path(mDir.path());
    for (const char* key : kLobbyDialogButtons) addButton(key);
    Texts().clear();
    ConnectionTextsAreTheirKeys();
    mHooks.emplace(Windows::Online::OnlineHooks{
        .textLookup = &FakeText,
        .openLobby = [this](Windows::XWin*, int mode) { lobbyModes.push_back(mode); }});
    Windows::Online::SetCurrentPlayer("alice", "alice");
    Windows::Online::SetCurrentPassword("secret1");
    gNow = 1'700'000'000;
    Windows::Online::SetClock(&FakeClock);
    OpenedAddresses().clear();
    Quarn::setURLOpener(&RecordAddress);
  }
  void TearDown() override {
    Quarn::setURLOpener(nullptr);
    Windows::Online::SetCurrentPlayer(nullptr, nullptr);
    Windows::Online::SetCurrentPassword(nullptr);
    Windows::Online::SetClock(nullptr);
    mHooks.reset();
    std::filesystem::current_path(mOld);
    DialogTest::TearDown();
  }

  // Every pass answers what is in front: the connection dialog (waits for
  // its worker; Escape once it has ended), the text box (typed, then OK or Escape), a question (the
  // answer set), the player information (noted, then a key), any other
  // dialog (onFront, else Escape).
  void Drive() {
    steps(std::vector<std::function<void()>>(80, [this] {
      Windows::XWin* w = front();
      if (!w) return;
      fronts.emplace_back(w->GetWindowClassName());
      if (auto* d = dynamic_cast<Windows::XConnectionDialog*>(w)) {
        // A failure stays on screen until the player ends it.
        if (d->Connection().WorkerEnded())
          press(Windows::KEY_ESCAPE);
        else
          ASSERT_TRUE(d->Connection().WaitForBreakOrEnd(20000));
      } else if (dynamic_cast<Windows::XInputBox*>(w)) {
        type(typed);
        okText ? press(Windows::KEY_RETURN, Windows::KEY_RCONTROL) : press(Windows::KEY_ESCAPE);
      } else if (onFront) {
        onFront(w);
      } else if (auto* m = dynamic_cast<Windows::XMessageBox*>(w)) {
        m->mResult = boxAnswer;
        m->BreakLoop();
      } else {
        press(Windows::KEY_ESCAPE);
      }
    }));
  }

  std::vector<int> lobbyModes;
  std::vector<std::string> fronts;
  std::string typed;
  bool okText = true;
  int boxAnswer = 0;
  std::function<void(Windows::XWin*)> onFront;
  ScopedByteTimeout mWait{5000};

 private:
  ScratchDir mDir;
  std::filesystem::path mOld;
  std::optional<Windows::Online::ScopedOnlineHooks> mHooks;
};

}  // namespace onlinetest
