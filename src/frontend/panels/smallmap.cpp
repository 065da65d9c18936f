// The mini map.
#include "frontend/panels/smallmap.h"

#include <cmath>

#include "dx8/gl/cardsettings.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "frontend/panels/layout.h"
#include "gamescreen/gamemain.h"
#include "rules/board/mapfile.h"
#include "rules/game/gamedata.h"
#include "scene/camera/camera.h"
#include "scene/map/map.h"
#include "scene/node/commanddata.h"
#include "scene/view/x3dviewport.h"
#include "ui/core/scrdata.h"

namespace Windows {

namespace {

// Composes the mini map into one renderer texture on every draw and shows it as a sprite with a
// frame on top. Init must supply a map before anything is drawn, and drawing also needs a running
// game and a renderer. The sprite over the texture is made on demand by Picture and then kept.
// Clicks take the opposite path: WorldPoint turns the pixel into a place on the land, and the
// camera is sent there. Mouse moves and wheel turns go straight to the 3D view.
constexpr EN_SMALL_MAP_TEX_TYPE kMiniMapTexture = 0;
// Overlay pictures: alpha blended, no depth test.
constexpr EN_MATERIAL_TYPE kAlphaPreset = 41;
constexpr EN_COMMAND_TYPE kCameraMoveTo{1};

}  // namespace

int32_t XSmallMap::drawSwitch = 0;

XSmallMap::XSmallMap() {
  mFrame = CreateAlphaSprite(GetString("mini_map_background"));
  int32_t offset[2] = {0, 0};
  ReadLayoutRecord("mini_map_data", offset, 2);
  mFrameX = offset[0];
  mFrameY = offset[1];
  // An early attempt; if the renderer or its texture is not there yet, the null result is not
  // remembered and onDraw tries again.
  Picture();
}

XSmallMap::~XSmallMap() {
  if (mMap) {
    // The map releases what it holds before the object itself is deleted; Init does the same when
    // it replaces a map.
    mMap->Release();
    delete mMap;
    mMap = nullptr;
  }
  SAFE_RELEASE(mPicture);
  mHighlighted.clear();
}

enComplexSprite* XSmallMap::Picture() {
  if (mPicture) return mPicture;
  enRenderer* renderer = engineRenderer();
  enTexture* texture = renderer ? renderer->smallMapTexture(kMiniMapTexture) : nullptr;
  if (!texture) return nullptr;
  mPicture = new enComplexSprite;
  mPicture->Initialize(texture, nullptr);
  mPicture->setMaterialType(kAlphaPreset);
  D3DMATERIAL8 opaque{};
  // Direct3D adds emissive light regardless of the scene's lamps, so the picture's brightness does
  // not depend on them; the other components stay zero.
  opaque.Emissive = {1, 1, 1, 1};
  mPicture->setMaterial(opaque);
  return mPicture;
}

void XSmallMap::Init(const char* mapName) {
  if (mMap) {
    mMap->Release();
    delete mMap;
  }
  mMap = new XMap;
  mMap->Assign(mapName);
  mRight = mLeft + SIZE;
  mBottom = mTop + SIZE;
}

int XSmallMap::HighlightCountries(const myList<XCountry*>& countries) {
  mHighlighted = countries;
  return BorderColorChanged();
}

int XSmallMap::BorderColorChanged() {
  return 0;
}

int XSmallMap::onDraw() {
  if (drawSwitch == 0) drawSwitch = Quarn::sharedCardSettings().get("smallMap") ? 1 : -1;
  if (drawSwitch == -1) return 0;
  XGameMain* screen = XGameMain::theGameMain;
  XGameData* game = screen ? screen->pGameData : nullptr;
  enRenderer* renderer = engineRenderer();
  if (!mMap || !game || !renderer) return 0;
  X3DViewport* view = X3DViewport::World;
  // All four calls receive the same texture number. The base picture comes first so that
  // highlights, borders and features are laid over it.
  renderer->DrawOriginalSmallMap(kMiniMapTexture, mMap->GetTexture());
  renderer->DrawHighlightedCountriesOnSmallMap(kMiniMapTexture, mHighlighted, game->logic_map);
  renderer->DrawBordersOnSmallMap(kMiniMapTexture, game->country_list, game->logic_map);
  renderer->DrawFeaturesOnSmallMap(kMiniMapTexture, view ? view->getMap() : nullptr,
                                   game->all_units, game->country_list, game->logic_map);
  if (enComplexSprite* picture = Picture())
    picture->Draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  // Drawn after the picture, so the frame covers its edges; the offset lets it start away from the
  // window's own corner.
  if (mFrame) mFrame->draw(static_cast<float>(mLeft + mFrameX), static_cast<float>(mTop + mFrameY));
  return 0;
}

// Scales the distance from the top-left corner by extent over window size. In a 128 x 128 window
// with extents of 256, a point 32 right and 64 down gives x = 64 and z = -128. z is negative
// because screen y grows downwards.
D3DXVECTOR3 XSmallMap::WorldPoint(const XPoint& p, float extentX, float extentZ) const {
  const float w = static_cast<float>(std::abs(mRight - mLeft));
  const float h = static_cast<float>(std::abs(mBottom - mTop));
  // Avoids dividing by zero while the window has no size, answering with the origin.
  if (w <= 0 || h <= 0) return D3DXVECTOR3(0, 0, 0);
  return D3DXVECTOR3(static_cast<float>(p.x - mLeft) * extentX / w, 0,
                     static_cast<float>(mTop - p.y) * extentZ / h);
}

int XSmallMap::onLeftButtonDown(XPoint* p) {
  X3DViewport* view = X3DViewport::World;
  enMap* map = view ? view->getMap() : nullptr;
  enCamera* camera = X3DViewport::camera();
  if (!p || !map || !camera) return 0;
  D3DXVECTOR3 spot = WorldPoint(*p, map->extentX(), map->extentZ());
  // WorldPoint leaves y at 0, so the ground height is filled in before the camera position is
  // computed; otherwise the view would centre on a point at height 0 instead of on the terrain.
  spot.y = map->getLandLevel(spot.x, spot.z);
  enCommandData cmd;
  cmd.Type = kCameraMoveTo;
  camera->getPointForCenteringOnPosition(&cmd.Destination, &spot);
  camera->apiExecuteCommand(&cmd, 0);
  return 0;
}

int XSmallMap::onMouseMove(XPoint* pos, XPoint* delta) {
  return X3DViewport::World ? X3DViewport::World->onMouseMove(pos, delta) : 0;
}

int XSmallMap::onMouseWheel(XPoint* p) {
  return X3DViewport::World ? X3DViewport::World->onMouseWheel(p) : 0;
}

int XSmallMap::onResize() {
  int32_t offset[2] = {0, 0};
  ReadLayoutRecord("mini_map_offset", offset, 2);
  // The x offset counts from the right edge of the screen, so a negative value moves the map
  // inwards: 1024 with -140 puts the left edge at 884.
  MoveTo(static_cast<int>(XScrData::GetScreenData()->screenWidth) + offset[0], offset[1]);
  return BorderColorChanged();
}

}  // namespace Windows
