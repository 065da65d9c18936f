// The Direct3D object over SDL displays and OpenGL.
#include "dx8/d3d/direct3d.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/device.h"
#include "dx8/gl/cardsettings.h"
#include "dx8/gl/hiddencontext.h"
#include "platform/settings/prefs.h"
#include "platform/window/windowops.h"

#ifndef GL_MAX_TEXTURE_UNITS
// GL headers on some platforms stop at an early OpenGL version, so these later tokens are defined
// only where the header lacks them.
#define GL_MAX_TEXTURE_UNITS 0x84E2
#endif
#ifndef GL_PROXY_TEXTURE_CUBE_MAP
#define GL_PROXY_TEXTURE_CUBE_MAP 0x851B
#endif
#ifndef GL_UNSIGNED_INT_8_8_8_8_REV
#define GL_UNSIGNED_INT_8_8_8_8_REV 0x8367
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace Quarn {
namespace {

QN_FILE_LOGGER(direct3dLog);

// Template for every adapter's identifier. The structure starts zeroed, so the bytes after each
// copied string are zero too. GetAdapterIdentifier overwrites DeviceId and, when a renderer name
// can be read, Description; the other values reach the caller as set here.
Windows::D3DADAPTER_IDENTIFIER8 makeAdapterIdentifier() {
  Windows::D3DADAPTER_IDENTIFIER8 id{};
  std::strcpy(id.Driver, "Quarn Default");
  std::strcpy(id.Description, "Builtin adapter");
  id.DriverVersion.LowPart = 1;
  id.DriverVersion.HighPart = 0;
  id.VendorId = 1;
  id.DeviceId = 1;
  id.SubSysId = 1;
  id.Revision = 1;
  id.DeviceIdentifier = Windows::GUID_NULL;
  id.WHQLLevel = 1;
  return id;
}

// Leaves every other field of the pixel format at its default, so contexts made for information
// differ only by display.
GLPixelFormat formatForDisplay(DisplayID display) {
  GLPixelFormat format;
  format.display = display;
  return format;
}

}  // namespace

// Last answer of checkCubeMaps, 1 or 0. It stays 0 until a caller has asked for the cube texture
// format, and keeps its old value when no context could be made for the probe.
int gSupportsCubeTextures = 0;
Windows::D3DADAPTER_IDENTIFIER8 gCheatAdapterIdentifier = makeAdapterIdentifier();

// An adapter number is an index into mDisplays, in the order in which the display query listed
// them. The list is taken once here, so displays attached later get no adapter number from this
// object.
IDirect3DImp::IDirect3DImp() {
  std::vector<DisplayID> displays;
  if (displayQueries().activeDisplays(&displays, kMaxDisplays)) {
    // The count is cut to kMaxDisplays before the copy, so a longer answer from the query cannot
    // run past the limit it was given.
    mDisplayCount = static_cast<uint32_t>(std::min<size_t>(displays.size(), kMaxDisplays));
    std::copy_n(displays.begin(), mDisplayCount, mDisplays);
  }
}

IDirect3DImp::~IDirect3DImp() = default;

// An unknown display gives 0, which is also the number of the first adapter, so the result alone
// does not tell the two apart.
Windows::UINT IDirect3DImp::AdapterFromCGDirectDisplayID(DisplayID display) const {
  for (uint32_t i = 0; i < mDisplayCount; ++i)
    if (mDisplays[i] == display) return i;
  return 0;
}

// The reverse lookup. An adapter out of range gives display 0, which callers pass on as the
// display for the pixel format.
DisplayID IDirect3DImp::CGDirectDisplayIDFromAdapter(Windows::UINT adapter) const {
  return adapter < mDisplayCount ? mDisplays[adapter] : 0;
}

// Size and refresh rate are written even when the depth has no Direct3D format. The mode filter in
// GetAdapterModeCount relies on that: it ignores the result and looks only at Format, which is set
// on every path.
Windows::HRESULT IDirect3DImp::MacModeToD3D(const PlatformMode& mode,
                                            Windows::D3DDISPLAYMODE* out) {
  out->Width = static_cast<Windows::UINT>(mode.width);
  out->Height = static_cast<Windows::UINT>(mode.height);
  out->RefreshRate = static_cast<Windows::UINT>(mode.refreshRate);
  switch (mode.bitsPerPixel) {
    case 16:
      out->Format = Windows::D3DFMT_R5G6B5;
      return 0;
    case 32:
      out->Format = Windows::D3DFMT_X8R8G8B8;
      return 0;
    case 8:
      out->Format = Windows::D3DFMT_A8;
      return 0;
    default:
      out->Format = Windows::D3DFMT_UNKNOWN;
      return kDxFail;
  }
}

// Gives the caller a current OpenGL context to query. With a device made and a context current,
// that context is used as it is (reused = 1); otherwise a hidden one is created and owned by temp.
// After a result of 0 the caller must call DoneInfoContext; after a failure temp owns nothing and
// no context was switched.
Windows::HRESULT IDirect3DImp::MakeInfoContext(TempContext* temp, DisplayID display) {
  temp->saved = GetCurrentContext();
  if (mDevice && !temp->saved.isNull()) {
    temp->reused = 1;
    return 0;
  }
  temp->reused = 0;
  temp->owned = std::make_unique<HiddenContext>(formatForDisplay(display));
  if (!temp->owned->ok()) {
    direct3dLog.warn("no information context: %s", temp->owned->error().c_str());
    temp->owned.reset();
    return kDxFail;
  }
  temp->context = temp->owned->pair();
  // Switching is skipped when the new pair is already the current one.
  if (!(temp->context == OurContext::gCur)) temp->context.use_();
  return 0;
}

// The saved context comes back first, so the hidden one is no longer current when it is destroyed.
void IDirect3DImp::DoneInfoContext(TempContext* temp) {
  UseSavedContext(temp->saved);
  if (temp->reused == 0) temp->owned.reset();
}

Windows::HRESULT IDirect3DImp::getRendererName(DisplayID display, char* buffer, int length) {
  TempContext temp;
  const Windows::HRESULT result = MakeInfoContext(&temp, display);
  if (result != 0) return result;
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // strncpy fills the unused rest of the buffer with zeros, and the last byte is set by hand
  // because a name of length - 1 characters or more would arrive without a terminator. A missing
  // renderer string becomes an empty name.
  if (length > 0) {
    std::strncpy(buffer, renderer ? renderer : "", static_cast<size_t>(length) - 1);
    buffer[length - 1] = 0;
  }
  DoneInfoContext(&temp);
  return 0;
}

Windows::HRESULT IDirect3DImp::GetAdapterIdentifier(Windows::UINT adapter, Windows::DWORD flags,
                                                    Windows::D3DADAPTER_IDENTIFIER8* identifier) {
  if (!identifier) return kDxFail;
  // This writes to the shared global, so it keeps the number of the adapter asked about last.
  gCheatAdapterIdentifier.DeviceId = adapter;
  *identifier = gCheatAdapterIdentifier;
  char name[512];
  // Without a context the built-in description stays and the call still succeeds. Copying the
  // whole array is sound because getRendererName has filled all 512 bytes.
  if (getRendererName(CGDirectDisplayIDFromAdapter(adapter), name, sizeof name) == 0) {
    std::memcpy(identifier->Description, name, sizeof name);
  }
  return 0;
}

// Keeps the mode list of one adapter at a time: the same adapter again is answered from the cache,
// another one replaces it. An adapter out of range gets an empty list and so a count of 0.
Windows::UINT IDirect3DImp::GetAdapterModeCount(Windows::UINT adapter) {
  if (mModeList && mModeListAdapter == static_cast<int32_t>(adapter))
    return static_cast<Windows::UINT>(mModeList->size());
  mModeList.reset();
  mModeListAdapter = static_cast<int32_t>(adapter);
  auto list = std::make_unique<std::vector<PlatformMode>>();
  if (adapter < mDisplayCount) *list = displayQueries().availableModes(mDisplays[adapter]);
  // Only 32-bit and 16-bit modes stay. An 8-bit mode converts without error to A8 but is dropped
  // here, as are depths that come out as UNKNOWN.
  std::erase_if(*list, [](const PlatformMode& mode) {
    Windows::D3DDISPLAYMODE d3d;
    MacModeToD3D(mode, &d3d);
    return d3d.Format != Windows::D3DFMT_X8R8G8B8 && d3d.Format != Windows::D3DFMT_R5G6B5;
  });
  mModeList = std::move(list);
  return static_cast<Windows::UINT>(mModeList->size());
}

Windows::HRESULT IDirect3DImp::EnumAdapterModes(Windows::UINT adapter, Windows::UINT mode,
                                                Windows::D3DDISPLAYMODE* displayMode) {
  // GetAdapterModeCount must run first: it makes mModeList the list of this adapter, which the
  // next line indexes. Mode numbers therefore count the filtered modes, not the display's own.
  if (mode >= GetAdapterModeCount(adapter) || !displayMode) return kDxFail;
  return MacModeToD3D((*mModeList)[mode], displayMode);
}

Windows::HRESULT IDirect3DImp::GetAdapterDisplayMode(Windows::UINT adapter,
                                                     Windows::D3DDISPLAYMODE* displayMode) {
  if (!displayMode) return kDxFail;
  PlatformMode mode;
  if (adapter < mDisplayCount) displayQueries().currentMode(mDisplays[adapter], &mode);
  return MacModeToD3D(mode, displayMode);
}

Windows::HRESULT IDirect3DImp::CheckDeviceType(Windows::UINT, Windows::D3DDEVTYPE,
                                               Windows::D3DFORMAT,
                                               Windows::D3DFORMAT backBufferFormat, Windows::BOOL) {
  // Only the back buffer format decides; adapter, device type, display format and windowing are
  // ignored.
  return backBufferFormat == Windows::D3DFMT_X8R8G8B8 ? 0 : kDxFail;
}

Windows::HRESULT IDirect3DImp::CheckDeviceFormat(Windows::UINT adapter, Windows::D3DDEVTYPE,
                                                 Windows::D3DFORMAT, Windows::DWORD usage,
                                                 Windows::D3DRESOURCETYPE resourceType,
                                                 Windows::D3DFORMAT checkFormat) {
  switch (resourceType) {
    case Windows::D3DRTYPE_TEXTURE:
      switch (checkFormat) {
        case Windows::D3DFMT_A8R8G8B8:
        case Windows::D3DFMT_X8R8G8B8:
        case Windows::D3DFMT_X1R5G5B5:
        case Windows::D3DFMT_A1R5G5B5:
          return 0;
        default:
          return kDxFail;
      }
    case Windows::D3DRTYPE_SURFACE:
      // A surface for any other usage is accepted in every format; a depth-stencil one must be
      // D24S8.
      if (usage != Windows::D3DUSAGE_DEPTHSTENCIL) return 0;
      return checkFormat == Windows::D3DFMT_D24S8 ? 0 : kDxFail;
    case Windows::D3DRTYPE_CUBETEXTURE:
      // Cube maps are judged by the card alone, whatever the format asked for.
      return checkCubeMaps(adapter);
    default:
      return kDxFail;
  }
}

// The preference wins over the card: -1 means probe, 0 means unavailable and any other value means
// available, in which case no context is needed.
Windows::HRESULT IDirect3DImp::checkCubeMaps(Windows::UINT adapter) {
  int forced = -1;
  Prefs::instance()->get("debug", "CubeMapTextures", &forced, -1, true);
  if (forced != -1) {
    const Windows::HRESULT result = forced == 0 ? kDxFail : 0;
    direct3dLog.info("Cube maps forced to %s", result == 0 ? "available" : "no good");
    gSupportsCubeTextures = result == 0 ? 1 : 0;
    return result;
  }
  TempContext temp;
  const Windows::HRESULT made = MakeInfoContext(&temp, CGDirectDisplayIDFromAdapter(adapter));
  if (made != 0) return made;
  // A proxy target allocates no image; it only tests whether a 512 x 512 face would be accepted.
  // If not, OpenGL reports a width of 0.
  glTexImage2D(GL_PROXY_TEXTURE_CUBE_MAP, 0, GL_RGBA, 512, 512, 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  // Empties the error queue, since a card without cube maps rejects the target itself. The width
  // then stays at its initial 0 and the answer is no.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint width = 0;
  glGetTexLevelParameteriv(GL_PROXY_TEXTURE_CUBE_MAP, 0, GL_TEXTURE_WIDTH, &width);
  const Windows::HRESULT result = width >= 1 ? 0 : kDxFail;
  direct3dLog.info("Cube maps are %s", result == 0 ? "available" : "no good");
  gSupportsCubeTextures = result == 0 ? 1 : 0;
  DoneInfoContext(&temp);
  return result;
}

// Part of the record is fixed and part is read from a hidden context on the adapter's display. The
// fixed part is already written when that context cannot be made and the call fails.
Windows::HRESULT IDirect3DImp::GetDeviceCaps(Windows::UINT adapter, Windows::D3DDEVTYPE,
                                             Windows::D3DCAPS8* caps) {
  using namespace Windows;
  if (!caps) return kDxFail;
  *caps = D3DCAPS8{};
  caps->AdapterOrdinal = adapter;
  caps->DevCaps = D3DDEVCAPS_SEPARATETEXTUREMEMORIES | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  caps->PrimitiveMiscCaps = D3DPMISCCAPS_CULLCW;
  caps->RasterCaps = D3DPRASTERCAPS_ZFOG;
  caps->SrcBlendCaps = D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCALPHA;
  caps->DestBlendCaps = D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_INVSRCALPHA;
  caps->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB;
  caps->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  caps->TextureFilterCaps = D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR;
  caps->LineCaps = D3DLINECAPS_ZTEST;
  caps->VertexProcessingCaps = D3DVTXPCAPS_POSITIONALLIGHTS;
  caps->MaxActiveLights = 8;

  // One context on a window of the display stands for the three pixel
  // formats: a window format exists when it could be made, and the format
  // counts as accelerated unless its renderer is a software one.
  HiddenContext context(formatForDisplay(CGDirectDisplayIDFromAdapter(adapter)));
  if (!context.ok()) return kDxFail;
  caps->Caps2 |= D3DCAPS2_CANRENDERWINDOWED;

  const OurContext saved = GetCurrentContext();
  const OurContext pair = context.pair();
  if (!(pair == OurContext::gCur)) pair.use_();
  caps->DeviceType = isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
                         ? D3DDEVTYPE_SW
                         : D3DDEVTYPE_HAL;
  GLint clipPlanes = 0, units = 0;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &clipPlanes);
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  caps->MaxUserClipPlanes = static_cast<DWORD>(std::max(clipPlanes, 0));
  // The card's unit count is limited to 0..8, so 32 units give 8. That value is the default for
  // the preference, which may set a higher number; afterwards only negative values are raised to
  // 0.
  int maxTextures = std::clamp(units, 0, 8);
  Prefs::instance()->get("debug", "MaxSimultaneousTextures", &maxTextures, maxTextures, true);
  caps->MaxSimultaneousTextures = static_cast<DWORD>(std::max(maxTextures, 0));
  direct3dLog.info("MaxSimultaneousTextures:%d", maxTextures);
  {
    CardSettings settings;
    settings.setContext(pair);
    if (settings.checkExtension("GL_ARB_texture_env_dot3"))
      caps->TextureOpCaps |= D3DTEXOPCAPS_DOTPRODUCT3;
    if (settings.checkExtension("GL_EXT_texture_env_add")) caps->TextureOpCaps |= D3DTEXOPCAPS_ADD;
  }
  // The caller's context is restored before the hidden one goes at the end of the function.
  UseSavedContext(saved);

  caps->VertexShaderVersion = D3DVS_VERSION(1, 1);
  caps->DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
  return 0;
}

// The order matters: the capability record is filled first, the vertex handlers are set up from
// it, and only then does Reset run with the final back buffer size.
Windows::HRESULT IDirect3DImp::CreateDevice(Windows::UINT adapter, Windows::D3DDEVTYPE type,
                                            Windows::HWND focusWindow, Windows::DWORD behaviorFlags,
                                            Windows::D3DPRESENT_PARAMETERS* parameters,
                                            Windows::IDirect3DDevice8** device) {
  if (!parameters || !device) return kDxFail;
  auto* created = new IDirect3DDeviceImp();
  created->setCreation(focusWindow, behaviorFlags, CGDirectDisplayIDFromAdapter(adapter));
  // From here on MakeInfoContext may borrow the current context instead of making a hidden one.
  mDevice = created;
  // If either dimension is 0, both are replaced by the window's outer size, and the caller sees
  // them in its own parameters. A window from x = 100 to x = 740 gives a width of 640.
  if (parameters->BackBufferWidth == 0 || parameters->BackBufferHeight == 0) {
    Windows::RECT rect{};
    Windows::GetWindowRect(focusWindow, &rect);
    parameters->BackBufferWidth = static_cast<Windows::UINT>(rect.right - rect.left);
    parameters->BackBufferHeight = static_cast<Windows::UINT>(rect.bottom - rect.top);
  }
  Windows::IDirect3D8* self = this;
  self->GetDeviceCaps(adapter, type, created->capsRecord());
  dxVertexHandler::setupFromDevice(*created->capsRecord());
  static_cast<Windows::IDirect3DDevice8*>(created)->Reset(parameters);
  *device = created;
  return 0;
}

}  // namespace Quarn

namespace Windows {

// The version number passed in is not checked. Each call makes a separate object with its own
// display list and mode cache.
IDirect3D8* Direct3DCreate8(UINT) {
  return new Quarn::IDirect3DImp();
}

}  // namespace Windows
