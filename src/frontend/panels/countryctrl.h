// The country card at the top of the right panel: a country's name, its
// alliance and territory logos, five money figures and the indemnity sign;
// the figure the current phase spends blinks. XMoneyCtrl is one figure: a
// number in a box, or the empty picture when there is no value.
#pragma once

#include <cstdint>
#include <memory>

#include "frontend/panels/logoctrl.h"
#include "rules/board/player.h"
#include "ui/core/xwin.h"

namespace Windows {

class XCountry;
class XGameData;
class XTextCtrlEx;

class XMoneyCtrl : public XWin {
 public:
  static constexpr int32_t HIGH_COLOUR = static_cast<int32_t>(0xFFFF7F00u);
  static constexpr int32_t LOW_COLOUR = static_cast<int32_t>(0xFF880000u);
  static constexpr float PERIOD = 0.5f;

  XMoneyCtrl();
  const char* GetWindowClassName() override { return "XMoneyCtrl"; }
  // The value in "%d"; a negative value shows the empty picture.
  void Set(int value);
  void SetBlinkingMode(bool on);
  // One pulse step of the given game time (seconds).
  void ChangeColor(float step);
  int onDraw() override;

  std::unique_ptr<XUiString> mText;
  bool mVisible = true;
  std::unique_ptr<XUiSprite> mEmpty;
  int32_t mBoxWidth = 0, mTextY = 0;
  uint32_t mColour = 0, mBaseColour = 0;
  bool mBlinking = false;
  float mRate = 0;
  int32_t mLow = 0, mHigh = 0;
  float mPeriod = 0;
  int32_t mRising = 1;
  int32_t mValue = -1;  // the value shown; -1: none
};

class XCountryCtrl : public XWin {
 public:
  static constexpr int FIGURES = 5;  // bank, disclosure or contribution, guerrilla, revenue, turns
  static constexpr uint32_t NAME_COLOUR = 0x0000FF00;

  XCountryCtrl();
  ~XCountryCtrl() override;
  const char* GetWindowClassName() override { return "XCountryCtrl"; }

  // Fills the card for the country of the game (local side: game->player);
  // an id the list lacks empties it.
  void Setup(unsigned int countryId, XGameData* game);
  // Phase 0 stops every figure; 1, 4 and 5 start the figure the phase
  // spends; any other phase is refused (logged).
  void SetPhase(GAME_PHASE phase);
  // Figure 1..5, or 0 for all five.
  void SetBlinkingMode(int figure, bool on);
  void SetColor(COLOR) {}
  int onDraw() override;

  XLogoCtrl* mAllianceLogo = nullptr;   // kept child, disposed of here
  XLogoCtrl* mTerritoryLogo = nullptr;  // kept child, disposed of here
  XMoneyCtrl* mFigures[FIGURES] = {};
  XTextCtrlEx* mName = nullptr;
  std::unique_ptr<XUiSprite> mIndemnity;
  int32_t mIndemnityX = 0, mIndemnityY = 0;
  uint32_t mNameColour = NAME_COLOUR;
  bool mIndemnityShown = false;
  unsigned int mCountry = 0;
};

}  // namespace Windows
