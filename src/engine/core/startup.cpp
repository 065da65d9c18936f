// The engine's start-up in its fixed order, its shutdown, and the device
// host through which the device wrapper reaches the engine.
#include <cmath>

#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/device/devicehost.h"
#include "engine/device/texture.h"
#include "engine/input/input.h"
#include "engine/mesh/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"
#include "engine/sound/soundbuffer.h"
#include "engine/sound/soundcontroller.h"
#include "engine/sound/soundmanager.h"
#include "engine/text/font.h"
#include "engine/text/textstring.h"
#include "platform/base/logging.h"
#include "platform/base/stubs.h"

namespace Windows {

namespace {

// Builds the engine's subsystems one after another in enEngine::Initialize, where each stage uses
// pointers stored by earlier ones: timer, archives and resource manager, device, cursor, input,
// renderer, scene, then sound. The device wrapper calls back through EngineDeviceHost, which
// forwards to the engine's fields and methods. Such calls can come while start-up is still under
// way, so several of them test for objects that do not exist yet. The gr methods at the end pass
// the release, restore, destroy and create of device objects on to the resource manager.
constexpr const char* kArchivePattern = "data\\*.dat";
constexpr const char* kOverridesFile = "data\\overrides.dat";
constexpr const char* kWarmUpSound = "mortar_plazmaball_explode.wav";
constexpr const char* kCursorPicture = "cursor_pointer.tga";
constexpr EN_MATERIAL_TYPE kCursorPreset = 4;
constexpr unsigned long kPriorityLevel = 2;
constexpr const char* kSystemFont = "systemfont10.fnt";
constexpr DWORD kInfoColour = 0x5000FF00;

// The engine as the device wrapper sees it.
class EngineDeviceHost : public enDeviceHost {
 public:
  explicit EngineDeviceHost(enEngine* engine) : mEngine(engine) {}
  HWND window() override { return mEngine->mWindow; }
  void setWindow(HWND window) override { mEngine->mWindow = window; }
  void pause() override { mEngine->Pause(1); }
  void resume() override { mEngine->Pause(0); }
  void releaseDeviceObjects() override { mEngine->grReleaseDeviceObjects(); }
  void restoreDeviceObjects() override { mEngine->grRestoreDeviceObjects(); }
  void displayChanged(UINT width, UINT height) override {
    mEngine->mDisplayChanged = 1;
    mEngine->toolkit()->onChangeResolution(width, height);
    // Drops the smoothing history so that the time a mode change takes is not averaged into the
    // frame steps.
    if (mEngine->mTimer) mEngine->mTimer->resetHistory();
  }
  bool foreground() override { return mEngine->mActive != 0; }
  void setForeground() override { mEngine->mActive = 1; }
  void acquireInput() override { mEngine->SetAcquire(1); }
  void quitRequested() override { mEngine->quitRequested(); }
  void rebuildTextureTables() override {
    enTexture::InitializeUsageSpecifiers();
    enSurface::InitializeUsageSpecifiers();
  }
  void resizeTextures(UINT depth, UINT resolution) override {
    enTexture::setTextureOptions(depth, resolution);
    // The surface depth is a flag, not a bit count: 16 gives 0 and any other depth, such as 32,
    // gives 1.
    enSurface::SurfacesBitDepth = depth == 16 ? 0 : 1;
    if (mEngine->mResourceManager) mEngine->mResourceManager->resizeTextures();
  }
  // The top level of the cursor image from the cache, with a reference of
  // its own; the cache keeps the texture.
  IDirect3DSurface8* cursorSurface(const char* file) override {
    if (!mEngine->mResourceManager) return nullptr;
    enResource* resource = nullptr;
    // Only S_OK passes the test below; other success codes are refused even if a resource came
    // back, whereas reloadSoftwareCursor accepts any non-negative result.
    const HRESULT hr = mEngine->mResourceManager->GetResource(file, &resource, 0, true);
    IDirect3DSurface8* surface = nullptr;
    // A missing image keeps the cursor as it is (not the placeholder).
    if (hr == S_OK && resource && resource->mKind == EN_RESOURCE_TEXTURE) {
      auto* texture = static_cast<enTexture*>(resource);
      // Only a two-dimensional texture has a top surface to show.
      if (texture->mTexture && texture->mType < EN_TEXTURE_TYPE_COUNT &&
          enTexture::UsageSpecifiers[texture->mType].kind == 0)
        static_cast<IDirect3DTexture8*>(texture->mTexture)->GetSurfaceLevel(0, &surface);
    }
    // Gives back the GetResource reference on the rejected paths too. GetSurfaceLevel added a
    // separate one to the surface, which the caller must release.
    if (resource) resource->Release();
    return surface;
  }
  const enSceneDescription* scene() override { return mEngine->mScene; }
  void reloadSoftwareCursor(const char* file) override {
    if (!mEngine->mCursor || !mEngine->mResourceManager) return;
    enResource* found = nullptr;
    // The kind test guards the cast; a resource of another kind leaves the cursor's texture alone
    // and is just released.
    if (mEngine->mResourceManager->GetResource(file, &found, 0, true) >= 0 && found &&
        found->mKind == EN_RESOURCE_TEXTURE)
      mEngine->mCursor->Replace1stTexture(static_cast<enTexture*>(found));
    SAFE_RELEASE(found);
  }

 private:
  // Borrowed: the engine creates this host with itself as the argument and must outlive it.
  enEngine* mEngine;
};

}  // namespace

void enEngine::loadSystemFont() {
  enResource* font = nullptr;
  mResourceManager->GetResource(kSystemFont, &font, 0, true);
  // The new font is fetched before the old one is released, so if both are the same cached object
  // its count does not pass through zero. A failed load still drops the old font.
  SAFE_RELEASE(Font10);
  // On success the reference from GetResource moves into Font10, so it is not released here. A
  // null or a resource that is no font gives null, and the branch below releases what was fetched.
  Font10 = dynamic_cast<enFont*>(font);
  if (!Font10) {
    SAFE_RELEASE(font);
    return;
  }
  // The statistics overlay's lines.
  for (enString*& s : Info) {
    // Releasing the old string first lets this method run again for a reload. Slots without a
    // string are skipped by infoLine when the overlay is drawn.
    SAFE_RELEASE(s);
    if (CreateResourceString(&s, Font10) >= 0) s->setColor(kInfoColour);
  }
}

int enEngine::Initialize() {
  CoInitialize(nullptr);
  startupWindowMessages();
  // Has to come before the first use of mParams, which supplies the time scale, screen mode,
  // resolution, camera limits and sound options below.
  ReadInitializationParameters();

  mTimer = new enTimer;
  // The clock must be chosen before the timer starts, because TimerCommand keeps separate base
  // times for the counter and the millisecond clock.
  enTimer::Initialize(1);
  enTimer::apiStartTimer();
  enTimer::TimeScale = mParams.timeScale;
  setEngineTimer(mTimer);
  XSmartLog::WriteInfo("Timer initialized");

  hooks()->initializeScriptSets();
  hooks()->initializeUnitDescriptions();

  // The loaders are registered before the resource manager exists, hence before the first
  // GetResource.
  registerTextureLoaders();
  registerMeshLoaders();
  registerFontLoader();
  mFileSystem = new enFileSystemManager(kArchivePattern);
  XSmartLog::WriteInfo("FileSystemManager created");
  mFileSystem->OpenOverridesFile(kOverridesFile);
  mResourceManager = new enResourceManager(mFileSystem);
  setEngineResources(mResourceManager);
  XSmartLog::WriteInfo("ResourceManager created");

  mDeviceHost = new EngineDeviceHost(this);
  mDevice = new enDevice(mDeviceHost);
  // A supplied Direct3D object has to be handed over before Initialize.
  if (mInjectedD3D) mDevice->useDirect3D(mInjectedD3D);
  // The engine's device before Initialize: the texture tables it rebuilds
  // ask that device for formats.
  setEngineDevice(mDevice);
  enEngineInitializeParams creation;
  creation.instance = mInstance;
  creation.fullScreen = static_cast<DWORD>(mParams.FullScreen);
  mDevice->Initialize(&creation);
  toolkit()->onChangeResolution(static_cast<unsigned long>(mParams.Width),
                                static_cast<unsigned long>(mParams.Height));
  mRunning = 1;
  mCursor = new enComplexSprite;

  resetDeviceFromSettings();
  // Follows the reset because a Direct3D reset loses the device's states.
  mDevice->SetDeviceDefaultState();

  // A missing picture leaves the cursor without one.
  enResource* picture = nullptr;
  const HRESULT loaded = mResourceManager->GetResource(kCursorPicture, &picture, 0, true);
  enTexture* cursorTexture = loaded >= 0 && picture && picture->mKind == EN_RESOURCE_TEXTURE
                                 ? static_cast<enTexture*>(picture)
                                 : nullptr;
  mCursor->Initialize(cursorTexture, nullptr);
  mCursor->setMaterialType(kCursorPreset);
  SAFE_RELEASE(picture);

  mInput = new enInput;
  if (mInjectedInput) mInput->useDirectInput(mInjectedInput);
  // mWindow can be set through the device host, so the device is brought up before input and
  // sound, which both take the window.
  mInput->initialize(mWindow, mInstance);

  mRenderer = new enRenderer;
  mRenderer->setDevice(mDevice);
  setEngineRenderer(mRenderer);
  mRenderer->Initialize();
  // Passes the address rather than the value, so a later change to the setting is visible through
  // the pointer; mParams must stay in place.
  setDrawHitpointsSwitch(&mParams.DrawHitpoints);
  XSmartLog::WriteInfo("Renderer initialized");

  hooks()->initializeView();
  hooks()->createEffectsFactory();
  hooks()->createFirstCamera();
  const float limits[4] = {mParams.CameraMinHeight, mParams.CameraMaxHeight, mParams.CameraMinPitch,
                           mParams.CameraMaxPitch};
  hooks()->setCameraLimits(limits);

  mScene = new enSceneDescription;
  InitializeMaterial(&mScene->landMaterial, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0, 0, 0);
  const float colour[4] = {0.0f, 0.0f, 0.7f, 0.0f};
  for (int i = 0; i < 4; ++i) mScene->colour[i] = colour[i];
  // Scales the direction (1, 0.8, 0) to unit length: the root of 1.64 is about 1.281, giving about
  // (0.781, 0.625, 0).
  const float length = std::sqrt(1.0f + 0.8f * 0.8f);
  mScene->lightDirection[0] = 1.0f / length;
  mScene->lightDirection[1] = 0.8f / length;
  mScene->lightDirection[2] = 0.0f;

  toolkit()->setLastTop(nullptr);

  mSoundManager = new enSoundManager;
  mSoundManager->Initialize(mWindow, kPriorityLevel, 2, static_cast<unsigned long>(mParams.Quality),
                            16);
  mSoundManager->mUseHardware = mParams.UseHardware;
  hooks()->createSecondCamera();
  mSoundController = new enSoundController;

  // ApplySettings gets a copy, so its argument does not alias mParams while it runs.
  enEngineParams copy = mParams;
  ApplySettings(&copy);

  loadSystemFont();

  enResource* sound = nullptr;
  mResourceManager->GetResource(kWarmUpSound, &sound, 0, true);
  if (sound && sound->mKind == EN_RESOURCE_SOUNDBUFFER) {
    enSoundContext& c = soundContext();
    // The shared effects volume is lowered only around this one Play and FullStop, so the sound
    // runs through playback unheard; it must be put back before other effects play.
    const LONG saved = c.effectsVolume;
    c.effectsVolume = kSilentDeviceVolume;
    unsigned long handle = static_cast<unsigned long>(-1);
    auto* buffer = static_cast<enSoundBuffer*>(sound);
    buffer->Play(&handle, 0, 0);
    buffer->FullStop();
    c.effectsVolume = saved;
  }
  if (sound) sound->Release();

  // Comes last, so the handler finds the subsystems above already built.
  MsgProc(nullptr, 0x1C, 1, 0);
  return 0;
}

void enEngine::grCleanup() {
  mRunning = 0;
  // The null test lets this run when start-up never reached the device.
  if (mDevice) mDevice->Cleanup3DEnvironment();
}

int enEngine::grReleaseDeviceObjects() {
  // In the buffer classes this frees only default-pool objects, the ones a device reset requires
  // to be gone; the destroy call below frees them in any pool.
  if (mResourceManager) mResourceManager->grReleaseDeviceObjects();
  return 0;
}

int enEngine::grRestoreDeviceObjects() {
  if (mResourceManager) mResourceManager->grRestoreDeviceObjects();
  return 0;
}

int enEngine::grDestroyDeviceObjects(int flag) {
  if (mResourceManager) mResourceManager->grDestroyDeviceObjects(flag);
  return 0;
}

int enEngine::grCreateDeviceObjects(int flag) {
  // Buffers refill their contents from memory only when the flag is non-zero.
  if (mResourceManager) mResourceManager->grCreateDeviceObjects(flag);
  return 0;
}

}  // namespace Windows
