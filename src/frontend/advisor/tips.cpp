// The advisor's tip texts and the tip dialog.
#include "frontend/advisor/tips.h"

#include <algorithm>
#include <cstring>

#include "gamescreen/gamemain.h"
#include "gamescreen/textformat.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/game/gamedata.h"
#include "rules/game/scenario.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/helpctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/core/functor.h"
#include "ui/core/uiengine.h"
#include "ui/dialogs/dialogbox.h"

namespace Windows {

namespace {

// Turns a tip number and a country into the advisor's texts, and runs the dialog that shows such
// texts. A table fixed at compile time gives each tip number its buttons, their text keys and its
// sound. XMessageGenerator chooses the text from the number, the country's state and the local
// player's colour, and keeps it in a member string, so a returned pointer holds only until the
// next call of the same method. XMessageTipsDialogBox opens in a small view, and UpdateView
// rearranges it when the large view is asked for. Its buttons and keys end the loop with result 0
// or 1.
constexpr TIP_DIALOG_INFO tipRow(int buttons, const char* first, const char* second, int sound) {
  TIP_DIALOG_INFO row;
  row.buttons = buttons;
  for (int i = 0; first[i] && i < TIP_DIALOG_INFO::KEY_SIZE - 1; ++i) row.first[i] = first[i];
  for (int i = 0; second[i] && i < TIP_DIALOG_INFO::KEY_SIZE - 1; ++i) row.second[i] = second[i];
  row.sound = static_cast<EN_EFFECT_TYPE>(sound);
  return row;
}

constexpr TIP_DIALOG_INFO kOk = tipRow(1, "mt_OK", "", 755);

// The player's and the opponent's colours.
COLOR playerColour(const XGameData* game) {
  return game && game->player ? game->player->color : COLOR_NONE;
}

}  // namespace

// clang-format off
const std::array<TIP_DIALOG_INFO, TIP_DIALOGS_COUNT> tips_table = {{
    kOk,                                                    // 0
    tipRow(2, "mt_showallies", "mt_skip", 755),             // 1
    kOk, kOk, kOk, kOk, kOk,                                // 2-6
    tipRow(2, "mt_disclose", "mt_cancel", 694),             // 7
    tipRow(2, "mt_invade", "mt_cancel", 694),               // 8
    kOk,                                                    // 9
    tipRow(2, "mt_showcountries", "mt_skip", 755),          // 10
    tipRow(2, "mt_purchase", "mt_cancel", 694),             // 11
    kOk, kOk, kOk,                                          // 12-14
    tipRow(1, "mt_OK", "mt_skip", 694),                     // 15
    kOk, kOk, kOk,                                          // 16-18
}};
// clang-format on

const char* XMessageGenerator::GetShortText(TIP_DIALOGS_NUMBER n, void* countryArg,
                                            XGameData* game) {
  mShort.clear();
  // The cast is unchecked, so the argument has to be an XCountry or null.
  const auto* country = static_cast<const XCountry*>(countryArg);
  const COLOR me = playerColour(game);
  const COLOR enemy = GetOpponentColor(me);
  // Without a country the name is empty and the contribution 0, which lets the cases below format
  // their text without testing for null.
  const char* name = country ? country->GetName() : "";
  const int contribution = country ? country->am.amContribution : 0;
  switch (n) {
    case 1:
    case 2:
    case 7:
    case 9:
    case 10: {
      char key[16];
      // The tip number is padded to three digits, so tip 7 reads the key "tip_007".
      std::snprintf(key, sizeof key, "tip_%03d", n);
      mShort = FormatText(key, "");
      break;
    }
    case 3:
    case 5:
    case 6:
    case 8: {
      char key[16];
      std::snprintf(key, sizeof key, "tip_%03d", n);
      mShort = FormatText(key, "s", name);
      break;
    }
    case 4:
      mShort = FormatText("tip_004", "sd", name, contribution);
      break;
    // From here on the text keys no longer follow the tip numbers: tip 11 reads tip_018 and tip 16
    // reads tip_014.
    case 11:
      mShort = FormatText("tip_018", "");
      break;
    case 12:
      // Two situations share this tip: an ally of the player that the enemy has attacked, with one
      // text if disclosed and another if not, and otherwise a true neutral. The asserts state what
      // the caller must have made sure of.
      if (country && country->isAlly(me)) {
        QN_ASSERT(country->WasAttackedBy(enemy));
        mShort = FormatText(country->isDisclosed() ? "tip_011" : "tip_012", "s", name);
      } else {
        QN_ASSERT(!country || country->isTrueNeutral());
        mShort = FormatText("tip_013", "s", name);
      }
      break;
    case 13:
      // A contribution of 0 gets the text that takes no amount.
      mShort = contribution ? FormatText("tip_015", "sd", name, contribution)
                            : FormatText("tip_016", "s", name);
      break;
    case 14:
      mShort = FormatText("tip_017", "sd", name, contribution);
      break;
    case 16:
      mShort = FormatText("tip_014", "s", name);
      break;
    case 17:
      mShort = FormatText("warning_001", "s", name);
      break;
    case 18:
      mShort = FormatText("warning_056", "ss", name, name);
      break;
    default:
      break;
  }
  return mShort.c_str();
}

const char* XMessageGenerator::GetTips(TIP_DIALOGS_NUMBER n, void* countryArg, XGameData* game) {
  mTip.clear();
  const auto* country = static_cast<const XCountry*>(countryArg);
  const COLOR me = playerColour(game);
  const COLOR enemy = GetOpponentColor(me);
  const XCountryList* list = game ? game->country_list : nullptr;
  // With no game or no country list the count is 0, and tip 2 then consists of tip_021 alone.
  const int hidden = list ? list->GetHiddenAllyCount(me) : 0;
  const MONEY am = country ? country->am : MONEY{};
  const char* name = country ? country->GetName() : "";
  switch (n) {
    case 1: {
      QN_ASSERT(hidden > 0);
      mTip = XGameMain::FirstDisclosuresText(game);
      break;
    }
    case 2:
      // The opening depends on the count: 3 hidden allies give tip_019, exactly 1 gives tip_020
      // and none gives no opening. tip_021 follows in each case.
      if (hidden >= 2)
        mTip = FormatText("tip_019", "");
      else if (hidden == 1)
        mTip = FormatText("tip_020", "");
      mTip += FormatText("tip_021", "");
      break;
    case 3:
      mTip = FormatText("tip_023", "d", am.amRevenueDoze);
      if (country && country->isHiddenAlly(me)) {
        QN_ASSERT(am.amContribution != 0);
        mTip += FormatText("tip_024", "sd", name, am.amContribution);
      }
      // The closing tag goes on last so that the optional contribution part stays inside the
      // chapter.
      mTip += "[/chapter]";
      break;
    case 4:
      mTip = FormatText("tip_025", "d", am.amRevenueDoze);
      break;
    case 5:
      // The amount is capped by the revenue dose: a total of 30 with a dose of 20 shows 20, a
      // total of 12 shows 12. A total of 0 leaves the tip empty.
      if (am.amTotalRevenue != 0)
        mTip = FormatText("tip_026", "d", std::min(am.amTotalRevenue, am.amRevenueDoze));
      break;
    case 6:
      // Control is tested first, so with a game the guerilla text appears only for a country the
      // player controls and has attacked himself.
      if (country && game && country->GetTerrCtrl(game->logic_map) != me)
        mTip = FormatText("tip_028", "");
      else if (country && country->WasAttackedBy(me) && am.amGuerilla != 0)
        mTip = FormatText("tip_027", "");
      break;
    case 7:
      mTip = FormatText("tip_029", "d", am.amContribution);
      break;
    case 8: {
      QN_ASSERT(am.amRevenueDoze < 100);
      mTip = FormatText("tip_030", "d", am.amRevenueDoze);
      if (country && country->isDisclosedEnemy(me) && am.amContribution != 0) {
        mTip += FormatText("tip_031", "dd", am.amContribution, am.amGuerilla);
      } else if (country && !country->WasAttackedBy(enemy) && list) {
        bool hiddenOfEnemy = false;
        // Slot 0 is skipped and empty slots are passed over. One hidden ally of the enemy in the
        // same economy class is enough, and the country itself is not excluded from the search.
        for (int i = 1; i < XCountryList::SLOTS; ++i) {
          const XCountry* k = game->GetCountry(static_cast<unsigned>(i));
          if (k && k->econ == country->econ && k->isHiddenAlly(enemy)) hiddenOfEnemy = true;
        }
        if (hiddenOfEnemy) mTip += FormatText("tip_032", "d", am.amDisclosure);
      }
      mTip += "[/chapter]";
      break;
    }
    case 9:
    case 10:
    case 11: {
      char key[16];
      // The offset leads to the texts in sequence: tip 9 reads tip_033, tip 10 tip_034 and tip 11
      // tip_035.
      std::snprintf(key, sizeof key, "tip_%03d", n + 24);
      mTip = FormatText(key, "");
      break;
    }
    default:
      break;
  }
  return mTip.c_str();
}

XMessageTipsDialogBox::XMessageTipsDialogBox(unsigned int n, const char* title, const char* text,
                                             const char* name)
    : mTip(n < TIP_DIALOGS_COUNT ? n : 0), mName(name ? name : "") {
  // mTip was already limited by the initialiser, so this index stays inside the table. A number
  // such as 19 falls back to row 0, and since n is unsigned a negative argument does the same.
  const TIP_DIALOG_INFO& row = tips_table[mTip];
  mSmallImage = CreateAlphaSprite("Message_with_don'tshow_small.tga");
  mLargeImage = CreateAlphaSprite("Message_with_don'tshow_big.tga");
  mSound = row.sound;
  mRight = mLeft + WIDTH;
  mBottom = mTop + SMALL_HEIGHT;
  mFirst = new XLocalButton(makeFunctor(*this, &XMessageTipsDialogBox::onOk), row.first);
  Add(mFirst, false);
  // mSecond stays null for one-button rows, and UpdateView relies on that to place the first
  // button.
  if (row.buttons >= 2) {
    mSecond = new XLocalButton(makeFunctor(*this, &XMessageTipsDialogBox::onCancel), row.second);
    Add(mSecond, false);
  }
  mTitle = new XTextCtrlEx(title ? title : "", 0, 380, 125, XWin::font13, 3);
  Add(mTitle, false);
  mTitle->MoveTo(mLeft + 60, mTop + 17);
  // The text control is filled here but not added to the dialog. Until UpdateView adds it for the
  // large view it has no parent, and Invalidate has to end it separately.
  mText = new XMultiLineCtrl(377, 230);
  // Plain text is laid out as the chapter of help markup.
  std::string marked = text ? text : "";
  // The two tags are tested separately, as a text may bring only one of them. Plain "Hello"
  // becomes "[chapter xxx]Hello[/chapter]", and "xxx" is the chapter asked for below.
  if (marked.find("[chapter") == std::string::npos) marked = "[chapter xxx]" + marked;
  if (marked.find("[/chapter]") == std::string::npos) marked += "[/chapter]";
  XTextProc(marked.c_str(), TEXT_PROC_TEXT).ParseData("xxx", mText);
  mDontShow = new XCheckBox("", false, makeFunctor(*this, &XMessageTipsDialogBox::onDontShow));
  Add(mDontShow, false);
  // This has to come after the buttons and the check box are created, because UpdateView moves
  // them without testing for null.
  UpdateView();
  CentreOnScreen(this);
  uiPlaySound(mSound);
}

XMessageTipsDialogBox::~XMessageTipsDialogBox() = default;

void XMessageTipsDialogBox::Invalidate() {
  // The text is in the tree only in the large view; otherwise it ends here.
  if (mText && !mText->mParent && mText->mValid) mText->Invalidate();
  // Clearing the pointer keeps a second call from touching the control again.
  mText = nullptr;
  XDialog::Invalidate();
}

void XMessageTipsDialogBox::UpdateView() {
  const int x0 = mLeft, y0 = mTop;
  if (mSmallView) {
    mBottom = mTop + SMALL_HEIGHT;
    // The test of mMore prevents a second button when the small view is laid out again. Tips from
    // 12 on get no such button and so stay small.
    if (mTip <= LAST_WITH_MORE && !mMore) {
      mMore =
          new XLocalButton(makeFunctor(*this, &XMessageTipsDialogBox::onButtonPressed), "mt_more");
      Add(mMore, false);
      mMore->MoveTo(x0 + 70, y0 + 201);
    }
  } else {
    mBottom = mTop + LARGE_HEIGHT;
    // This runs inside the button's own press handler, so a local XPtr holds the button while
    // mMore is cleared and the button is removed.
    if (XPtr<XWin> more = mMore) {
      mMore = nullptr;
      more->Remove();
    }
    // The parent test makes sure the text is added only once.
    if (mText && !mText->mParent) {
      Add(mText, false);
      mText->MoveTo(x0 + 64, y0 + 200);
      mText->UpdateMLView();
    }
  }
  // The box is placed from the bottom edge, so mBottom must be set first: its offset is 255 - 49 =
  // 206 in the small view and 487 - 49 = 438 in the large one.
  mDontShow->MoveTo(x0 + 185, y0 + height() - 49);
  if (!mSecond) {
    mFirst->MoveTo(x0 + 210, y0 + 152);
  } else {
    mSecond->MoveTo(x0 + 310, y0 + 152);
    mFirst->MoveTo(x0 + 70, y0 + 152);
  }
  // Only the change to the large view centres the dialog here; the constructor centres the small
  // one itself.
  if (!mSmallView) onResize();
}

int XMessageTipsDialogBox::onButtonPressed() {
  mSmallView = 0;
  UpdateView();
  return 0;
}

int XMessageTipsDialogBox::onDontShow() {
  // The meaning is inverted: a ticked box stores 0. Nothing is saved until Close reads the value.
  mShowAgain = mDontShow->mChecked ? 0 : 1;
  return 0;
}

void XMessageTipsDialogBox::Close(int result) {
  mResult = result;
  // The choice is saved under the dialog's name whichever button was pressed. Without a name there
  // is nothing to save it under.
  if (!mShowAgain && !mName.empty()) XOriginalDialogBox::SetStateForGroup(mName.c_str(), false);
  BreakLoop();
}

int XMessageTipsDialogBox::onOk() {
  Close(0);
  return 0;
}

int XMessageTipsDialogBox::onCancel() {
  Close(1);
  return 0;
}

int XMessageTipsDialogBox::onAnyKeyDown() {
  // Escape gives 1, the result of the second button, even when the dialog has only one button.
  if (isKeyDown(KEY_ESCAPE)) {
    mResult = 1;
    BreakLoop();
  } else if (isKeyDown(KEY_RETURN)) {
    mResult = 0;
    BreakLoop();
  }
  return XWin::onAnyKeyDown();
}

int XMessageTipsDialogBox::onDraw() {
  XUiSprite* image = mSmallView ? mSmallImage.get() : mLargeImage.get();
  if (image) image->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return XWin::onDraw();
}

int XMessageTipsDialogBox::onResize() {
  CentreOnScreen(this);
  return 0;
}

}  // namespace Windows
