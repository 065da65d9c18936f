// The audio settings and the gameplay preferences.
#include "frontend/audiosettings.h"

#include <cstdint>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/sound/soundcontroller.h"
#include "gamescreen/gamemain.h"
#include "platform/settings/profile.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/core/functor.h"
#include "ui/core/uiengine.h"
#include "ui/dialogs/stddialog.h"

namespace Windows {

namespace {

// Runs two dialogs over the engine's parameters, one for sound and one for gameplay switches. The
// sound dialog copies the parameters when it is built and sets its controls from them; Run then
// hands the controls' values to the engine at intervals, so a change takes effect while the dialog
// is still open. The preferences dialog reads its ticks once when built and writes them back only
// when a button press leaves the result at 0. Where its first two switches come from depends on
// whether a game screen and an engine exist.
constexpr EN_EFFECT_TYPE kTestFx[4] = {EN_EFFECT_TYPE{459}, EN_EFFECT_TYPE{471},
                                       EN_EFFECT_TYPE{470}, EN_EFFECT_TYPE{473}};
constexpr EN_EFFECT_TYPE kTestVoice[4] = {EN_EFFECT_TYPE{600}, EN_EFFECT_TYPE{599},
                                          EN_EFFECT_TYPE{601}, EN_EFFECT_TYPE{650}};
constexpr unsigned int kPreferencesFlags = DLG_TALL_FRAME | 0x4 | 0x2;

// Gives null when there is no engine, so the test handlers check the result before playing a
// sound.
enSoundController* testSounds() {
  return enEngine::theEngine ? enEngine::theEngine->mSoundController : nullptr;
}

XSimpleSlider* addSlider(XWin* dialog, const char* key, float volume, int x, int y) {
  auto* s = new XSimpleSlider(XWin::GetString(key), XAudioSettingsDialog::SliderValue(volume));
  dialog->Add(s, false);
  s->MoveTo(dialog->mLeft + x, dialog->mTop + y);
  return s;
}

// The text key and the standard dialog (0: none) of each row.
struct PreferenceRow {
  const char* key;
  int dialog;
};
// clang-format off
constexpr PreferenceRow kRows[XPreferencesDialog::ROWS] = {
    {"g_050", 0}, {"g_051", 0}, {"g_052", 27}, {"g_053", 24}, {"g_058", 30},
    {"g_054", 25}, {"g_055", 1}, {"g_056", 13}, {"g_057", 0}, {"g_059", 0},
};
// clang-format on
constexpr GR_NAME kTextTipsGroup{13};
// Row 10 is read through this group and saved through the standard dialog below, which is why its
// entry in kRows has 0 as the dialog.
constexpr GR_NAME kPurchasePlaneGroup{14};
constexpr STD_DIALOG_TYPE kPurchasePlaneDialog{37};

}  // namespace

// ---- The audio settings.

float XAudioSettingsDialog::t = 0.0f;

int XAudioSettingsDialog::SliderValue(float volume) {
  // The small addition makes up for float rounding before the cut to an integer: 0.29f times 100
  // is just under 29 and would give 28, but with it the result is 29. Values outside the range are
  // clamped, so 1.2 gives 100.
  const int v = static_cast<int>((volume + 0.001) * 100.0);
  return v < 0 ? 0 : (v > 100 ? 100 : v);
}

XAudioSettingsDialog::XAudioSettingsDialog() {
  // The copy is kept for the dialog's lifetime because Run needs the exact stored values to
  // compare with. Without an engine it holds defaults.
  mBuilt = enEngine::theEngine ? enEngine::theEngine->mParams : enEngineParams{};
  const enEngineParams& p = mBuilt;
  auto* ok = new XLocalButton(makeFunctor(*this, &XAudioSettingsDialog::onBack), "mb_ok");
  Add(ok, false);
  ok->MoveTo(mLeft + 190, mTop + 336);
  mField = new XSimpleSelectBox(GetString("mac_as_001"));
  Add(mField, false);
  mField->MoveTo(mLeft + 90, mTop + 65);
  // Each state carries its number directly in the data pointer, with no object behind it. If the
  // stored Field is neither 2 nor 5, no state is marked as selected here.
  for (int v : {2, 5})
    mField->AddState(GetString(v == 2 ? "mac_as_002" : "mac_as_003"),
                     reinterpret_cast<void*>(static_cast<intptr_t>(v)), p.Field == v, 0xD0D0D0,
                     0xFFFF00);
  mMusic = addSlider(this, "g_037", p.MusicVolume, 50, 140);
  mEffects = addSlider(this, "g_038", p.FXVolume, 50, 210);
  mInterface = addSlider(this, "g_039", p.GUIVolume, 50, 280);
  // Read after the states are added, so it is what the box reports on opening. Run keeps the
  // stored Field as long as the box still reports this value, which preserves a value the box
  // cannot show.
  mShownField = SelectBoxValue(mField);
  // The test buttons share the heights of the effects and interface sliders; the music slider has
  // none.
  for (auto [handler, y] : {std::pair{&XAudioSettingsDialog::onTestFx, 210},
                            std::pair{&XAudioSettingsDialog::onTestVoice, 280}}) {
    auto* test = new XLocalButton(makeFunctor(*this, handler), "au_test");
    Add(test, false);
    test->MoveTo(mLeft + 260, mTop + y);
  }
  mRight = mLeft + XSettingsPanel::WIDTH;
  mBottom = mTop + mPanel.height();
  CentreOnScreen(this);
}

int XAudioSettingsDialog::onDraw() {
  mPanel.draw(mLeft, mTop);
  return XWin::onDraw();
}

int XAudioSettingsDialog::onAnyKeyDown() {
  // Escape does the same as the button. Neither takes anything back, so volumes already applied
  // stay.
  if (EscapeWentDown()) onBack();
  return 0;
}

int XAudioSettingsDialog::onGetFocus() {
  SetFocus(mMusic);
  return 0;
}

int XAudioSettingsDialog::Run() {
  // The timer is static, so it carries over from one opening of the dialog to the next.
  t += uiFrameStep();
  if (t > APPLY_PERIOD) {
    t = 0.0f;
    if (enEngine* e = enEngine::theEngine) {
      // Starting from the engine's current parameters leaves everything this dialog does not show
      // unchanged.
      enEngineParams p = e->mParams;
      // A slider still at the value it showed hands back the stored volume.
      const auto handBack = [](const XSimpleSlider* s, float stored) {
        // A slider holds whole percents only. A stored 0.505 shows as 50 and, left alone, goes
        // back as 0.505 and not 0.50; moved to 70 it gives 0.7.
        return s->mValue == SliderValue(stored) ? stored : static_cast<float>(s->mValue) / 100.0f;
      };
      p.MusicVolume = handBack(mMusic, mBuilt.MusicVolume);
      p.FXVolume = handBack(mEffects, mBuilt.FXVolume);
      p.GUIVolume = handBack(mInterface, mBuilt.GUIVolume);
      const int field = SelectBoxValue(mField);
      p.Field = field == mShownField ? mBuilt.Field : field;
      e->applyVolume(&p);
    }
  }
  return 0;
}

int XAudioSettingsDialog::onResize() {
  CentreOnScreen(this);
  return 0;
}

int XAudioSettingsDialog::onBack() {
  BreakLoop();
  return 1;
}

int XAudioSettingsDialog::onTestFx() {
  // The 4 must match the length of the sound array.
  if (enSoundController* s = testSounds()) s->Test3DSound(kTestFx[std::rand() % 4]);
  return 0;
}

int XAudioSettingsDialog::onTestVoice() {
  if (enSoundController* s = testSounds()) s->PlaySoundA(kTestVoice[std::rand() % 4]);
  return 0;
}

// ---- The gameplay preferences.

XPreferencesDialog::XPreferencesDialog()
    : XOriginalDialogBox(kPreferencesFlags, nullptr, kDialogOpenSound) {
  enEngine* e = enEngine::theEngine;
  int arrows = 1, hitpoints = 1;
  // With a game screen open the engine's current switches are shown, not the stored ones.
  if (e && XGameMain::theGameMain) {
    arrows = e->mParams.DrawFireArrows;
    hitpoints = e->mParams.DrawHitpoints;
  } else if (e) {
    // The stored switches, the engine's own left as they were.
    const int keepArrows = e->mParams.DrawFireArrows, keepHitpoints = e->mParams.DrawHitpoints;
    // The call writes into the engine's own parameters, so the stored values must be read before
    // the two kept ones are put back.
    e->restoreGamePlaySettings();
    arrows = e->mParams.DrawFireArrows;
    hitpoints = e->mParams.DrawHitpoints;
    e->mParams.DrawFireArrows = keepArrows;
    e->mParams.DrawHitpoints = keepHitpoints;
  } else {
    // With no engine the profile is read directly, and a missing entry counts as switched on.
    arrows = enVelkorProfile::GetInt(kGraphixSection, "DrawFireArrows", 1);
    hitpoints = enVelkorProfile::GetInt(kGraphixSection, "DrawHitpoints", 1);
  }
  for (int row = 1; row <= ROWS; ++row) {
    const PreferenceRow& r = kRows[row - 1];
    bool checked = false;
    // Row numbers start at 1 and are fixed here and in onButtonPressed, so reordering kRows means
    // changing both places.
    if (row == 1)
      checked = arrows != 0;
    else if (row == 2)
      checked = hitpoints != 0;
    else if (row == 9)
      checked = GetStateForGroup(kTextTipsGroup);
    else if (row == 10)
      checked = GetStateForGroup(kPurchasePlaneGroup);
    else
      checked = XStdDialog::isEnabled(STD_DIALOG_TYPE{r.dialog});
    // The callback is only a placeholder for the check box; the ticks are read when a button is
    // pressed.
    auto* box = new XCheckBox(GetString(r.key), checked,
                              makeFunctor(*this, &XPreferencesDialog::DummyCallback));
    Add(box, false);
    box->MoveTo(mLeft + 60, mTop + 60 + 30 * (row - 1));
    mBoxes[row - 1] = box;
  }
}

// Takes the row number counted from 1, and a row without a box counts as not ticked.
bool XPreferencesDialog::ticked(int row) const {
  const XCheckBox* box = mBoxes[row - 1];
  return box && box->mChecked != 0;
}

int XPreferencesDialog::onButtonPressed() {
  XOriginalDialogBox::onButtonPressed();
  // The base class handles the press first and sets the result. Anything but 0 leaves without
  // saving.
  if (mResult != 0) return mResult;
  enEngine* e = enEngine::theEngine;
  XGameMain* screen = XGameMain::theGameMain;
  if (e) {
    const int keepArrows = e->mParams.DrawFireArrows, keepHitpoints = e->mParams.DrawHitpoints;
    // Saving takes no arguments, so the ticks must be in the parameters beforehand. Without a game
    // screen the previous values are put back afterwards.
    e->mParams.DrawFireArrows = ticked(1);
    e->mParams.DrawHitpoints = ticked(2);
    e->saveGamePlaySettings();
    if (!screen) {
      e->mParams.DrawFireArrows = keepArrows;
      e->mParams.DrawHitpoints = keepHitpoints;
    }
  }
  // The help message is refreshed only if the setting really changes.
  if (screen && XGameMain::settings[3] != static_cast<int>(ticked(9))) {
    XGameMain::settings[3] = ticked(9);
    screen->UpdateHelpMessage();
  }
  // These are the rows with a dialog number in kRows; rows 1, 2, 9 and 10 are saved separately.
  for (int row : {3, 4, 5, 7, 8, 6})
    XStdDialog::SetDialogState(STD_DIALOG_TYPE{kRows[row - 1].dialog}, ticked(row));
  XStdDialog::SetDialogState(kPurchasePlaneDialog, ticked(10));
  SetStateForGroup(kTextTipsGroup, ticked(9));
  return mResult;
}

}  // namespace Windows
