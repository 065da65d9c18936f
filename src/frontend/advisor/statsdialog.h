// The statistics dialog: both sides' units alive and lost by type with their
// value, their countries by economy class with their value, the players'
// names and, in deathmatch games, the balance of strength with the advisor's
// spoken comment. Everything is computed once, when the dialog is built.
#pragma once

#include <array>
#include <memory>

#include "engine/base/effecttype.h"
#include "rules/board/player.h"
#include "rules/board/unittype.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XGameData;
class XTextCtrl;

// One row of the advisor's comment table: the sound and the balances (both
// ends included) it comments.
struct STATS_COMMENT {
  EN_EFFECT_TYPE sound;
  int lowest;
  int highest;
};
extern const std::array<STATS_COMMENT, 11> comment_stats;

// The sound the advisor comments a balance with (the table's row holding
// it); 0 for a balance outside the table.
EN_EFFECT_TYPE CommentForBalance(int balance);
// The comment on the balance and the two sides' alive unit values: an
// overwhelming force (three times the other's value or more) whatever the
// balance, else the balance's row.
EN_EFFECT_TYPE CommentSound(int balance, int localValue, int otherValue);
// The balance of strength of the local side: own x 100 / enemy of the
// countries each side holds with its secret allies and half of each
// neutral country (both 1 when both are 0).
int StatsBalance(const XGameData& game);
// The two sides' names by the kind of game: {RED, GREEN}.
std::array<std::string, 2> StatsNames(const XGameData& game);

// One side's unit table: for each type of its race a column of 31 pixels
// with the alive and the lost count, and the two values at the right.
class XUnitStatsCtrl : public XWin {
 public:
  static constexpr int COLUMN_STEP = 31;
  XUnitStatsCtrl(bool localSide, const XGameData& game);
  const char* GetWindowClassName() override { return "XUnitStatsCtrl"; }
  int mStep = COLUMN_STEP;
  int32_t mAliveValue = 0;
  int32_t mLostValue = 0;
};

// Both sides' countries: held, secret allies, disclosed allies and those
// occupied by the enemy, per economy class, with each row's value.
class XCountryStatsCtrl : public XWin {
 public:
  explicit XCountryStatsCtrl(const XGameData& game);
  const char* GetWindowClassName() override { return "XCountryStatsCtrl"; }
  // Each row's value for the local side [0] and the other [1].
  std::array<std::array<int32_t, 2>, 4> mValues{};
};

class XStatsCtrlDialog : public XDialog {
 public:
  static constexpr int WIDTH = 600;
  static constexpr int HEIGHT = 576;
  static constexpr EN_EFFECT_TYPE OVERWHELM_SOUND = static_cast<EN_EFFECT_TYPE>(659);

  // On the game screen's game state; with comment the advisor comments a
  // deathmatch game.
  explicit XStatsCtrlDialog(bool comment);
  // On the given game state (replay names from the game screen, when there
  // is one).
  XStatsCtrlDialog(bool comment, XGameData* game);
  ~XStatsCtrlDialog() override;
  const char* GetWindowClassName() override { return "XStatsCtrlDialog"; }

  int onOk();
  int onDraw() override;
  int onAnyKeyDown() override;
  // Plays the advisor's comment on the game.
  void Comment();

  std::array<std::unique_ptr<XUiSprite>, 4> mQuarters;  // 8034, 8036, 8035, 8037
  std::array<std::unique_ptr<XUiSprite>, LOADABLE_TYPES> mUnitPictures;
  std::unique_ptr<XUiSprite> mAlienEmblem, mHumanEmblem;
  std::array<std::unique_ptr<XUiSprite>, 5> mAlienMarkers, mHumanMarkers;
  int32_t mLocalMarkerX = 0;
  int32_t mOtherMarkerX = 0;
  int32_t mLocalIsRed = 0;
  int32_t mNoNames = 0;
  XGameData* mGame = nullptr;
  // The children, for their users.
  XUnitStatsCtrl* mLocalUnits = nullptr;
  XUnitStatsCtrl* mOtherUnits = nullptr;
  XCountryStatsCtrl* mCountries = nullptr;
  XTextCtrl* mLocalName = nullptr;
  XTextCtrl* mOtherName = nullptr;
  XWin* mBalance = nullptr;

 private:
  void Build(bool comment);
};

}  // namespace Windows
