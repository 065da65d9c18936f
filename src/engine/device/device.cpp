// The device wrapper's set-up: the device list and mode choice, creation,
// resets, device loss, and the display's appearance (gamma, cursor).
#include "engine/device/device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/device/vertexshader.h"
#include "platform/base/logging.h"
#include "platform/shell/windowcore.h"

namespace Windows {

// Brings a Direct3D 8 device up, keeps it usable and reports on it. Initialize runs Create, which
// lists the display modes the hardware can drive, picks an adapter, makes a window if the host has
// none and creates the device. Later changes of mode go through Reset and Resize3DEnvironment, and
// IsDeviceReady takes the same path after a device loss. The parts share mPresent (what the device
// is asked for), mParams (what the user wants) and the mode tables. Textures, input, message boxes
// and device objects are reached only through mHost.
DWORD FormatElementSize[103] = {};

namespace {

// Not owned: nothing here deletes it, and the destructor of the registered device sets it back to
// null.
enDevice* gEngineDevice = nullptr;

bool is16Bit(D3DFORMAT f) {
  return f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5;
}

}  // namespace

enDevice* engineDevice() {
  return gEngineDevice;
}
void setEngineDevice(enDevice* device) {
  gEngineDevice = device;
}

// The table is indexed by the cursor value, so its order must follow the cursor constants up to
// CURSOR_MOVE. A higher value gives the pointer's file.
const char* cursorFileName(uint32_t cursor) {
  static const char* const kFiles[] = {
      "cursor_pointer.tga",    "cursor_attack_1.tga", "cursor_attack_2.tga",
      "cursor_attack_3.tga",   "cursor_attack_4.tga", "cursor_attack_5.tga",
      "cursor_loadunit.tga",   "cursor_unload.tga",   "cursor_bombattack.tga",
      "cursor_changebase.tga", "cursor_move.tga"};
  return cursor <= CURSOR_MOVE ? kFiles[cursor] : kFiles[0];
}

// Bytes per element as the engine counts them. Format numbers up to 102 index the table, which
// stays all zero until SetEngineParams has run; larger values are four-character codes. An
// unlisted format gives 0, so callers that multiply by 8 get a depth of 0 for it.
DWORD GetFormatElementSize(D3DFORMAT format) {
  if (format <= 102) return FormatElementSize[format];
  switch (static_cast<DWORD>(format)) {
    case D3DFMT_DXT1:
      return 2;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return 4;
    case 0x32595559u:
    case 0x59565955u:
      return 1;  // YUY2, UYVY
    default:
      return 0;
  }
}

// Format comes first, so each format's modes lie together and rise in size. The choice of the
// default mode in BuildDeviceList relies on this order.
bool SortModesCallback(const enDevice::Mode& a, const enDevice::Mode& b) {
  if (a.format != b.format) return a.format < b.format;
  if (a.width != b.width) return a.width < b.width;
  return a.height < b.height;
}

// A null host is replaced by the built-in one, so mHost can be used everywhere without a test.
enDevice::enDevice(enDeviceHost* host) : mHost(host ? host : &mDefaultHost) {}

// Drops the screenshot surface and the shaders. mDevice and mD3D are not released here;
// Cleanup3DEnvironment does that.
enDevice::~enDevice() {
  releaseScreenshotSurface();
  for (auto*& s : mShaders) {
    if (s) s->Release();
    s = nullptr;
  }
  if (gEngineDevice == this) gEngineDevice = nullptr;
}

// Indexed by D3DFORMAT number: R5G6B5 is 23 and takes 2 bytes, X8R8G8B8 is 22 and takes 4. The
// table is cleared first, so a repeated call gives the same result.
void enDevice::SetEngineParams() {
  std::fill(std::begin(FormatElementSize), std::end(FormatElementSize), 0);
  for (DWORD f : {27, 28, 41, 50, 52}) FormatElementSize[f] = 1;
  for (DWORD f : {23, 24, 25, 26, 29, 30, 40, 51, 60, 61, 70, 73, 80, 101})
    FormatElementSize[f] = 2;
  for (DWORD f : {20, 65}) FormatElementSize[f] = 3;
  for (DWORD f : {21, 22, 62, 63, 64, 71, 75, 77, 79, 102}) FormatElementSize[f] = 4;
}

// Returns S_OK even when no device could be made; the failure shows in the log and in mDevice
// being null. A null params keeps the creation settings already held.
HRESULT enDevice::Initialize(enEngineInitializeParams* params) {
  if (params) mCreation = *params;
  // These three must be set before Create, because BuildDeviceList reads them while it looks for
  // depth formats.
  mUseDepthBuffer = 1;
  mMinStencilBits = 0;
  mMinDepthBits = 16;
  Create(mCreation.instance);
  mHost->rebuildTextureTables();
  XSmartLog::WriteInfo("\tInstance Created");
  SetEngineParams();
  XSmartLog::WriteInfo("\tEngine Params are set");
  if (!mDevice) XSmartLog::WriteError("\tDevice is not ready");
  return S_OK;
}

// Hardware (0x40) and mixed (0x80) vertex processing need vertex shader 1.1 in the caps. Software
// processing (0x20) has neither bit and passes on any card.
HRESULT enDevice::ConfirmDevice(D3DCAPS8* caps, DWORD behaviour, D3DFORMAT) {
  if ((behaviour & (D3DCREATE_HARDWARE_VERTEXPROCESSING | 0x80)) &&
      caps->VertexShaderVersion < D3DVS_VERSION(1, 1))
    return E_FAIL;
  return S_OK;
}

// Takes the first candidate that meets the minimum bits and that the adapter accepts, so the
// table's order is the order of preference. With 16 depth bits and no stencil asked for, D32 is
// tried first and D15S1 is ruled out, since 15 is below 16. Returns 0 and leaves *out alone when
// nothing fits.
BOOL enDevice::FindDepthStencilFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                      D3DFORMAT* out) {
  struct Candidate {
    D3DFORMAT format;
    DWORD depth, stencil;
  };
  const Candidate candidates[] = {{D3DFMT_D32, 32, 0},   {D3DFMT_D24X8, 24, 0},
                                  {D3DFMT_D24S8, 24, 8}, {D3DFMT_D24X4S4, 24, 4},
                                  {D3DFMT_D16, 16, 0},   {D3DFMT_D15S1, 15, 1}};
  for (const Candidate& c : candidates) {
    if (mMinDepthBits > c.depth) continue;
    // A format without stencil is refused as soon as any stencil bits are asked for. With a
    // minimum of 4, D24S8 and D24X4S4 remain and D32, D24X8 and D16 drop out.
    if (c.stencil == 0 ? mMinStencilBits != 0 : mMinStencilBits > c.stencil) continue;
    if (mD3D->CheckDeviceFormat(adapter, type, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                D3DRTYPE_SURFACE, c.format) < 0)
      continue;
    // The adapter format is passed as the render target format too, because modes here use one
    // format for both display and back buffer.
    if (mD3D->CheckDepthStencilMatch(adapter, type, adapterFormat, adapterFormat, c.format) < 0)
      continue;
    *out = c.format;
    // Clear flags are target (1), depth (2) and stencil (4). The stencil bit is left out for a
    // format without stencil, as Direct3D fails a clear that names a buffer which isn't there.
    mClearFlags = c.stencil ? 7 : 3;
    return 1;
  }
  return 0;
}

// For each adapter it gathers the distinct modes, tests each pixel format once against the HAL
// device, then keeps the modes whose format passed. At the end it selects the first adapter whose
// device can run in a window; without one it fails, even if full-screen modes were found.
HRESULT enDevice::BuildDeviceList() {
  mAdapterCount = 0;
  bool anyHardware = false, anySampleCompatible = false, anyWindowed = false, desktopWorks = false;
  const UINT adapters = std::min<UINT>(mD3D->GetAdapterCount(), 10);
  for (UINT ai = 0; ai < adapters; ++ai) {
    AdapterInfo& adapter = mAdapters[mAdapterCount];
    adapter = AdapterInfo{};
    mD3D->GetAdapterIdentifier(ai, D3DENUM_NO_WHQL_LEVEL, &adapter.identifier);
    mD3D->GetAdapterDisplayMode(ai, &adapter.desktop);

    Mode modes[150];
    DWORD modeCount = 0;
    // Slot 0 is the desktop's format whether or not an enumerated mode uses it. The tests for f ==
    // 0 further down depend on this.
    D3DFORMAT formats[20] = {adapter.desktop.Format};
    DWORD formatCount = 1;
    const UINT total = mD3D->GetAdapterModeCount(ai);
    for (UINT m = 0; m < total; ++m) {
      D3DDISPLAYMODE d;
      if (mD3D->EnumAdapterModes(ai, m, &d) < 0) continue;
      if (d.Width < 640 || d.Height < 480) continue;
      // Direct3D lists a mode once for each refresh rate. Those entries are equal in size and
      // format, so only the first is kept.
      bool seen = false;
      for (DWORD k = 0; k < modeCount && !seen; ++k)
        seen =
            modes[k].width == d.Width && modes[k].height == d.Height && modes[k].format == d.Format;
      // The arrays are fixed in size: modes past the 150th are dropped, and a format past the 20th
      // isn't recorded, which later leaves its modes out.
      if (seen || modeCount == 150) continue;
      modes[modeCount++] = Mode{d.Width, d.Height, d.Format, 0, D3DFMT_UNKNOWN};
      if (std::find(formats, formats + formatCount, d.Format) == formats + formatCount &&
          formatCount < 20)
        formats[formatCount++] = d.Format;
    }
    std::sort(modes, modes + modeCount, SortModesCallback);

    DeviceInfo& device = adapter.devices[0];
    device = DeviceInfo{};
    device.type = D3DDEVTYPE_HAL;
    mD3D->GetDeviceCaps(ai, D3DDEVTYPE_HAL, &device.caps);
    // These three arrays run parallel to formats: entry f holds the result for formats[f], and
    // each mode copies its values from there.
    DWORD behaviour[20] = {};
    D3DFORMAT depth[20] = {};
    bool confirmed[20] = {};
    bool desktopConfirmed = false;
    for (DWORD f = 0; f < formatCount; ++f) {
      if (mD3D->CheckDeviceType(ai, D3DDEVTYPE_HAL, formats[f], formats[f], 0) < 0) continue;
      anyHardware = true;
      if (device.caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) {
        device.canWindow = true;
        if (f == 0) desktopWorks = true;
      }
      DWORD b = 0;
      bool ok = false;
      if (device.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        // The first accepted value wins: pure hardware (0x50 is 0x40 with the pure device bit
        // 0x10), then hardware, then mixed. Software processing is the fallback below, and the
        // only choice for a card without hardware transform and lighting.
        for (DWORD candidate : {0x50u, 0x40u, 0x80u}) {
          if (ConfirmDevice(&device.caps, candidate, formats[f]) >= 0) {
            b = candidate;
            ok = true;
            break;
          }
        }
      }
      if (!ok && ConfirmDevice(&device.caps, 0x20, formats[f]) >= 0) {
        b = 0x20;
        ok = true;
      }
      // A format that no depth buffer goes with counts as unusable, so its modes are left out of
      // the list.
      if (ok && mUseDepthBuffer)
        ok = FindDepthStencilFormat(ai, D3DDEVTYPE_HAL, formats[f], &depth[f]) != 0;
      if (!ok) continue;
      behaviour[f] = b;
      confirmed[f] = true;
      if (f == 0) desktopConfirmed = true;
    }
    for (DWORD m = 0; m < modeCount; ++m) {
      // Finds the mode's slot in formats, which leads to its test results. A format that wasn't
      // recorded gives f == formatCount and the mode is skipped.
      const DWORD f =
          static_cast<DWORD>(std::find(formats, formats + formatCount, modes[m].format) - formats);
      if (f >= formatCount || !confirmed[f]) continue;
      Mode mode = modes[m];
      mode.behaviour = behaviour[f];
      mode.depthStencil = depth[f];
      device.modes[device.modeCount++] = mode;
    }
    if (device.modeCount) anySampleCompatible = true;
    // The first 16-bit 800 x 600 mode, else the last 800 x 600 one, else mode 0.
    device.currentMode = 0;
    // The modes are still sorted by format number, so X8R8G8B8 (22) comes before R5G6B5 (23). If
    // both exist at 800 x 600, the loop first takes the 32-bit mode, then moves on to the 16-bit
    // one and stops.
    for (DWORD m = 0; m < device.modeCount; ++m) {
      if (device.modes[m].width == 800 && device.modes[m].height == 600) {
        device.currentMode = m;
        if (is16Bit(device.modes[m].format)) break;
      }
    }
    // A window draws in the desktop's format, so that format itself must have passed, besides the
    // card's ability to render into a window.
    if (desktopConfirmed && device.canWindow) {
      device.windowed = true;
      anyWindowed = true;
    }
    if (device.modeCount) adapter.deviceCount = 1;
    if (adapter.deviceCount) ++mAdapterCount;
  }
  if (mAdapterCount == 0) return D3DAPPERR_NOCOMPATIBLEDEVICES;
  for (DWORD a = 0; a < mAdapterCount; ++a) {
    for (DWORD d = 0; d < mAdapters[a].deviceCount; ++d) {
      if (!mAdapters[a].devices[d].windowed) continue;
      mCurrentAdapter = a;
      mAdapters[a].currentDevice = d;
      if (mAdapters[a].devices[d].type != D3DDEVTYPE_HAL) {
        HRESULT warning = !anyHardware           ? D3DAPPERR_NOHARDWAREDEVICE
                          : !anySampleCompatible ? D3DAPPERR_HALNOTCOMPATIBLE
                          : !anyWindowed         ? D3DAPPERR_NOWINDOWEDHAL
                          : !desktopWorks        ? D3DAPPERR_NODESKTOPHAL
                                                 : D3DAPPERR_NOHALTHISMODE;
        DisplayErrorMsg(warning, MSGWARN_SWITCHEDTOREF);
      }
      return S_OK;
    }
  }
  return D3DAPPERR_NOWINDOWABLEDEVICES;
}

// A failure in the device list or in device creation releases mD3D again, shows a message and
// returns the code. A window made on the way stays with the host.
HRESULT enDevice::Create(HINSTANCE instance) {
  // An interface supplied from outside gets its own reference, so the releases here and in
  // Cleanup3DEnvironment balance in both cases.
  mD3D = mInjectedD3D;
  if (mD3D)
    mD3D->AddRef();
  else
    mD3D = Direct3DCreate8(220);
  if (!mD3D) return DisplayErrorMsg(D3DAPPERR_NODIRECT3D, MSGERR_APPMUSTEXIT);
  HRESULT hr = BuildDeviceList();
  if (hr < 0) {
    SAFE_RELEASE(mD3D);
    return DisplayErrorMsg(hr, MSGERR_APPMUSTEXIT);
  }
  if (!mHost->window()) {
    WNDCLASSA wc{0,       DefWindowProcA, 0,       0,       instance,
                 nullptr, nullptr,        nullptr, nullptr, "Tessarch wndclass"};
    RegisterClassA(&wc);
    mWindowStyle = 0xCA0000;
    RECT rc{0, 0, static_cast<LONG>(mCreation.width), static_cast<LONG>(mCreation.height)};
    // Grows the rectangle by the border and caption, so that the client area, not the whole
    // window, has the requested size.
    AdjustWindowRect(&rc, mWindowStyle, 0);
    HWND window = CreateWindowExA(0, "Tessarch wndclass", mWindowTitle, mWindowStyle, 0, 0,
                                  rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr,
                                  instance, nullptr);
    mHost->setWindow(window);
  }
  if (!mFocusWindow) mFocusWindow = mHost->window();
  // Reads back the style the window really has (-16 is GWL_STYLE), since the host may have
  // supplied the window.
  mWindowStyle = static_cast<DWORD>(GetWindowLongA(mFocusWindow, -16));
  hr = Initialize3DEnvironment();
  if (hr < 0) {
    SAFE_RELEASE(mD3D);
    return DisplayErrorMsg(hr, MSGERR_APPMUSTEXIT);
  }
  return S_OK;
}

// Creates the device for the mode BuildDeviceList selected. In a window the size comes from
// mCreation and the format from the desktop; full screen takes both from the mode. The vertex
// processing flags and the depth format come from the mode either way.
HRESULT enDevice::Initialize3DEnvironment() {
  AdapterInfo& adapter = mAdapters[mCurrentAdapter];
  DeviceInfo& device = adapter.devices[adapter.currentDevice];
  Mode& mode = device.modes[device.currentMode];
  mPresent = D3DPRESENT_PARAMETERS{};
  mPresent.Windowed = mCreation.fullScreen ? 0 : 1;
  mPresent.BackBufferCount = 1;
  mPresent.MultiSampleType = device.windowed ? device.windowedSamples : device.fullScreenSamples;
  mPresent.SwapEffect = D3DSWAPEFFECT_DISCARD;
  mPresent.hDeviceWindow = mHost->window();
  mPresent.EnableAutoDepthStencil = mUseDepthBuffer;
  mPresent.AutoDepthStencilFormat = mode.depthStencil;
  if (mPresent.Windowed) {
    mPresent.BackBufferWidth = mCreation.width;
    mPresent.BackBufferHeight = mCreation.height;
    mPresent.BackBufferFormat = adapter.desktop.Format;
  } else {
    mPresent.BackBufferWidth = mode.width;
    mPresent.BackBufferHeight = mode.height;
    mPresent.BackBufferFormat = mode.format;
  }
  HRESULT hr = mD3D->CreateDevice(mCurrentAdapter, device.type, mFocusWindow, mode.behaviour,
                                  &mPresent, &mDevice);
  XSmartLog::WriteInfo("Creation flags:");
  struct Flag {
    DWORD bit;
    const char* text;
  };
  const Flag flags[] = {{2, "\t\tFPU_PRESERVE"},
                        {0x40, "\t\tHARDWARE_VERTEXPROCESSING"},
                        {0x80, "\t\tMIXED_VERTEXPROCESSING "},
                        {4, "\t\tMULTITHREADED"},
                        {0x10, "\t\tPUREDEVICE"},
                        {0x20, "\t\tSOFTWARE_VERTEXPROCESSING "},
                        {0x100, "\t\tDISABLE_DRIVER_MANAGEMENT"}};
  for (const Flag& f : flags)
    if (mode.behaviour & f.bit) XSmartLog::WriteInfo("%s", f.text);
  // A success code with a null device also counts as failure and becomes E_FAIL. mDevice is null
  // afterwards, which the other methods test for.
  if (hr < 0 || !mDevice) {
    mDevice = nullptr;
    XSmartLog::WriteError("DEVICE CREATION FAILURE");
    return hr < 0 ? hr : E_FAIL;
  }
  // A mixed device starts out processing vertices in hardware; render state 153
  // (D3DRS_SOFTWAREVERTEXPROCESSING) switches it to software.
  if (mode.behaviour & 0x80) mDevice->SetRenderState(153, 1);
  mDevice->GetDeviceCaps(&mCaps);
  mBehaviour = mode.behaviour;
  const char* kind = device.type == D3DDEVTYPE_HAL   ? "HAL"
                     : device.type == D3DDEVTYPE_REF ? "REF"
                                                     : "SW";
  const bool hal = device.type == D3DDEVTYPE_HAL;
  const char* processing = (mBehaviour & 0x10) && (mBehaviour & 0x40) ? "pure hw vp"
                           : (mBehaviour & 0x40)                      ? "hw vp"
                           : (mBehaviour & 0x80)                      ? "mixed vp"
                                                                      : "sw vp";
  // Gives, for example, "HAL (pure hw vp): " followed by the adapter's description. The text is
  // cut to 91 characters and the terminating null.
  std::snprintf(mDescription, 92, "%s (%s%s)%s%s", kind,
                (!hal && (mBehaviour & 0xC0)) ? "simulated " : "", processing, hal ? ": " : "",
                hal ? adapter.identifier.Description : "");
  if (!mPresent.Windowed) ClipCursor(nullptr);
  mHost->deviceCreated();
  XSmartLog::WriteInfo("DEVICE CREATED:");
  WritePresentParamsToLog();
  return S_OK;
}

// Applies p, or the stored mParams when p is null. Only success copies the new settings to mParams
// and clears mParamsChanged. The host is paused throughout, and both ways out resume it.
HRESULT enDevice::Reset(enDeviceParams* p) {
  enDeviceParams params = p ? *p : mParams;
  mHost->pause();
  const D3DPRESENT_PARAMETERS previous = mPresent;
  mPresent.BackBufferWidth = params.width;
  mPresent.BackBufferHeight = params.height;
  mPresent.Windowed = params.fullScreen ? 0 : 1;
  mPresent.BackBufferFormat = D3DFMT_UNKNOWN;
  if (!mPresent.Windowed) {
    DeviceInfo& device = currentDevice();
    // There is no break, so the last match wins: at depth 16, X1R5G5B5 (24) is chosen over R5G6B5
    // (23) if both exist at this size. With no match the format stays D3DFMT_UNKNOWN.
    for (DWORD m = 0; m < device.modeCount; ++m) {
      const Mode& mode = device.modes[m];
      if (mode.width == params.width && mode.height == params.height &&
          GetFormatElementSize(mode.format) * 8 == params.colourDepth)
        mPresent.BackBufferFormat = mode.format;
    }
    mPresent.FullScreen_RefreshRateInHz = params.refreshRate;
    mPresent.FullScreen_PresentationInterval =
        params.vsync == 1 ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
  } else {
    mPresent.BackBufferFormat = mAdapters[mCurrentAdapter].desktop.Format;
    mPresent.FullScreen_RefreshRateInHz = 0;
    mPresent.FullScreen_PresentationInterval = 0;
  }
  // Any value other than 16 counts as 32. The textures are resized only when the depth or
  // resolution differs from the one last applied, so a reset after a device loss doesn't resize
  // them again.
  const DWORD depth = params.textureDepth == 16 ? 16 : 32;
  if (depth != mTextureDepth || params.textureResolution != mTextureResolution) {
    mTextureDepth = depth;
    mTextureResolution = params.textureResolution;
    mHost->resizeTextures(depth, params.textureResolution);
  }
  if (Resize3DEnvironment(0, 0) < 0) {
    // The old parameters stay; the engine runs on in the old mode.
    mPresent = previous;
    mHost->resume();
    return E_FAIL;
  }
  mSoftwareCursor = params.softwareCursor;
  mParams = params;
  mParamsChanged = 0;
  mHost->displayChanged(mPresent.BackBufferWidth, mPresent.BackBufferHeight);
  mHost->resume();
  return S_OK;
}

// Resets the device to what mPresent holds. The flags say whether the host's device objects are
// released before and restored after; Reset passes 0 for both. Without a device it fails at once.
HRESULT enDevice::Resize3DEnvironment(int release, int restore) {
  if (!mDevice) return E_FAIL;
  if (release) mHost->releaseDeviceObjects();
  DeviceInfo& device = currentDevice();
  // Finds the mode that matches mPresent, to take its depth format. If none matches, as with an
  // odd window size, the current mode and its depth format stay in use.
  for (DWORD m = 0; m < device.modeCount; ++m) {
    const Mode& mode = device.modes[m];
    if (mode.width == mPresent.BackBufferWidth && mode.height == mPresent.BackBufferHeight &&
        mode.format == mPresent.BackBufferFormat) {
      device.currentMode = m;
      break;
    }
  }
  mPresent.EnableAutoDepthStencil = mUseDepthBuffer;
  mPresent.AutoDepthStencilFormat = device.modes[device.currentMode].depthStencil;
  WritePresentParamsToLog();
  // Stays 1 while the window is restyled and the device reset. Each way out below must clear it.
  mResetting = 1;
  mDevice->SetCursorPosition(static_cast<int>(mPresent.BackBufferWidth / 2),
                             static_cast<int>(mPresent.BackBufferHeight / 2), 1);
  AdjustWindowForChange();
  HRESULT hr = mDevice->Reset(&mPresent);
  if (hr < 0) {
    XSmartLog::WriteError("RESET FAILURE");
    // A refused refresh rate is a common cause of failure, so a reset with a set rate is tried
    // once more with 0, the default. If the rate was 0 already, a second try would change nothing.
    if (mPresent.FullScreen_RefreshRateInHz == 0) {
      mResetting = 0;
      return hr;
    }
    mPresent.FullScreen_RefreshRateInHz = 0;
    hr = mDevice->Reset(&mPresent);
    if (hr < 0) {
      mResetting = 0;
      return hr;
    }
    XSmartLog::WriteInfo("FIXED BY SETTING REFRESH TO DEFAULT");
  }
  mResetting = 0;
  // GetBackBuffer adds a reference. It must be released here, because Direct3D 8 fails the next
  // reset while a back buffer is still held.
  IDirect3DSurface8* back = nullptr;
  if (mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back) >= 0 && back) {
    back->GetDesc(&mBackBufferDesc);
    back->Release();
  }
  mHost->rebuildTextureTables();
  // A reset puts the device's render states back to their defaults, so the engine's own are set
  // again before device objects are restored.
  grRestoreDeviceState();
  if (restore) mHost->restoreDeviceObjects();
  // apiSetCursor does nothing when the type is unchanged. Going through another cursor first makes
  // sure the pointer's image is loaded into the device again, whichever cursor was set before.
  apiSetCursor(CURSOR_ATTACK_1);
  apiSetCursor(CURSOR_POINTER);
  if (!mHost->foreground() && !mPresent.Windowed) {
    HWND window = mHost->window();
    // Minimises the window (6) and restores it (9) to bring it to the front, as a full-screen
    // device needs the foreground. The first field, 44, is the structure's size.
    WINDOWPLACEMENT wp{44, 0, 6, {}, {}, {}};
    SetWindowPlacement(window, &wp);
    wp.showCmd = 9;
    SetWindowPlacement(window, &wp);
    if (GetForegroundWindow() != window) {
      if (SetForegroundWindow(window))
        XSmartLog::WriteInfo("SetForegroundWindow succeeded");
      else
        XSmartLog::WriteError("SetForegroundWindow failed");
    }
    mHost->setForeground();
    SetFocus(window);
    mHost->acquireInput();
  }
  AdjustWindowForChange();
  return S_OK;
}

// Gives the window the style that fits mPresent: caption and border in a window, a bare popup in
// full screen. In a window it is also resized so that the client area equals the back buffer, and
// placed at the top left, not topmost (-2). Resize3DEnvironment calls it before the reset and
// again at the end.
void enDevice::AdjustWindowForChange() {
  HWND window = mHost->window();
  if (!window) return;
  if (mPresent.Windowed) {
    mWindowStyle = 0x10CA0008;
    SetWindowLongA(window, -16, static_cast<LONG>(mWindowStyle));
    RECT rc{0, 0, static_cast<LONG>(mPresent.BackBufferWidth),
            static_cast<LONG>(mPresent.BackBufferHeight)};
    AdjustWindowRect(&rc, mWindowStyle, 0);
    SetWindowPos(window, reinterpret_cast<HWND>(intptr_t{-2}), 0, 0, rc.right - rc.left,
                 rc.bottom - rc.top, 0x40);
  } else {
    mWindowStyle = 0x90080008;
    SetWindowLongA(window, -16, static_cast<LONG>(mWindowStyle));
  }
}

// Goes from the dependent objects to their makers: the surface first, then the device, then the
// Direct3D object.
void enDevice::Cleanup3DEnvironment() {
  releaseScreenshotSurface();
  SAFE_RELEASE(mDevice);
  SAFE_RELEASE(mD3D);
  if (HWND window = mHost->window()) {
    CloseWindow(window);
    mHost->setWindow(nullptr);
  }
}

// A lost device can't be reset yet, so this waits 100 ms and returns the code for the caller to
// try again later. Once a reset is possible, Reset(nullptr) runs with mParams, which also applies
// any change still waiting there.
HRESULT enDevice::IsDeviceReady() {
  if (!mDevice) return -1;
  HRESULT hr = mDevice->TestCooperativeLevel();
  if (hr == S_OK) return 0;
  if (hr == D3DERR_DEVICELOST) {
    mHost->sleep(100);
    return hr;
  }
  if (hr == D3DERR_DEVICENOTRESET) return Reset(nullptr);
  return hr;
}

// Like the two methods below, it only stores the wish and raises mParamsChanged; the device
// changes at the next Reset that uses mParams. Asking for the stored values leaves the flag as it
// is.
void enDevice::ChangeResolution(const WHD& mode) {
  if (mode.width == mParams.width && mode.height == mParams.height &&
      mode.depth == mParams.colourDepth)
    return;
  mParams.width = mode.width;
  mParams.height = mode.height;
  mParams.colourDepth = mode.depth;
  mParamsChanged = 1;
}

void enDevice::ChangeTextureResolution(DWORD resolution) {
  if (resolution == mParams.textureResolution) return;
  mParams.textureResolution = resolution;
  mParamsChanged = 1;
}

void enDevice::ChangeTextureDepth(DWORD depth) {
  if (depth == mParams.textureDepth) return;
  mParams.textureDepth = depth;
  mParamsChanged = 1;
}

// Lists the current device's modes in sorted order, with depth in bits. R5G6B5 and X1R5G5B5 modes
// of one size both count as 16, so equal entries can occur.
void enDevice::GetAvailableResolutions(std::list<WHD>& out) {
  out.clear();
  if (mAdapterCount == 0) return;
  DeviceInfo& device = currentDevice();
  for (DWORD m = 0; m < device.modeCount; ++m)
    out.push_back(WHD{device.modes[m].width, device.modes[m].height,
                      8 * GetFormatElementSize(device.modes[m].format)});
}

// The depth the display would really run at with p. A window has the desktop's depth. Full screen
// prefers the requested depth, then the desktop's, then the first found at that size. Asking for
// 24 where 16 and 32 exist gives 32 on a 32-bit desktop and 16 on a 16-bit one.
DWORD enDevice::RunningDepth(const enDeviceParams& p) const {
  if (mAdapterCount == 0) return p.colourDepth;
  const AdapterInfo& adapter = mAdapters[mCurrentAdapter];
  const DWORD desktop = 8 * GetFormatElementSize(adapter.desktop.Format);
  if (!p.fullScreen) return desktop ? desktop : p.colourDepth;
  const DeviceInfo& device = adapter.devices[adapter.currentDevice];
  DWORD found = 0;
  for (DWORD m = 0; m < device.modeCount; ++m) {
    const Mode& mode = device.modes[m];
    if (mode.width != p.width || mode.height != p.height) continue;
    const DWORD depth = 8 * GetFormatElementSize(mode.format);
    if (depth == p.colourDepth) return depth;
    if (!found || depth == desktop) found = depth;
  }
  return found ? found : p.colourDepth;
}

// Returns the code it was given, so a caller can report and return in one statement.
// MSGERR_APPMUSTEXIT also asks the host to quit, but only if there is a window.
HRESULT enDevice::DisplayErrorMsg(HRESULT code, int kind) {
  const char* text;
  // Failure codes have the top bit set and are negative as HRESULT, so they are compared as
  // unsigned values.
  switch (static_cast<uint32_t>(code)) {
    case 0x8007000E:
      text = "Not enough memory.";
      break;
    case 0x82000001:
      text =
          "Could not initialize Direct3D. You may \nwant to check that the latest version of "
          "\nDirectX is correctly installed on your \nsystem.";
      break;
    case 0x82000003:
      text = "Could not find any compatible Direct3D devices.";
      break;
    case 0x82000004:
      text =
          "This sample cannot run in a desktop \nwindow with the current display settings. "
          "\nPlease change your desktop settings to a\n 16- or 32-bit display mode and re-run "
          "this\n sample.";
      break;
    case 0x82000005:
      text = "No hardware-accelerated Direct3D devices \nwere found.";
      break;
    case 0x82000006:
      text =
          "This application requires functionality that is \nnot available on your Direct3D "
          "hardware \naccelerator.";
      break;
    case 0x82000007:
      text = "Your Direct3D hardware accelerator cannot \nrender into a window.\n";
      break;
    case 0x82000008:
      text =
          "Your Direct3D hardware accelerator cannot \nrender into a window with the current "
          "\ndesktop display settings.";
      break;
    case 0x82000009:
      text =
          "This sample requires functionality that is \nnot available on your Direct3D hardware "
          "\naccelerator with the current desktop display settings.\n";
      break;
    case 0x8200000A:
      text =
          "A D3D object has a non-zero reference \ncount (meaning things were not properly "
          "\ncleaned up";
      break;
    case 0x8200000B:
      text = "Could not load required media.";
      break;
    case 0x8200000C:
      text = "Could not reset the Direct3D device.";
      break;
    case 0x8876017C:
      text = "Not enough video memory.";
      break;
    default:
      text = "Generic application error.";
      break;
  }
  char message[512];
  if (kind == MSGERR_APPMUSTEXIT) {
    std::snprintf(message, sizeof message, "%s\n\nApplication must exit...", text);
    mHost->messageBox(message, mWindowTitle, 0x10);
    if (mHost->window()) mHost->quitRequested();
  } else if (kind == MSGWARN_SWITCHEDTOREF) {
    std::snprintf(message, sizeof message, "%s\n\nSwitching to the refrast\n", text);
    mHost->messageBox(message, mWindowTitle, 0x30);
  } else {
    mHost->messageBox(text, mWindowTitle, 0x30);
  }
  return code;
}

// Returns null for a format not listed; the log writer puts "(null)" in its place.
const char* enDevice::getFormatString(D3DFORMAT format) {
  switch (static_cast<DWORD>(format)) {
    case 20:
      return "R8G8B8";
    case 21:
      return "A8R8G8B8";
    case 22:
      return "X8R8G8B8";
    case 23:
      return "R5G6B5";
    case 24:
      return "X1R5G5B5";
    case 25:
      return "A1R5G5B5";
    case 26:
      return "A4R4G4B4";
    case 27:
      return "R3G3B2";
    case 29:
      return "A8R3G3B2";
    case 30:
      return "X4R4G4B4";
    case 31:
      return "A2B10G10R10";
    case 70:
      return "D16_LOCKABLE";
    case 71:
      return "D32";
    case 73:
      return "D15S1";
    case 75:
      return "D24S8";
    case 80:
      return "D16";
    case 77:
      return "D24X8";
    case 79:
      return "D24X4S4";
    default:
      return nullptr;
  }
}

// The first call follows device creation. Later ones come from Resize3DEnvironment, before the
// reset, and are framed by dashes; they show what is asked for, not what the device accepted.
void enDevice::WritePresentParamsToLog() {
  const bool again = mPresentLogged;
  mPresentLogged = true;
  const std::string dashes(52, '-'), stars(22, '*');
  auto name = [](D3DFORMAT f) {
    const char* s = getFormatString(f);
    return s ? s : "(null)";
  };
  if (again) {
    XSmartLog::WriteInfo("%s", dashes.c_str());
    XSmartLog::WriteInfo("Resetting device");
  }
  XSmartLog::WriteInfo("     {%s}", mDescription);
  XSmartLog::WriteInfo("     {driver - %s}", mAdapters[mCurrentAdapter].identifier.Driver);
  XSmartLog::WriteInfo(mPresent.Windowed ? "Windowed" : "Fullscreen");
  XSmartLog::WriteInfo("BackBuffer:");
  XSmartLog::WriteInfo("    format: %s", name(mPresent.BackBufferFormat));
  XSmartLog::WriteInfo("    width: %d", static_cast<int>(mPresent.BackBufferWidth));
  XSmartLog::WriteInfo("    height: %d", static_cast<int>(mPresent.BackBufferHeight));
  XSmartLog::WriteInfo("RefreshRate: %d", static_cast<int>(mPresent.FullScreen_RefreshRateInHz));
  const char* interval;
  switch (mPresent.FullScreen_PresentationInterval) {
    case 0:
      interval = "PresentationInterval: default";
      break;
    case 1:
      interval = "PresentationInterval: synchronized";
      break;
    case 2:
      interval = "PresentationInterval: every 2 retrace";
      break;
    case 4:
      interval = "PresentationInterval: every 3 retrace";
      break;
    case 8:
      interval = "PresentationInterval: every 4 retrace";
      break;
    case 0x80000000u:
      interval = "PresentationInterval: immediate";
      break;
    default:
      interval = "PresentationInterval: UNKNOWN";
      break;
  }
  XSmartLog::WriteInfo("%s", interval);
  XSmartLog::WriteInfo("DepthStencilFormat: %s", name(mPresent.AutoDepthStencilFormat));
  XSmartLog::WriteInfo("%s", stars.c_str());
  XSmartLog::WriteInfo("BB count: %d", static_cast<int>(mPresent.BackBufferCount));
  XSmartLog::WriteInfo("auto depth: %d", static_cast<int>(mPresent.EnableAutoDepthStencil));
  XSmartLog::WriteInfo("lockable depth: %d", static_cast<int>(mPresent.Flags & 1));
  XSmartLog::WriteInfo("Presentation effect:");
  static const char* const kEffects[] = {"\t\tDISCARD", "\t\tFLIP", "\t\tCOPY", "\t\tCOPY_VSYNC"};
  // Swap effects count from 1, hence the subtraction: 1 is DISCARD at index 0. Other values are
  // left out of the log.
  if (mPresent.SwapEffect >= 1 && mPresent.SwapEffect <= 4)
    XSmartLog::WriteInfo("%s", kEffects[mPresent.SwapEffect - 1]);
  XSmartLog::WriteInfo("Sampling type: %d", static_cast<int>(mPresent.MultiSampleType));
  XSmartLog::WriteInfo("%s", stars.c_str());
  if (again) XSmartLog::WriteInfo("%s", dashes.c_str());
}

// Packs the colour as 0xAARRGGBB, cutting fractions off: a = 1, r = 0.5, g = 0, b = 1 gives
// 0xFF7F00FF. Components must lie in 0 to 1, as a larger one would carry into the next byte.
void enDevice::setClearColor(D3DCOLORVALUE c) {
  mClearColor = (static_cast<DWORD>(c.a * 255) << 24) + (static_cast<DWORD>(c.r * 255) << 16) +
                (static_cast<DWORD>(c.g * 255) << 8) + static_cast<DWORD>(c.b * 255);
}

// Each entry is 65535 * (i / 255) ^ gamma, the same for all three colours. At gamma 1 the ramp is
// a straight line, with entry 128 near 32896; at gamma 2 that entry drops to about 16512, so
// larger values darken the picture.
void enDevice::setGamma(float gamma) {
  if (!mDevice) return;
  D3DGAMMARAMP ramp;
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<WORD>(65535.0 * std::pow(i / 255.0, static_cast<double>(gamma)));
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = v;
  }
  mDevice->SetGammaRamp(0, &ramp);
  // A display without a gamma ramp keeps the one in effect.
  D3DGAMMARAMP effect;
  mDevice->GetGammaRamp(&effect);
  // Comparing the ramp read back shows whether it was taken. The warning is given once per device
  // object, as gamma may be set many times.
  if (mGammaRefusalTold || std::memcmp(&effect, &ramp, sizeof ramp) == 0) return;
  mGammaRefusalTold = true;
  XSmartLog::WriteWarning("The display takes no gamma ramp: the brightness stays as it is");
}

// Does nothing without a device, and keeps the present cursor when the host has no surface for the
// file. The surface comes with a reference that is released here. The hot spot is the top left
// corner.
void enDeviceUtil_SetDeviceCursor(enDevice* device, const char* file) {
  if (!device || !device->device()) return;
  IDirect3DSurface8* surface = device->host()->cursorSurface(file);
  if (!surface) return;
  device->device()->SetCursorProperties(0, 0, surface);
  surface->Release();
}

// Returns the cursor set before, so a caller can put it back. The type is stored and the host's
// software cursor reloaded even without a device.
STD_CURSOR enDevice::apiSetCursor(STD_CURSOR type) {
  const STD_CURSOR previous = mCursor;
  if (type == mCursor) return previous;
  mCursor = type;
  const char* file = cursorFileName(type);
  enDeviceUtil_SetDeviceCursor(this, file);
  mHost->reloadSoftwareCursor(file);
  return previous;
}

}  // namespace Windows
