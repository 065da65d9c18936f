// The settings menu, the graphics settings and the refresh-rate dialog.
#include "frontend/settingsdialog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/engine.h"
#include "frontend/audiosettings.h"
#include "frontend/controls/universalmenu.h"
#include "gamescreen/gamemain.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/selectctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/core/functor.h"
#include "ui/core/uiengine.h"
#include "ui/dialogs/dialogbox.h"

namespace Windows {

namespace {

constexpr DWORD kStateColour = 0xD0D0D0;
constexpr DWORD kStateChosen = 0xFFFF00;

// The value travels through the select box as the state's data and comes back through
// SelectBoxValue, so the numbers in these rows are what ChosenParams writes into the engine's
// block.
struct StateRow {
  const char* text;  // a text key, or the literal text
  int value;
};

// The number itself is stored in the pointer, so there is nothing to free; the step through
// intptr_t widens it to pointer size first.
void* asData(int value) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

// A select box of the title key at (x, y) in the dialog; states looked up
// in the text table unless literal; the state of the value `current` is the
// current one (else the first).
XSimpleSelectBox* addSelectBox(XWin* dialog, const char* title, int x, int y,
                               std::initializer_list<StateRow> states, int current,
                               bool literal = false) {
  auto* box = new XSimpleSelectBox(XWin::GetString(title));
  dialog->Add(box, false);
  // Placed against the dialog's corner as it is now; the constructors centre the dialog only after
  // the last control is in.
  box->MoveTo(dialog->mLeft + x, dialog->mTop + y);
  for (const StateRow& s : states)
    box->AddState(literal ? s.text : XWin::GetString(s.text), asData(s.value), s.value == current,
                  kStateColour, kStateChosen);
  return box;
}

// Templated on the dialog class so that the handler keeps its own member pointer type for
// makeFunctor.
template <class Dialog>
XLocalButton* addButton(Dialog* dialog, int (Dialog::*handler)(), const char* key, int x, int y) {
  auto* b = new XLocalButton(makeFunctor(*dialog, handler), key);
  dialog->Add(b, false);
  b->MoveTo(dialog->mLeft + x, dialog->mTop + y);
  return b;
}

// This text also serves as the key of a mode: ChosenParams finds the WHD again by comparing it, so
// the list, the running mode and the lookup must all format here. A mode of 1024, 768 and 32 gives
// "1024x768x32".
std::string modeText(const WHD& m) {
  char text[64];
  std::snprintf(text, sizeof text, "%dx%dx%d", static_cast<int>(m.width),
                static_cast<int>(m.height), static_cast<int>(m.depth));
  return text;
}

// A copy, so edits reach the engine only through applySettings. Without an engine it is a default
// block, which lets the dialogs be built all the same.
enEngineParams liveParams() {
  return enEngine::theEngine ? enEngine::theEngine->mParams : enEngineParams{};
}

// The mode the game runs in: the device's, else the engine's record.
WHD runningMode() {
  const enEngine* engine = enEngine::theEngine;
  if (engine && engine->mDevice) {
    const enDeviceParams& d = engine->mDevice->params();
    return WHD{d.width, d.height, d.colourDepth};
  }
  const enEngineParams p = liveParams();
  return WHD{static_cast<DWORD>(p.Width), static_cast<DWORD>(p.Height),
             static_cast<DWORD>(p.ColorDepth)};
}

void applySettings(enEngineParams& p) {
  if (enEngine::theEngine) enEngine::theEngine->ApplySettings(&p);
}

}  // namespace

// ---- The settings menu.

XSettingsDialog::XSettingsDialog() {
  mMenu = new XUniversalMenu(XGameMain::theGameMain ? MENU_TYPE_1 : MENU_TYPE_2);
  Add(mMenu, false);
  mMenu->MoveTo(mLeft, mTop);
  // The edges are set before CentreOnScreen so that the centring has the final size to work with.
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  mMenu->AddButton(makeFunctor(*this, &XSettingsDialog::onGraphicsSettings), "mm_graphix");
  mMenu->AddButton(makeFunctor(*this, &XSettingsDialog::onAudioSettings), "mm_audio");
  mMenu->AddButton(makeFunctor(*this, &XSettingsDialog::onGamePlaySettings), "mm_gameplay");
  mMenu->AddButton(makeFunctor(*this, &XSettingsDialog::onBack), "mm_back");
  CentreOnScreen(this);
  SetFocus(mMenu);
}

int XSettingsDialog::onAnyKeyDown() {
  if (EscapeWentDown()) BreakLoop();
  return 0;
}

int XSettingsDialog::onGetFocus() {
  SetFocus(mMenu);
  return 0;
}

int XSettingsDialog::onResize() {
  CentreOnScreen(this);
  return 0;
}

int XSettingsDialog::onGraphicsSettings() {
  (new XGraphicsSettingsDialog)->DoModal(true);
  return 1;
}

int XSettingsDialog::onAudioSettings() {
  (new XAudioSettingsDialog)->DoModal(true);
  return 1;
}

int XSettingsDialog::onGamePlaySettings() {
  (new XPreferencesDialog)->DoModal(true);
  return 1;
}

int XSettingsDialog::onBack() {
  BreakLoop();
  return 1;
}

// ---- The graphics settings.

XGraphicsSettingsDialog::XGraphicsSettingsDialog() {
  const enEngineParams p = liveParams();
  enEngine* engine = enEngine::theEngine;
  using G = XGraphicsSettingsDialog;
  addButton(this, &G::onBack, "mb_back", 290, 430);
  addButton(this, &G::onApply, "mb_apply", 95, 430);
  // Without an engine the display box starts on the windowed state, value 0.
  const int windowed = engine ? engine->IsWindowed() : 1;
  mDisplay = addSelectBox(this, "g_001", 50, 57, {{"g_002", 1}, {"g_003", 0}}, windowed ? 0 : 1);
  // A box without states: only its title shows, as the caption over the mode list 20 pixels below.
  mResolutionCaption = addSelectBox(this, "g_004", 50, 125, {}, 0);

  mModeSelector = new XSelectCtrl;
  Add(mModeSelector, false);
  mModeSelector->MoveTo(mLeft + 50, mTop + 145);
  // Without a device mModes stays empty; the selector then has no items and shows just the running
  // mode's text.
  if (engine && engine->mDevice) engine->mDevice->GetAvailableResolutions(mModes);
  for (const WHD& m : mModes) mModeSelector->AddItem(modeText(m).c_str(), true);
  // The quiet entries show once the list is laid out.
  mModeSelector->mList->CreateChilds();
  // The running mode; a window's size the display does not offer is shown
  // all the same.
  const std::string current = modeText(runningMode());
  mModeSelector->Select(current.c_str());
  if (current != mModeSelector->GetText()) mModeSelector->ShowText(current.c_str());

  mGamma = new XGammaSlider(GetString("g_063"), p.Gamma);
  Add(mGamma, false);
  mGamma->MoveTo(mLeft + 10, mTop + 325);

  // Values other than 2 and 4 count as 1, so one state always matches: 3 selects "g_018".
  const int textures =
      p.TexturesResolution == 2 || p.TexturesResolution == 4 ? p.TexturesResolution : 1;
  mTextures =
      addSelectBox(this, "g_017", 225, 57, {{"g_018", 1}, {"g_019", 2}, {"g_020", 4}}, textures);
  // The exact float comparison works because ChosenParams stores the same quotient: 75 is saved as
  // 75 / 100.0f and found again here. A cap such as 0.6 leaves -1, which matches none of the
  // states.
  int effects = -1;
  for (int v : {100, 75, 50, 10, 0})
    if (p.PSCap == static_cast<float>(v) / 100.0f) effects = v;
  mEffects = addSelectBox(
      this, "g_021", 225, 140,
      {{"g_022", 100}, {"g_023", 75}, {"g_024", 50}, {"g_025", 10}, {"g_026", 0}}, effects);
  mVSync = addSelectBox(this, "g_041", 225, 250, {{"g_042", 1}, {"g_043", 0}}, p.vSync);
  // A level above kLowestShadowsLevel falls back to 0 so that the box gets a value it knows.
  mShadows =
      addSelectBox(this, "g_005", 350, 57,
                   {{"g_006", 0}, {"g_007", 1}, {"g_008", 2}, {"g_009", 3}, {"g_010", 4}},
                   static_cast<int>(p.ShadowsLevel <= kLowestShadowsLevel ? p.ShadowsLevel : 0));
  // The sense is inverted: a fixed camera is state 0, and ChosenParams turns 0 back into true.
  mCamera =
      addSelectBox(this, "g_011", 350, 175, {{"g_012", 0}, {"g_013", 1}}, p.FixedCamera ? 0 : 1);
  mHitPoints = addSelectBox(this, "g_014", 350, 235, {{"g_015", 0}, {"g_016", 1}},
                            p.HitPointsByNumbers ? 1 : 0);
  mWater = addSelectBox(this, "g_060", 350, 290, {{"g_061", 1}, {"g_062", 0}}, p.WaterShading);
  addButton(this, &G::onRefreshRate, "mb_rrate", 140, 384);

  mRight = mLeft + XSettingsPanel::WIDTH;
  mBottom = mTop + mPanel.height();
  CentreOnScreen(this);
  SetFocus(mDisplay);
}

int XGraphicsSettingsDialog::onDraw() {
  // The panel goes first so that what the base class draws lies on top of it.
  mPanel.draw(mLeft, mTop);
  return XWin::onDraw();
}

int XGraphicsSettingsDialog::onAnyKeyDown() {
  if (EscapeWentDown()) onBack();
  return 0;
}

int XGraphicsSettingsDialog::onGetFocus() {
  SetFocus(mDisplay);
  return 0;
}

int XGraphicsSettingsDialog::onResize() {
  CentreOnScreen(this);
  return 0;
}

int XGraphicsSettingsDialog::onBack() {
  // The choices live only in the controls until onApply, so leaving here drops those not applied.
  BreakLoop();
  return 1;
}

enEngineParams XGraphicsSettingsDialog::ChosenParams() const {
  // Starting from the live block keeps the fields that are not set below, such as RefreshRate,
  // which has its own dialog.
  enEngineParams p = liveParams();
  p.FullScreen = SelectBoxValue(mDisplay) != 0;
  size_t index = 0;
  const char* chosen = mModeSelector ? mModeSelector->GetText() : "";
  // The running mode still shown (also where the display offers none such)
  // stays.
  const bool modeChosen = chosen && *chosen && modeText(runningMode()) != chosen;
  if (modeChosen) {
    size_t i = 0;
    for (const WHD& m : mModes) {
      if (modeText(m) == chosen) {
        index = i;
        break;
      }
      ++i;
    }
  }
  // With an empty mode list index 0 fails this test and the live size and depth stay.
  if (modeChosen && index < mModes.size()) {
    // The modes are in a std::list, which has no indexing, so the iterator is walked to the entry.
    const WHD& m = *std::next(mModes.begin(), static_cast<long>(index));
    p.Width = static_cast<int>(m.width);
    p.Height = static_cast<int>(m.height);
    p.ColorDepth = static_cast<int>(m.depth);
  }
  const int shadows = SelectBoxValue(mShadows);
  // The lowest level means no shadows at all, so the flag and the level are both derived from the
  // one box and cannot disagree.
  p.DrawShadows = shadows != static_cast<int>(kLowestShadowsLevel);
  p.ShadowsLevel = static_cast<unsigned>(shadows);
  p.WaterShading = SelectBoxValue(mWater);
  p.vSync = SelectBoxValue(mVSync);
  p.TexturesResolution = SelectBoxValue(mTextures);
  // One box drives both flags, so they change together.
  p.HitPointsByNumbers = p.HitPoints3D = SelectBoxValue(mHitPoints) != 0;
  p.FixedCamera = SelectBoxValue(mCamera) == 0;
  // The box holds whole percentages: 75 becomes 0.75.
  p.PSCap = static_cast<float>(SelectBoxValue(mEffects)) / 100.0f;
  return p;
}

int XGraphicsSettingsDialog::onApply() {
  enEngineParams p = ChosenParams();
  // The notice shows for one frame while the device is reset.
  auto* notice = new XMessageBox(GetString("g_033"), 0, nullptr, kDialogOpenSound);
  // Added as a plain child, not run modally, because nobody is to answer it; uiRender draws it at
  // once instead of waiting for the next pass of the loop.
  Add(notice, false);
  uiRender();
  notice->Remove();
  applySettings(p);
  return 0;
}

// The rate is read at each click, not kept from when the graphics dialog opened, so a rate changed
// in the meantime is the one offered.
int XGraphicsSettingsDialog::onRefreshRate() {
  (new XRefreshRateDialog(liveParams().RefreshRate))->DoModal(true);
  return 0;
}

// ---- The refresh rate.

XRefreshRateDialog::XRefreshRateDialog(int rate) {
  const int known[] = {0, 60, 72, 75, 85, 100, 120};
  // A rate outside the list, such as 90, falls back to 0, the "g_031" state.
  int current = known[0];
  for (int k : known)
    if (k == rate) current = k;
  mRate = new XSimpleSelectBox(GetString("g_027"));
  Add(mRate, false);
  mRate->MoveTo(mLeft + 200, mTop + 70);
  mRate->AddState(GetString("g_031"), asData(0), current == 0, kStateColour, kStateChosen);
  for (int k : {60, 72, 75, 85, 100, 120})
    mRate->AddState(std::to_string(k).c_str(), asData(k), current == k, kStateColour, kStateChosen);
  auto* text = new XTextCtrlEx(GetString("g_030"), 0, 370, 200, font13, 1);
  Add(text, false);
  text->MoveTo(mLeft + 60, mTop + 220);
  addButton(this, &XRefreshRateDialog::onOk, "mb_ok", 100, 350);
  addButton(this, &XRefreshRateDialog::onCancel, "mb_cancel", 300, 350);
  mRight = mLeft + XSettingsPanel::WIDTH;
  mBottom = mTop + mPanel.height();
  CentreOnScreen(this);
}

int XRefreshRateDialog::onDraw() {
  mPanel.draw(mLeft, mTop);
  return XWin::onDraw();
}

int XRefreshRateDialog::Run() {
  // Unsigned arithmetic: right across the wrap of the millisecond clock.
  if (mConfirm && uiNow() - mConfirmStart > CONFIRM_TIME) {
    // A non-zero result sends onOk into the branch that restores the old rate. The limit is
    // exclusive: at exactly 15000 ms the question still stands. A start of 0xFFFFF000 and a
    // present time of 0x00002000 give 0x3000, or 12288 ms, so it goes on waiting.
    mConfirm->mResult = 1;
    BreakLoop();
  }
  return 0;
}

int XRefreshRateDialog::onResize() {
  CentreOnScreen(this);
  return 0;
}

int XRefreshRateDialog::onOk() {
  // Keeps this dialog alive through the nested modal loop, since its members are used afterwards.
  XPtr<XWin> hold(this);
  enEngineParams p = liveParams();
  // Taken before mConfirm is set, because Run starts comparing as soon as it sees a question. The
  // time spent applying the new rate counts towards the limit.
  mConfirmStart = uiNow();
  mConfirm = new XMessageBox(GetString("g_029"), 6, nullptr, kDialogOpenSound);
  XPtr<XWin> question(mConfirm);
  // Both calls pass the same block with only the rate exchanged: going from 60 to 85 applies 85,
  // and a refusal applies 60 again.
  const int old = p.RefreshRate;
  p.RefreshRate = SelectBoxValue(mRate);
  applySettings(p);
  if (mConfirm->DoModal(false) == 0) {
    BreakLoop();
  } else {
    p.RefreshRate = old;
    applySettings(p);
  }
  // The question was run with DoModal(false), so it is disposed of here; clearing the pointer also
  // stops the countdown in Run.
  mConfirm->Invalidate();
  mConfirm = nullptr;
  return 0;
}

int XRefreshRateDialog::onCancel() {
  BreakLoop();
  return 0;
}

}  // namespace Windows
