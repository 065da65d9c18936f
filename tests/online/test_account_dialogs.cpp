// The way into online play as the player meets it: the server's notice box,
// the player selection over real profile folders, the account creation and
// restoration forms against the loopback lobby, and the password
// confirmation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "account_fixture.h"
#include "online/dialogs/netmessagebox.h"
#include "ui/controls/textctrl.h"

using namespace Windows;

namespace {

using onlinetest::OpenedUrls;

MESSAGE_RECORD Notice(const char* text, const char* link) {
  MESSAGE_RECORD m;
  std::strncpy(m.text, text, sizeof(m.text) - 1);
  std::strncpy(m.link, link, sizeof(m.link) - 1);
  return m;
}

class NetMessageBox : public onlinetest::AccountTest {};

TEST_F(NetMessageBox, TheButtonsFollowTheLinkAndOnlyGoOpensAWebAddress) {
  struct Case {
    const char* name;
    const char* link;
    int key;  // the key that ends the box; -1: the last button
    int result;
    std::vector<std::string> opened;
    size_t buttons;
  };
  const Case cases[] = {
      {.name = "no link, Escape", .link = "", .key = KEY_ESCAPE, .result = 1, .buttons = 1},
      {.name = "link, OK",
       .link = "https://lobby.example/news",
       .key = KEY_RETURN,
       .result = 0,
       .buttons = 2},
      {.name = "link, go",
       .link = "https://lobby.example/news",
       .key = -1,
       .result = 1,
       .opened = {"https://lobby.example/news"},
       .buttons = 2},
      {.name = "link, Escape opens too",
       .link = "lobby.example",
       .key = KEY_ESCAPE,
       .result = 1,
       .opened = {"http://lobby.example"},
       .buttons = 2},
      {.name = "a mail address is no web link",
       .link = "mailto:ops@lobby.example",
       .key = -1,
       .result = 1,
       .buttons = 2},
      {.name = "another scheme",
       .link = "file:///etc/passwd",
       .key = -1,
       .result = 1,
       .buttons = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedUrls().clear();
    auto* box = new XNetMessageBox(Notice("Alias taken", c.link));
    EXPECT_EQ(box->mButtons.size(), c.buttons);
    steps({[&] {
      ASSERT_EQ(front(), box);
      if (c.key >= 0)
        press(c.key);
      else
        click(box->mButtons.back());
    }});
    EXPECT_EQ(box->DoModal(true), c.result);
    EXPECT_EQ(OpenedUrls(), c.opened);
  }
}

TEST_F(NetMessageBox, ATextFillingTheWholeFieldIsCutAndAQuitAnswersZero) {
  MESSAGE_RECORD m = Notice("", "https://lobby.example/");
  std::memset(m.text, 'x', sizeof(m.text));  // no terminating zero
  auto* box = new XNetMessageBox(m);
  XPtr<XWin> hold(box);
  std::string shown;
  for (const TEXT_CTRL_REC& line : box->mText->mLines) shown += line.label->GetText();
  EXPECT_EQ(shown, std::string(sizeof(m.text), 'x'));
  steps({[&] { mEngine->requestQuit(); }});
  EXPECT_EQ(box->DoModal(false), 0);
  EXPECT_TRUE(OpenedUrls().empty());
  box->Invalidate();
  mEngine->mQuit = 0;
}

}  // namespace
