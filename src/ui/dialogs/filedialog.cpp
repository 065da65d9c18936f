// The file chooser: the folder's entries newest first, navigation by
// folders and the parent entry, and the typed or chosen name.
#include "ui/dialogs/filedialog.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/base/logging.h"
#include "ui/controls/button.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/core/functor.h"
#include "ui/core/uigraphics.h"

namespace Windows {

namespace {

namespace fs = std::filesystem;

// Runs a modal chooser over one folder at a time. ChangeDirectory is the hub: it reads the folder
// into mEntries, sorts them, rebuilds the rows of mList and puts the newest file's name into the
// name field. Picking a folder or parent row in onItemSelected calls it again, while picking a
// file just changes the field. onOk and onCancel set mResult and break the loop;
// GetSelectedFileName joins mFolder with the field's text.
bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

// ---- XFileItem ---------------------------------------------------------------------

XFileItem::XFileItem(const char* name, bool directory, bool parent)
    : XLocalCtrlItem("mb_std_item"),
      mName(name ? name : ""),
      mDirectory(directory),
      mParent(parent) {
  CutStringToFit(mName.c_str());
  // The parent entry is flagged as a directory too, so it has to be tested first to get its own
  // icon.
  if (parent)
    mIcon = CreateAlphaSprite("840F.tga");
  else if (directory)
    mIcon = CreateAlphaSprite("840D.tga");
}

void XFileItem::CutStringToFit(const char* name) {
  auto* text = new XTextCtrl(name, 0xD0D0D0, font10);
  std::string shown = name ? name : "";
  // Each round drops the last character and turns the one before it into "~": "abcdef" becomes
  // "abcd~", then "abc~". The 20 allows for the offset of 10 below on both sides; one character
  // stays even if it is too wide.
  while (shown.size() > 1 && text->width() + 20 > width()) {
    shown.pop_back();
    shown.back() = '~';
    text->SetText(shown.c_str());
  }
  mShown = shown;
  Add(text, false);
  text->MoveTo(mLeft + 10, mTop + 10);
}

int XFileItem::onDraw() {
  XLocalCtrlItem::onDraw();
  if (mIcon) mIcon->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return XWin::onDraw();
}

// ---- XFileDialog -------------------------------------------------------------------

XFileDialog::XFileDialog(const char* mask, const char* folder, unsigned int flags)
    : mMask(mask ? mask : "*.*"), mFlags(flags) {
  mRight = mLeft + SIZE;
  mBottom = mTop + SIZE;
  mFrame.top = CreateAlphaSprite("8304.tga");
  for (int i = 0; i < 6; ++i) mFrame.middle.push_back(CreateAlphaSprite("8302.tga"));
  mFrame.bottom = CreateAlphaSprite("82FF.tga");
  mList = new XSimpleListCtrl(180, 180, true);
  mList->mOnSelect = makeFunctor(*this, &XFileDialog::onItemSelected);
  mList->mOnActivate = makeFunctor(*this, &XFileDialog::onItemActivated);
  Add(mList, false);
  mList->MoveTo(mLeft + 22, mTop + 40);
  XRect field{0, 0, 147, 20};
  mName = new XTextInputCtrl(&field, NAME_LIMIT, 147, false);
  mName->mEditable = (flags & EDITABLE) ? 1 : 0;
  Add(mName, false);
  mName->MoveTo(mLeft + 35, mTop + 270);
  mOk = new XLocalButton(makeFunctor(*this, &XFileDialog::onOk), "mb_ok");
  mCancel = new XLocalButton(makeFunctor(*this, &XFileDialog::onCancel), "mb_cancel");
  Add(mOk, false);
  Add(mCancel, false);
  mOk->MoveTo(mLeft + 20, mTop + 295);
  mCancel->MoveTo(mLeft + 120, mTop + 295);
  // Comes after the list and the name field exist, because it fills the first and may write a file
  // name into the second.
  ChangeDirectory(folder ? folder : ".");
  onGetFocus();
  onResize();
}

int XFileDialog::onDraw() {
  mFrame.Draw(mLeft, mTop, 32);
  return XWin::onDraw();
}

int XFileDialog::onAnyKeyDown() {
  if (isKeyDown(KEY_ESCAPE)) {
    onCancel();
    return 1;
  }
  if (isKeyDown(KEY_RETURN) || isKeyDown(KEY_NUMPADENTER)) {
    onOk();
    return 1;
  }
  return XWin::onAnyKeyDown();
}

int XFileDialog::onGetFocus() {
  XWin* target = (mFlags & OPEN_MODE) ? static_cast<XWin*>(mList) : mName;
  if (target && focused.get() != target) SetFocus(target);
  return 1;
}

int XFileDialog::onResize() {
  CentreOnScreen(this);
  return 0;
}

void XFileDialog::SetDefaultName(const char* name) {
  if (!name) {
    QN_assert_failed("name", __FILE__, __LINE__);
    return;
  }
  mName->SetText(name);
  mName->mCaretIndex = 0;
  mDefaultName = name;
}

std::string XFileDialog::GetSelectedFileName() const {
  return mFolder + "/" + (mName->GetText() ? mName->GetText() : "");
}

bool XFileDialog::CanGoUp(const std::string& path) {
  const size_t first = path.find_first_of("/\\");
  const size_t last = path.find_last_of("/\\");
  if (first == std::string::npos) {
    QN_assert_failed("last_slash", __FILE__, __LINE__);
    return false;
  }
  // "/a" has one separator but text after it, so it can go up to "/"; "/" alone has nothing after
  // it and cannot.
  return first != last || last + 1 < path.size();
}

std::string XFileDialog::GoUp(const std::string& path) {
  const size_t last = path.find_last_of("/\\");
  if (last == std::string::npos) return path;
  std::string up = path.substr(0, last);
  // Gives the root its separator back: "/a" is cut to an empty string and becomes "/", and "C:\a"
  // becomes "C:\" rather than "C:".
  if (up.find_first_of("/\\") == std::string::npos) up += path[last];
  return up;
}

void XFileDialog::ChangeDirectory(const char* folder) {
  std::error_code ec;
  fs::path full = fs::absolute(folder ? folder : ".", ec).lexically_normal();
  // Normalising "/a/." leaves "/a/", from which GoUp would only reach "/a" again; the loop below
  // strips the end but keeps a lone "/".
  std::string text = full.string();
  while (text.size() > 1 && isSeparator(text.back())) text.pop_back();
  mFolder = text;
  const bool parent = (mFlags & GO_UP) && CanGoUp(mFolder);
  mEntries.clear();
  // The error code form does not throw: a folder that cannot be opened gives an empty list, and a
  // failure midway keeps the entries read so far.
  for (fs::directory_iterator it(mFolder, ec), end; !ec && it != end; it.increment(ec)) {
    ENTRY e;
    e.name = it->path().filename().string();
    if (e.name == "." || e.name == "..") continue;
    // fnmatch wants a real dot for "*.*", so that mask is widened to "*" to let names without an
    // extension through.
    if (fnmatch(mMask == "*.*" ? "*" : mMask.c_str(), e.name.c_str(), 0) != 0) continue;
    std::error_code typeError;
    e.directory = it->is_directory(typeError);
    if (e.directory && (mFlags & FILES_ONLY)) continue;
    std::error_code timeError;
    e.writeTime = it->last_write_time(timeError).time_since_epoch().count();
    mEntries.push_back(e);
  }
  std::stable_sort(mEntries.begin(), mEntries.end(),
                   [](const ENTRY& a, const ENTRY& b) { return a.writeTime > b.writeTime; });
  // Inserted after the sort, so the parent row stays on top whatever the times are.
  if (parent)
    mEntries.insert(mEntries.begin(), ENTRY{.directory = true, .parent = true, .name = ".."});
  mList->KillAllItems();
  const ENTRY* firstFile = nullptr;
  XFileItem* firstItem = nullptr;
  for (const ENTRY& e : mEntries) {
    auto* item = new XFileItem(e.name.c_str(), e.directory, e.parent);
    mList->AddItem(item);
    if (!firstFile && !e.directory && !e.parent) {
      firstFile = &e;
      firstItem = item;
    }
  }
  // firstItem is a file, so this only fills the name field and cannot lead back into
  // ChangeDirectory.
  if (firstItem) onItemSelected(firstItem);
}

int XFileDialog::onItemSelected(XCtrlItem* item) {
  auto* row = dynamic_cast<XFileItem*>(item);
  if (!row) return 0;
  if (row->mParent) {
    // Stays visible only if the folder above lists no file; otherwise ChangeDirectory replaces it
    // with the newest file's name.
    mName->SetText("<Go Up>");
    mName->mCaretIndex = 0;
    const std::string up = GoUp(mFolder);
    ChangeDirectory(up.c_str());
  } else if (row->mDirectory) {
    // Built as a separate string first, since ChangeDirectory replaces mFolder and kills the rows,
    // this one included.
    const std::string into = mFolder + "/" + row->mName;
    ChangeDirectory(into.c_str());
  } else {
    mName->SetText(row->mName.c_str());
    mName->mCaretIndex = 0;
  }
  return 0;
}

int XFileDialog::onItemActivated(XCtrlItem*) {
  onOk();
  return 1;
}

int XFileDialog::onOk() {
  mResult = 0;
  BreakLoop();
  return 0;
}

int XFileDialog::onCancel() {
  mResult = 1;
  BreakLoop();
  return 0;
}

}  // namespace Windows
