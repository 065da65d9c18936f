// The drop-down selector: a face showing the chosen entry, a button that
// opens a list of text entries under it, and a callback told the pick.
#pragma once

#include <memory>

#include "ui/controls/listctrl.h"

namespace Windows {

class XTextCtrl;

class XSelectCtrl : public XWin {
 public:
  // At the origin, as large as the "mb_std_item" face, closed.
  XSelectCtrl();
  ~XSelectCtrl() override;
  const char* GetWindowClassName() override { return "XSelectCtrl"; }
  // Also ends the face and the list.
  void Invalidate() override;
  int onDraw() override;
  // Closes the list.
  int onLostFocus() override;
  // Tab walks the siblings from the selector's own place, also while open.
  int onAnyKeyDown() override;

  // Opens the list under the face (taking the focus) or closes it. While
  // open the selector is its parent's last child, so the list is drawn over
  // and hit before every sibling; closing puts it back in its place.
  int onSelectButton();
  // Into the list; quiet adds without laying the list out. Either way a
  // click on the entry reaches onSelectedItem.
  void AddItem(XCtrlItem* item, bool quiet);
  // A text entry of the key "mb_std_item", label at the left.
  void AddItem(const char* text, bool quiet);
  // Shows the entry, closes the list, tells the owner and clears the list's
  // selection.
  int onSelectedItem(XCtrlItem* item);
  // The labels take the entry's text.
  int Select(XCtrlItem* item);
  // The labels show the text, whether an entry has it or not.
  void ShowText(const char* text);
  // Every entry whose text is exactly text, in order (so the last wins).
  void Select(const char* text);
  int onDummy(XCtrlItem*) { return 0; }
  bool isOpen() const { return mList && mList->mParent; }
  // The chosen text (empty before the first choice).
  const char* GetText() const;

  XPtr<XLocalTextCtrlItem> mFace;
  XPtr<XSimpleListCtrl> mList;
  ItemCallback mCallback = makeFunctor(*this, &XSelectCtrl::onDummy);
  std::unique_ptr<XUiSprite> mBackground;
  XTextCtrl* mLabel = nullptr;

 private:
  void Close();
  // To the end of the parent's children, and back before the sibling that
  // followed it (if that sibling is still there).
  void Raise();
  void Lower();

  bool mRaised = false;        // moved to the end by Raise
  unsigned int mRaisedIn = 0;  // the parent's id
  unsigned int mFollower = 0;  // the sibling that followed it
};

}  // namespace Windows
