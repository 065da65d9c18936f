// The player information dialog.
#include "online/dialogs/playerinfodialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "online/base/session.h"
#include "online/dialogs/lobbyrequest.h"
#include "online/dialogs/playerlist.h"
#include "online/net/protocol.h"
#include "online/store/deadlines.h"
#include "platform/system/sysmedia.h"
#include "ui/controls/button.h"
#include "ui/controls/helpctrl.h"
#include "ui/controls/textctrl.h"

namespace Windows {

namespace {

std::string Number(int32_t n) {
  return std::to_string(n);
}

}  // namespace

// The request is sent from the constructor, so the dialog is complete before its loop starts. When
// the request fails, the rows, the mail button and the player's text are left out, and the frame
// with its OK button is still built.
XPlayerInfoDialog::XPlayerInfoDialog(PLAYER6_RECORD player) {
  mEmail[0] = '\0';
  mResult = 0;
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;

  const std::string alias = RecordText(player.alias);
  XPacket request, reply;
  request.PackInt(Online::REQ_PLAYER_DETAILS);
  request.PackText(alias.c_str());
  if (Online::SendLobbyRequest(request, reply, Online::LookupText("nc_021"))) {
    PLAYER_DETAILS_RECORD d;
    Online::TakeRecord(reply, d);
    // Each RecordText string lasts only until its AddRow call returns, so its pointer must not be
    // kept for later use.
    AddRow(70, Online::LookupText("alias"), RecordText(d.alias).c_str());
    AddRow(90, Online::LookupText("name"), RecordText(d.name).c_str());
    AddRow(110, "Email:", RecordText(d.email).c_str());
    AddRow(130, Online::LookupText("country"), RecordText(d.country).c_str());
    AddRow(150, Online::LookupText("rank"), RankName(player.rank));
    AddRow(170, Online::LookupText("score"), Number(d.score).c_str());
    AddRow(190, Online::LookupText("wins"), Number(d.wins).c_str());
    AddRow(210, Online::LookupText("losses"), Number(d.losses).c_str());
    AddRow(230, Online::LookupText("active_games"), Number(d.active_games).c_str());
    // The last login is left out when the player looks at their own details.
    if (alias != Online::CurrentAlias()) {
      // The null value makes AddRow place the label alone. The date follows as marked-up text at x
      // 190, the column and colour that AddRow gives to other values.
      AddRow(250, Online::LookupText("last_login"), nullptr);
      AddText(190, 250, 300, 30, "[chapter xxx][color 0xA00000]%s[/color][/chapter]",
              GetIssueDate(d.last_login));
    }
    // Cut to 255 characters. An empty mEmail later means that there is no mail button, which also
    // decides where OK goes.
    std::snprintf(mEmail, sizeof(mEmail), "%s", RecordText(d.email).c_str());
    if (mEmail[0]) {
      auto* mail = new XLocalButton(makeFunctor(*this, &XPlayerInfoDialog::onSendMail), "mb_email");
      Add(mail, false);
      mail->MoveTo(mLeft + 300, mTop + BUTTON_Y);
    }
    // The player's own text ends above the buttons; a longer one scrolls.
    AddText(50, 270, 200, OWN_TEXT_HEIGHT, "[chapter xxx]%s[/chapter]", RecordText(d.text).c_str());
  }
  mImageTop = CreateAlphaSprite("8320.dds");
  for (auto& tile : mImageMiddle) tile = CreateAlphaSprite("8321.dds");
  mImageBottom = CreateAlphaSprite("8322.dds");
  auto* ok = new XLocalButton(makeFunctor(*this, &XPlayerInfoDialog::onOk), "mt_OK");
  Add(ok, false);
  // OK shares the row with the mail button at 80 and 300, or stands alone at 190. mEmail must
  // therefore be settled before this line.
  ok->MoveTo(mLeft + (mEmail[0] ? 80 : 190), mTop + BUTTON_Y);
  onResize();
}

XPlayerInfoDialog::~XPlayerInfoDialog() = default;

void XPlayerInfoDialog::AddRow(int y, const char* label, const char* value) {
  auto* l = new XTextCtrl(label, LABEL_COLOUR, font13);
  Add(l, false);
  l->MoveTo(mLeft + 50, mTop + y);
  if (!value) return;
  auto* v = new XTextCtrl(value, VALUE_COLOUR, font13);
  Add(v, false);
  v->MoveTo(mLeft + 190, mTop + y);
}

void XPlayerInfoDialog::AddText(int x, int y, int width, int height, const char* format,
                                const char* text) {
  // The first call only measures. For the text "Hello" in "[chapter xxx]%s[/chapter]" it gives 28,
  // so 29 bytes are reserved for the terminator, which the resize then drops. A failed measurement
  // gives an empty text.
  const int size = std::snprintf(nullptr, 0, format, text ? text : "");
  std::string laid(static_cast<size_t>(size > 0 ? size : 0) + 1, '\0');
  std::snprintf(laid.data(), laid.size(), format, text ? text : "");
  laid.resize(laid.size() - 1);
  auto* box = new XMultiLineCtrl(width, height);
  Add(box, false);
  box->MoveTo(mLeft + x, mTop + y);
  XTextProc proc(laid.c_str(), TEXT_PROC_TEXT);
  // The name must match the "[chapter xxx]" tag in the formats passed to this method.
  proc.ParseData("xxx", box);
}

int XPlayerInfoDialog::onResize() {
  CentreOnScreen(this);
  return 0;
}

// Each piece starts where the one above it ended. A missing image adds no height, so the remaining
// pieces close up.
int XPlayerInfoDialog::onDraw() {
  const float x = float(mLeft);
  float y = float(mTop);
  if (mImageTop) {
    mImageTop->draw(x, y);
    y += float(mImageTop->height());
  }
  for (auto& tile : mImageMiddle)
    if (tile) {
      tile->draw(x, y);
      y += float(tile->height());
    }
  if (mImageBottom) mImageBottom->draw(x, y);
  return XWin::onDraw();
}

int XPlayerInfoDialog::onAnyKeyDown() {
  return onOk();
}

int XPlayerInfoDialog::onOk() {
  BreakLoop();
  return 0;
}

// Reached from the mail button, which exists only when mEmail holds text, so the address after
// "mailto:" is not empty there.
int XPlayerInfoDialog::onSendMail() {
  const std::string address = std::string("mailto:") + mEmail;
  ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, 0);
  return 0;
}

}  // namespace Windows
