// The credits screen: the credits text rolling up over a picture, lines
// fading in at the bottom and out at the top, with its own music, until a
// key or a mouse button. While it is open the menu's 3D view is out of the
// window tree and the sound effects are muted.
#pragma once

#include <list>
#include <memory>

#include "ui/core/xptr.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

// One line of the credits.
struct ALIGN_STRING {
  std::unique_ptr<XUiString> string;
  // 1: centred by its own width; 0: two columns around the middle.
  int32_t centred = 0;
  // The pixel width of a two-column line's left column.
  int32_t leftWidth = 0;
};

class XCredits : public XDialog {
 public:
  static constexpr int LINE_STEP = 30;
  static constexpr int BAND_TOP = 40;
  static constexpr float PIXELS_PER_SECOND = 30.0f;
  // A two-column line is at most this long.
  static constexpr size_t TWO_COLUMN_MAX = 255;
  static constexpr DWORD TEXT_COLOUR = 0xFFFF00;
  static constexpr int MENU_MUSIC_REPEAT = 1000000;

  XCredits();
  ~XCredits() override;
  const char* GetWindowClassName() override { return "XCredits"; }

  // Lines end at a carriage return and the byte after it; 0 for null.
  int AddTextFromFile(const char* text, int size);
  void AddString(const char* line);
  void StartScroll(bool upward);
  void Up();
  void Down();
  void Stop() { mScrolling = 0; }
  void DrawTextA();
  // The alpha of a line at y (0..255).
  int AlphaAt(int y) const;

  int onDraw() override;
  int onLeftButtonDown(XPoint* p) override;
  int onRightButtonDown(XPoint* p) override;
  int onMidButtonDown(XPoint* p) override;
  int onAnyKeyDown() override;
  int onResize() override;

  std::unique_ptr<XUiSprite> mBackground;
  std::list<ALIGN_STRING> mLines;
  float mScrollTime = 0.0f;
  float mSavedFxVolume = 0.0f;
  int32_t mBottomLimit = 0;
  int32_t mFirstLine = 0;
  int32_t mScrolling = 0;
  int32_t mUpward = 0;
  // The 3D view taken out of the tree and the window it was taken from.
  XPtr<XWin> mView;
  XPtr<XWin> mViewParent;
};

}  // namespace Windows
