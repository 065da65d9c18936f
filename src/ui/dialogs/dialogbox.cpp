// The message dialog, its named groups the user can silence, and the message and question boxes.
#include "ui/dialogs/dialogbox.h"

#include <cstring>

#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/textctrl.h"

namespace Windows {

// clang-format off
const DLG_TABLE_ROW dlg_table[DLG_TABLE_SIZE] = {
    {"SpentNotAllMoneyGuerilla", GR_NAME{1}}, {"SpentNothingRecruit", GR_NAME{1}},
    {"ShowUnfiredUnits", GR_NAME{2}},         {"ShowUnmovedUnits", GR_NAME{3}},
    {"PhaseCombat", GR_NAME{4}},              {"PhaseDisclose", GR_NAME{4}},
    {"SureDisclose", GR_NAME{5}},             {"SureInvade", GR_NAME{5}},
    {"YouGotIndemnity", GR_NAME{6}},          {"YouCapturedCapital", GR_NAME{6}},
    {"YouCapturedCountry", GR_NAME{6}},       {"YouMustSetGuerilla", GR_NAME{6}},
    {"YouLooseControl", GR_NAME{7}},          {"LastRevenue", GR_NAME{8}},
    {"ShowRevenueCountries", GR_NAME{4}},     {"ShowSecretAllies", GR_NAME{4}},
    {"ExplainWrongDsclClicks", GR_NAME{4}},   {"EnemyDisclose", GR_NAME{11}},
    {"EnemyCapturedCapital", GR_NAME{11}},    {"EnemyGotIndemnity", GR_NAME{11}},
    {"EnemyInvasion", GR_NAME{11}},           {"FireRedirection", GR_NAME{12}},
    {"ShowTextTips", GR_NAME{13}},            {"PurchasePlane", GR_NAME{14}},
};
// clang-format on

const DLG_FLAG_BUTTON dlg_flag_buttons[DLG_FLAG_BUTTONS] = {
    {0x4, "mt_OK"},
    {0x100000, "mt_showcountries"},
    {0x40000, "mt_OK"},
    {0x2000, "mt_canceldisclose"},
    {0x200, "mt_continue"},
    {0x80, "mt_disclose"},
    {0x100, "mt_invade"},
    {0x800000, "mt_skip"},
    {0x4000000, "mb_redir"},
    {0x400000, "mt_dontfire"},
    {0x80000, "mt_fire"},
    {0x20000, "mt_shownext"},
    {0x4000, "vs_finish_them"},
    {0x2, "mt_cancel"},
    {0x400, "mt_restart"},
    {0x40, "mt_back"},
    {0x200000, "mi_go"},
    {0x1000000, "mb_move"},
    {0x2000000, "mb_notmove"},
    {0x8000000, "mt_connectnow"},
    {0x10000000, "mt_connectlater"},
};

namespace {

constexpr const char* kSection = "dialogs";
constexpr const char* kUnfired = "ShowUnfiredUnits";

// The don't-show frame for named dialogs, but not the unfired-units one.
bool hasDontShow(const char* name) {
  // An unnamed dialog has no setting to store the choice under. The frame image and the check box
  // both depend on this test, so they stay in step.
  return name && name[0] && std::strcmp(name, kUnfired) != 0;
}

}  // namespace

// --- XOriginalDialogBox

XOriginalDialogBox::XOriginalDialogBox(unsigned int flags, const char* name, EN_EFFECT_TYPE) {
  if (name) {
    // At most 35 characters are copied, which leaves room for the terminator in the 36-byte mName.
    const size_t n = strnlen(name, NAME_SIZE - 1);
    std::memcpy(mName, name, n);
    mName[n] = '\0';
  }
  if (!(flags & DLG_TALL_FRAME)) {
    mRight = mLeft + WIDTH;
    mBottom = mTop + HEIGHT;
    mFrame = CreateAlphaSprite(hasDontShow(name) ? "Message_with_don'tshow_small.tga"
                                                 : "Message_small.tga");
  } else {
    mRight = mLeft + TALL_WIDTH;
    mBottom = mTop + TALL_HEIGHT;
    mTallFrame = XDialogFrame::Tall(TALL_MIDDLES);
    mTall = 1;
  }
  // Table order, not bit value, decides each button's index and so its result. Flags 6 (0x4 and
  // 0x2) give mt_OK at index 0 and mt_cancel at index 1, matching the results that Return and
  // Escape set. Reordering the table changes what callers get back.
  for (const DLG_FLAG_BUTTON& b : dlg_flag_buttons)
    if (flags & b.bit) AddButton(b.key);
  CentreOnScreen(this);
}

void XOriginalDialogBox::AddButton(const char* key) {
  mShowAgain = 1;
  auto* b = new XLocalButton(makeFunctor(*this, &XOriginalDialogBox::onButtonPressed), key);
  Add(b, false);
  mButtons.push_back(b);
  // The whole row moves with each addition, since its width and gap depend on all the buttons. Two
  // buttons 100 wide in a 500-wide dialog make a row of 280 including the trailing gap, so they
  // start at (500 - 280 + 40) / 2 = 130 and at 270.
  LayOutButtonRow(this, std::vector<XWin*>(mButtons.begin(), mButtons.end()));
}

// Every button shares this callback, so the pressed one is found by its mInCallback flag. The
// index goes into mResult before BreakLoop, because DoModal reads it once the loop has ended.
int XOriginalDialogBox::onButtonPressed() {
  int i = 0;
  while (i < static_cast<int>(mButtons.size()) && !mButtons[static_cast<size_t>(i)]->mInCallback)
    ++i;
  mResult = i;
  SaveStateIfNecessary();
  BreakLoop();
  return 0;
}

int XOriginalDialogBox::onAnyKeyDown() {
  if (isKeyDown(KEY_ESCAPE)) {
    mResult = 1;
    SaveStateIfNecessary();
    BreakLoop();
  }
  // Tested after Escape and not as an alternative to it, so with both keys held the result is 0.
  if (isKeyDown(KEY_RETURN)) {
    mResult = 0;
    SaveStateIfNecessary();
    BreakLoop();
  }
  return XWin::onAnyKeyDown();
}

int XOriginalDialogBox::onDraw() {
  if (mTall) {
    mTallFrame.Draw(mLeft, mTop, 32);
  } else if (mFrame) {
    mFrame->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  }
  return XWin::onDraw();
}

int XOriginalDialogBox::onResize() {
  CentreOnScreen(this);
  return 0;
}

void XOriginalDialogBox::SaveStateIfNecessary() {
  // Only a ticked check box clears mShowAgain, so unnamed dialogs and unticked ones leave the
  // settings untouched.
  if (!mShowAgain && mName[0]) SetStateForGroup(mName, false);
}

void XOriginalDialogBox::SetStateForGroup(GR_NAME group, bool shown) {
  for (const DLG_TABLE_ROW& row : dlg_table)
    if (row.group == group) enVelkorProfile::WriteInt(kSection, row.name, shown ? 1 : 0);
}

// Finds the group through the first row with this name, then writes the setting for the whole
// group: silencing "SureInvade" belongs to group 5 and so silences "SureDisclose" too.
void XOriginalDialogBox::SetStateForGroup(const char* name, bool shown) {
  GR_NAME group = GN_UKNOWN;
  for (const DLG_TABLE_ROW& row : dlg_table)
    if (name && std::strcmp(row.name, name) == 0) {
      group = row.group;
      break;
    }
  // No row of the table uses group 0, so this value still means that the name was not found.
  if (group == GN_UKNOWN) {
    QN_assert_failed("gr_name != GN_UKNOWN", __FILE__, __LINE__);
    return;
  }
  SetStateForGroup(group, shown);
}

bool XOriginalDialogBox::GetStateForGroup(GR_NAME group) {
  // The first row can speak for its group because SetStateForGroup writes the same value under
  // every row. Groups 9 and 10, for example, have no rows and end at the assertion.
  for (const DLG_TABLE_ROW& row : dlg_table)
    if (row.group == group) return enVelkorProfile::GetInt(kSection, row.name, 1) == 1;
  QN_assert_failed("0", __FILE__, __LINE__);
  return true;
}

int XOriginalDialogBox::CheckIfNeedShow(const char* name) {
  // Reads the key of this one name without consulting the table, and returns the stored number as
  // it is, not reduced to 0 or 1.
  return name ? enVelkorProfile::GetInt(kSection, name, 1) : 0;
}

// --- XMessageBox

XMessageBox::XMessageBox(const char* text, unsigned int flags, const char* name,
                         EN_EFFECT_TYPE effect)
    : XOriginalDialogBox(flags, name, effect) {
  mText = new XTextCtrlEx(text, 0, 380, 110, font13,
                          XTextCtrlEx::ALIGN_CENTER_X | XTextCtrlEx::ALIGN_CENTER_Y);
  Add(mText, false);
  // The base constructor has already centred the dialog, so mLeft and mTop are final here. A block
  // 380 wide at offset 60 leaves 60 pixels on each side of the 500-wide frame.
  mText->MoveTo(mLeft + 60, mTop + 26);
  if (hasDontShow(name)) {
    mDontShow = new XCheckBox("", false, makeFunctor(*this, &XMessageBox::onDontShow));
    Add(mDontShow, false);
    mDontShow->MoveTo(mLeft + 180, mTop + 206);
  }
}

void XMessageBox::Load(const char* text) {
  mText->SetText(text, 0xFF00, -1);
}

int XMessageBox::onDontShow() {
  // Only the flag changes here; the settings are written when a button, Escape or Return closes
  // the dialog.
  mShowAgain = mDontShow && mDontShow->mChecked ? 0 : 1;
  return 1;
}

// --- XInputBox

XInputBox::XInputBox(const char* caption)
    : XOriginalDialogBox(6, nullptr, static_cast<EN_EFFECT_TYPE>(694)) {
  mHeaderTab = CreateAlphaSprite("8024.tga");
  mCaption = CreateString(caption, font13);
  XRect r{0, 0, XMultiTextInputCtrl::WIDTH, XMultiTextInputCtrl::HEIGHT};
  mInput = new XMultiTextInputCtrl(&r, LIMIT);
  Add(mInput, false);
  mInput->MoveTo(mLeft + 60, mTop + 25);
  // DoModal hands the focus to the input (onGetFocus).
  CentreOnScreen(this);
  // Replaces all the flag bits. Without WIN_FLAG_FOCUS the box itself is no target for click or
  // Tab focus, while a left press on it captures the mouse for dragging.
  mFlags = WIN_FLAG_CAPTURE;
}

int XInputBox::onDraw() {
  // The base draws the frame and the child windows first, so the tab and the caption lie on top of
  // them.
  XOriginalDialogBox::onDraw();
  if (mHeaderTab) mHeaderTab->draw(static_cast<float>(mLeft + 65), static_cast<float>(mTop - 12));
  // Centres the caption in a band 350 wide that starts at 70: a text 150 wide is drawn at 70 + 100
  // = 170.
  if (mCaption) DrawStringRel(70 + (350 - mCaption->textWidth()) / 2, 0, mCaption.get(), 0);
  return 0;
}

int XInputBox::onChar(int c) {
  return XWin::onChar(c);
}

// Goes straight to XWin's handler at the end, bypassing XOriginalDialogBox, whose plain Return
// would close the box while the user is typing a line break. Unlike there, Escape wins when both
// conditions hold.
int XInputBox::onAnyKeyDown() {
  if (isKeyDown(KEY_ESCAPE)) {
    mResult = 1;
    BreakLoop();
  } else if ((isKeyDown(KEY_COMMAND) || isKeyDown(KEY_RCONTROL)) && isKeyDown(KEY_RETURN)) {
    mResult = 0;
    BreakLoop();
  }
  return XWin::onAnyKeyDown();
}

int XInputBox::onGetFocus() {
  // DoModal gives the focus to the box itself; passing it on here lets typing reach the input
  // without a click.
  SetFocus(mInput);
  return 0;
}

int XInputBox::onResize() {
  CentreOnScreen(this);
  return 0;
}

}  // namespace Windows
