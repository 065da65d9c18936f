// Icons and text icons.
#include "ui/controls/icon.h"

namespace Windows {

XIcon::XIcon(const char* image, const char* tooltip) {
  mImage = CreateAlphaSprite(image);
  SetToolTip(tooltip);
  mRight = mLeft + mImage->width();
  mBottom = mTop + mImage->height();
}

int XIcon::onDraw() {
  mImage->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return XWin::onDraw();
}

int XIcon::onMouseIn() {
  return XWin::onMouseIn();
}

XTextIcon::XTextIcon(const char* text, const char* image, const char* tooltip)
    : XIcon(image, tooltip) {
  mText = new XTextCtrl(text, 0, font13);
  Add(mText, true);
  // Placed after the base constructor, with the text's corner on the image's corner.
  mText->MoveTo(mLeft, mTop);
}

void XTextIcon::Invalidate() {
  // Holds the text while the base ends the icon. The member is cleared first, so a SetText from
  // then on does nothing, and the text is ended here only if the base left it valid.
  XPtr<XWin> text(mText);
  mText = nullptr;
  XIcon::Invalidate();
  if (text && text->mValid) text->Invalidate();
}

void XTextIcon::SetText(const char* text) {
  if (!mText) return;
  mText->SetText(text);
  mText->mBottom = mText->mTop + XTextCtrl::HEIGHT;
}

}  // namespace Windows
