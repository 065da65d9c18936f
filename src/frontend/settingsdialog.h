// The settings menu and the graphics settings: the small menu that leads to
// the graphics, audio and gameplay dialogs; the graphics dialog, which edits
// a copy of the engine's parameter block and hands it to the engine on
// "mb_apply"; and the refresh-rate dialog, whose change reverts unless it is
// confirmed within 15 seconds.
#pragma once

#include <list>

#include "engine/base/engineparams.h"
#include "engine/device/device.h"
#include "frontend/controls/slider.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XGammaSlider;
class XMessageBox;
class XSelectCtrl;
class XSimpleSelectBox;
class XUniversalMenu;

class XSettingsDialog : public XDialog {
 public:
  static constexpr int WIDTH = 246;
  static constexpr int HEIGHT = 300;

  // The menu of type 1 during a game, else 2; "mm_graphix", "mm_audio",
  // "mm_gameplay", "mm_back"; 246 x 300, centred, the focus on the menu.
  XSettingsDialog();
  const char* GetWindowClassName() override { return "XSettingsDialog"; }
  // Escape going down closes. Returns 0.
  int onAnyKeyDown() override;
  // The focus goes on to the menu. Returns 0.
  int onGetFocus() override;
  int onResize() override;

  // Each runs its dialog modally above the menu; return 1.
  int onGraphicsSettings();
  int onAudioSettings();
  int onGamePlaySettings();
  // Closes; returns 1.
  int onBack();

  XUniversalMenu* mMenu = nullptr;
};

class XGraphicsSettingsDialog : public XDialog {
 public:
  static constexpr int MIDDLES = 9;

  // The controls from the engine's live parameters, the panel, 440 x the
  // panel's height, centred, the focus on the display box.
  XGraphicsSettingsDialog();
  const char* GetWindowClassName() override { return "XGraphicsSettingsDialog"; }
  int onDraw() override;
  // Escape going down: onBack. Returns 0.
  int onAnyKeyDown() override;
  // The focus goes on to the display box. Returns 0.
  int onGetFocus() override;
  int onResize() override;

  // Closes; returns 1.
  int onBack();
  // The boxes and the chosen mode into a copy of the engine's block, a
  // notice drawn for one frame, ApplySettings. Stays open; returns 0.
  int onApply();
  // The refresh-rate dialog for the current rate, modally. Returns 0.
  int onRefreshRate();

  // The block onApply hands to the engine, from the dialog's controls.
  enEngineParams ChosenParams() const;

  XSettingsPanel mPanel{MIDDLES};
  XSimpleSelectBox* mResolutionCaption = nullptr;
  XSimpleSelectBox* mDisplay = nullptr;
  XSimpleSelectBox* mTextures = nullptr;
  XSimpleSelectBox* mShadows = nullptr;
  XSimpleSelectBox* mCamera = nullptr;
  XSimpleSelectBox* mHitPoints = nullptr;
  XSimpleSelectBox* mEffects = nullptr;
  XSimpleSelectBox* mVSync = nullptr;
  XSimpleSelectBox* mWater = nullptr;
  XGammaSlider* mGamma = nullptr;
  std::list<WHD> mModes;
  XSelectCtrl* mModeSelector = nullptr;
};

class XRefreshRateDialog : public XDialog {
 public:
  static constexpr int MIDDLES = 8;
  // Milliseconds the question waits before it counts as Cancel.
  static constexpr DWORD CONFIRM_TIME = 15000;

  // The rate box ("g_031" = 0, then 60 to 120) with rate current, the
  // explanation, OK and Cancel; centred; no question pending.
  explicit XRefreshRateDialog(int rate);
  const char* GetWindowClassName() override { return "XRefreshRateDialog"; }
  int onDraw() override;
  // A question pending for more than 15 s ends as Cancel. Returns 0.
  int Run() override;
  int onResize() override;

  // Applies the chosen rate and asks to keep it: OK closes, anything else
  // restores the old rate and stays. Returns 0.
  int onOk();
  // Closes without a change. Returns 0.
  int onCancel();

  XSettingsPanel mPanel{MIDDLES};
  XSimpleSelectBox* mRate = nullptr;
  XMessageBox* mConfirm = nullptr;
  DWORD mConfirmStart = 0;
};

}  // namespace Windows
