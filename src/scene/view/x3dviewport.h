// The 3D game view: the window that shows the battlefield. It owns the 3D
// map of the current planet and its world, builds water, sky, lighting,
// surf, forest, borders and markers, plays the game's display orders as
// scene commands, turns clicks into hexes for the game screen, moves the
// camera and runs the menu-background demo battle.
#pragma once

#include <list>
#include <memory>

#include "dx8/core/d3dx8math.h"
#include "engine/device/devicehost.h"
#include "engine/render/rendererhooks.h"
#include "rules/data/hooks.h"
#include "scene/node/commanddata.h"
#include "scene/view/demobattle.h"
#include "scene/world/lightsources.h"
#include "ui/core/xwin.h"

namespace Windows {

class enBoundingBox;
class enCamera;
class enEditor;
class enEffect;
class enMap;
class enMapScene;
class enMeshInstance;
class enTransform;
class enWorld;
class XCountryList;
class XLogicMap;
struct enSimpleEffectsContainerData;

// Node ids of the view's own geometry: country c's border and territory
// marker.
inline constexpr unsigned long kBorderNodeId = 111000;
inline constexpr unsigned long kTerritoryMarkerNodeId = 112000;
// The command type of the view's current scene command before any order.
inline constexpr EN_COMMAND_TYPE kNoViewCommand{119};
// The texture skins of the country borders, territory markers, movement
// highlight and coast surf.
inline constexpr const char* kViewBorderSkin = "border.txs";
inline constexpr const char* kViewMarkerSkin = "territory_marker.txs";
inline constexpr const char* kViewHighlightSkin = "movement_highlight.txs";
inline constexpr const char* kViewSurfSkin = "surf.txs";
inline constexpr const char* kViewSkins[] = {kViewBorderSkin, kViewMarkerSkin, kViewHighlightSkin,
                                             kViewSurfSkin};

class X3DViewport : public XWin,
                    public XMapView,
                    public enRendererHooks,
                    public enLightSourceQuery,
                    public enDemoView {
 public:
  // The one view, from engine start to engine end.
  static X3DViewport* World;
  // Uninitialize, then a new view into World (the game state's map view
  // while it lives, through provideViewHooks).
  static void Initialize();
  // Invalidates the view (dropping Initialize's reference) and clears World.
  static void Uninitialize();
  // The view made last while it lives (null after its destruction): the
  // engine's finders answer with it and its map's scene.
  static X3DViewport* live();

  // The seed of the scene's random draws at the view's construction: a
  // value that differs between runs; tests inject their own.
  static uint32_t (*SeedSource)();

  // No map, no world; seeds the scene's draws from SeedSource.
  X3DViewport();
  ~X3DViewport() override;

  // --- Window slots.
  // Advances the demo player, draws the editor, queues the world (main
  // pass), then the children.
  int onDraw() override;
  int onLeftButtonDown(XPoint* p) override;
  int onRightButtonDown(XPoint* p) override;
  int onMouseMove(XPoint* pos, XPoint* delta) override;
  int onMouseWheel(XPoint* p) override;
  int Run() override;
  // Position and size from the screen layout's 3D area.
  int onResize() override;

  // --- Map and world (x3dviewport.cpp).
  // Loads the named map from the maps folder and builds world, water, sky,
  // lighting, surf and forest. Nothing is reported: a map that cannot be read
  // leaves an empty land.
  void Load(const char* name) override;
  // Rebuilds the land of the stored map after a graphics change.
  void Reload();
  void Unload() override;
  void ConnectToLogic(XLogicMap* map, XCountryList* countries, bool borders) override;
  void Cleanup();
  void CleanupGameData() {}
  void CleanupMapData();
  // 1: the main pass (timers, listener, lights, camera), 0: reflection.
  void renderWorld(int mainPass) override;
  // Loads "intro.map" and starts the demo player over it; without the map
  // (no land) the view stays empty and plays nothing.
  void beginMenuDemoMode();
  void endMenuDemoMode();
  void createPlayer();
  void destroyPlayer();
  void createEditor();
  void destroyEditor();
  // The editor's frame (its Draw), when it exists.
  void drawEditor();
  // The stored map name; null when none.
  const char* getCurrentMapName() const { return mMapName.get(); }

  // --- The game state's view hooks.
  const char* GetLoadedMapName() override;
  void GetMapSize(int& cellsWide, int& cellsHigh, float& cellWidth, float& cellDepth) override;
  void SetLandFollowingMode(int on) override;
  void SetCamera(float yaw, float pitch, float roll, float x, float y, float z) override;
  void HighlightCountries(const myList<XCountry*>& countries) override;
  void InitSmallMap(const char* mapName) override;

  // --- The renderer's view hooks.
  bool gameScreen() override;
  bool hasMap() override { return mMapLoaded != 0; }
  float waterLevel() override;
  void patchScale(float* x, float* y) override;
  void setViewport(const D3DVIEWPORT8& viewport, float fov, float nearPlane,
                   float farPlane) override;
  void viewMatrix(D3DXMATRIX* out) override;
  void projectionMatrix(D3DXMATRIX* out) override;
  void setProjectionMatrix(const D3DXMATRIX& m) override;
  void localTransform(D3DXMATRIX* out) override;
  void setLocalTransform(const D3DXMATRIX& m, bool pure) override;
  void updateClipPlanes() override;
  enTexture* createRenderTarget(unsigned side) override;
  IDirect3DSurface8* createDepthSurface(unsigned side) override;
  enTexture* image(const char* name) override;
  HRESULT renderEffect(enEffect* effect) override;

  // --- The device's light-source query.
  bool nearestLight(const float position[3], enNearestLight* out) override;

  // --- Display orders (x3dviewportorders.cpp).
  // Turns a display order into one scene command; returns 0.
  int DoCommand(COMMAND_DATA* cmd) override;
  // Hands the current scene command to its executor again; type 119 after.
  void ExecuteCommand();
  int isAnyAnimationActive() override;
  int isCameraStopped() override;
  // The ids of the active unit models, each put at the front.
  void getActiveUnitsList(std::list<int>* out);
  void removeEffect(unsigned long id);
  void removeFireArrows();
  int isTransformVisible(unsigned long id);
  int IsPointVisible(D3DXVECTOR3* p);
  // The nearest registered source within its own range, its distance in
  // *distance; null and 1e10 when none.
  enEffect* getNearestSource(D3DXVECTOR3* p, float* distance);

  // --- Input, picking and camera control (x3dviewportinput.cpp).
  void updateMouseWorldPosition();
  enMeshInstance* FindClickedUnit(D3DXVECTOR3* from, D3DXVECTOR3* to, enMeshInstance* unused);
  void ForceMouseMove();
  void Zoom(float amount);
  void Scroll(int x, int y);
  void ScrollTo(int x, int y) {}
  void ProcessInput();
  void updateCamera() override;
  void setCenteringMode(int on);
  // The developer keys Q, E and J over "camPath.txt".
  void recordCameraPath();
  void playCameraPath();
  void playCameraSpline();

  // --- Borders, territories and markers (x3dviewportborders.cpp).
  void InitializeBorders();
  void InitializeSurfs();
  void BorderColorChanged(unsigned long id, COLOR first, COLOR second);
  void ChangeTerritoryColor(unsigned long id, COLOR first, COLOR second);
  void SetTerritoryMarkerVisibility(unsigned long id, int visible);
  void setMoveHighLight(std::list<enSimpleEffectsContainerData>* hexes);
  void animateBorder(int on, unsigned long id);
  void addStrategicArrow(D3DXVECTOR3* points, float value, unsigned long colour, unsigned long id);
  void changeHitPointsRepresentation(int unused);
  void switchVegetationTransparency(unsigned long id, int seeThrough);
  void CapitalColorChanged(enMeshInstance* capital, COLOR colour);

  // --- Access.
  enMap* getMap() const { return mMap; }
  enWorld* getWorld() const { return mWorld; }
  // The hooks of the loaded map; null without one.
  enMapScene* getScene() const { return mScene.get(); }
  enPlayer* getPlayer() const { return mPlayer; }
  enEditor* getEditor() const { return mEditor; }
  // The engine's first camera; null without one.
  static enCamera* camera();

  // --- Fields.
  int mMapLoaded = 0;
  std::unique_ptr<char[]> mMapName;
  enLightSourceList mLightSources;
  int mHoveredX = 0;
  int mHoveredY = 0;
  enTransform* mFollowed = nullptr;
  enTransform* mFollowed2 = nullptr;
  enBoundingBox* mVisibilityBox = nullptr;
  int mCentring = 0;
  int mCentringForbidden = 0;
  XLogicMap* mLogicMap = nullptr;
  enMap* mMap = nullptr;
  XCountryList* mCountries = nullptr;
  float mHoldTime = 0;
  D3DXVECTOR3 mMouseLandPoint{0, 0, 0};
  enWorld* mWorld = nullptr;
  enPlayer* mPlayer = nullptr;
  enEditor* mEditor = nullptr;
  enCommandData mCurrentCommand;
  // Answers the scene hooks, world view, land lighting, view source and
  // small-map source for the loaded map.
  std::unique_ptr<enMapScene> mScene;

  // --- Class-wide input state.
  static std::list<XPoint> _mouseHistory;
  static std::list<float> _dtHistory;
  static float _scrollDirection[2];
  static float _camSpeedCap;

 private:
  // Load's steps.
  void InitializeMap();
  void InitializePatchedWorld();
  void InitializeWater();
  void InitializeSky();
  void InitializeLighting();
  void InitializeForest();
  // Installs or removes the hooks of the loaded map.
  void installScene();
  void removeScene();
  // Empties and deletes the world, then removes the hooks of the map.
  void destroyWorld();
  // Feeds a node to the world tree, else as an outer object.
  void feedToWorld(enTransform* node);
};

}  // namespace Windows
