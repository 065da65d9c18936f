// The screen layout of each resolution class.
#include "ui/core/scrdata.h"

namespace Windows {

namespace {

// Builds a screen layout from a size and the three values stored for its resolution class. Build
// picks the class and passes its values with the real size, not the row's, through row();
// SetResolution then overwrites the single current layout in place, which keeps GetScreenData's
// pointer valid.
constexpr XScrData row(int32_t w, int32_t h, int32_t v1, int32_t v2, int32_t margin) {
  XScrData d;
  d.viewRight = w;
  d.viewBottom = h;
  d.viewWidth = w;
  d.viewHeight = h;
  d.classValue1 = v1;
  d.classValue2 = v2;
  // Anchored bottom right: 800x600 puts the panel at (576, 8), and 640x480 gives a top of -112.
  d.panelLeft = w - XScrData::PANEL_WIDTH;
  d.panelTop = h - XScrData::PANEL_HEIGHT;
  d.panelRight = w;
  d.panelBottom = h;
  d.panelWidth = XScrData::PANEL_WIDTH;
  d.panelHeight = XScrData::PANEL_HEIGHT;
  d.panelInnerWidth = XScrData::PANEL_WIDTH - 2 * margin;
  d.panelMargin = margin;
  d.screenWidth = w;
  d.screenHeight = h;
  return d;
}

}  // namespace

const XScrData XScrData::_res_data[XScrData::CLASSES] = {
    row(640, 480, 20, 35, 4),   row(800, 600, 20, 35, 4),   row(1024, 768, 16, 46, 4),
    row(1280, 1024, 22, 62, 4), row(1600, 1200, 22, 62, 4),
};

XScrData XScrData::current = XScrData::Build(800, 600);

// Both dimensions must reach a class: 1600x900 is class 2, because 900 is below 1024.
int XScrData::GetResolution(int width, int height) {
  if (width < 800 || height < 600) return 0;
  if (width < 1024 || height < 768) return 1;
  if (width < 1280 || height < 1024) return 2;
  if (width < 1600 || height < 1200) return 3;
  return 4;
}

XScrData XScrData::Build(int width, int height) {
  const XScrData& r = _res_data[GetResolution(width, height)];
  return row(width, height, r.classValue1, r.classValue2, r.panelMargin);
}

void XScrData::SetResolution(int width, int height) {
  current = Build(width, height);
}

XScrData* XScrData::GetScreenData() {
  return &current;
}

}  // namespace Windows
