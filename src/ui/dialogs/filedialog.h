// The game's one file chooser: a modal dialog that lists the entries of a
// folder matching a mask, newest first, and lets the player pick one or type
// a name. The callers add or check the extension themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/listctrl.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XLocalButton;
class XTextInputCtrl;
class XUiSprite;

// One row: a file, a folder or the parent-folder entry.
class XFileItem : public XLocalCtrlItem {
 public:
  XFileItem(const char* name, bool directory, bool parent);
  const char* GetWindowClassName() override { return "XFileItem"; }
  const char* GetHashString() override { return mName.c_str(); }
  int onDraw() override;
  void Select() override { mSelected = 1; }
  // The row's text control with the name shortened by "~" to fit.
  void CutStringToFit(const char* name);

  std::string mName;
  bool mDirectory = false;
  bool mParent = false;
  std::unique_ptr<XUiSprite> mIcon;
  std::string mShown;  // the text the row shows
};

class XFileDialog : public XDialog {
 public:
  static constexpr int SIZE = 256;
  static constexpr int NAME_LIMIT = 255;
  // Flags.
  enum : unsigned {
    OPEN_MODE = 1,  // the list gets the focus
    EDITABLE = 2,   // the name field can be typed in
    FILES_ONLY = 4,
    GO_UP = 8,  // a parent-folder entry where the folder has a parent
    REPLAYS = 16,
    SAVED_GAMES = 32,
  };
  // One listed entry.
  struct ENTRY {
    bool directory = false;
    bool parent = false;
    std::string name;
    int64_t writeTime = 0;
  };

  // Lists the folder, focuses the list or the name field, centres itself.
  XFileDialog(const char* mask, const char* folder, unsigned int flags);
  const char* GetWindowClassName() override { return "XFileDialog"; }
  int onDraw() override;
  // Escape: result 1 and end; Return: onOk.
  int onAnyKeyDown() override;
  int onGetFocus() override;
  int onResize() override;

  // The name into the name field (null: assertion "name").
  void SetDefaultName(const char* name);
  // The listed folder and the name field's text joined with "/".
  std::string GetSelectedFileName() const;
  int onItemSelected(XCtrlItem* item);
  int onItemActivated(XCtrlItem* item);
  int onOk();
  int onCancel();
  void ChangeDirectory(const char* folder);
  // Whether the path (separators "\" or "/") has a parent.
  static bool CanGoUp(const std::string& path);
  // The path cut at its last separator (one kept when none remains).
  static std::string GoUp(const std::string& path);

  XSimpleListCtrl* mList = nullptr;
  XTextInputCtrl* mName = nullptr;
  std::string mFolder;
  std::string mMask;
  unsigned int mFlags = 0;
  XLocalButton *mOk = nullptr, *mCancel = nullptr;
  XDialogFrame mFrame;
  std::string mDefaultName;
  std::vector<ENTRY> mEntries;
};

}  // namespace Windows
