// On/off and one-of-many controls: the check box, the small marker box, the
// keyboard-operable select box built from markers, and the radio group.
#pragma once

#include <list>
#include <memory>

#include "ui/core/functor.h"
#include "ui/core/xwin.h"

namespace Windows {

class XTextCtrl;

// A 26 x 26 toggle with its caption drawn to the right of the box.
class XCheckBox : public XWin {
 public:
  XCheckBox(const char* text, bool checked, Functor0<int> callback);
  const char* GetWindowClassName() override { return "XCheckBox"; }
  // 0 checked, 1 checked under the mouse, 2 unchecked, 3 unchecked under
  // the mouse.
  int GetState() const;
  int onDraw() override;
  // Toggles, then the callback. Returns 1.
  int onLeftButtonUp(XPoint* p) override;
  int onMouseIn() override;
  int onMouseOut() override;

  static constexpr int SIZE = 26;

  std::unique_ptr<XUiSprite> mSprites[4];
  std::unique_ptr<XUiString> mCaption;
  DWORD mChecked = 0;
  DWORD mMouseOver = 0;
  Functor0<int> mCallback;
};

// A marker with a caption that a click only switches on.
class XSimpleCheckBox : public XWin {
 public:
  XSimpleCheckBox(const char* text, void* data, int colour, int selectedColour);
  const char* GetWindowClassName() override { return "XSimpleCheckBox"; }
  void SetCallback(Functor1<int, XSimpleCheckBox*> callback) { mCallback = callback; }
  // Unchecked: checked and the callback. Then on to the parent.
  int onLeftButtonDown(XPoint* p) override;
  int onDraw() override;
  int Dummy(XSimpleCheckBox*) { return 0; }
  // Checked or not, the caption in the matching colour.
  void SetChecked(bool checked);

  static constexpr int HEIGHT = 16;
  static constexpr int CAPTION_X = 20;

  std::unique_ptr<XUiSprite> mUnchecked, mChecked;
  DWORD mIsChecked = 0;
  XTextCtrl* mCaption = nullptr;
  Functor1<int, XSimpleCheckBox*> mCallback = makeFunctor(*this, &XSimpleCheckBox::Dummy);
  void* mData = nullptr;
  DWORD mColour = 0, mSelectedColour = 0;
};

// A titled column of choices, one current; Up and Down move it.
class XSimpleSelectBox : public XWin {
 public:
  static constexpr int KEY_UP = 200;
  static constexpr int KEY_DOWN = 208;
  static constexpr int STEP = 18;
  static constexpr DWORD TITLE_COLOUR = 0xD0D0D0;
  static constexpr DWORD FOCUS_COLOUR = 0xFFFF00;

  explicit XSimpleSelectBox(const char* title);
  const char* GetWindowClassName() override { return "XSimpleSelectBox"; }
  // A selected colour of 0 is the normal colour. The state becomes current
  // when selected or when none is; the callback is not called.
  void AddState(const char* text, void* data, bool selected, int colour, int selectedColour);
  // The first checked state, or null.
  XSimpleCheckBox* GetCurrentState();
  // Past the end: nothing. No callback.
  void SelectByIndex(int i);
  void SetCallback(Functor1<int, XSimpleSelectBox*> callback) { mCallback = callback; }
  int onAnyKeyDown() override;
  int onGetFocus() override;
  int onLostFocus() override;
  int Dummy(XSimpleSelectBox*) { return 0; }
  // A state box clicked on: it becomes current and the callback is called.
  int onNewState(XSimpleCheckBox* box);

  XTextCtrl* mTitle = nullptr;
  Functor1<int, XSimpleSelectBox*> mCallback = makeFunctor(*this, &XSimpleSelectBox::Dummy);
  std::list<XSimpleCheckBox*> mStates;

 private:
  void MakeCurrent(XSimpleCheckBox* box);
};

struct RADIO_GROUP_TEXT {
  XSimpleCheckBox* box = nullptr;
  const char* name = nullptr;  // the caller's text
};

// A row of unlabelled markers with an optional caption and the chosen
// choice's name after them.
class XRadioGroupCtrl : public XWin {
 public:
  static constexpr int STEP = 22;
  static constexpr int GAP = 10;

  // Without a caption when caption is null.
  XRadioGroupCtrl(Functor1<int, int> callback, const char* caption);
  const char* GetWindowClassName() override { return "XRadioGroupCtrl"; }
  // Appends a choice; name must live as long as the group.
  void AddState(const char* name);
  // Choice i becomes the chosen one; an unknown i reports "bFound".
  void SetPosition(int i);
  int GetPosition() const { return mPosition; }
  // A marker clicked on: chosen, then the callback with its index.
  int onBox(XSimpleCheckBox* box);

  std::list<RADIO_GROUP_TEXT> mChoices;
  XTextCtrl* mValue = nullptr;
  XTextCtrl* mCaption = nullptr;
  Functor1<int, int> mCallback;
  int32_t mPosition = -1;

 private:
  // c' of the layout: caption width + gap, or 0.
  int CaptionRoom() const;
};

}  // namespace Windows
