// The mini map: the planet from above in a corner of the game screen, its
// preview picture with the highlighted countries, the borders, the units and
// the camera's frame rebuilt every frame; a click moves the game camera there.
#pragma once

#include <cstdint>
#include <memory>

#include "dx8/core/d3dx8math.h"
#include "rules/data/helpers.h"
#include "ui/core/xwin.h"

namespace Windows {

class XCountry;
class enComplexSprite;
struct XMap;

class XSmallMap : public XWin {
 public:
  static constexpr int SIZE = 128;

  // No map and no highlight; the frame from "mini_map_background", its
  // offset from "mini_map_data".
  XSmallMap();
  // Deletes the map, releases the pictures, clears the highlight.
  ~XSmallMap() override;
  const char* GetWindowClassName() override { return "XSmallMap"; }

  // The map of the file (".\maps\<name>"); the window becomes 128 x 128 at
  // its top-left corner. A second call replaces the map.
  void Init(const char* mapName);
  // Replaces the highlighted countries by a copy of the list. Returns 0.
  int HighlightCountries(const myList<XCountry*>& countries);
  // The picture is rebuilt every frame, so new colours show on the next
  // one. Returns 0.
  int BorderColorChanged();

  // Draws nothing while "smallMap" is -1 (read on the first call of the
  // run), before Init and outside a game.
  int onDraw() override;
  // Moves the game camera to centre the clicked spot. Returns 0.
  int onLeftButtonDown(XPoint* p) override;
  // Passed to the 3D view as if the pointer were there.
  int onMouseMove(XPoint* pos, XPoint* delta) override;
  int onMouseWheel(XPoint* p) override;
  // Top-left corner at (screen width + x, y) of "mini_map_offset".
  int onResize() override;

  // The world point (y left 0) under the window point, on a land of the
  // extents: the top edge is z = 0, the bottom edge z = -extentZ.
  D3DXVECTOR3 WorldPoint(const XPoint& p, float extentX, float extentZ) const;

  // The drawing switch shared by every mini map of the run: 0 not yet
  // decided, 1 drawing, -1 not. Tests set it back to 0.
  static int32_t drawSwitch;

  XMap* mMap = nullptr;                 // owned; null until Init
  enComplexSprite* mPicture = nullptr;  // one reference; over small-map texture 0
  std::unique_ptr<XUiSprite> mFrame;    // "mini_map_background"
  myList<XCountry*> mHighlighted;
  int32_t mFrameX = 0, mFrameY = 0;  // "mini_map_data"

 private:
  // The picture sprite, made once the renderer's texture exists.
  enComplexSprite* Picture();
};

}  // namespace Windows
