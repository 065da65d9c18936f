// The frame renderer: drawables queue shading groups into ten render lists
// chosen by their material preset; a frame draws the reflection pass, the
// windows, the cursor and then the lists in a fixed order with per-list
// sorting.
#pragma once

#include <cstdint>

#include "dx8/core/d3dx8math.h"
#include "engine/device/shadinggroup.h"
#include "engine/render/landlighting.h"
#include "engine/render/rendererhooks.h"
#include "engine/render/smallmapsource.h"

namespace Windows {

class enDevice;
class enEngine;

inline constexpr int kRenderLists = 10;
// Capacity each list starts with and grows by when full.
extern const uint32_t InitialSGVectorsSize[kRenderLists];
extern const uint32_t SGGrowsRate[kRenderLists];

inline constexpr int kLandLightingSlots = 10;
inline constexpr unsigned kReflectionSide = 512;
inline constexpr float kFieldOfView = 1.0471976f;
inline constexpr float kNearPlane = 9.9f;
inline constexpr float kFarPlane = 10000.0f;
inline constexpr DWORD kReflectionClearColour = 0x808080;

// The lists by content.
enum EN_RENDER_LIST : int {
  RENDERLIST_LAND = 0,
  RENDERLIST_LAND_LIGHTING = 1,
  RENDERLIST_OPAQUE = 2,
  RENDERLIST_WATER1 = 3,
  RENDERLIST_WATER2 = 4,
  RENDERLIST_BLENDED1 = 5,
  RENDERLIST_ALPHATEST = 6,
  RENDERLIST_BLENDED2 = 7,
  RENDERLIST_OVERLAY = 8,
  RENDERLIST_FROZEN_OVERLAY = 9,
};

class enToolkitHooks;

// What a frame reads of the engine that owns the renderer: the scene
// freeze, the water setting, the display change flag, the timer, the
// toolkit and the software cursor. The engine installs it; without one the
// frame draws only the scene.
class enFrameState {
 public:
  virtual ~enFrameState() = default;
  virtual bool sceneFrozen() const = 0;
  virtual bool waterReflections() const = 0;
  // The display-changed flag, cleared as it is read.
  virtual bool takeDisplayChanged() = 0;
  virtual void beginFrame() = 0;
  virtual enToolkitHooks* toolkit() = 0;
  // The pointer position when the cursor is drawn by the game.
  virtual bool softwareCursor(LONG* x, LONG* y) const = 0;
  // The text strings rebuilt after a display change.
  virtual void restoreStrings() {}
  // The statistics overlay, once a frame.
  virtual void drawStatistics() {}
  // Queues the engine's cursor picture at the point.
  virtual void drawCursor(LONG x, LONG y) = 0;
};
void setFrameState(enFrameState* state);

class enRenderer;
// The engine's renderer while the engine runs, into which sprites and texts
// queue their groups; null before and after.
enRenderer* engineRenderer();
void setEngineRenderer(enRenderer* renderer);

class enRenderer {
 public:
  // The ten lists with their initial arrays; no texture yet.
  enRenderer();
  // Releases the reflection target and surface and the lighting textures.
  virtual ~enRenderer();
  enRenderer(const enRenderer&) = delete;
  enRenderer& operator=(const enRenderer&) = delete;

  // The device must outlive the renderer.
  void setDevice(enDevice* device) { mDevice = device; }
  // The installed 3D game view; an inert one without any.
  static enRendererHooks* hooks();
  // Makes the three small-map textures (type 3, 128 x 128) and fills the
  // colour table. Returns 0.
  int Initialize();

  // Queues the group into its preset's list (queue set, primitives there),
  // then renders its effects (renderEffects set). Returns 0.
  int apiAddShadingGroup(enShadingGroup* group, int queue, int renderEffects);
  // Draws and empties the lists (see the frame's order). Returns 0.
  int apiDrawScene(int reflectionPass);
  void renderFrame();
  void renderReflection();
  void setReflectionClipProjectionMatrix();
  void buildReflectionMatrix(D3DXMATRIX* out, const D3DXMATRIX* in);
  // Land lighting on or off and its textures: 10 - level of them, the first
  // 2^(10 - level) texels square, each next half as large but at least 64;
  // a texture that cannot be made retries one level lower, down to 0. Then
  // the reflection target and its depth surface.
  void setShadowsLevel(int enabled, unsigned long level);
  void flushScene();
  void initializeWaterSolver() {}

  // --- Land lighting. The installed source, or null.
  static enLandLightingSource* landLightingSource();
  // Makes the top level of lighting texture index the render target (no
  // depth), the mark format current, and clears it to the texture type's
  // clear colour. The previous target and depth are kept for Finish.
  void PrepareLandLightingRendering(unsigned long index);
  // Restores the kept target and depth surface.
  void FinishLandLightingRendering();
  // Draws the marks of list 1 lying on patch (x, y) into the lighting
  // texture chosen by the patch's distance from the camera (one step per
  // 500 units) and returns it; on water (onLand 0) only marks over ground
  // below the sea are drawn. Null without lighting textures.
  enTexture* PrepareLightingForPatch(int x, int y, int onLand);
  // The lighting texture index for a distance from the camera.
  int lightingIndexFor(float distance) const;

  // --- The small map. The installed source, or null.
  static enSmallMapSource* smallMapSource();
  // The four drawing calls of the mini map, in this order. The first makes
  // the small-map texture of the type the render target (cleared black) and
  // draws the preview picture over it; the last restores the target.
  void DrawOriginalSmallMap(EN_SMALL_MAP_TEX_TYPE type, enTexture* picture);
  // One yellow dot per hex of each listed country.
  void DrawHighlightedCountriesOnSmallMap(EN_SMALL_MAP_TEX_TYPE type,
                                          const enSmallMapCountries& countries, XLogicMap* map);
  // Each country's border runs as line strips in its border colour.
  void DrawBordersOnSmallMap(EN_SMALL_MAP_TEX_TYPE type, XCountryList* countries, XLogicMap* map);
  // Capitals (grey, then in their side's colour over the units), units and
  // the frame of what the first camera sees.
  void DrawFeaturesOnSmallMap(EN_SMALL_MAP_TEX_TYPE type, enMap* map3d, XUnitList* units,
                              XCountryList* countries, XLogicMap* map);
  enTexture* smallMapTexture(EN_SMALL_MAP_TEX_TYPE type) const {
    return type < kSmallMapTextures ? mSmallMap[type] : nullptr;
  }
  uint32_t smallMapColour(int i) const { return i >= 0 && i < 7 ? mSmallMapColours[i] : 0; }

  // Comparison of two queued groups for sorting: negative when the first
  // goes first, 0 for equal keys.
  static int compareZdepth(const void* a, const void* b);    // deepest first
  static int compareTextures(const void* a, const void* b);  // same textures together
  static int compareMaterials(const void* a, const void* b);

  // The list a preset draws in.
  int listOf(const enShadingGroup* group) const;

  struct List {
    enShadingGroup** groups = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
  };
  const List& list(int i) const { return mLists[i]; }
  int landLightingCount() const { return mLightingCount; }
  enTexture* landLighting(int i) const { return mLighting[i]; }
  enTexture* reflectionTarget() const { return mReflection; }
  IDirect3DSurface8* reflectionDepth() const { return mReflectionDepth; }
  int landLightingOn() const { return mLandLighting; }

 private:
  bool frozen() const;
  bool reflections() const;
  void append(int list, enShadingGroup* group);
  void sortList(int list, int (*compare)(const void*, const void*));
  void drawList(int list);
  void drawLand();
  void drawWater(int list);
  void emptyList(int list);
  void releaseLighting();

  enDevice* mDevice = nullptr;
  List mLists[kRenderLists];
  int mLandLighting = 0;
  enTexture* mLighting[kLandLightingSlots] = {};
  int mLightingCount = 0;
  enTexture* mReflection = nullptr;
  [[maybe_unused]] float mReflectionWidth = 512.0f, mReflectionHeight = 512.0f;
  IDirect3DSurface8* mReflectionDepth = nullptr;
  D3DXMATRIX mReflectionTextureMatrix{};

  // The small map's drawable size and cells of one hex.
  struct SmallMapGrid {
    float sx = 0, sy = 0;
  };
  bool smallMapGrid(EN_SMALL_MAP_TEX_TYPE type, int cellsAcross, int cellsDown,
                    SmallMapGrid* out) const;
  void finishSmallMap();
  enTexture* mSmallMap[kSmallMapTextures] = {};
  uint32_t mSmallMapColours[7] = {};
  IDirect3DSurface8* mSmallMapTarget = nullptr;
  IDirect3DSurface8* mSmallMapKeptTarget = nullptr;
  IDirect3DSurface8* mSmallMapKeptDepth = nullptr;
};

}  // namespace Windows
