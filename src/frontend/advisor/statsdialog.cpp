// The statistics dialog and the advisor's comment on the balance.
#include "frontend/advisor/statsdialog.h"

#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/sound/soundcontroller.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/textformat.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"
#include "ui/controls/button.h"
#include "ui/controls/textctrl.h"
#include "ui/core/functor.h"

namespace Windows {

// clang-format off
const std::array<STATS_COMMENT, 11> comment_stats = {{
    {static_cast<EN_EFFECT_TYPE>(651), 0, 39},      // "help_about_to_fall.wav"
    {static_cast<EN_EFFECT_TYPE>(664), 40, 43},     // "help_time_surrender.wav"
    {static_cast<EN_EFFECT_TYPE>(652), 44, 49},     // "help_enemy_everywhere.wav"
    {static_cast<EN_EFFECT_TYPE>(657), 50, 89},     // "help_i'm_not_sure.wav"
    {static_cast<EN_EFFECT_TYPE>(655), 90, 110},    // "help_equal_forces.wav"
    {static_cast<EN_EFFECT_TYPE>(657), 111, 133},   // "help_i'm_not_sure.wav"
    {static_cast<EN_EFFECT_TYPE>(661), 134, 150},   // "help_situation_promising.wav"
    {static_cast<EN_EFFECT_TYPE>(658), 151, 200},   // "help_making_progress.wav"
    {static_cast<EN_EFFECT_TYPE>(660), 201, 250},   // "help_panic_strikened.wav"
    {static_cast<EN_EFFECT_TYPE>(665), 251, 280},   // "help_victory_inevitable.wav"
    {static_cast<EN_EFFECT_TYPE>(656), 281, 1000000},  // "help_final_strike.wav"
}};
// clang-format on

namespace {

constexpr DWORD kStatsCountColour = 0xE9E86A;
constexpr DWORD kStatsValueColour = 0xF7B658;

// A text box of the size with the text, added to parent at (x, y) in it.
XTextCtrlEx* statsBox(XWin* parent, const std::string& text, int x, int y, int w, int h,
                      DWORD colour) {
  auto* box = new XTextCtrlEx(text.c_str(), colour, w, h, XWin::font13,
                              XTextCtrlEx::ALIGN_CENTER_X | XTextCtrlEx::ALIGN_CENTER_Y);
  // Added before it is moved, because the move is relative to the parent.
  parent->Add(box, false);
  box->MoveToRelativeToParent(x, y);
  return box;
}

// The format must take exactly one int. With "%d" or "$%d" the longest result, "$-2147483648",
// fits the buffer easily, and snprintf would cut anything longer.
std::string printed(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Null when the game has no such player; callers supply their own default.
XPlayer* sidePlayer(const XGameData& game, bool local) {
  return local ? game.player : game.opponent;
}

// Counts a missing local player as red, which keeps names, country figures and emblems on the same
// default.
COLOR localColour(const XGameData& game) {
  return game.player ? game.player->color : RED;
}

// The value of the alive units of the race.
int aliveValue(const UNIT_TABLE& alive, RACE race) {
  int value = 0;
  for (int t = 0; t < LOADABLE_TYPES; ++t) {
    const UNIT* u = XUnit::Get(static_cast<UNIT_TYPE>(t));
    // Types without a unit description are skipped. Three units at 100 and two at 250 give 800.
    if (u && u->race == race) value += alive[t] * u->price;
  }
  return value;
}

}  // namespace

// Both ends of a row are included and the rows join without gaps from 0 to 1000000: a balance of
// 100 falls in 90 to 110 and gives sound 655.
EN_EFFECT_TYPE CommentForBalance(int balance) {
  for (const STATS_COMMENT& row : comment_stats)
    if (balance >= row.lowest && balance <= row.highest) return row.sound;
  // A negative balance, or one above the last row, has no comment; Comment takes 0 as silence.
  return static_cast<EN_EFFECT_TYPE>(0);
}

EN_EFFECT_TYPE CommentSound(int balance, int localValue, int otherValue) {
  // Integer division: values of 300 against 100 give 3 and the overwhelming sound, 299 against 100
  // give 2 and go on to the table. An opponent worth 0 would divide by zero, so that case uses the
  // table too.
  if (otherValue != 0 && localValue / otherValue >= 3) return XStatsCtrlDialog::OVERWHELM_SOUND;
  return CommentForBalance(balance);
}

int StatsBalance(const XGameData& game) {
  return XGameMain::ForcesBalance(game);
}

std::array<std::string, 2> StatsNames(const XGameData& game) {
  // The kind is a set of bits tested in a fixed order: replay wins over online, and online over
  // hotseat. A replay without a game screen leaves both names empty, which Build treats as having
  // no names.
  const GAME_TYPE kind = game.game_type;
  std::array<std::string, 2> names;  // RED, GREEN
  if (kind & GT_REPLAY) {
    if (XGameMain* screen = XGameMain::theGameMain) {
      names[0] = screen->mReplayName1;
      names[1] = screen->mReplayName2;
    }
  } else if (kind & GT_ONLINE) {
    // Sorted by colour and not by side, as the result is always red first, then green.
    for (const XPlayer* p : {game.player, game.opponent})
      if (p && (p->color == RED || p->color == GREEN))
        names[p->color == RED ? 0 : 1] = p->player_name;
  } else if (kind & GT_HOTSEAT) {
    names[0] = XGameMain::hotseat_name1;
    names[1] = XGameMain::hotseat_name2;
  } else {
    const bool localRed = localColour(game) == RED;
    names[0] = localRed ? "You" : "AI";
    names[1] = localRed ? "AI" : "You";
  }
  return names;
}

// Fills one side's panel with a column for each unit type of its race, alive above lost, and adds
// up the worth of both rows for the two dollar boxes at the right. Without a player the local side
// counts as human and the other as alien.
XUnitStatsCtrl::XUnitStatsCtrl(bool localSide, const XGameData& game) {
  const XPlayer* side = sidePlayer(game, localSide);
  const RACE race = side ? side->race : (localSide ? HUMANS : ALIENS);
  UNIT_TABLE alive{}, lost{};
  game.GetAliveUnitStats(&alive);
  game.GetCasualtyUnitStats(&lost);
  int x = 89;
  for (int t = 0; t < LOADABLE_TYPES; ++t) {
    const UNIT* u = XUnit::Get(static_cast<UNIT_TYPE>(t));
    // Skipped types take no column. The dialog's onDraw walks the types in the same order with the
    // same test to put the pictures over these columns, so the two loops must change together.
    if (!u || u->race != race) continue;
    // A count of zero leaves the box blank.
    statsBox(this, alive[t] ? printed("%d", alive[t]) : "", x, 38, 30, 20, kStatsCountColour);
    statsBox(this, lost[t] ? printed("%d", lost[t]) : "", x, 60, 30, 20, kStatsCountColour);
    mAliveValue += alive[t] * u->price;
    mLostValue += lost[t] * u->price;
    x += mStep;
  }
  statsBox(this, printed("$%d", mAliveValue), 492, 38, 84, 21, kStatsValueColour);
  statsBox(this, printed("$%d", mLostValue), 492, 60, 84, 21, kStatsValueColour);
}

XCountryStatsCtrl::XCountryStatsCtrl(const XGameData& game) {
  const COLOR local = localColour(game);
  COUNTRY_STATS stats[2];
  game.GetCountryStats(local, &stats[0]);
  // Index 0 is the local side and 1 the opponent, here and in mValues.
  game.GetCountryStats(XGameData::GetOpponentColor(local), &stats[1]);
  for (int r = 0; r < 4; ++r) {
    for (int side = 0; side < 2; ++side) {
      for (int e = 0; e < 3; ++e) {
        const int count = stats[side].counts[e][r];
        statsBox(this, printed("%d", count), 171 + 105 * e, 62 * r + 6 + 29 * side, 104, 27,
                 kStatsCountColour);
        // Each count is weighted with its column's money, so a row's three columns add up to one
        // dollar figure per side.
        mValues[r][side] += count * XCountry::Money[e].amDisclosure;
      }
    }
  }
  game.GetCCs(local, mValues[0][0], mValues[0][1], false);
  for (int r = 0; r < 4; ++r)
    for (int side = 0; side < 2; ++side)
      statsBox(this, printed("$%d", mValues[r][side]), 485, 62 * r + 6 + 29 * side, 91, 27,
               kStatsValueColour);
}

XStatsCtrlDialog::XStatsCtrlDialog(bool comment)
    : XStatsCtrlDialog(comment,
                       XGameMain::theGameMain ? XGameMain::theGameMain->pGameData : nullptr) {}

XStatsCtrlDialog::XStatsCtrlDialog(bool comment, XGameData* game) : mGame(game) {
  Build(comment);
}

XStatsCtrlDialog::~XStatsCtrlDialog() = default;

void XStatsCtrlDialog::Build(bool comment) {
  // The order matches the corners in onDraw: top left, bottom left, top right, bottom right.
  mQuarters = {CreateAlphaSprite("8034.tga"), CreateAlphaSprite("8036.tga"),
               CreateAlphaSprite("8035.tga"), CreateAlphaSprite("8037.tga")};
  for (int t = 0; t < LOADABLE_TYPES; ++t)
    if (const UNIT* u = XUnit::Get(static_cast<UNIT_TYPE>(t)))
      mUnitPictures[t] = CreateAlphaSprite(u->icon.c_str());
  mAlienEmblem = CreateAlphaSprite("800C.tga");
  mHumanEmblem = CreateAlphaSprite("800B.tga");
  // Markers 0 to 3 stand beside the country rows and marker 4 beside the player's name, as onDraw
  // uses them.
  for (auto& m : mAlienMarkers) m = CreateAlphaSprite("800F.tga");
  for (auto& m : mHumanMarkers) m = CreateAlphaSprite("800E.tga");
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  // Without a game the dialog has just its sprites and size: no panels, names or button are made.
  // The pointers to those controls must therefore not be relied on elsewhere.
  if (!mGame) return;
  const XGameData& game = *mGame;

  mLocalUnits = new XUnitStatsCtrl(true, game);
  Add(mLocalUnits, false);
  mLocalUnits->MoveToRelativeToParent(0, 33);
  mOtherUnits = new XUnitStatsCtrl(false, game);
  Add(mOtherUnits, false);
  mOtherUnits->MoveToRelativeToParent(0, 116);

  const int balance = StatsBalance(game);
  const std::string balanceText = FormatText("balance", "d", balance);

  mCountries = new XCountryStatsCtrl(game);
  Add(mCountries, false);
  mCountries->MoveToRelativeToParent(0, 280);
  auto* ok = new XLocalButton(makeFunctor(*this, &XStatsCtrlDialog::onOk), "mb_ok");
  Add(ok, false);
  ok->MoveToRelativeToParent(249, 522);

  // Has to be set before the names are picked below; onDraw also relies on it for the sides'
  // emblems and markers.
  mLocalIsRed = localColour(game) == RED ? 1 : 0;
  const std::array<std::string, 2> names = StatsNames(game);
  // StatsNames puts red at index 0 and green at 1, so the local colour decides which one is ours.
  const std::string& localName = names[mLocalIsRed ? 0 : 1];
  const std::string& otherName = names[mLocalIsRed ? 1 : 0];
  int balanceY = 197;
  if (localName.empty() && otherName.empty()) {
    mNoNames = 1;
    // With no names to show, the balance moves down into their line.
    balanceY = 223;
  } else {
    const auto name = [this](const std::string& text, int from, int32_t* markerX) {
      auto* t = new XTextCtrl(text.c_str(), kStatsValueColour, XWin::font13);
      Add(t, false);
      // Centres the name in its half of the dialog, 278 wide, the second half starting at 15 + 278
      // = 293. A name 78 wide in the first half goes to x 115, with its marker 30 to the left at
      // 85.
      const int x = from + (278 - t->width()) / 2;
      t->MoveToRelativeToParent(x, 223);
      *markerX = x - 30;
      return t;
    };
    mLocalName = name(localName, 15, &mLocalMarkerX);
    mOtherName = name(otherName, 293, &mOtherMarkerX);
  }
  // The balance is shown and spoken for this script type alone; for others the comment flag has no
  // effect.
  if (game.script_type == 2) {
    mBalance = statsBox(this, balanceText, 15, balanceY, 556, 27, kStatsValueColour);
    if (comment) Comment();
  }
}

int XStatsCtrlDialog::onOk() {
  BreakLoop();
  return 0;
}

int XStatsCtrlDialog::onAnyKeyDown() {
  // Space, Return and Escape close the dialog just as the button does; other keys do nothing here.
  if (isKeyDown(KEY_SPACE) || isKeyDown(KEY_RETURN) || isKeyDown(KEY_ESCAPE)) BreakLoop();
  return 0;
}

void XStatsCtrlDialog::Comment() {
  if (!mGame) return;
  const int balance = StatsBalance(*mGame);
  UNIT_TABLE alive{};
  // One table holds the units of both sides, and aliveValue separates them by race, with the same
  // defaults for a missing player as the unit panels.
  mGame->GetAliveUnitStats(&alive);
  const XPlayer* local = mGame->player;
  const XPlayer* other = mGame->opponent;
  const int localValue = aliveValue(alive, local ? local->race : HUMANS);
  const int otherValue = aliveValue(alive, other ? other->race : ALIENS);
  enSoundController* sound = enEngine::theEngine ? enEngine::theEngine->mSoundController : nullptr;
  if (!sound) return;
  // A result of 0 means there is nothing to say, so no sound is started.
  if (const EN_EFFECT_TYPE s = CommentSound(balance, localValue, otherValue)) sound->PlaySoundA(s);
}

// Draws the dialog's own pictures first and calls the base class last, so whatever that draws
// comes on top. Each sprite is tested before use, so one that is missing just leaves a gap.
int XStatsCtrlDialog::onDraw() {
  const float x0 = static_cast<float>(mLeft), y0 = static_cast<float>(mTop);
  const float corners[4][2] = {{0, 0}, {0, 512}, {512, 0}, {512, 512}};
  // The background is four tiles set 512 apart.
  for (int i = 0; i < 4; ++i)
    if (mQuarters[i]) mQuarters[i]->draw(x0 + corners[i][0], y0 + corners[i][1]);
  // The local side has the upper row; a red local side means the alien pictures go there.
  const RACE topRace = mLocalIsRed ? ALIENS : HUMANS;
  for (RACE race : {ALIENS, HUMANS}) {
    // Starts again for each race, 3 to the right of the first count column at 89.
    float x = 92;
    const float y = race == topRace ? 40.0f : 123.0f;
    for (int t = 0; t < LOADABLE_TYPES; ++t) {
      const UNIT* u = XUnit::Get(static_cast<UNIT_TYPE>(t));
      if (!u || u->race != race) continue;
      if (mUnitPictures[t]) mUnitPictures[t]->draw(x0 + x, y0 + y);
      x += XUnitStatsCtrl::COLUMN_STEP;
    }
  }
  XUiSprite* localEmblem = mLocalIsRed ? mAlienEmblem.get() : mHumanEmblem.get();
  XUiSprite* otherEmblem = mLocalIsRed ? mHumanEmblem.get() : mAlienEmblem.get();
  if (localEmblem) localEmblem->draw(x0 + 38, y0 + 34);
  if (otherEmblem) otherEmblem->draw(x0 + 38, y0 + 116);
  auto& localMarkers = mLocalIsRed ? mAlienMarkers : mHumanMarkers;
  auto& otherMarkers = mLocalIsRed ? mHumanMarkers : mAlienMarkers;
  for (int r = 0; r < 4; ++r) {
    // Uses the 62 step of the country panel, which starts at y 280, so the markers stay level with
    // its rows; the other side's marker sits 28 lower.
    if (localMarkers[r]) localMarkers[r]->draw(x0 + 138, y0 + 282 + 62 * r);
    if (otherMarkers[r]) otherMarkers[r]->draw(x0 + 138, y0 + 310 + 62 * r);
  }
  // Build sets the marker positions only when it places names, hence the test. The alien marker
  // goes to the red name and the human one to the green, whichever is local.
  if (!mNoNames && mGame) {
    const int redX = mLocalIsRed ? mLocalMarkerX : mOtherMarkerX;
    const int greenX = mLocalIsRed ? mOtherMarkerX : mLocalMarkerX;
    if (mAlienMarkers[4]) mAlienMarkers[4]->draw(x0 + static_cast<float>(redX), y0 + 219);
    if (mHumanMarkers[4]) mHumanMarkers[4]->draw(x0 + static_cast<float>(greenX), y0 + 219);
  }
  return XWin::onDraw();
}

}  // namespace Windows
