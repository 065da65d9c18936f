// Icons: one image at its own size with a tooltip; a text icon adds a line of
// text over the image.
#pragma once

#include <memory>

#include "ui/controls/textctrl.h"
#include "ui/core/xwin.h"

namespace Windows {

class XIcon : public XWin {
 public:
  // Sized to the image (0 x 0 when it cannot be loaded).
  XIcon(const char* image, const char* tooltip);
  const char* GetWindowClassName() override { return "XIcon"; }
  int onDraw() override;
  int onMouseIn() override;

  std::unique_ptr<XUiSprite> mImage;
};

class XTextIcon : public XIcon {
 public:
  XTextIcon(const char* text, const char* image, const char* tooltip);
  // The text control, kept by the icon, ends with it.
  void Invalidate() override;
  // The text control becomes as wide as the new text and 16 pixels high.
  void SetText(const char* text);

  XTextCtrl* mText = nullptr;
};

}  // namespace Windows
