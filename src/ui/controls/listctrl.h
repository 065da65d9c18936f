// Items, containers and lists: selectable items, a container that keeps them
// in order with at most one selected, the scrolling list, and the item kinds
// (button-table images, one picture, child labels, a line of controls, a
// text label cut to fit).
#pragma once

#include <list>
#include <memory>

#include "ui/controls/button.h"
#include "ui/controls/scrollbar.h"
#include "ui/core/functor.h"
#include "ui/core/xwin.h"

namespace Windows {

class XCtrlItem;
class XTextCtrl;

using ItemCallback = Functor1<int, XCtrlItem*>;

// A window that can be selected, pressed, disabled and activated (a second
// release while the mouse stays on it).
class XCtrlItem : public XWin {
 public:
  enum STATE : int32_t { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2, STATE_DISABLED = 3 };

  // At the origin with an empty rectangle; both callbacks do nothing.
  XCtrlItem();
  const char* GetWindowClassName() override { return "XCtrlItem"; }

  // Disabled: ignored. Otherwise pressed, and the selection callback.
  int onLeftButtonDown(XPoint* p) override;
  // After a press: hover, one more click, and from the second click on the
  // activation callback.
  int onLeftButtonUp(XPoint* p) override;
  // Both reset the click count; the state follows unless disabled.
  int onMouseIn() override;
  int onMouseOut() override;

  virtual void Select() { mSelected = 1; }
  virtual void Unselect() { mSelected = 0; }
  virtual void Disable() { mState = STATE_DISABLED; }
  virtual void Enable() { mState = STATE_NORMAL; }
  virtual int isSelected() { return mSelected; }
  // The text a container finds the item by (empty here).
  virtual const char* GetHashString() { return ""; }
  virtual int DummyItemSelected(XCtrlItem*) { return 0; }

  int onSelectThisItem() { return mOnSelect(this); }
  int onActivateThisItem() { return mOnActivate(this); }

  ItemCallback mOnSelect = makeFunctor(*this, &XCtrlItem::DummyItemSelected);
  ItemCallback mOnActivate = makeFunctor(*this, &XCtrlItem::DummyItemSelected);
  int32_t mState = STATE_NORMAL;
  DWORD mSelected = 0;
  int32_t mClickCount = 0;
};

// An ordered list of items, at most one selected. The items are not made
// children; they are found by window id.
class XSimpleContainer : public XWin {
 public:
  XSimpleContainer() = default;
  const char* GetWindowClassName() override { return "XSimpleContainer"; }
  // Kills the items, then ends the window.
  void Invalidate() override;

  // Every item out of the tree, invalidated and dropped; no selection.
  virtual void KillAllItems();
  // Appends; the item's selection ends in onItemSelected, its activation is
  // a copy of the container's activation callback. Returns 1.
  virtual int AddItem(XCtrlItem* item);
  // Invalidates and drops the item of the same id: 1, or 0 when absent.
  virtual int RemoveItem(XCtrlItem* item);
  // n past the end selects the first, a negative n the last; the item is
  // selected and the selection callback called. Other items keep their flag.
  virtual int SelectItem(int n);
  // By position; an item not held selects the first.
  virtual int SelectItem(XCtrlItem* item);
  virtual void UnselectAll();
  // UnselectAll, then SelectItem(n): stepping past an end wraps.
  virtual int MoveSelection(int n);
  virtual int onItemSelected(XCtrlItem* item);
  virtual int onItemActivated(XCtrlItem* item);
  int DummyItemSelected(XCtrlItem*) { return 0; }

  XCtrlItem* GetFirst();
  // Neighbours, wrapping; an item not held reports and gives the first
  // (GetNext) or the last (GetPrev).
  XCtrlItem* GetNext(XCtrlItem* item);
  XCtrlItem* GetPrev(XCtrlItem* item);
  // Selects and returns the first item whose GetHashString is text;
  // otherwise selects the first item and returns null.
  XCtrlItem* FindItem(const char* text);
  int Count() const { return static_cast<int>(mItems.size()); }

  std::list<XPtr<XCtrlItem>> mItems;
  XCtrlItem* mSelectedItem = nullptr;
  int32_t mSelectedIndex = 0;
  ItemCallback mOnSelect = makeFunctor(*this, &XSimpleContainer::DummyItemSelected);
  ItemCallback mOnActivate = makeFunctor(*this, &XSimpleContainer::DummyItemSelected);

 protected:
  std::list<XPtr<XCtrlItem>>::iterator FindById(const XCtrlItem* item);
};

// The scrolling list: items from the first visible index down as far as
// they fit, a scroll bar when some are hidden, arrow, page and wheel keys.
class XSimpleListCtrl : public XSimpleContainer {
 public:
  static constexpr int KEY_UP = 200;
  static constexpr int KEY_PGUP = 201;
  static constexpr int KEY_DOWN = 208;
  static constexpr int KEY_PGDN = 209;
  static constexpr DWORD REPEAT_MS = 100;

  XSimpleListCtrl(int width, int height, bool scrollBar);
  const char* GetWindowClassName() override { return "XSimpleListCtrl"; }
  // Also ends the scroll bar when it is not shown.
  void Invalidate() override;

  XWin* GetTopWindowM(XPoint* p) override;
  int onMouseWheel(XPoint* p) override;
  int onAnyKeyDown() override;
  // Selects the selected index again.
  int onGetFocus() override;
  int onLostFocus() override { return 0; }
  // Held arrow and page keys repeat every 100 ms.
  int Run() override;
  void KillAllItems() override;
  int AddItem(XCtrlItem* item) override;
  int RemoveItem(XCtrlItem* item) override;
  int onItemActivated(XCtrlItem* item) override;

  // Lays the visible items out anew from the first visible index.
  virtual void CreateChilds();
  int ScrollCallBack(int position);
  // Scrolls so that the selected item is shown.
  void FitSelectionToScreen();

  XPtr<XScrollBar> mScrollBar;
  int32_t mItemWidth = 0;
  int32_t mFirstVisible = 0;
  std::list<XPtr<XCtrlItem>> mVisible;
  bool mScrollBarAllowed = true;
  DWORD mNeedsScrollBar = 0;
  int32_t mItemCount = 0;

  static DWORD scroll_wait;

 private:
  // The four keys that move the selection, if held.
  void MoveByKeys();
};

// An item drawn with the images of a button-table key.
class XLocalCtrlItem : public XCtrlItem {
 public:
  explicit XLocalCtrlItem(const char* key);
  const char* GetWindowClassName() override { return "XLocalCtrlItem"; }
  // The selected image when selected, else the image of the state.
  int onDraw() override;
  // Logs the press ("button-pressed KEY"), then selects as any item does.
  int onLeftButtonDown(XPoint* p) override;

  std::unique_ptr<XUiSprite> mImages[BUTTON_LOCAL_INFO::IMAGE_COUNT];
  XButtonRectLog mRectLog;
};

// An item of one picture that its maker owns.
class XSimpleImgCtrlItem : public XCtrlItem {
 public:
  // As large as the picture.
  explicit XSimpleImgCtrlItem(XUiSprite* sprite);
  const char* GetWindowClassName() override { return "XSimpleImgCtrlItem"; }
  int onDraw() override;

  XUiSprite* mSprite = nullptr;
};

// An item whose look is its child labels.
class XSimpleTextCtrlItem : public XCtrlItem {
 public:
  XSimpleTextCtrlItem() = default;
  const char* GetWindowClassName() override { return "XSimpleTextCtrlItem"; }
};

// A line of controls left to right, bottoms aligned.
class XSimpleLineCtrl : public XCtrlItem {
 public:
  static constexpr int INITIAL_HEIGHT = 17;

  explicit XSimpleLineCtrl(int width);
  const char* GetWindowClassName() override { return "XSimpleLineCtrl"; }
  // Also ends the container and the controls it lists.
  void Invalidate() override;
  // Refuses (0) an item that would reach the line's right edge; otherwise
  // places it after the others and aligns the bottoms (1).
  int AddItem(XCtrlItem* item);

  XSimpleContainer* mContainer = nullptr;
};

// An item of a button-table key with a one-line label, cut at its end until
// it fits the item less 20 pixels. Colour 0 puts the label at the left,
// any other colour centres it.
class XLocalTextCtrlItem : public XLocalCtrlItem {
 public:
  static constexpr size_t TEXT_SIZE = 260;

  XLocalTextCtrlItem(const char* text, const char* buttonKey, int colour);
  const char* GetWindowClassName() override { return "XLocalTextCtrlItem"; }
  const char* GetText() const;

  XTextCtrl* mLabel = nullptr;
};

}  // namespace Windows
