// The sliders of the settings dialogs: a value from 0 to 100 moved by the
// mouse and the arrow keys, with a caption that shows it; the gamma slider
// applies the display gamma while it moves. And what the front end's dialogs
// share: the framed panel of the settings dialogs and Escape going down in
// this frame.
#pragma once

#include <memory>

#include "engine/base/effecttype.h"

#include "ui/core/xwin.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XSimpleSelectBox;
class XTextCtrl;

class XSimpleSlider : public XWin {
 public:
  static constexpr int WIDTH = 190;
  static constexpr int HEIGHT = 40;
  static constexpr int KEY_LEFT = 203;
  static constexpr int KEY_RIGHT = 205;
  static constexpr DWORD LABEL_COLOUR = 0xD0D0D0;
  static constexpr DWORD FOCUS_COLOUR = 0xFFFF00;
  static constexpr size_t CAPTION_SIZE = 256;

  // At (0, 0), 190 x 40, the value clamped to 0..100, the caption copied
  // (at most 255 characters), taking the focus by click and Tab; its label
  // 40 right of its left edge and 15 above its top.
  XSimpleSlider(const char* caption, int value);
  const char* GetWindowClassName() override { return "XSimpleSlider"; }

  // The label, then the bar at (left + 40, top), the knob 115 pixels along
  // for 100, the children.
  int onDraw() override;
  // value := x - left - 60, clamped. A press on the slider starts a drag,
  // and a move sets the value only during that drag, while the left button
  // is held: a press that began elsewhere (the one that opened the dialog)
  // never moves it. Return 0.
  int onLeftButtonDown(XPoint* p) override;
  int onMouseMove(XPoint* pos, XPoint* delta) override;
  // The arrow step once, then Tab and the parent. Returns 0.
  int onAnyKeyDown() override;
  // The label yellow while focused, grey otherwise. Return 0.
  int onGetFocus() override;
  int onLostFocus() override;
  // While focused: Left held takes 1 a frame, Right adds 1. A drag ends
  // once the left button is up. Returns 0.
  int Run() override;

  // The label's text for the value: the "g_040" format below 1.
  virtual std::string LabelText() const;

  std::unique_ptr<XUiSprite> mBar;
  std::unique_ptr<XUiSprite> mKnob;
  int32_t mValue = 0;
  XTextCtrl* mLabel = nullptr;
  char mCaption[CAPTION_SIZE] = {};

 protected:
  // A press on the slider is still held.
  bool mDragging = false;

  void setFromX(int x);
  // Left and Right as held now, then the clamp.
  void arrowStep();
  void drawParts();
};

class XGammaSlider : public XSimpleSlider {
 public:
  // The value (1.5 - gamma) x 100 to the nearest whole, clamped; it counts
  // as applied, so that showing the slider changes no setting.
  XGammaSlider(const char* caption, float gamma);
  const char* GetWindowClassName() override { return "XGammaSlider"; }
  // A value not yet applied sets gamma 1.5 - value / 100 on the engine
  // (which stores it); then the slider's drawing.
  int onDraw() override;
  // "%s %.2f": the caption and 1 / gamma.
  std::string LabelText() const override;

  int32_t mApplied = 0;
};

// The settings dialogs' background: "8320.tga", the middle pieces
// "8321.tga" 32 pixels apart, "8322.tga"; 440 pixels wide.
struct XSettingsPanel {
  static constexpr int WIDTH = 440;
  static constexpr int STEP = 32;
  explicit XSettingsPanel(int middles) : mFrame(XDialogFrame::Tall(middles)) {}
  // The top's and the bottom's heights and 32 a middle piece.
  int height() const;
  void draw(int left, int top) const { mFrame.Draw(left, top, STEP); }
  XDialogFrame mFrame;
};

// The value of a select box's current state (its data); 0 when none.
int SelectBoxValue(XSimpleSelectBox* box);

// The sound the settings dialogs' notices and questions open with.
inline constexpr EN_EFFECT_TYPE kDialogOpenSound{694};

// Escape is down in this pass and was up in the previous one.
bool EscapeWentDown();

}  // namespace Windows
