// The audio settings and the gameplay preferences: three volume sliders and
// the sound field, handed to the engine three times a second; and the ten
// switches of the battlefield display and the advisory dialogs, stored on OK.
#pragma once

#include "engine/base/engineparams.h"
#include "frontend/controls/slider.h"
#include "ui/dialogs/dialog.h"
#include "ui/dialogs/dialogbox.h"

namespace Windows {

class XCheckBox;
class XSimpleSelectBox;

class XAudioSettingsDialog : public XDialog {
 public:
  static constexpr int MIDDLES = 6;
  // Seconds between two hand-overs to the engine.
  static constexpr float APPLY_PERIOD = 0.3f;

  // The sliders and the field box from the engine's live block; the panel,
  // 440 x its height, centred.
  XAudioSettingsDialog();
  const char* GetWindowClassName() override { return "XAudioSettingsDialog"; }
  int onDraw() override;
  // Escape going down: onBack. Returns 0.
  int onAnyKeyDown() override;
  // The focus goes on to the music slider. Returns 0.
  int onGetFocus() override;
  // Every 0.3 s of frame time the volumes and field go to the engine (which
  // stores them); a control still at what it showed when built hands back
  // the stored value it showed. Returns 0.
  int Run() override;
  int onResize() override;

  // Closes, storing nothing; returns 1.
  int onBack();
  // A random test sound, positional or of the interface. Return 0.
  int onTestFx();
  int onTestVoice();

  // The slider value of a volume: trunc((volume + 0.001) x 100), 0..100.
  static int SliderValue(float volume);

  XSettingsPanel mPanel{MIDDLES};
  XSimpleSlider* mMusic = nullptr;
  XSimpleSlider* mEffects = nullptr;
  XSimpleSlider* mInterface = nullptr;
  XSimpleSelectBox* mField = nullptr;
  // The engine's block the controls were built from, and the field's value
  // it showed.
  enEngineParams mBuilt;
  int mShownField = 0;
  // The time since the last hand-over, shared by every audio dialog.
  static float t;
};

class XPreferencesDialog : public XOriginalDialogBox {
 public:
  static constexpr int ROWS = 10;

  // The tall box with "mt_OK" and "mt_cancel" and the ten check boxes, at
  // x 60 and y 60 + 30 x (row - 1).
  XPreferencesDialog();
  const char* GetWindowClassName() override { return "XPreferencesDialog"; }
  // The base first; on OK the switches are stored. Returns the result.
  int onButtonPressed() override;
  int DummyCallback() { return 0; }

  // Row 1: fire arrows, 2: hit points, 3..8: standard dialogs, 9: text tips,
  // 10: plane purchase.
  XCheckBox* mBoxes[ROWS] = {};

 private:
  bool ticked(int row) const;
};

}  // namespace Windows
