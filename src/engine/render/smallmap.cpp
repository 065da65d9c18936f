// The small map: the map's preview, highlighted countries, borders, units,
// capitals and the camera's frame painted into a small-map texture straight
// from the hex grid.
#include "engine/render/smallmapsource.h"

#include <bit>
#include <cstring>
#include <vector>

#include "engine/base/viewsource.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/render/renderer.h"
#include "platform/base/logging.h"

namespace Windows {

namespace {

constexpr DWORD kTexturedFormat = 0x104;  // transformed, one texture pair
constexpr DWORD kColouredFormat = 0x44;   // transformed, diffuse colour
// The draw calls below take a count of primitives, not of vertices: n vertices make n points, n -
// 1 strip lines or n - 2 strip triangles.
constexpr EN_PRIM_TYPE kPointList = 1;
constexpr EN_PRIM_TYPE kLineStrip = 3;
constexpr EN_PRIM_TYPE kTriangleStrip = 5;
constexpr EN_MATERIAL_TYPE kSmallMapPreset = 15;
constexpr EN_MATERIAL_TYPE kHighlightPreset = 30;
constexpr DWORD kPointSizeState = 154;
constexpr D3DCOLOR kClearColour = 0xFF000000u;
constexpr D3DCOLOR kHighlightColour = 0xFFE0E000u;
constexpr D3DCOLOR kCapitalGrey = 0xFFA0A0A0u;
constexpr D3DCOLOR kFrameColour = 0xFF000000u;
// Both dot widths are divided by the 3D map's cells across, so dots shrink as maps grow: 32 cells
// give a 5 pixel capital and a 3 pixel unit.
constexpr float kCapitalDotWidth = 160.0f;
constexpr float kUnitDotWidth = 96.0f;
// Border colours by border colour -1 to 2, dot colours by side -1 to 2.
constexpr D3DCOLOR kBorderColours[4] = {0xFF808080u, 0xFF808080u, 0xFFFF8080u, 0xFF80FF80u};
constexpr D3DCOLOR kSideColours[4] = {0xFFA08000u, 0xFF000000u, 0xFFFF0000u, 0xFF00FF00u};
// Read back through smallMapColour by index 0 to 6; unlike the drawing colours above, these carry
// no alpha byte.
constexpr uint32_t kTableColours[7] = {0xFFA000, 0,        0xFFA0A0, 0xA0FFA0,
                                       0xA04040, 0x40A040, 0xA0A0A0};

struct TexturedVertex {
  float x, y, z, rhw, u, v;
};
struct ColouredVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};

// The colour of a value from -1 to 2; outside it the assertion and false.
bool lookUp(const D3DCOLOR (&table)[4], int value, D3DCOLOR* out) {
  // Shifts -1 to 2 onto 0 to 3, so -1 reads the first entry. On false the output is left
  // untouched, and callers skip the item instead of drawing it in a default colour.
  const int index = value + 1;
  if (index < 0 || index >= 4) {
    QN_assert_failed("index<_size && \"myVector: Out of range\"", "Original_Source/cpp/enRenderer",
                     __LINE__);
    return false;
  }
  *out = table[index];
  return true;
}

}  // namespace

int enRenderer::Initialize() {
  std::memcpy(mSmallMapColours, kTableColours, sizeof mSmallMapColours);
  // Only empty slots are filled, so a repeated call keeps the textures already made.
  for (enTexture*& t : mSmallMap) {
    if (!t) t = CreateResourceTexture(kSmallMapTextureType, kSmallMapSide, kSmallMapSide);
  }
  return 0;
}

// Divides the texture's drawable size by the cell counts to get pixels per cell: 128 pixels over
// 64 cells give 2. Non-positive counts are refused before the division, and the output is written
// only on success.
bool enRenderer::smallMapGrid(EN_SMALL_MAP_TEX_TYPE type, int across, int down,
                              SmallMapGrid* out) const {
  enTexture* t = smallMapTexture(type);
  if (!t || across <= 0 || down <= 0) return false;
  float w = static_cast<float>(t->mDesc.Width), h = static_cast<float>(t->mDesc.Height);
  // The range test must come first because the type indexes the table; a type beyond the table
  // counts as not scalable.
  const bool scalable =
      t->mType < EN_TEXTURE_TYPE_COUNT && enTexture::UsageSpecifiers[t->mType].scalable;
  // The drawable area shrinks by the option's divisor for types that are not scalable: 128 with an
  // option of 2 leaves 64 pixels.
  if (!scalable && enTexture::TextureOptions[1] > 1) {
    w /= static_cast<float>(enTexture::TextureOptions[1]);
    h /= static_cast<float>(enTexture::TextureOptions[1]);
  }
  out->sx = w / static_cast<float>(across);
  out->sy = h / static_cast<float>(down);
  return true;
}

// Ends a drawing and can be called when none is open: the device's target is then left alone.
void enRenderer::finishSmallMap() {
  // Must be worked out before the releases, which clear the pointers it tests.
  const bool open = mSmallMapTarget || mSmallMapKeptTarget || mSmallMapKeptDepth;
  SAFE_RELEASE(mSmallMapTarget);
  // The kept surfaces go back to the device before their references are dropped, so they are still
  // held while being set.
  if (open && mDevice) mDevice->apiSetRenderTarget(mSmallMapKeptTarget, mSmallMapKeptDepth);
  SAFE_RELEASE(mSmallMapKeptTarget);
  SAFE_RELEASE(mSmallMapKeptDepth);
}

// Opens the drawing that the other three calls continue. They take the type only to size their
// grid and draw into whatever target is set here, so all four need the same type.
void enRenderer::DrawOriginalSmallMap(EN_SMALL_MAP_TEX_TYPE type, enTexture* picture) {
  enTexture* t = smallMapTexture(type);
  if (!mDevice || !mDevice->device() || !t || !t->apiGetTexture()) return;
  IDirect3DDevice8* d = mDevice->device();
  // A drawing left open gives its surfaces back first.
  finishSmallMap();
  // Both getters add a reference, which finishSmallMap releases after restoring the surfaces.
  d->GetRenderTarget(&mSmallMapKeptTarget);
  d->GetDepthStencilSurface(&mSmallMapKeptDepth);
  static_cast<IDirect3DTexture8*>(t->apiGetTexture())->GetSurfaceLevel(0, &mSmallMapTarget);
  mDevice->apiSetRenderTarget(mSmallMapTarget, nullptr);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, kClearColour, 1.0f, 0);

  SmallMapGrid grid;
  // Asking for a grid of one cell makes that cell the whole drawable area, so sx and sy are the
  // picture's width and height. Returning here leaves the target set; DrawFeaturesOnSmallMap still
  // restores it.
  if (!smallMapGrid(type, 1, 1, &grid)) return;
  const float w = grid.sx, h = grid.sy;
  mDevice->apiApplyMaterial(kSmallMapPreset);
  mDevice->apiSetTexture(1, static_cast<enTexture*>(nullptr));
  mDevice->apiSetTexture(0, picture);
  mDevice->apiSetVertexShaderLegacy(kTexturedFormat);
  const TexturedVertex quad[4] = {
      {0, 0, 0, 0.5f, 0, 0}, {0, h, 0, 0.5f, 0, 1}, {w, 0, 0, 0.5f, 1, 0}, {w, h, 0, 0.5f, 1, 1}};
  mDevice->apiDrawPrimitiveUP(kTriangleStrip, 2, quad, sizeof(TexturedVertex));
}

void enRenderer::DrawHighlightedCountriesOnSmallMap(EN_SMALL_MAP_TEX_TYPE type,
                                                    const enSmallMapCountries& countries,
                                                    XLogicMap* map) {
  int across = 0, down = 0;
  SmallMapGrid grid;
  // The order matters: the sizes are filled by the source before smallMapGrid reads them.
  if (!mDevice || !smallMapSource() || !smallMapSource()->logicMapSize(map, &across, &down) ||
      !smallMapGrid(type, across, down, &grid))
    return;
  mDevice->apiApplyMaterial(kHighlightPreset);
  mDevice->apiSetTexture(1, static_cast<enTexture*>(nullptr));
  // These vertices carry only a colour, so the preview picture bound by DrawOriginalSmallMap is
  // taken off first.
  mDevice->apiSetTexture(0, static_cast<enTexture*>(nullptr));
  mDevice->apiSetVertexShaderLegacy(kColouredFormat);
  std::vector<enSmallMapHex> hexes;
  std::vector<ColouredVertex> dots;
  // Each country is drawn with its own call, and a null entry simply leaves the lists empty. With
  // cells of 3 by 2 pixels, hex (10, 5) gets its dot at x = 30 + 2 - 1 = 31 and y = 10 + 2 - 1 =
  // 11.
  for (XCountry* country : countries) {
    hexes.clear();
    dots.clear();
    if (country) smallMapSource()->countryHexes(country, &hexes);
    for (const enSmallMapHex& hex : hexes)
      dots.push_back({static_cast<float>(hex.x) * grid.sx + 2 * grid.sx / 3 - 1,
                      static_cast<float>(hex.y) * grid.sy + grid.sy - 1, 1.0f, 1.0f,
                      kHighlightColour});
    // A country without hexes has nothing to draw.
    if (!dots.empty())
      mDevice->apiDrawPrimitiveUP(kPointList, static_cast<UINT>(dots.size()), dots.data(),
                                  sizeof(ColouredVertex));
  }
}

void enRenderer::DrawBordersOnSmallMap(EN_SMALL_MAP_TEX_TYPE type, XCountryList* countries,
                                       XLogicMap* map) {
  int across = 0, down = 0;
  SmallMapGrid grid;
  if (!mDevice || !smallMapSource() || !smallMapSource()->logicMapSize(map, &across, &down) ||
      !smallMapGrid(type, across, down, &grid))
    return;
  mDevice->apiApplyMaterial(kSmallMapPreset);
  mDevice->apiSetTexture(1, static_cast<enTexture*>(nullptr));
  mDevice->apiSetTexture(0, static_cast<enTexture*>(nullptr));
  mDevice->apiSetVertexShaderLegacy(kColouredFormat);
  // A hex reaches a pixels to either side of its centre and sy up and down; the corners are pulled
  // in by one pixel so a border stays inside its own hex. With sx = 6 and sy = 4, a is 4, hex (0,
  // 0) has its centre at (4, 4) and its corner 1 at (7, 4).
  const float a = 2 * grid.sx / 3, sy = grid.sy;
  // Corner offsets from a hex's centre, by corner number.
  const float corners[6][2] = {{a / 2 - 1, 1 - sy}, {a - 1, 0}, {a / 2 - 1, sy - 1},
                               {1 - a / 2, sy - 1}, {1 - a, 0}, {1 - a / 2, 1 - sy}};
  std::vector<enSmallMapBorderPoint> points;
  std::vector<ColouredVertex> line;
  for (int id = 1; id <= 254; ++id) {
    XCountry* country = smallMapSource()->country(countries, id);
    if (!country) continue;
    D3DCOLOR colour = 0;
    if (!lookUp(kBorderColours, smallMapSource()->borderColor(country, map), &colour)) continue;
    points.clear();
    smallMapSource()->borderPoints(map, country, &points);
    line.clear();
    for (const enSmallMapBorderPoint& p : points) {
      // A run is drawn only when its closing point arrives, so points after the last marker are
      // not drawn. A run of fewer than two points has no line and is dropped.
      if (p.corner == kBorderRunEnd) {
        if (line.size() >= 2)
          mDevice->apiDrawPrimitiveUP(kLineStrip, static_cast<UINT>(line.size() - 1), line.data(),
                                      sizeof(ColouredVertex));
        line.clear();
        continue;
      }
      // Keeps other corner numbers from indexing outside the table; the run goes on without that
      // point.
      if (p.corner < 0 || p.corner > 5) continue;
      const float cx = static_cast<float>(p.x) * grid.sx + a,
                  cy = static_cast<float>(p.y) * grid.sy + sy;
      line.push_back({cx + corners[p.corner][0], cy + corners[p.corner][1], 1.0f, 1.0f, colour});
    }
  }
}

// Closes the drawing opened by DrawOriginalSmallMap, so it has to come last, even when there is
// nothing to add. Its grid comes from the 3D map's cells, not from the logic map's as in the two
// calls before.
void enRenderer::DrawFeaturesOnSmallMap(EN_SMALL_MAP_TEX_TYPE type, enMap* map3d, XUnitList* units,
                                        XCountryList* countries, XLogicMap*) {
  int across = 0, down = 0;
  SmallMapGrid grid;
  if (!mDevice || !smallMapSource() || !smallMapSource()->mapCells(map3d, &across, &down) ||
      !smallMapGrid(type, across, down, &grid)) {
    // The target is restored on this early way out too; otherwise later drawing would still go
    // into the small map.
    finishSmallMap();
    return;
  }
  auto centre = [&grid](const enSmallMapHex& hex, D3DCOLOR colour) {
    return ColouredVertex{static_cast<float>(hex.x) * grid.sx + 2 * grid.sx / 3,
                          static_cast<float>(hex.y) * grid.sy + grid.sy, 1.0f, 1.0f, colour};
  };
  // Units enter dots before the capitals, and points are drawn in order, so a capital's side
  // colour covers a unit on the same hex.
  std::vector<ColouredVertex> dots, greyCapitals;
  std::vector<enSmallMapUnit> list;
  smallMapSource()->units(units, &list);
  for (const enSmallMapUnit& u : list) {
    D3DCOLOR colour = 0;
    if (lookUp(kSideColours, u.side, &colour)) dots.push_back(centre(u.hex, colour));
  }
  for (int id = 1; id <= 254; ++id) {
    XCountry* country = smallMapSource()->country(countries, id);
    if (!country) continue;
    const enSmallMapHex hex = smallMapSource()->capital(country);
    D3DCOLOR colour = 0;
    if (lookUp(kSideColours, smallMapSource()->side(country), &colour))
      dots.push_back(centre(hex, colour));
    // Added even when the side has no colour, so such a capital still shows as a grey dot.
    greyCapitals.push_back(centre(hex, kCapitalGrey));
  }

  // The frame: the viewport's corners cast onto the land.
  std::vector<ColouredVertex> frame;
  enViewSource* view = viewSource();
  D3DVIEWPORT8 vp{};
  if (view->cameraViewport(&vp)) {
    const int x = static_cast<int>(vp.X), y = static_cast<int>(vp.Y);
    const int w = static_cast<int>(vp.Width), h = static_cast<int>(vp.Height);
    // The corners run around the viewport, so joining them in order gives an outline without
    // crossing lines.
    const int pixels[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const D3DXVECTOR3 eye = view->cameraPosition();
    for (const auto& px : pixels) {
      const D3DXVECTOR3 ray = view->cameraClickDirection(px[0], px[1]);
      const D3DXVECTOR3 ground = smallMapSource()->landIntersection(map3d, ray, eye);
      frame.push_back(centre(smallMapSource()->worldToLogic(map3d, ground), kFrameColour));
    }
    // Repeating the first corner closes the strip: five points make the four sides.
    frame.push_back(frame.front());
  }

  mDevice->apiSetTexture(1, static_cast<enTexture*>(nullptr));
  mDevice->apiSetTexture(0, static_cast<enTexture*>(nullptr));
  mDevice->apiSetVertexShaderLegacy(kColouredFormat);
  mDevice->apiApplyMaterial(kSmallMapPreset);
  // The render state takes a DWORD holding the float's bits, so the size is reinterpreted, not
  // converted: 128 cells give 1.25, passed as 0x3FA00000. The division is sound because
  // smallMapGrid has refused a zero width.
  mDevice->apiSetRenderState(kPointSizeState,
                             std::bit_cast<DWORD>(kCapitalDotWidth / static_cast<float>(across)));
  if (!greyCapitals.empty())
    mDevice->apiDrawPrimitiveUP(kPointList, static_cast<UINT>(greyCapitals.size()),
                                greyCapitals.data(), sizeof(ColouredVertex));
  // The smaller size is set after the grey dots are drawn, so the coloured dot of a capital leaves
  // a grey rim around it.
  mDevice->apiSetRenderState(kPointSizeState,
                             std::bit_cast<DWORD>(kUnitDotWidth / static_cast<float>(across)));
  if (!dots.empty())
    mDevice->apiDrawPrimitiveUP(kPointList, static_cast<UINT>(dots.size()), dots.data(),
                                sizeof(ColouredVertex));
  // Without a camera viewport the list is empty and no frame is drawn.
  if (frame.size() == 5)
    mDevice->apiDrawPrimitiveUP(kLineStrip, 4, frame.data(), sizeof(ColouredVertex));
  finishSmallMap();
}

}  // namespace Windows
