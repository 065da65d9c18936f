// The 3D game view: its life, map loading, the world's water, sky, lighting
// and forest, the per-frame drawing hooks, the hooks it installs and the
// menu demo mode.
#include "scene/view/x3dviewport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "dx8/sound/dsound_types.h"
#include "engine/base/resource.h"
#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/device/vertexshader.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/resource/resourcemanager.h"
#include "engine/sound/soundcontroller.h"
#include "engine/sound/soundmanager.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/mapfile.h"
#include "scene/base/random.h"
#include "scene/camera/camera.h"
#include "scene/map/map.h"
#include "scene/node/boundingbox.h"
#include "scene/node/effect.h"
#include "scene/node/effectsfactory.h"
#include "scene/view/viewgamescreen.h"
#include "scene/water/water.h"
#include "scene/world/mapscene.h"
#include "scene/world/world.h"
#include "ui/core/scrdata.h"

namespace Windows {

// Runs the 3D game view from creation to teardown and serves the renderer, the device and the game
// state with camera, map and light data. Load reads the map, builds a world with its scene hooks
// over it, then feeds water, sky and trees into that world; Cleanup takes the world down before
// the map it stands on. Each frame, onDraw advances the demo player and draws the editor, then
// renderWorld moves the sound listener, updates the lights and draws camera and world. Many of the
// hooks answer with neutral values while there is no map or camera.
X3DViewport* X3DViewport::World = nullptr;

namespace {

// Set at the end of the constructor and cleared in the destructor, so it can still find a view
// that Uninitialize has already taken out of World.
X3DViewport* gLiveView = nullptr;

constexpr EN_EFFECT_TYPE kWaterEffect{410};
constexpr EN_EFFECT_TYPE kSkyEffect{231};
constexpr EN_EFFECT_TYPE kSkyMotionEffect{217};
constexpr EN_EFFECT_TYPE kIslandsEffect{411};
constexpr EN_MATERIAL_TYPE kOuterWaterMaterial = 29;
constexpr EN_TEXTURE_TYPE kRenderTargetTexture = 8;
constexpr float kSkyMotion = 0.01f;
constexpr float kSkyDepthBias = 10000.0f;
constexpr int kSkyTextureSlot = 4;
// The outer water reaches at least this far beyond each edge of the land.
constexpr float kOuterWaterReach = 4000.0f;
// A step close to zero: new water and trees get a first update before they join the world, with
// hardly any time passing for them.
constexpr float kViewportFirstUpdate = 0.0001f;
// Vegetation types that are not planted.
constexpr uint32_t kUnplantedTrees[] = {319, 320};
// The land vertex shader and its register of height-above-sea alpha.
constexpr EN_VERTEXSHADER_TYPE kLandShader = 1;
constexpr int32_t kLandAlphaRegister = 90;
constexpr float kLandAlphaTop = 40.0f;
// 0.025 is 1 / 40, the reciprocal of kLandAlphaTop; change the two together to keep that relation.
constexpr float kLandAlphaScale = 0.025f;
// The visibility box in projected screen space.
const D3DXVECTOR3 kVisibleMin{-0.7f, -0.7f, 0.0f};
const D3DXVECTOR3 kVisibleMax{0.5f, 0.7f, 0.995f};
constexpr const char* kIntroMap = "intro.map";
constexpr const char* kIntroMusic = "intro.ogg 1000000 0 0";

// A value that differs between runs: the system's entropy mixed with the
// wall clock.
uint32_t runSeed() {
  // The standard lets random_device be deterministic, so the clock is mixed in. Both halves of its
  // count are folded in by XOR.
  std::random_device device;
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  return device() ^ static_cast<uint32_t>(now) ^ static_cast<uint32_t>(now >> 32);
}

// Hands a newly created node's reference back after the world took its own.
void releaseCreated(enTransform* node) {
  if (node) node->Release();
}

bool showIntro() {
  return enVelkorProfile::GetInt("Misc", "ShowIntro", 1) != 0;
}

}  // namespace

// A replaceable pointer that the constructor reads once per view. A function with a fixed result
// makes the random draws repeatable, and null means seed 0.
uint32_t (*X3DViewport::SeedSource)() = &runSeed;

// ---- Life ------------------------------------------------------------------

void X3DViewport::Initialize() {
  // A second call replaces the old view instead of leaving two.
  Uninitialize();
  World = new X3DViewport;
}

void X3DViewport::Uninitialize() {
  if (!World) return;
  X3DViewport* view = World;
  // World is cleared before the view goes down, so code that runs during Invalidate no longer
  // finds it there.
  World = nullptr;
  view->Invalidate();
}

X3DViewport* X3DViewport::live() {
  return gLiveView;
}

X3DViewport::X3DViewport() {
  // Restarts the shared scene generator, from which InitializeForest later draws the facing of the
  // trees.
  seedSceneRand(SeedSource ? SeedSource() : 0);
  mVisibilityBox = new enBoundingBox;
  mVisibilityBox->setCorners(kVisibleMin, kVisibleMax);
  mCurrentCommand.Type = kNoViewCommand;
  mCentringForbidden = enVelkorProfile::GetInt("misc", "CenteringIsNotAllowed", 0);
  setLightSources(&mLightSources);
  gLiveView = this;
}

X3DViewport::~X3DViewport() {
  // Cleanup already frees the world, the scene and the map, so the delete below meets a null
  // pointer.
  Cleanup();
  delete mMap;
  mMap = nullptr;
  SAFE_RELEASE(mVisibilityBox);
  mMapName.reset();
  destroyPlayer();
  destroyEditor();
  mLightSources.clear();
  // Only takes back what is still this view's own: a newer view may have installed its light list,
  // or become the live view, in the meantime.
  if (lightSources() == &mLightSources) setLightSources(nullptr);
  if (gLiveView == this) gLiveView = nullptr;
}

enCamera* X3DViewport::camera() {
  return firstCamera();
}

// ---- Hooks of the loaded map ----------------------------------------------

void X3DViewport::installScene() {
  // The scene is built from the current map, camera and world pointers, so it has to be made anew
  // for each world and removed before the map or the world is deleted.
  mScene = std::make_unique<enMapScene>(mMap, camera(), mWorld);
  setSceneHooks(mScene.get());
}

void X3DViewport::removeScene() {
  if (!mScene) return;
  // The global hook is cleared before the scene is freed, and only if it still points to this
  // scene.
  if (sceneHooks() == mScene.get()) setSceneHooks(nullptr);
  mScene.reset();
}

void X3DViewport::destroyWorld() {
  if (!mWorld) return;
  // Nodes leave the tree while the hooks still answer for it.
  mWorld->CleanUp();
  // The scene was given the world's pointer, so it goes before the world does.
  removeScene();
  delete mWorld;
  mWorld = nullptr;
}

void X3DViewport::feedToWorld(enTransform* node) {
  if (!mWorld || !node) return;
  // A node that the tree does not take becomes an outer object, so it still belongs to the world.
  if (!mWorld->feedTree(node)) mWorld->addOuterObject(node);
}

// ---- Loading ---------------------------------------------------------------

void X3DViewport::Load(const char* name) {
  if (enEngine::theEngine && enEngine::theEngine->mSoundController)
    enEngine::theEngine->mSoundController->flushPlayList();
  // Forgets the logic map of the previous game. ConnectToLogic therefore has to come after Load,
  // or its map would be dropped here.
  mLogicMap = nullptr;
  const size_t length = name ? std::strlen(name) : 0;
  // A null name is stored as an empty string, so the comparison and the file lookup below have
  // text to read.
  mMapName = std::make_unique<char[]>(length + 1);
  if (length) std::memcpy(mMapName.get(), name, length);
  mMapName[length] = '\0';

  // The order matters: the map gives the sizes, sea level and textures, and the patched world must
  // stand before water, sky and trees can be fed to it.
  InitializeMap();
  InitializePatchedWorld();
  InitializeWater();
  InitializeSky();
  InitializeLighting();
  InitializeSurfs();
  InitializeForest();

  if (enResourceManager* cache = engineResources()) cache->flushUnused();
  enCamera* cam = camera();
  if (cam) {
    cam->resetEffectsAndScripts();
    cam->resetTrackerData();
    // Added after the camera's effects were reset, which would otherwise come after it. The
    // comparison is exact, including case: "Islands4.map" does not match.
    if (std::strcmp(mMapName.get(), "islands4.map") == 0) {
      enEffectParameters zero{};
      cam->apiAddEffect(kIslandsEffect, &zero);
    }
  }
  if (enDevice* device = engineDevice()) {
    const float* b = mMap->mBackground;
    device->setClearColor(D3DCOLORVALUE{b[0], b[1], b[2], b[3]});
    if (enVertexShader* land = device->vertexShader(kLandShader)) {
      enVertexShader::Constant* slot = nullptr;
      // Looks for the entry that already holds register 90; failing that, the first free one
      // (negative register) is used. A match found later replaces a free entry found earlier, so
      // loading another map rewrites the same entry instead of using up a second one.
      for (enVertexShader::Constant& k : land->mConstants)
        if (k.reg == kLandAlphaRegister || (!slot && k.reg < 0)) slot = &k;
      if (slot) {
        slot->reg = kLandAlphaRegister;
        // With a sea level of 10 the constant is {0, 30, 0.025, 1}. It depends on the map, so each
        // Load writes it again.
        const float value[4] = {0.0f, kLandAlphaTop - mMap->mSeaLevel, kLandAlphaScale, 1.0f};
        std::memcpy(slot->value, value, sizeof value);
      }
    }
  }
  if (enRenderer* renderer = engineRenderer()) renderer->initializeWaterSolver();
  if (enEngine::theEngine && enEngine::theEngine->mInput)
    enEngine::theEngine->mInput->flushBuffers();
  // Set last, once every step has run; Unload and Cleanup set it back to 0 before they take
  // anything down.
  mMapLoaded = 1;
}

void X3DViewport::InitializeMap() {
  // The old world stands on the old map: it goes first.
  destroyWorld();
  delete mMap;
  // The map object is made even if the file cannot be read, so the later steps can use mMap
  // without a null test.
  mMap = new enMap;
  // The container and the reader report what they cannot read; the land
  // then stays empty.
  XMap file;
  if (file.Assign(mMapName.get())) {
    MyFileStream* stream = file.GetPhysicMapStream();
    mMap->Load(stream);
    delete stream;
  }
  file.Release();
}

void X3DViewport::InitializePatchedWorld() {
  // Finds nothing to do during Load, where InitializeMap has already removed the old world; it
  // matters when the method is called on its own.
  destroyWorld();
  mWorld = new enWorld;
  // Sits between making the world and building its tree, because the scene needs the world's
  // pointer and initializeTree needs the scene.
  installScene();
  mWorld->initializeTree(mScene.get());
}

void X3DViewport::InitializeWater() {
  const int columns = mMap->patchColumns();
  const int rows = mMap->patchRows();
  // An empty land has no patches; leaving here also avoids a division by zero in the patch sizes
  // below.
  if (columns <= 0 || rows <= 0) return;
  const float extentX = mMap->extentX();
  const float extentZ = mMap->extentZ();
  const float cw = extentX / static_cast<float>(columns);
  const float ch = extentZ / static_cast<float>(rows);
  const float level = mMap->mSeaLevel;
  // The last step for inner and outer water alike. It gives back the creation reference, so the
  // world's own reference keeps the surface from then on and the caller must not use w afterwards.
  const auto feedWater = [this](enWaterSurface* w) {
    w->setType(kWaterEffect);
    w->apiUpdate(kViewportFirstUpdate);
    if (!mWorld->feedWater(w)) mWorld->addOuterObject(w);
    releaseCreated(w);
  };
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      // One surface per land patch, all at sea level.
      auto* w = new enWaterSurface(mMap);
      w->Initialize(level, cw, ch, i, j, mMap->mWaterTexture);
      feedWater(w);
    }

  // Rounds the reach up to whole patches, so the outer water lines up with the patch size. With
  // patches 300 wide, 4000 / 300 gives 13, plus 1 is 14, and the ring reaches 14 * 300 = 4200
  // beyond the land.
  const int nx = static_cast<int>(kOuterWaterReach / cw) + 1;
  const int ny = static_cast<int>(kOuterWaterReach / ch) + 1;
  const float ox = static_cast<float>(nx) * cw;
  const float oz = static_cast<float>(ny) * ch;
  struct Ring {
    float x1, z1, x2, z2;
    int across, deep;
  };
  // Eight rectangles around the land, clockwise from the corner at -x, +z. The land runs from 0 to
  // extentX in x and from 0 down to -extentZ in z, hence the minus signs. across and deep are the
  // size of each rectangle in patches: corners take nx by ny, sides take the land's own count
  // along the shared edge.
  const Ring ring[8] = {
      {-ox, oz, 0, 0, nx, ny},
      {0, oz, extentX, 0, columns, ny},
      {extentX, oz, extentX + ox, 0, nx, ny},
      {extentX, 0, extentX + ox, -extentZ, nx, rows},
      {extentX, -extentZ, extentX + ox, -(extentZ + oz), nx, ny},
      {0, -extentZ, extentX, -(extentZ + oz), columns, ny},
      {-ox, -extentZ, 0, -(extentZ + oz), nx, ny},
      {-ox, 0, 0, -extentZ, nx, rows},
  };
  for (const Ring& r : ring) {
    auto* w = new enWaterSurface(mMap);
    const D3DXVECTOR3 from(r.x1, level, r.z1), to(r.x2, level, r.z2);
    w->Initialize(&from, &to, mMap->mOuterWaterTexture, static_cast<float>(r.across),
                  static_cast<float>(r.deep));
    w->setMaterialTypeAll(kOuterWaterMaterial);
    feedWater(w);
  }
}

void X3DViewport::InitializeSky() {
  // The sky is made by adding it to a throwaway holder and looking it up there by type.
  auto* holder = new enDummyEffect;
  holder->apiAddEffect(kSkyEffect, nullptr);
  enEffect* sky = holder->apiFindEffect(kSkyEffect, 0);
  if (sky) {
    enEffectParameters motion{};
    motion.speed = kSkyMotion;
    sky->apiAddEffect(kSkyMotionEffect, &motion);
    // This reference keeps the sky alive when the holder drops it. Once the sky is an outer object
    // of the world, the Release below gives the reference back.
    sky->AddRef();
    sky->ShadingGroup.textures[kSkyTextureSlot] = mMap->mSkyTexture;
    holder->apiRemoveEffect(sky);
    // The middle of the land, one unit below sea level; z is negative because the land extends
    // towards -z.
    sky->setLocalPosition(mMap->extentX() / 2, mMap->mSeaLevel - 1.0f, -mMap->extentZ() / 2);
    sky->ShadingGroup.depthBias = kSkyDepthBias;
    mWorld->addOuterObject(sky);
    sky->Release();
  }
  holder->Release();
}

void X3DViewport::InitializeLighting() {
  // The second camera takes the map's light direction as its position, with sign and length
  // unchanged, unlike the scene's copy below.
  if (enCamera* shadows = secondCamera())
    shadows->setLocalPosition(mMap->mLightDirection[0], mMap->mLightDirection[1],
                              mMap->mLightDirection[2]);
  enSceneDescription* scene = enEngine::theEngine ? enEngine::theEngine->mScene : nullptr;
  if (!scene) return;
  D3DXVECTOR3 d(mMap->mLightDirection[0], mMap->mLightDirection[1], mMap->mLightDirection[2]);
  // Only the direction counts for the scene: (3, -4, 0) becomes (0.6, -0.8, 0) here and is stored
  // reversed as (-0.6, 0.8, 0).
  D3DXVec3Normalize(&d, &d);
  // The map gives the way the light shines; the shaders want the way to it.
  scene->lightDirection[0] = -d.x;
  scene->lightDirection[1] = -d.y;
  scene->lightDirection[2] = -d.z;
  scene->landMaterial = mMap->mLightColours;
  for (int i = 0; i < 4; ++i) scene->colour[i] = mMap->mLightColour[i];
}

void X3DViewport::InitializeForest() {
  for (const enEffectPersistentInstance& tree : mMap->mVegetation) {
    if (std::find(std::begin(kUnplantedTrees), std::end(kUnplantedTrees), tree.type) !=
        std::end(kUnplantedTrees))
      continue;
    enEffect* e = effectsFactory()->apiAddEffect(EN_EFFECT_TYPE{static_cast<int32_t>(tree.type)},
                                                 nullptr, nullptr);
    // A type the factory cannot make is skipped, and the rest of the forest is still planted.
    if (!e) continue;
    e->setLocalPosition(&tree.position);
    e->apiUpdate(kViewportFirstUpdate);
    // Each tree looks at a random point near its own position, which varies the facing. The three
    // draws are separate statements because C++ leaves the order of function arguments open, and
    // the same seed should give the same forest.
    const float rx = sceneRandUnit();
    const float ry = sceneRandUnit();
    const float rz = sceneRandUnit();
    const D3DXVECTOR3 target(tree.position.x + rx, tree.position.y + ry, tree.position.z + rz);
    const D3DXVECTOR3 up(0, 1, 0);
    e->setLocalOrientationLandRelative(&target, &up);
    // Feeding comes before the release: the world must hold its own reference before the creation
    // reference goes.
    feedToWorld(e);
    releaseCreated(e);
  }
}

void X3DViewport::Reload() {
  if (!mMapName) return;
  if (!mMapName[0]) {
    QN_assert_failed("strlen(getCurrentMapName())", "Original_Source/cpp/X3DViewport", __LINE__);
    return;
  }
  if (!mMap) return;
  XMap file;
  if (file.Assign(mMapName.get())) {
    MyFileStream* stream = file.GetPhysicMapStream();
    // Reads into the existing map object, so the world and the scene that hold its pointer stay in
    // place. The sky, lighting and forest steps of Load do not run again.
    mMap->reLoad(stream);
    delete stream;
  }
  file.Release();
}

void X3DViewport::Unload() {
  mMapLoaded = 0;
  // Cleanup leaves the demo player alone, so Unload removes it itself.
  destroyPlayer();
  Cleanup();
}

void X3DViewport::ConnectToLogic(XLogicMap* map, XCountryList* countries, bool borders) {
  // Only the pointers are kept; CleanupMapData later drops the logic map without deleting it.
  mLogicMap = map;
  mCountries = countries;
  if (borders) InitializeBorders();
}

void X3DViewport::Cleanup() {
  mMapLoaded = 0;
  destroyWorld();
  // The world has just been destroyed, so pointers to followed objects must not outlive it.
  mFollowed = mFollowed2 = nullptr;
  CleanupGameData();
  CleanupMapData();
}

void X3DViewport::CleanupMapData() {
  // After Cleanup's destroyWorld there is no world left, so this part works only when the method
  // is called on its own.
  if (mWorld) {
    mWorld->removeOuterObjects();
    mWorld->removeAllEffectsOfType(kWaterEffect);
  }
  // The scene was built on mMap and has to go before the map is deleted.
  removeScene();
  delete mMap;
  mMap = nullptr;
  mLogicMap = nullptr;
}

// ---- The frame -------------------------------------------------------------

int X3DViewport::onDraw() {
  // Advances the player before anything is drawn, so the frame shows the state it has just set.
  if (mPlayer) mPlayer->apiUpdate(scaledFrameTime());
  drawEditor();
  renderWorld(1);
  return XWin::onDraw();
}

void X3DViewport::renderWorld(int mainPass) {
  // Timers, sound, lights and camera advance only in the main pass. Further passes in the same
  // frame just draw the world, or time would run more than once per frame.
  if (mainPass) {
    const float dt = scaledFrameTime();
    if (mHoldTime > 0) mHoldTime -= dt;
    enCamera* cam = camera();
    if (cam) {
      IDirectSound3DListener* listener = nullptr;
      enSoundManager* sound = enEngine::theEngine ? enEngine::theEngine->mSoundManager : nullptr;
      if (sound && sound->Get3DListenerInterface(&listener) >= 0 && listener) {
        D3DXVECTOR3 p;
        cam->getWorldPosition(&p);
        D3DXMATRIX m;
        cam->getWorldTransform(&m);
        listener->SetPosition(p.x, p.y, p.z, DS3D_DEFERRED);
        // The third row of the matrix is the camera's forward axis and the second its up axis.
        // Both calls are deferred, so position and orientation take effect together at the commit.
        listener->SetOrientation(m._31, m._32, m._33, m._21, m._22, m._23, DS3D_DEFERRED);
        listener->CommitDeferredSettings();
        // Get3DListenerInterface hands out a counted reference, which is returned each frame.
        listener->Release();
      }
    }
    // A source may leave the list while it updates.
    const std::list<enViewLight*> sources = mLightSources.sources();
    for (enViewLight* s : sources)
      if (enEffect* e = s->lightEffect()) e->apiUpdate(dt);
    if (cam) cam->Draw();
  }
  if (mWorld) mWorld->Draw(mainPass);
}

int X3DViewport::onResize() {
  const XScrData* s = XScrData::GetScreenData();
  if (!s) return 0;
  MoveTo(s->viewLeft, s->viewTop);
  // The right and bottom edges are derived from mLeft and mTop, so the move has to come first.
  mRight = mLeft + s->viewWidth;
  mBottom = mTop + s->viewHeight;
  return 0;
}

// ---- The menu demo ---------------------------------------------------------

void X3DViewport::beginMenuDemoMode() {
  // endMenuDemoMode tests the same setting, so with the intro switched off neither call touches
  // the map or the engine's settings.
  if (!showIntro()) return;
  Cleanup();
  Load(kIntroMap);
  // The map's reader has said why there is no land; with no land there is
  // nothing to play the demo on.
  if (!mMap || mMap->patchColumns() <= 0) return;
  if (enCamera* cam = camera()) {
    // Land following is off while the start pose is written and goes back on afterwards.
    cam->setLandFollowingMode(0);
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, kDemoCameraYaw, kDemoCameraPitch, kDemoCameraRoll);
    m._41 = kDemoCameraPosition[0];
    m._42 = kDemoCameraPosition[1];
    m._43 = kDemoCameraPosition[2];
    cam->setLocalTransform(&m);
    cam->setLandFollowingMode(1);
  }
  createPlayer();
  if (enEngine* engine = enEngine::theEngine) {
    if (enSoundController* music = engine->mSoundController) {
      music->flushPlayList();
      music->addPlayListEntry(kIntroMusic);
      // A list of exactly one entry means the intro piece is the only one, so the play position is
      // set to it; a longer list keeps its position.
      if (music->mPlayList.size() == 1) music->mPlayListPos = music->mPlayList.begin();
    }
    // Switched off for the demo only; endMenuDemoMode calls restoreGamePlaySettings afterwards.
    engine->mParams.DrawFireArrows = 0;
    engine->mParams.DrawHitpoints = 0;
  }
}

void X3DViewport::endMenuDemoMode() {
  if (!showIntro()) return;
  destroyPlayer();
  Cleanup();
  if (enEngine::theEngine) enEngine::theEngine->restoreGamePlaySettings();
}

void X3DViewport::createPlayer() {
  // A repeated call replaces the player, so its script starts afresh and the old one is not
  // leaked.
  destroyPlayer();
  mPlayer = new enPlayer(this);
  mPlayer->Initialize();
}

void X3DViewport::destroyPlayer() {
  delete mPlayer;
  mPlayer = nullptr;
}

// ---- The game state's view hooks ------------------------------------------

const char* X3DViewport::GetLoadedMapName() {
  // mMapName keeps its text after Cleanup, so the map object decides whether a name is reported.
  return mMap ? mMapName.get() : nullptr;
}

void X3DViewport::GetMapSize(int& cellsWide, int& cellsHigh, float& cellWidth, float& cellDepth) {
  cellsWide = mMap ? static_cast<int>(mMap->mGridWidth) : 0;
  cellsHigh = mMap ? static_cast<int>(mMap->mGridHeight) : 0;
  cellWidth = mMap ? mMap->mColumnSpacing : 0.0f;
  cellDepth = mMap ? mMap->mRowSpacing : 0.0f;
}

void X3DViewport::SetLandFollowingMode(int on) {
  if (enCamera* cam = camera()) cam->setLandFollowingMode(on);
}

void X3DViewport::SetCamera(float yaw, float pitch, float roll, float x, float y, float z) {
  enCamera* cam = camera();
  if (!cam) return;
  D3DXMATRIX m;
  // The rotation fills the upper 3x3 part and leaves the fourth row for the position, as D3DX
  // matrices multiply row vectors.
  D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
  m._41 = x;
  m._42 = y;
  m._43 = z;
  cam->setLocalTransform(&m);
}

// The mini map belongs to the game screen, which draws it from its own
// state.
void X3DViewport::HighlightCountries(const myList<XCountry*>& countries) {
  if (XViewGameScreen::theScreen) XViewGameScreen::theScreen->HighlightCountries(countries);
}
void X3DViewport::InitSmallMap(const char* mapName) {
  if (XViewGameScreen::theScreen) XViewGameScreen::theScreen->InitSmallMap(mapName);
}

// ---- The renderer's view hooks --------------------------------------------

bool X3DViewport::gameScreen() {
  return XViewGameScreen::theScreen != nullptr;
}

float X3DViewport::waterLevel() {
  return mMap ? mMap->mSeaLevel : 0.0f;
}

void X3DViewport::patchScale(float* x, float* y) {
  float width = 0, depth = 0;
  // Gives the reciprocals of the patch size: a patch of 50 by 25 yields 0.02 and 0.04. Without a
  // scene or with a size of zero both are 1, which avoids dividing by zero.
  if (mScene && mScene->landPatchSize(&width, &depth) && width > 0 && depth > 0) {
    *x = 1.0f / width;
    *y = 1.0f / depth;
  } else {
    *x = *y = 1.0f;
  }
}

void X3DViewport::setViewport(const D3DVIEWPORT8& viewport, float fov, float nearPlane,
                              float farPlane) {
  if (enCamera* cam = camera()) cam->apiSetViewPort(&viewport, fov, nearPlane, farPlane);
}

void X3DViewport::viewMatrix(D3DXMATRIX* out) {
  // Without a camera the identity is written, so out is filled either way; the projection and
  // local transform queries do the same.
  if (enCamera* cam = camera())
    *out = cam->viewMatrix();
  else
    D3DXMatrixIdentity(out);
}

void X3DViewport::projectionMatrix(D3DXMATRIX* out) {
  if (enCamera* cam = camera())
    *out = cam->projectionMatrix();
  else
    D3DXMatrixIdentity(out);
}

void X3DViewport::setProjectionMatrix(const D3DXMATRIX& m) {
  // Overwrites the camera's matrix directly, without going through apiSetViewPort.
  if (enCamera* cam = camera()) cam->mProjection = m;
}

void X3DViewport::localTransform(D3DXMATRIX* out) {
  if (enCamera* cam = camera())
    cam->getLocalTransform(out);
  else
    D3DXMatrixIdentity(out);
}

void X3DViewport::setLocalTransform(const D3DXMATRIX& m, bool pure) {
  enCamera* cam = camera();
  if (!cam) return;
  if (pure)
    cam->pureSetLocalTransform(&m);
  else
    cam->setLocalTransform(&m);
}

void X3DViewport::updateClipPlanes() {
  if (enCamera* cam = camera()) cam->UpdateClipPlanes();
}

enTexture* X3DViewport::createRenderTarget(unsigned side) {
  return CreateResourceTexture(kRenderTargetTexture, side, side);
}

IDirect3DSurface8* X3DViewport::createDepthSurface(unsigned side) {
  enDevice* device = engineDevice();
  IDirect3DDevice8* d3d = device ? device->device() : nullptr;
  IDirect3DSurface8* surface = nullptr;
  // Both a missing device and a failed creation give null. On success the caller owns the new
  // surface's reference.
  if (!d3d ||
      d3d->CreateDepthStencilSurface(side, side, D3DFMT_D16, D3DMULTISAMPLE_NONE, &surface) < 0)
    return nullptr;
  return surface;
}

enTexture* X3DViewport::image(const char* name) {
  enResourceManager* cache = engineResources();
  if (!cache || !name) return nullptr;
  enResource* found = nullptr;
  if (cache->GetResource(name, &found, 0, true) < 0 || !found) {
    SAFE_RELEASE(found);
    return nullptr;
  }
  // On success the reference from the cache passes to the caller. A resource that is not a texture
  // is released here, since the caller gets null and could not do it.
  auto* texture = dynamic_cast<enTexture*>(found);
  if (!texture) found->Release();
  return texture;
}

HRESULT X3DViewport::renderEffect(enEffect* effect) {
  return effect ? effect->apiRenderEffect() : 0;
}

// ---- The device's light-source query --------------------------------------

bool X3DViewport::nearestLight(const float position[3], enNearestLight* out) {
  D3DXVECTOR3 p(position[0], position[1], position[2]);
  float distance = 0;
  // The search yields only the effect, so the loop looks for the light that owns it to read colour
  // and attenuation. If there is no source, or no light in the list owns the effect, the answer is
  // false and out stays untouched.
  enEffect* effect = getNearestSource(&p, &distance);
  if (!effect) return false;
  for (enViewLight* s : mLightSources.sources()) {
    if (s->lightEffect() != effect) continue;
    D3DXVECTOR3 at;
    effect->getWorldPosition(&at);
    out->position[0] = at.x;
    out->position[1] = at.y;
    out->position[2] = at.z;
    float colour[4];
    s->lightColour(colour);
    out->colour = D3DCOLORVALUE{colour[0], colour[1], colour[2], colour[3]};
    s->lightAttenuation(out->attenuation);
    out->distance = distance;
    return true;
  }
  return false;
}

}  // namespace Windows
