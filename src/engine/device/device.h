// The device wrapper: the engine's only way to the Direct3D 8 device. It
// chooses the display mode, creates and resets the device, and keeps a
// mirror of every state it has sent, so that redundant calls are skipped
// and counted and the whole state can be sent again after a reset. It owns
// the material presets and the shader set-ups, and draws shading groups.
#pragma once

#include <array>
#include <cstdint>
#include <list>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/d3d8.h"
#include "engine/device/devicehost.h"
#include "engine/device/shadinggroup.h"

namespace Windows {

class enTexture;
class enVertexBuffer;
class enIndexBuffer;
class enVertexShader;

// What the engine hands over at start-up.
struct enEngineInitializeParams {
  HINSTANCE instance = nullptr;
  DWORD fullScreen = 1;
  DWORD width = 320;
  DWORD height = 240;
  DWORD colourDepth = 16;
  DWORD word5 = 32;
  DWORD word6 = 0;
};

// The parameters Reset applies: eleven 32-bit words.
struct enDeviceParams {
  DWORD fullScreen = 0;
  DWORD vsync = 0;
  DWORD width = 800;
  DWORD height = 600;
  DWORD colourDepth = 16;
  DWORD word6 = 32;
  DWORD word7 = 0;
  DWORD textureDepth = 32;
  DWORD textureResolution = 1;
  DWORD refreshRate = 0;
  DWORD softwareCursor = 0;
};

// A display mode as the settings dialog sees it.
struct WHD {
  DWORD width = 0;
  DWORD height = 0;
  DWORD depth = 0;
};

enum STD_CURSOR : uint32_t {
  CURSOR_POINTER = 0,
  CURSOR_ATTACK_1 = 1,
  CURSOR_LOADUNIT = 6,
  CURSOR_UNLOAD = 7,
  CURSOR_BOMBATTACK = 8,
  CURSOR_CHANGEBASE = 9,
  CURSOR_MOVE = 10,
};
// The image file of a cursor; any unknown value is the pointer.
const char* cursorFileName(uint32_t cursor);

// Bytes of one element of each format 0..102; filled by SetEngineParams.
extern DWORD FormatElementSize[103];
DWORD GetFormatElementSize(D3DFORMAT format);

// One material preset.
struct enMaterialPreset {
  DWORD stages = 1;
  DWORD stageStates[8][29] = {};
  DWORD renderStates[174] = {};
  DWORD renderList = 2;
};

// Counters of the drawing operations, for the statistics overlay.
struct enDeviceStatistics {
  uint32_t texturesSet = 0, texturesSkipped = 0;
  uint32_t renderStatesSet = 0, renderStatesSkipped = 0;
  uint32_t stageStatesSet = 0, stageStatesSkipped = 0;
  uint32_t streamsSet = 0, streamsSkipped = 0;
  uint32_t indicesSet = 0, indicesSkipped = 0;
  uint32_t shadersSet = 0, shadersSkipped = 0;
  uint32_t primitives = 0;
  uint32_t indexedDraws = 0;
  uint32_t largestLandPatch = 0;
};

// Error codes of the set-up.
constexpr HRESULT D3DAPPERR_NODIRECT3D = static_cast<HRESULT>(0x82000001u);
constexpr HRESULT D3DAPPERR_NOCOMPATIBLEDEVICES = static_cast<HRESULT>(0x82000003u);
constexpr HRESULT D3DAPPERR_NOWINDOWABLEDEVICES = static_cast<HRESULT>(0x82000004u);
constexpr HRESULT D3DAPPERR_NOHARDWAREDEVICE = static_cast<HRESULT>(0x82000005u);
constexpr HRESULT D3DAPPERR_HALNOTCOMPATIBLE = static_cast<HRESULT>(0x82000006u);
constexpr HRESULT D3DAPPERR_NOWINDOWEDHAL = static_cast<HRESULT>(0x82000007u);
constexpr HRESULT D3DAPPERR_NODESKTOPHAL = static_cast<HRESULT>(0x82000008u);
constexpr HRESULT D3DAPPERR_NOHALTHISMODE = static_cast<HRESULT>(0x82000009u);

enum MSGBOXTYPE : int { MSG_NONE = 0, MSGERR_APPMUSTEXIT = 1, MSGWARN_SWITCHEDTOREF = 2 };

class enDevice {
 public:
  static constexpr int kRenderStates = 174;
  static constexpr int kStageStates = 29;
  static constexpr int kStages = 8;
  static constexpr int kStreams = 16;
  static constexpr int kVertexConstants = 96;
  static constexpr int kPixelConstants = 8;
  static const DWORD ValidRenderStates[76];
  static const DWORD ValidTextureStageStates[27];

  struct Mode {
    UINT width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD behaviour = 0;
    D3DFORMAT depthStencil = D3DFMT_UNKNOWN;
  };
  struct DeviceInfo {
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    D3DCAPS8 caps{};
    const char* description = "HAL";
    bool canWindow = false;
    Mode modes[150];
    DWORD modeCount = 0;
    DWORD currentMode = 0;
    bool windowed = false;
    D3DMULTISAMPLE_TYPE windowedSamples = D3DMULTISAMPLE_NONE;
    D3DMULTISAMPLE_TYPE fullScreenSamples = D3DMULTISAMPLE_NONE;
  };
  struct AdapterInfo {
    D3DADAPTER_IDENTIFIER8 identifier{};
    D3DDISPLAYMODE desktop{};
    DeviceInfo devices[5];
    DWORD deviceCount = 0;
    DWORD currentDevice = 0;
  };

  // host outlives the wrapper; null installs a host that does nothing.
  explicit enDevice(enDeviceHost* host = nullptr);
  virtual ~enDevice();
  enDevice(const enDevice&) = delete;
  enDevice& operator=(const enDevice&) = delete;

  // The Direct3D object to use instead of Direct3DCreate8 (tests); one
  // reference is taken by Create.
  void useDirect3D(IDirect3D8* d3d) { mInjectedD3D = d3d; }

  // --- Set-up and display.
  HRESULT Initialize(enEngineInitializeParams* params);
  HRESULT Create(HINSTANCE instance);
  HRESULT BuildDeviceList();
  HRESULT ConfirmDevice(D3DCAPS8* caps, DWORD behaviour, D3DFORMAT format);
  BOOL FindDepthStencilFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                              D3DFORMAT* out);
  HRESULT Initialize3DEnvironment();
  HRESULT Resize3DEnvironment(int release, int restore);
  void AdjustWindowForChange();
  void Cleanup3DEnvironment();
  void SetEngineParams();
  HRESULT Reset(enDeviceParams* params);
  HRESULT IsDeviceReady();
  void ChangeResolution(const WHD& mode);
  void ChangeTextureResolution(DWORD resolution);
  void ChangeTextureDepth(DWORD depth);
  void GetAvailableResolutions(std::list<WHD>& out);
  // The colour depth a Reset with p runs at: in a window the desktop's; in
  // full screen p's own where a mode of p's size has it, else that of a mode
  // of p's size (the desktop's depth first). p's own when no mode has p's
  // size (that reset fails) or the desktop's format is unknown.
  DWORD RunningDepth(const enDeviceParams& p) const;
  HRESULT DisplayErrorMsg(HRESULT code, int kind);
  void WritePresentParamsToLog();
  static const char* getFormatString(D3DFORMAT format);

  // --- Appearance.
  void setClearColor(D3DCOLORVALUE colour);
  // The ramp 65535 x (i / 255)^gamma to the device; the first ramp the
  // display does not take (the device's ramp in effect stays another) is
  // logged as a warning.
  void setGamma(float gamma);
  STD_CURSOR apiSetCursor(STD_CURSOR type);

  // --- Mirror and drawing.
  // The default render and stage states, as SetDeviceDefaultState fills them.
  static void fillDefaultStates(DWORD renderStates[kRenderStates],
                                DWORD stageStates[kStages][kStageStates]);
  void SetDeviceDefaultState();
  void grRestoreDeviceState();
  void InitializeMaterials();
  HRESULT apiApplyMaterial(EN_MATERIAL_TYPE type);
  HRESULT apiSetRenderState(DWORD state, DWORD value);
  HRESULT apiSetTextureStageState(DWORD stage, DWORD state, DWORD value);
  HRESULT apiSetTexture(DWORD stage, enTexture* texture);
  HRESULT apiSetTexture(DWORD stage, IDirect3DBaseTexture8* texture);
  HRESULT apiSetStreamSource(DWORD stream, enVertexBuffer* buffer);
  HRESULT apiSetIndices(enIndexBuffer* buffer, UINT baseVertexIndex);
  HRESULT apiSetVertexShaderLegacy(DWORD handle);
  HRESULT apiSetShader(enShadingGroup* group);
  HRESULT apiSetVertexShader(enShadingGroup* group);
  HRESULT apiSetPixelShader(enShadingGroup* group);
  HRESULT apiSetVertexShaderConstant(DWORD reg, const void* data, DWORD count);
  HRESULT apiSetPixelShaderConstant(DWORD reg, const void* data, DWORD count);
  HRESULT apiSetTransform(DWORD transform, const D3DMATRIX* matrix);
  HRESULT apiSetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth);
  void apiWarnStreamSourceDelete(enVertexBuffer* buffer);
  void apiWarnIndicesDelete(enIndexBuffer* buffer);
  // A texture about to be released leaves the texture mirror, so that a new
  // texture at the same address is not taken for the one bound (enTexture
  // tells it on every release of its device texture; a caller of the raw
  // overload of apiSetTexture tells it of its own).
  void apiWarnTextureDelete(IDirect3DBaseTexture8* texture);
  HRESULT apiUpdateTexture(enTexture* source, enTexture* target);
  HRESULT apiBeginScene();
  HRESULT apiClear();
  HRESULT apiDrawShadingGroup(enShadingGroup* group);
  HRESULT apiDrawIndexedPrimitive(EN_PRIM_TYPE type, UINT minIndex, UINT vertexCount,
                                  UINT startIndex, UINT primitiveCount);
  HRESULT apiDrawPrimitiveUP(EN_PRIM_TYPE type, UINT count, const void* vertices, UINT stride);

  // --- Screenshots.
  // Saves the frame on show as "screen%04d.jpg" (BMP data whatever the
  // name says): the first call of a run takes the first number from 0 whose
  // name is free, each later one the next. The saver's result: 0, or
  // negative when nothing was written (no device, nothing to read, a failed
  // write).
  HRESULT saveBackBufferToFile();
  // The frame on show read into the kept image surface, made anew at the
  // first camera's viewport size (the device's viewport without a camera)
  // when it has none or another size. The surface stays the wrapper's; null
  // when it cannot be made or read.
  IDirect3DSurface8* grabFrontBuffer();
  // The kept surface is released (also on device cleanup).
  void releaseScreenshotSurface();

  // --- What callers read.
  IDirect3DDevice8* device() const { return mDevice; }
  IDirect3D8* direct3D() const { return mD3D; }
  enDeviceHost* host() const { return mHost; }
  const enDeviceParams& params() const { return mParams; }
  bool paramsChanged() const { return mParamsChanged != 0; }
  DWORD clearColor() const { return mClearColor; }
  DWORD clearFlags() const { return mClearFlags; }
  STD_CURSOR cursor() const { return mCursor; }
  const enMaterialPreset& preset(EN_MATERIAL_TYPE type) const { return mMaterials[type]; }
  EN_MATERIAL_TYPE currentMaterial() const { return mCurrentMaterial; }
  DWORD renderState(DWORD state) const { return mRenderStates[state]; }
  DWORD stageState(DWORD stage, DWORD state) const { return mStageStates[stage][state]; }
  enVertexShader* vertexShader(EN_VERTEXSHADER_TYPE type) const {
    return type < 64 ? mShaders[type] : nullptr;
  }
  const float* vertexConstant(DWORD reg) const { return mVertexConstants[reg]; }
  enDeviceStatistics& statistics() { return mStats; }
  const D3DPRESENT_PARAMETERS& presentParameters() const { return mPresent; }
  const D3DSURFACE_DESC& backBufferDesc() const { return mBackBufferDesc; }
  const D3DVIEWPORT8& viewport() const { return mViewport; }
  const AdapterInfo& adapter(DWORD i) const { return mAdapters[i]; }
  DWORD adapterCount() const { return mAdapterCount; }
  DeviceInfo& currentDevice() {
    AdapterInfo& a = mAdapters[mCurrentAdapter];
    return a.devices[a.currentDevice];
  }
  const char* description() const { return mDescription; }
  int resetting() const { return mResetting; }
  DWORD softwareCursor() const { return mSoftwareCursor; }
  // The texture options (colour depth, resolution) the textures follow.
  DWORD textureDepth() const { return mTextureDepth; }
  DWORD textureResolution() const { return mTextureResolution; }

 private:
  HRESULT setStageState(DWORD stage, DWORD state, DWORD value);
  void pushAll();

  enDeviceHost mDefaultHost;
  enDeviceHost* mHost;
  IDirect3D8* mInjectedD3D = nullptr;

  int mResetting = 0;
  DWORD mSoftwareCursor = 0;
  // setGamma logged that the display takes no gamma ramp.
  bool mGammaRefusalTold = false;
  enMaterialPreset mMaterials[EN_MATERIAL_COUNT];
  enVertexShader* mShaders[64] = {};
  IDirect3DDevice8* mDevice = nullptr;
  enEngineInitializeParams mCreation;
  DWORD mClearFlags = 3;
  char mDescription[92] = {};
  IDirect3D8* mD3D = nullptr;
  D3DPRESENT_PARAMETERS mPresent{};
  D3DCAPS8 mCaps{};
  AdapterInfo mAdapters[10];
  DWORD mAdapterCount = 0;
  DWORD mCurrentAdapter = 0;
  BOOL mUseDepthBuffer = 0;
  DWORD mMinDepthBits = 16;
  DWORD mMinStencilBits = 8;
  DWORD mBehaviour = 0;
  D3DSURFACE_DESC mBackBufferDesc{};

  DWORD mRenderStates[kRenderStates] = {};
  DWORD mStageStates[kStages][kStageStates] = {};
  IDirect3DBaseTexture8* mTextures[kStages] = {};
  bool mTextureKnown[kStages] = {};
  IDirect3DVertexBuffer8* mStreams[kStreams] = {};
  IDirect3DIndexBuffer8* mIndices = nullptr;
  UINT mBaseVertexIndex = 0;
  DWORD mVertexShader = 0;  // the type; ~0 when unknown
  DWORD mPixelShader = 0;
  EN_MATERIAL_TYPE mCurrentMaterial = EN_MATERIAL_NONE;
  float mVertexConstants[kVertexConstants][4] = {};
  float mPixelConstants[kPixelConstants][4] = {};
  D3DMATRIX mView{}, mProjection{};
  D3DMATRIX mTextureMatrices[7] = {};
  D3DMATRIX mWorld[256] = {};
  D3DVIEWPORT8 mViewport{};

  HWND mFocusWindow = nullptr;
  DWORD mWindowStyle = 0;
  RECT mWindowRect{}, mClientRect{};
  const char* mWindowTitle = "Tessarch";
  enDeviceParams mParams;
  int mParamsChanged = 0;
  DWORD mClearColor = 0x00253564;
  enDeviceStatistics mStats;
  STD_CURSOR mCursor = CURSOR_ATTACK_1;
  DWORD mTextureDepth = 0;
  DWORD mTextureResolution = 0;
  bool mPresentLogged = false;
  IDirect3DSurface8* mScreenshotSurface = nullptr;  // one reference
  int mScreenshotNumber = -1;                       // -1 until the first picture
};

// The engine's device wrapper while the engine runs; null before and after.
enDevice* engineDevice();
void setEngineDevice(enDevice* device);

// Makes the named image the device's cursor with hot spot (0, 0).
void enDeviceUtil_SetDeviceCursor(enDevice* device, const char* file);
// Orders modes by format, width, height (for std::sort: a before b).
bool SortModesCallback(const enDevice::Mode& a, const enDevice::Mode& b);

}  // namespace Windows
