// The country card and its money figures.
#include "frontend/panels/countryctrl.h"

#include <cmath>
#include <cstdio>

#include "frontend/panels/layout.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/game/gamedata.h"
#include "ui/controls/textctrl.h"
#include "ui/core/uiengine.h"

namespace Windows {

namespace {

// The figure a phase spends (1-based), or 0.
int spentFigure(GAME_PHASE phase) {
  // The numbers follow the order in which Setup fills mFigures: 1 is the bank, 2 the contribution
  // or disclosure amount, 3 the guerilla amount.
  switch (phase) {
    case GPH_GUERILLA:
      return 3;
    case GPH_DISCLOSE:
      return 2;
    case GPH_DEPLOYMENT:
      return 1;
    default:
      return 0;
  }
}

// -1 makes XMoneyCtrl::Set hide the number, so a zero amount shows the empty picture instead of
// "0".
int orEmpty(int32_t value) {
  return value == 0 ? -1 : value;
}

}  // namespace

// ---- A money figure.

XMoneyCtrl::XMoneyCtrl() : mText(CreateString("", font13)) {
  int32_t data[3] = {};
  ReadLayoutRecord("panel_info_data", data, 3, 2);
  mBoxWidth = data[0];
  mTextY = data[1];
  // The base colour is kept apart because blinking overwrites mColour; SetBlinkingMode(false)
  // restores it from here.
  mColour = mBaseColour = static_cast<uint32_t>(data[2]);
  mEmpty = CreateAlphaSprite(GetString("panel_leaked_resource"));
}

// A negative value switches onDraw to the empty picture. Zero is shown as "0" here; callers that
// want it empty pass it through orEmpty. The longest int, -2147483648, takes 12 bytes with its
// final zero, so the buffer is large enough.
void XMoneyCtrl::Set(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  if (mText) mText->setText(text);
  mValue = value;
  mVisible = value >= 0;
}

// Turning it on starts at the low colour and rising, also when the figure is blinking already.
void XMoneyCtrl::SetBlinkingMode(bool on) {
  mBlinking = on;
  if (!on) {
    mColour = mBaseColour;
    return;
  }
  mPeriod = PERIOD;
  mRising = 1;
  mHigh = HIGH_COLOUR;
  mLow = LOW_COLOUR;
  mColour = static_cast<uint32_t>(LOW_COLOUR);
  // The distance between the two colours taken as plain numbers, divided by the period: the change
  // for a frame step of 1. ChangeColor multiplies it by the actual step.
  mRate = std::trunc(std::fabs(static_cast<float>(mHigh - mLow) / mPeriod));
}

// Moves the colour as one signed number between mLow and mHigh, turning round at each limit.
void XMoneyCtrl::ChangeColor(float step) {
  const int32_t delta =
      static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(mRate)) * step);
  const int32_t current = static_cast<int32_t>(mColour);
  if (mRising) {
    // Summed in 64 bits, so a large delta passes the limit and is caught below instead of
    // overflowing.
    const int64_t next = static_cast<int64_t>(current) + delta;
    if (next < mHigh) {
      // Only the upper two bytes are kept: 0xFF812345 becomes 0xFF810000.
      mColour = static_cast<uint32_t>(next) & 0xFFFF0000u;
    } else {
      // Reaching or passing the limit sets exactly the limit and turns the direction, so a long
      // frame can't overshoot.
      mColour = static_cast<uint32_t>(mHigh);
      mRising = 0;
    }
  } else {
    const int64_t next = static_cast<int64_t>(current) - delta;
    if (next > mLow) {
      mColour = static_cast<uint32_t>(next) & 0xFFFF0000u;
    } else {
      mColour = static_cast<uint32_t>(mLow);
      mRising = 1;
    }
  }
}

int XMoneyCtrl::onDraw() {
  if (!mVisible) {
    if (mEmpty) mEmpty->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  } else if (mText) {
    // The colour advances only while the number is drawn, so a figure showing the empty picture
    // stands still in its cycle.
    if (mBlinking) ChangeColor(uiFrameStep());
    // Centres the text in the box: width 60 and text 20 give an offset of 20. A text wider than
    // the box gets a negative offset and sticks out on both sides.
    DrawStringRel((mBoxWidth - mText->textWidth()) / 2, mTextY, mText.get(), mColour);
  }
  return XWin::onDraw();
}

// ---- The card.

XCountryCtrl::XCountryCtrl() {
  int32_t name[5] = {};
  ReadLayoutRecord("country_name_data", name, 5);
  mName = new XTextCtrlEx("", NAME_COLOUR, name[0], name[1], font10,
                          XTextCtrlEx::ALIGN_CENTER_X | XTextCtrlEx::ALIGN_CENTER_Y);
  Add(mName, false);
  mName->MoveTo(mLeft + name[3], mTop + name[4]);
  // The logos are added with the keep flag, so the destructor has to remove and invalidate them;
  // the name and the figures are added without it.
  mAllianceLogo = new XLogoCtrl;
  mTerritoryLogo = new XLogoCtrl;
  int32_t logos[4] = {};
  ReadLayoutRecord("panel_logo_pos", logos, 4);
  Add(mTerritoryLogo, true);
  mTerritoryLogo->MoveTo(mLeft + logos[0], mTop + logos[1]);
  Add(mAllianceLogo, true);
  mAllianceLogo->MoveTo(mLeft + logos[2], mTop + logos[3]);
  // One x, y pair for each figure: figure index 2 takes values 4 and 5.
  int32_t money[2 * FIGURES] = {};
  ReadLayoutRecord("panel_money_pos", money, 2 * FIGURES);
  for (int i = 0; i < FIGURES; ++i) {
    mFigures[i] = new XMoneyCtrl;
    Add(mFigures[i], false);
    mFigures[i]->MoveTo(mLeft + money[2 * i], mTop + money[2 * i + 1]);
  }
  int32_t indemnity[2] = {};
  ReadLayoutRecord("indemnity_pos", indemnity, 2);
  mIndemnityX = indemnity[0];
  mIndemnityY = indemnity[1];
  mIndemnity = CreateAlphaSprite("Indemnity.tga");
}

XCountryCtrl::~XCountryCtrl() {
  for (XLogoCtrl* logo : {mAllianceLogo, mTerritoryLogo}) {
    logo->Remove();
    logo->Invalidate();
  }
}

// Rebuilds the whole card from the game. Without a game, a list or a country of this id, the card
// is emptied: no name, no logos, no indemnity picture and figures of -1.
void XCountryCtrl::Setup(unsigned int countryId, XGameData* game) {
  mCountry = countryId;
  mAllianceLogo->SetLogo(LOGO_NONE, COLOR_NONE);
  mTerritoryLogo->SetLogo(LOGO_NONE, COLOR_NONE);
  XCountryList* list = game ? game->country_list : nullptr;
  const XCountry* c = list ? list->Get(countryId) : nullptr;
  if (!c) {
    mName->SetText("", mNameColour, -1);
    for (XMoneyCtrl* figure : mFigures) figure->Set(-1);
    mIndemnityShown = false;
    return;
  }
  const COLOR me = game->player ? game->player->color : COLOR_NONE;
  // Any colour but RED, including none at all, makes RED the enemy.
  const COLOR enemy = me == RED ? GREEN : RED;
  mIndemnityShown = c->isDisclosed() && c->am.amDisclosure == 0;
  mName->SetText(c->GetName(), mNameColour, -1);

  bool mayBeEnemyAlly = false;
  // The first match wins, so a disabled country shows nothing of its alliances and a taken
  // contribution outranks a disclosed one. An enemy's secret ally matches none of these tests and
  // falls through to the deduction.
  if (c->bDisabled) {
    mAllianceLogo->SetLogo(LOGO_DISABLED, COLOR_NONE);
  } else if (c->WasContributionTaken()) {
    // The logo takes the side opposite to the one that took the contribution: taken by RED, it is
    // drawn GREEN.
    mAllianceLogo->SetLogo(LOGO_CONTRIBUTION, c->colContributionBy == RED ? GREEN : RED);
  } else if (c->isDisclosedAlly(me)) {
    mAllianceLogo->SetLogo(LOGO_DISCLOSED, me);
  } else if (c->isDisclosedAlly(enemy)) {
    mAllianceLogo->SetLogo(LOGO_DISCLOSED, enemy);
  } else if (c->isHiddenAlly(me)) {
    mAllianceLogo->SetLogo(LOGO_SECRET_ALLY, me);
  } else {
    // What the player can deduce: per economy type, the enemy's secret
    // allies against the countries that may still be one.
    int allies[3] = {}, candidates[3] = {};
    myList<XCountry*> all;
    list->GetCountries(all);
    for (const XCountry* other : all) {
      const int econ = static_cast<int>(other->econ);
      // The type indexes arrays of three, so a country of any other type is not counted.
      if (econ < 0 || econ > 2) continue;
      if (other->isHiddenAlly(enemy)) ++allies[econ];
      if (!other->isDisclosed() && !other->WasAttackedBy(enemy) && !other->isAlly(me))
        ++candidates[econ];
    }
    const int econ = static_cast<int>(c->econ);
    const bool known = econ >= 0 && econ <= 2;
    mAllianceLogo->SetLogo(LOGO_UNKNOWN, COLOR_NONE);
    // With 2 secret allies and 2 candidates of a type, both must be allies, so the secret is
    // shown. With 3 candidates the player can't tell which, and the country is only marked as
    // possible below.
    if (known && c->isHiddenAlly(enemy) && allies[econ] == candidates[econ]) {
      mAllianceLogo->SetLogo(LOGO_SECRET_ALLY, enemy);
    } else if (known && !c->WasAttackedBy(enemy) && allies[econ] > 0) {
      // Doesn't ask whether this country really is an ally, so the logo gives nothing away: it
      // appears on real allies and mere candidates alike.
      mAllianceLogo->SetLogo(LOGO_POSSIBLE_ALLY, enemy);
      mayBeEnemyAlly = true;
    }
  }

  if (c->bDisabled) {
    mTerritoryLogo->SetLogo(LOGO_DISABLED, COLOR_NONE);
  } else {
    const COLOR border = game->logic_map ? c->GetBorderColor(game->logic_map) : COLOR_NONE;
    if (border == me || border == enemy)
      mTerritoryLogo->SetLogo(LOGO_DISCLOSED, border);
    else if (border == static_cast<COLOR>(-1))
      mTerritoryLogo->SetLogo(LOGO_CONTESTED, COLOR_NONE);
    else
      mTerritoryLogo->SetLogo(LOGO_UNKNOWN, COLOR_NONE);
  }

  if (c->bDisabled) {
    for (XMoneyCtrl* figure : mFigures) figure->Set(-1);
    return;
  }
  // A virgin country shows an empty bank whatever nBank holds.
  mFigures[0]->Set(c->isVirgin() ? -1 : orEmpty(c->nBank));
  int32_t second = -1;
  // One figure serves two amounts. The contribution takes it while the indemnity is shown;
  // otherwise the disclosure amount appears, but only for the player's own ally or a possible
  // enemy one.
  if (mIndemnityShown)
    second = c->am.amContribution;
  else if (mayBeEnemyAlly || c->isAlly(me))
    second = c->am.amDisclosure;
  mFigures[1]->Set(orEmpty(second));
  mFigures[2]->Set(orEmpty(c->am.amGuerilla));
  const int32_t rest = c->am.amTotalRevenue;
  const int32_t revenue = c->am.amRevenueDoze;
  // Not passed through orEmpty: with something left but no revenue per turn, it shows "0".
  mFigures[3]->Set(rest != 0 ? revenue : -1);
  // No revenue per turn: no count of turns (never a division by zero).
  mFigures[4]->Set(rest != 0 && revenue != 0 ? rest / revenue : -1);
}

// Starts one figure without stopping another, so GPH_NONE has to come between two phases if only
// the new figure is to blink. A phase without a figure is logged and changes nothing.
void XCountryCtrl::SetPhase(GAME_PHASE phase) {
  if (phase == GPH_NONE) {
    SetBlinkingMode(0, false);
    return;
  }
  const int figure = spentFigure(phase);
  if (!figure) {
    QN_assert_failed("0", __FILE__, __LINE__);
    return;
  }
  SetBlinkingMode(figure, true);
}

// Figure 0 means all of them; a number above FIGURES or below 0 is ignored.
void XCountryCtrl::SetBlinkingMode(int figure, bool on) {
  if (figure == 0) {
    for (XMoneyCtrl* f : mFigures) f->SetBlinkingMode(on);
  } else if (figure >= 1 && figure <= FIGURES) {
    mFigures[figure - 1]->SetBlinkingMode(on);
  }
}

int XCountryCtrl::onDraw() {
  if (mIndemnityShown && mIndemnity)
    mIndemnity->draw(static_cast<float>(mLeft + mIndemnityX),
                     static_cast<float>(mTop + mIndemnityY));
  return XWin::onDraw();
}

}  // namespace Windows
