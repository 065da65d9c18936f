// The standard dialogs and their table of 40 types.
#include "ui/dialogs/stddialog.h"

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/helpctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"

namespace Windows {

namespace {

// Sound types from .. to (none when to < from).
struct Sounds {
  int from = 0, to = -1;
};

// Fills the list with the end mark first, then writes the range over its start: {643, 650} gives
// eight types and two marks, and the default {0, -1} gives marks only. A range may hold at most
// LIST_SIZE types.
constexpr std::array<EN_EFFECT_TYPE, STD_DIALOG_INFO::LIST_SIZE> soundList(Sounds s) {
  std::array<EN_EFFECT_TYPE, STD_DIALOG_INFO::LIST_SIZE> list{};
  list.fill(STD_SOUND_EOF);
  size_t n = 0;
  for (int t = s.from; t <= s.to; ++t) list[n++] = static_cast<EN_EFFECT_TYPE>(t);
  return list;
}

constexpr STD_DIALOG_INFO row(int type, const char* text, const char* more, DWORD flags,
                              const char* key, std::initializer_list<int> buttons, int def, int esc,
                              Sounds open = {}, Sounds closeDefault = {}) {
  STD_DIALOG_INFO r;
  r.type = static_cast<STD_DIALOG_TYPE>(type);
  r.text = text;
  r.more = more;
  r.flags = flags;
  r.key = key;
  r.def = static_cast<STD_DIALOG_BUTTON>(def);
  r.esc = static_cast<STD_DIALOG_BUTTON>(esc);
  // Unused slots must hold STDDB_EOF, as a zero there would read as button 0. For {5, 6} the list
  // is 5, 6 and eight end marks.
  r.buttons.fill(STDDB_EOF);
  size_t n = 0;
  for (int b : buttons) r.buttons[n++] = static_cast<STD_DIALOG_BUTTON>(b);
  r.open = soundList(open);
  r.closeDefault = soundList(closeDefault);
  // The table has no column for these sounds, so closing with a button other than the default is
  // silent.
  r.closeOther = soundList({});
  return r;
}

// The sound lists of the table.
constexpr Sounds kQuestion{694, 701};
constexpr Sounds kWarning{634, 642};
constexpr Sounds kRedirected{643, 650};

constexpr const char* kCaller = "";
constexpr const char* kNone = "";
// Shared by isEnabled, SetDialogState and the check box, which must use the same section for a
// ticked box to take effect.
constexpr const char* kStdSection = "dialogs";

}  // namespace

// Rows are found by their type field, not their index, but row 0 is also the fallback for an
// unknown type. Rows with the same key are switched off together: ticking the box in type 25 also
// turns off 26, 28, 29 and 39 through "ShowPhase".
const STD_DIALOG_INFO standard_dialogs[STDDT_EOF] = {
    row(0, kCaller, kNone, 0, nullptr, {0}, 0, 0),
    row(1, kCaller, kNone, 0, "ShowSpentNonthing", {0, 1}, 0, 1, kQuestion),
    row(2, kCaller, kNone, 1, "ShowSpentNonthing", {0, 1}, 0, 1, kQuestion),
    row(3, kCaller, kNone, 0, "ShowSpentNonthing", {0, 4, 1}, 0, 1, kQuestion),
    row(4, "warning_005", kNone, 1, nullptr, {2, 3}, 3, 2, kWarning),
    row(5, "warning_005", kNone, 1, nullptr, {2, 3, 4}, 3, 2, kWarning),
    row(6, "warning_004", kNone, 1, nullptr, {2, 3}, 3, 2, kWarning),
    row(7, "warning_004", kNone, 1, nullptr, {2, 3, 4}, 3, 2, kWarning),
    row(8, "warning_006", kNone, 1, nullptr, {2, 3}, 3, 2, kWarning),
    row(9, "warning_006", kNone, 1, nullptr, {2, 3, 4}, 3, 2, kWarning),
    row(10, "warning_013", kNone, 0, nullptr, {0}, 0, 0, {726, 726}),
    row(11, kCaller, kNone, 0, nullptr, {0}, 0, 0, {753, 753}),
    row(12, "tip_042", kNone, 0, nullptr, {8, 9}, 8, 9, kQuestion),
    row(13, "warning_012", kNone, 1, "FireRedirection", {5, 6}, 5, 6, kQuestion, kRedirected),
    row(14, "warning_012a", kNone, 1, "FireRedirection", {5, 6}, 5, 6, kQuestion, kRedirected),
    row(15, "warning_016", kNone, 1, "FireRedirection", {11, 1}, 11, 1, kQuestion, kRedirected),
    row(16, kCaller, kNone, 0, nullptr, {0}, 0, 0),
    row(17, kCaller, kNone, 0, nullptr, {10, 1}, 10, 1),
    row(18, "warning_051", kNone, 0, nullptr, {7, 0}, 7, 0),
    row(19, "tip_036", kNone, 0, nullptr, {0, 1}, 0, 1, kQuestion),
    row(20, "tip_037", kNone, 0, nullptr, {3, 1}, 3, 1, kQuestion),
    row(21, "tip_040", kNone, 0, nullptr, {3, 1}, 3, 1, kQuestion),
    row(22, "tip_039", kNone, 0, nullptr, {3, 1}, 3, 1, kQuestion),
    row(23, "tip_039", kNone, 0, nullptr, {12, 1}, 12, 1, kQuestion),
    row(24, kCaller, kNone, 0, "EnemyAction", {0}, 0, 0),
    row(25, "tip_001", "tip_022", 0, "ShowPhase", {13, 14}, 13, 14),
    row(26, "tip_002", kNone, 0, "ShowPhase", {0}, 0, 0),
    row(27, "tip_007", kNone, 0, "SureDisclose", {17, 1}, 17, 1, kQuestion),
    row(28, "tip_009", "tip_033", 0, "ShowPhase", {0}, 0, 0),
    row(29, "tip_010", "tip_034", 0, "ShowPhase", {10, 14}, 10, 14),
    row(30, kCaller, kNone, 0, "YourAction", {0}, 0, 0),
    row(31, kCaller, kNone, 0, "EnemyAction", {0}, 0, 0),
    row(32, kCaller, kNone, 1, "EnemyAction", {0}, 0, 0),
    row(33, kCaller, kNone, 0, "YourAction", {0}, 0, 0),
    row(34, kCaller, kNone, 0, "EnemyAction", {0}, 0, 0),
    row(35, kCaller, kNone, 0, "YourAction", {0}, 0, 0),
    row(36, kCaller, kNone, 0, "YourAction", {0}, 0, 0),
    row(37, "tip_018", "tip_035", 0, "PurchasePlane", {16, 1}, 16, 1),
    row(38, "tip_002", kNone, 0, "SureDisclose", {15, 1}, 15, 1, kQuestion),
    row(39, kCaller, kNone, 0, "ShowPhase", {0}, 0, 0),
};

// AddButton searches by value and lets the last match win, so values must be unique and all
// STDDB_EOF entries filled. An entry left out would default to value 0 with a null key and
// displace the one for button 0.
const STD_DIALOG_BUTTON_INFO standard_dialog_buttons[STDDB_EOF] = {
    {STD_DIALOG_BUTTON{0}, "mt_OK"},
    {STD_DIALOG_BUTTON{1}, "mt_cancel"},
    {STD_DIALOG_BUTTON{2}, "mt_fire"},
    {STD_DIALOG_BUTTON{3}, "mt_dontfire"},
    {STD_DIALOG_BUTTON{4}, "mt_shownext"},
    {STD_DIALOG_BUTTON{5}, "mb_move"},
    {STD_DIALOG_BUTTON{6}, "mb_notmove"},
    {STD_DIALOG_BUTTON{7}, "mt_restart"},
    {STD_DIALOG_BUTTON{8}, "mt_canceldisclose"},
    {STD_DIALOG_BUTTON{9}, "mt_continue"},
    {STD_DIALOG_BUTTON{10}, "mt_showcountries"},
    {STD_DIALOG_BUTTON{11}, "mb_redir"},
    {STD_DIALOG_BUTTON{12}, "vs_finish_them"},
    {STD_DIALOG_BUTTON{13}, "mt_showallies"},
    {STD_DIALOG_BUTTON{14}, "mt_skip"},
    {STD_DIALOG_BUTTON{15}, "mt_invade"},
    {STD_DIALOG_BUTTON{16}, "mt_purchase"},
    {STD_DIALOG_BUTTON{17}, "mt_disclose"},
};

// --- The table

const STD_DIALOG_INFO* XStdDialog::GetDialogInfo(STD_DIALOG_TYPE type) {
  for (const STD_DIALOG_INFO& r : standard_dialogs)
    if (r.type == type) return &r;
  // The fallback row means the result is never null, so the callers use it without a test.
  QN_assert_failed("i < STDDT_EOF", __FILE__, __LINE__);
  return &standard_dialogs[0];
}

bool XStdDialog::isEnabled(STD_DIALOG_TYPE type) {
  const char* key = GetDialogInfo(type)->key;
  return !key || enVelkorProfile::GetInt(kStdSection, key, 1) != 0;
}

void XStdDialog::SetDialogState(STD_DIALOG_TYPE type, bool shown) {
  // A type without a key has nowhere to store the state and stays enabled.
  if (const char* key = GetDialogInfo(type)->key)
    enVelkorProfile::WriteInt(kStdSection, key, shown ? 1 : 0);
}

STD_DIALOG_BUTTON XStdDialog::GetDefaultButton(STD_DIALOG_TYPE type) {
  return GetDialogInfo(type)->def;
}

STD_DIALOG_BUTTON XStdDialog::Show(STD_DIALOG_TYPE type, const char* text, const char* more) {
  // No dialog is built here, so no sound plays either: type 13 with "FireRedirection" at 0 returns
  // its default, button 5.
  if (!isEnabled(type)) return GetDefaultButton(type);
  XPtr<XStdDialog> dialog(new XStdDialog(type, text, more));
  dialog->DoModal(false);
  // The answer is copied out before Invalidate and before the XPtr lets go of the dialog.
  const STD_DIALOG_BUTTON closing = dialog->mClosing;
  dialog->Invalidate();
  return closing;
}

// --- The dialog

XStdDialog::XStdDialog(STD_DIALOG_TYPE type, const char* text, const char* more) : mMore(more) {
  // Set before the rest, since the answer, frame, text, buttons, sounds and placement below all
  // come from this row.
  mInfo = GetDialogInfo(type);
  // A quit that ends the loop answers as Escape would.
  mClosing = mInfo->esc;
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  const bool explained = mInfo->more[0] || more;
  // The plain small frame is for dialogs with neither a check box nor a "more" button; either one
  // needs the other picture.
  mFrame.middle.push_back(CreateAlphaSprite(
      !mInfo->key && !explained ? "Message_small.tga" : "Message_with_don'tshow_small.tga"));
  if (explained) {
    mMoreButton = new XLocalButton(makeFunctor(*this, &XStdDialog::onMoreButtonPressed), "mt_more");
    Add(mMoreButton, false);
    mMoreButton->MoveTo(mLeft + 70, mTop + 201);
  }
  auto* block = new XTextCtrlEx(text ? text : GetString(mInfo->text), 0, 380, 110, font13,
                                XTextCtrlEx::ALIGN_CENTER_X | XTextCtrlEx::ALIGN_CENTER_Y);
  Add(block, false);
  block->MoveTo(mLeft + 60, mTop + 26);
  if (mInfo->key) {
    mDontShow = new XCheckBox("", false, makeFunctor(*this, &XStdDialog::onDontShowBoxChanged));
    Add(mDontShow, false);
    mDontShow->MoveTo(mLeft + 180, mTop + 206);
  }
  for (STD_DIALOG_BUTTON b : mInfo->buttons) {
    if (b == STDDB_EOF) break;
    AddButton(b);
  }
  PlaySoundA(mInfo->open.data());
  // Comes once the row and the bounds are set, because the placement depends on the row's flag and
  // the dialog's height.
  onResize();
}

void XStdDialog::AddButton(STD_DIALOG_BUTTON button) {
  const STD_DIALOG_BUTTON_INFO* info = nullptr;
  for (const STD_DIALOG_BUTTON_INFO& b : standard_dialog_buttons)
    if (b.value == button) info = &b;
  if (!info) {
    QN_assert_failed("i < STDDB_EOF", __FILE__, __LINE__);
    return;
  }
  auto* b = new XLocalButton(makeFunctor(*this, &XStdDialog::onButtonPressed), info->key);
  Add(b, false);
  mButtons.push_back(DIALOG_BUTTON_INFO{b, button});
  // LayOutButtonRow gets all the buttons so far, so the row is laid out again with each one added.
  std::vector<XWin*> row;
  for (auto& i : mButtons) row.push_back(i.button);
  LayOutButtonRow(this, row);
}

int XStdDialog::onButtonPressed() {
  // The buttons share this callback, which gets no argument, so the pressed one is recognised by
  // its mInCallback flag.
  for (auto& i : mButtons)
    if (i.button->mInCallback) {
      CloseDialog(i.value);
      return 0;
    }
  QN_assert_failed("0", __FILE__, __LINE__);
  CloseDialog(STD_DIALOG_BUTTON{0});
  return 0;
}

void XStdDialog::CloseDialog(STD_DIALOG_BUTTON button) {
  mClosing = button;
  BreakLoop();
  // In the table only types 13 to 15 have sounds for the default button; for the others the list
  // is empty and PlaySoundA does nothing.
  PlaySoundA(button == mInfo->def ? mInfo->closeDefault.data() : mInfo->closeOther.data());
}

int XStdDialog::onAnyKeyDown() {
  if (isKeyDown(KEY_ESCAPE)) {
    CloseDialog(mInfo->esc);
  } else if (isKeyDown(KEY_RETURN) || isKeyDown(KEY_SPACE) || isKeyDown(KEY_NUMPADENTER)) {
    CloseDialog(mInfo->def);
  }
  // The key is passed on even after it has closed the dialog.
  return XWin::onAnyKeyDown();
}

void XStdDialog::PlaySoundA(const EN_EFFECT_TYPE* list) {
  int count = 0;
  while (count < STD_DIALOG_INFO::LIST_SIZE && list[count] != STD_SOUND_EOF) ++count;
  // Also keeps the modulo below from dividing by zero. A list of nine types gives an index from 0
  // to 8.
  if (count == 0) return;
  uiPlaySound(list[std::rand() % count]);
}

int XStdDialog::onResize() {
  if (mInfo->flags & STD_FLAG_LOWER_LEFT) {
    // A dialog 265 high on a screen 768 high goes to y 503; opened to 487 it moves up to 281, so
    // its bottom stays on the screen's edge.
    MoveTo(0, XScrData::GetScreenData()->screenHeight - height());
  } else {
    CentreOnScreen(this);
  }
  return 0;
}

int XStdDialog::onDraw() {
  mFrame.Draw(mLeft, mTop, 0);
  return XWin::onDraw();
}

int XStdDialog::onDontShowBoxChanged() {
  // The key is not null here, as the box is made only for rows that have one. The write does not
  // wait for the answer, so it holds whichever button closes the dialog.
  enVelkorProfile::WriteInt(kStdSection, mInfo->key, mDontShow->mChecked ? 0 : 1);
  return 0;
}

int XStdDialog::onMoreButtonPressed() {
  mFrame.middle.clear();
  mFrame.middle.push_back(CreateAlphaSprite("Message_with_don'tshow_big.tga"));
  // This runs as the button's own callback, so the local reference keeps the button alive past
  // Remove. Clearing the member first leaves no stale pointer behind.
  if (XPtr<XWin> more = mMoreButton) {
    mMoreButton = nullptr;
    more->Remove();
  }
  mRight = mLeft + WIDTH;
  mBottom = mTop + MORE_HEIGHT;
  if (mDontShow) mDontShow->MoveTo(mLeft + 185, mTop + 438);
  // Needs the new bottom edge set above, since the placement works from the height.
  onResize();
  // Plain text is laid out as the chapter "xxx" of help markup.
  std::string text = "[chapter xxx]";
  // mMore is read only now, so the caller's string must outlast the dialog; Show blocks until the
  // dialog closes, which covers its callers.
  text += mMore ? mMore : GetString(mInfo->more);
  text += "[/chapter]";
  mExplanation = new XMultiLineCtrl(377, 230);
  // Added with keep false, so it ends with the dialog.
  Add(mExplanation, false);
  mExplanation->MoveTo(mLeft + 64, mTop + 200);
  // The chapter name must match the one in the markup built above, or the text would not be found.
  XTextProc(text.c_str(), TEXT_PROC_TEXT).ParseData("xxx", mExplanation);
  mExplanation->UpdateMLView();
  return 0;
}

}  // namespace Windows
