// The sliders and the dialogs' Escape test.
#include "frontend/controls/slider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "gamescreen/textformat.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/textctrl.h"
#include "ui/core/uiengine.h"

namespace Windows {

namespace {

int32_t clampValue(int v) {
  return v < 0 ? 0 : (v > 100 ? 100 : v);
}

// (1.5 - gamma) x 100 to the nearest whole within 0..100; a setting that is
// not a number shows 0.
int gammaValue(float gamma) {
  // A gamma of 1.25 gives 25 and 0.5 gives 100. The limit of 100 is applied before rounding, and
  // the test against 0 is false for a value that is not a number, so lround sees only values
  // within the range.
  const double v = (1.5 - gamma) * 100.0;
  return v > 0.0 ? static_cast<int>(std::lround(std::min(v, 100.0))) : 0;
}

}  // namespace

XSimpleSlider::XSimpleSlider(const char* caption, int value) {
  mValue = value;
  std::snprintf(mCaption, sizeof mCaption, "%s", caption ? caption : "");
  mBar = CreateAlphaSprite("8201.tga");
  mKnob = CreateAlphaSprite("8200.tga");
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  mValue = clampValue(mValue);
  mLabel = new XTextCtrl(mCaption, LABEL_COLOUR, font13);
  Add(mLabel, false);
  mLabel->MoveTo(mLeft + 40, mTop - 15);
  mFlags = WIN_FLAG_FOCUS;
}

std::string XSimpleSlider::LabelText() const {
  // From 1 upwards the text is built here: the caption "Music" at 40 gives "Music (40%)".
  if (mValue < 1) return FormatText("g_040", "sd", mCaption, static_cast<int>(mValue));
  return std::string(mCaption) + " (" + std::to_string(static_cast<int>(mValue)) + "%)";
}

// Shared by both sliders' onDraw. The label is rewritten on each draw, so code that changes mValue
// need not touch it; LabelText is virtual, which gives the gamma slider its own text here.
void XSimpleSlider::drawParts() {
  if (mLabel) mLabel->SetText(LabelText().c_str());
  if (mBar) mBar->draw(static_cast<float>(mLeft + 40), static_cast<float>(mTop));
  // A value of 50 puts the knob trunc(50 x 1.15 + 40) = 97 pixels right of the left edge.
  if (mKnob)
    mKnob->draw(static_cast<float>(mLeft + static_cast<int>(mValue * 1.15 + 40.0)),
                static_cast<float>(mTop + 20));
  XWin::onDraw();
}

int XSimpleSlider::onDraw() {
  drawParts();
  return 0;
}

void XSimpleSlider::setFromX(int x) {
  // One pixel of mouse travel is one step of the value: a press 110 pixels right of the left edge
  // gives 50.
  mValue = clampValue(x - mLeft - 60);
}

int XSimpleSlider::onLeftButtonDown(XPoint* p) {
  mDragging = true;
  if (p) setFromX(p->x);
  return 0;
}

int XSimpleSlider::onMouseMove(XPoint* pos, XPoint*) {
  // The button is tested before the position is used, so a move after a release sets nothing, even
  // if the release happened elsewhere.
  if (!uiLeftHeld()) mDragging = false;
  if (pos && mDragging) setFromX(pos->x);
  return 0;
}

// With both arrows held the two steps cancel out, and the clamp afterwards brings -1 back to 0 and
// 101 back to 100.
void XSimpleSlider::arrowStep() {
  if (uiKeyDown(KEY_LEFT)) --mValue;
  if (uiKeyDown(KEY_RIGHT)) ++mValue;
  mValue = clampValue(mValue);
}

int XSimpleSlider::onAnyKeyDown() {
  // This step comes in addition to those that Run takes each frame while the slider is focused.
  arrowStep();
  XWin::onAnyKeyDown();
  return 0;
}

int XSimpleSlider::onGetFocus() {
  if (mLabel) mLabel->SetColor(FOCUS_COLOUR);
  return 0;
}

int XSimpleSlider::onLostFocus() {
  if (mLabel) mLabel->SetColor(LABEL_COLOUR);
  return 0;
}

int XSimpleSlider::Run() {
  // Tested here too, so that a drag ends when the button is released without any mouse move.
  if (!uiLeftHeld()) mDragging = false;
  if (isFocused()) arrowStep();
  return 0;
}

XGammaSlider::XGammaSlider(const char* caption, float gamma)
    : XSimpleSlider(caption, gammaValue(gamma)) {
  mApplied = mValue;
}

std::string XGammaSlider::LabelText() const {
  char gamma[32];
  // A value of 50 shows 1.00 and 100 shows 2.00. With the value within 0..100 the divisor stays
  // between 0.5 and 1.5 and is never zero.
  std::snprintf(gamma, sizeof gamma, " %.2f", 1.0 / (1.5 - mValue / 100.0));
  return mCaption + std::string(gamma);
}

int XGammaSlider::onDraw() {
  if (mValue != mApplied) {
    // The value is marked as applied even when there is no engine, so later draws do not try it
    // again.
    mApplied = mValue;
    if (enEngine::theEngine) enEngine::theEngine->setGamma(1.5f - mValue / 100.0f);
  }
  drawParts();
  return 0;
}

// A missing top or bottom image adds nothing, while middle pieces count by their number: six of
// them add 6 x 32 = 192.
int XSettingsPanel::height() const {
  const int top = mFrame.top ? mFrame.top->height() : 0;
  const int bottom = mFrame.bottom ? mFrame.bottom->height() : 0;
  return top + bottom + STEP * static_cast<int>(mFrame.middle.size());
}

int SelectBoxValue(XSimpleSelectBox* box) {
  XSimpleCheckBox* state = box ? box->GetCurrentState() : nullptr;
  // The state's data pointer carries a plain number, not an address; going through intptr_t
  // converts it at pointer width before it is narrowed to int.
  return state ? static_cast<int>(reinterpret_cast<intptr_t>(state->mData)) : 0;
}

bool EscapeWentDown() {
  const enEngine* e = enEngine::theEngine;
  return e && e->mInput && e->mInput->mKeyboard.wentDown(KEY_ESCAPE);
}

}  // namespace Windows
