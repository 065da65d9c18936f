// The help markup and its layout: a text of bracketed commands divided into
// named chapters, and the scrolling list of lines that one chapter is laid
// out into, word by word.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "ui/controls/listctrl.h"

namespace Windows {

// 0: the argument names a file holding the text; otherwise it is the text.
enum TEXT_PROC_MODE : int { TEXT_PROC_FILE = 0, TEXT_PROC_TEXT = 1 };

struct CHAPTER {
  char name[256] = {};
};

// A list of lines, each a row of items that breaks when the next one does
// not fit.
class XMultiLineCtrl : public XSimpleListCtrl {
 public:
  static constexpr int LINE_HEIGHT = 17;
  static constexpr int LINE_MARGIN = 20;
  static constexpr DWORD REPEAT_MS = 100;

  // An empty list of the size holding one empty line.
  XMultiLineCtrl(int width, int height);
  const char* GetWindowClassName() override { return "XMultiLineCtrl"; }
  // Up, Down, Page Up and Page Down scroll by lines.
  int onAnyKeyDown() override;
  // Held scroll keys repeat after 100 ms.
  int Run() override;

  // Appends an empty line and makes it current.
  void NewLine();
  // Onto the current line, or a new one when it does not fit; 0 when the
  // item is wider than a line (it is then not placed).
  int AddItemToLine(XCtrlItem* item);
  // Clamps the first shown line and lays the list out.
  void UpdateMLView();
  // Keeps an image for the control's life (image items do not own theirs).
  XUiSprite* KeepImage(std::unique_ptr<XUiSprite> image);

  XSimpleLineCtrl* mCurrentLine = nullptr;
  std::vector<std::unique_ptr<XUiSprite>> mImages;

  static DWORD scroll_wait;

 private:
  void ScrollByKeys();
};

class XTextProc {
 public:
  // Buffers of GetWord and GetCommandArg, and the link text.
  static constexpr int WORD_SIZE = 256;
  static constexpr int COMMAND_LIMIT = 251;
  static constexpr int LINK_SIZE = 1024;
  static constexpr const char* IMAGE = "8000.tga";

  // The text, or the whole content of the named file (empty when it cannot
  // be read).
  XTextProc(const char* arg, TEXT_PROC_MODE mode);
  // Replaces the text; control bytes become blanks.
  void ChangeText(const char* text);
  // Lays the named chapter out into the control.
  void ParseData(const char* chapter, XMultiLineCtrl* ctrl);
  // Appends every chapter's name in text order.
  void GetChapterList(std::list<CHAPTER>* list);
  // The next word or command from pos into buffer (WORD_SIZE bytes; a longer
  // word is cut); the position after it, or -1 at the end of the text, for a
  // command without its closing bracket or longer than COMMAND_LIMIT, and
  // for a word that runs into the end.
  int GetWord(int pos, char* buffer);
  // Part n of a command (0 its name) into buffer (WORD_SIZE bytes); 0 when
  // the command has no such part.
  static int GetCommandArg(const char* command, int n, char* buffer);

  const char* GetText() const { return mText.get(); }

  std::unique_ptr<char[]> mText;
  int32_t mLength = 0;
  DWORD mDefaultColour = 0;
  // The last link's target and words; collected, never shown.
  char mLinkTarget[WORD_SIZE] = {};
  char mLinkText[LINK_SIZE] = {};
};

}  // namespace Windows
