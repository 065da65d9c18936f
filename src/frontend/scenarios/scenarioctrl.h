// The scenario selection panel of the single-player and hot-seat menus: the
// kind of game, the scenario list of its folder, the preview, the
// description with difficulty and duration, the race, the computer's level
// and the rank earned so far.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "frontend/controls/racelogo.h"
#include "frontend/scenarios/scenariolist.h"
#include "rules/board/player.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/helpctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/core/xwin.h"

namespace Windows {

struct XMap;

class XScenarioCtrl : public XWin {
 public:
  // false: the single-player form; true: the hot-seat form (deathmatch
  // maps only, no race, no level, no rank).
  explicit XScenarioCtrl(bool hotSeat);
  ~XScenarioCtrl() override;
  const char* GetWindowClassName() override { return "XScenarioCtrl"; }
  // Also ends the windows it keeps while they are not shown.
  void Invalidate() override;
  int onDraw() override;
  // Notices a change of kind.
  int Run() override;

  void SetStartCallback(Functor0<int> callback) { mStart = callback; }
  // The folder of the current kind.
  const char* GetScenarioPath() const;
  static const char* ScenarioPathOf(int kind);
  // The rank's text key for a total score, and its text.
  static const char* GetRankKey(int total);
  static const char* GetRank(int total);
  void ShowRankShield();

  int SelectScenario(XCtrlItem* item);
  int onDoubleClick(XCtrlItem* item);
  int onChangeRacePressed();
  int onChangeAILevel(int position);

  // The description text the box shows (as composed for it).
  const char* DescriptionText() const { return mBoxText.c_str(); }
  bool HasPreview() const { return mPreviewMap || mPicture; }

  std::unique_ptr<XMap> mPreviewMap;
  char selected_file[256] = {};
  XRaceLogoCtrl* mRaceLogo = nullptr;
  XPtr<XLocalButton> mChangeRace;
  XMultiLineCtrl* mDescription = nullptr;
  std::unique_ptr<XUiSprite> mBackground, mPicture, mShieldGood, mShieldShad, mLevelImage,
      mRankBadge;
  XPtr<XTextCtrl> mRankCaption, mRank, mScoreCaption, mScore;
  XPtr<XRadioGroupCtrl> mLevel;
  XSimpleSelectBox* mKind = nullptr;
  GAME_TYPE kind = GT_SCENARIO;
  Functor0<int> mStart;
  XScenarioList* mList = nullptr;

 private:
  bool LabelsShown() const { return mRankCaption && mRankCaption->mParent; }
  void RemoveLabels();
  void ShowLevel();
  // Selected file name and description for a campaign entry; false when the
  // campaign cannot be read.
  bool CampaignStep(const char* fileName, std::string* script, std::string* description);
  int DummyStart() { return 0; }

  bool mHotSeat = false;
  std::string mBoxText;
  // The 24-point font's spacing before construction, put back at the end.
  std::optional<int> mSavedSpacing;
};

}  // namespace Windows
