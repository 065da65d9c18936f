// The screen layout of the display mode in use: screen size, the 3D view's
// rectangle and the right-hand panel's place, by five resolution classes.
#pragma once

#include <cstdint>

namespace Windows {

class XScrData {
 public:
  int32_t viewLeft = 0, viewTop = 0, viewRight = 0, viewBottom = 0;
  int32_t viewWidth = 0, viewHeight = 0;
  int32_t classValue1 = 0, classValue2 = 0;
  int32_t panelLeft = 0, panelTop = 0, panelRight = 0, panelBottom = 0;
  int32_t panelWidth = 0, panelHeight = 0;
  int32_t panelInnerWidth = 0;
  int32_t panelMargin = 0;
  int32_t screenWidth = 0, screenHeight = 0;

  static constexpr int32_t PANEL_WIDTH = 224;
  static constexpr int32_t PANEL_HEIGHT = 592;
  static constexpr int CLASSES = 5;

  // The class 0 to 4 of a screen size.
  static int GetResolution(int width, int height);
  // Makes the layout of the size current.
  static void SetResolution(int width, int height);
  // The current layout; the pointer stays valid for the whole run.
  static XScrData* GetScreenData();

  // The layout of a size built from its class's stored row.
  static XScrData Build(int width, int height);

  static XScrData current;
  static const XScrData _res_data[CLASSES];
};

}  // namespace Windows
