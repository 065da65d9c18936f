// The text table read from the three text files, and the shared fonts.
#include <cstring>
#include <string>

#include "platform/base/logging.h"
#include "ui/core/xwin.h"

namespace Windows {

// Fills one text table and five font pointers that all windows share. BaseInit starts the log
// before loading the texts; Init needs the graphics hook installed, and Finit deletes the fonts it
// made.
XQuickHash<TEXT_LOCAL_INFO> XWin::text_hash_table;
XUiFont* XWin::font10 = nullptr;
XUiFont* XWin::font13 = nullptr;
XUiFont* XWin::font16 = nullptr;
XUiFont* XWin::font24 = nullptr;
XUiFont* XWin::font18 = nullptr;

template <>
int XQuickHash<TEXT_LOCAL_INFO>::Parse(const char* line) {
  // Tokens are never longer than the line.
  std::string key(std::strlen(line) + 1, '\0');
  std::string text(key.size(), '\0');
  const char* next = GetToken(line, key.data());
  // A line without a key or without a text adds nothing and returns 0.
  if (!next || key[0] == '\0') return 0;
  if (!GetToken(next, text.data())) return 0;
  TEXT_LOCAL_INFO info;
  // Longer texts are cut to TEXT_SIZE - 1 bytes.
  const size_t n = strnlen(text.c_str(), TEXT_LOCAL_INFO::TEXT_SIZE - 1);
  std::memcpy(info.text, text.c_str(), n);
  AddPair(key.c_str(), info);
  return 1;
}

void XWin::BaseInit() {
  XSmartLog::Init();
  LoadTextTables("./local/");
}

void XWin::LoadTextTables(const char* folder) {
  for (const char* name : {"misc.txt", "misc01.txt", "macstrings.txt"}) {
    // The name is simply appended, so the folder must end with a slash.
    const std::string path = std::string(folder) + name;
    text_hash_table.Restore(path.c_str());
  }
}

char* XWin::TestString(const char* key) {
  XQuickHash<TEXT_LOCAL_INFO>::iterator it;
  if (!key || !text_hash_table.FindHR(key, it)) return nullptr;
  // Points into the found entry, not at a copy.
  return it->value.text;
}

char* XWin::GetString(const char* key) {
  static char empty[1] = {0};
  if (char* text = TestString(key)) return text;
  XSmartLog::WriteError("Record for '%s' key not found!", key ? key : "");
  // The buffer is shared and callers may write to it, so it is emptied again on each miss.
  empty[0] = 0;
  return empty;
}

void XWin::Init() {
  XUiGraphics* g = uiGraphics();
  auto load = [g](const char* name) -> XUiFont* {
    // The static pointer takes ownership from the unique_ptr; without graphics it stays null.
    return g ? g->loadFont(name).release() : nullptr;
  };
  font10 = load("systemfont10.fnt");
  font13 = load("systemfont13.fnt");
  font16 = load("systemfont16.fnt");
  font24 = load("systemfont24.fnt");
  font18 = load("systemfont18.fnt");
  if (font10) font10->setLineSpacing(1);
}

void XWin::Finit() {
  for (XUiFont** f : {&font10, &font13, &font16, &font24, &font18}) {
    delete *f;
    *f = nullptr;
  }
}

}  // namespace Windows
