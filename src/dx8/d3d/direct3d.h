// The Direct3D object: adapters (one per display), display modes, device
// capabilities, format checks and device creation.
#pragma once

#include <memory>
#include <vector>

#include "dx8/core/unknown.h"
#include "dx8/d3d/d3d8.h"
#include "dx8/d3d/displays.h"
#include "platform/window/ourcontext.h"

namespace Quarn {

class IDirect3DDeviceImp;
class HiddenContext;

// Set by the last cube-texture format check; read by the texture loader.
extern int gSupportsCubeTextures;

// The adapter identifier handed out by GetAdapterIdentifier (DeviceId is
// the adapter asked for, Description the renderer when it can be read).
extern Windows::D3DADAPTER_IDENTIFIER8 gCheatAdapterIdentifier;

class IDirect3DImp : public UnknownImp<Windows::IDirect3D8> {
 public:
  static constexpr unsigned kMaxDisplays = 256;

  // The scratch context of a capability query.
  struct TempContext {
    int32_t reused = 0;  // 1: the query runs on the context that was current
    OurContext context;
    OurContext saved;
    std::unique_ptr<HiddenContext> owned;
  };

  // Reads the active displays (at most 256).
  IDirect3DImp();
  ~IDirect3DImp() override;

  Windows::HRESULT RegisterSoftwareDevice(void*) override { return 0; }
  Windows::UINT GetAdapterCount() override { return mDisplayCount; }
  Windows::HRESULT GetAdapterIdentifier(Windows::UINT adapter, Windows::DWORD flags,
                                        Windows::D3DADAPTER_IDENTIFIER8* identifier) override;
  // The 16- and 32-bit modes of the adapter's display, in the platform's
  // order (cached for the last adapter asked).
  Windows::UINT GetAdapterModeCount(Windows::UINT adapter) override;
  // -2020 and nothing written for a mode number not below the count.
  Windows::HRESULT EnumAdapterModes(Windows::UINT adapter, Windows::UINT mode,
                                    Windows::D3DDISPLAYMODE* displayMode) override;
  Windows::HRESULT GetAdapterDisplayMode(Windows::UINT adapter,
                                         Windows::D3DDISPLAYMODE* displayMode) override;
  // 0 only for an X8R8G8B8 back buffer.
  Windows::HRESULT CheckDeviceType(Windows::UINT, Windows::D3DDEVTYPE, Windows::D3DFORMAT,
                                   Windows::D3DFORMAT backBufferFormat, Windows::BOOL) override;
  Windows::HRESULT CheckDeviceFormat(Windows::UINT adapter, Windows::D3DDEVTYPE type,
                                     Windows::D3DFORMAT adapterFormat, Windows::DWORD usage,
                                     Windows::D3DRESOURCETYPE resourceType,
                                     Windows::D3DFORMAT checkFormat) override;
  Windows::HRESULT CheckDeviceMultiSampleType(Windows::UINT, Windows::D3DDEVTYPE,
                                              Windows::D3DFORMAT, Windows::BOOL,
                                              Windows::D3DMULTISAMPLE_TYPE) override {
    return 0;
  }
  Windows::HRESULT CheckDepthStencilMatch(Windows::UINT, Windows::D3DDEVTYPE, Windows::D3DFORMAT,
                                          Windows::D3DFORMAT, Windows::D3DFORMAT) override {
    return 0;
  }
  Windows::HRESULT GetDeviceCaps(Windows::UINT adapter, Windows::D3DDEVTYPE type,
                                 Windows::D3DCAPS8* caps) override;
  Windows::HMONITOR GetAdapterMonitor(Windows::UINT) override { return nullptr; }
  Windows::HRESULT CreateDevice(Windows::UINT adapter, Windows::D3DDEVTYPE type,
                                Windows::HWND focusWindow, Windows::DWORD behaviorFlags,
                                Windows::D3DPRESENT_PARAMETERS* parameters,
                                Windows::IDirect3DDevice8** device) override;

  // A platform mode as a Direct3D mode: 16 bits R5G6B5, 32 X8R8G8B8, 8 A8;
  // any other depth gives format 0 and -2020.
  static Windows::HRESULT MacModeToD3D(const PlatformMode& mode, Windows::D3DDISPLAYMODE* out);
  // Opens a context on which OpenGL can be asked about the display (or
  // reuses the current one once a device exists); -2020 when none can be
  // made. DoneInfoContext closes it and restores the saved context.
  Windows::HRESULT MakeInfoContext(TempContext* temp, DisplayID display);
  void DoneInfoContext(TempContext* temp);
  // GL_RENDERER of the display's context into buffer (at most length - 1
  // characters and a zero); the error of MakeInfoContext when it fails.
  Windows::HRESULT getRendererName(DisplayID display, char* buffer, int length);
  Windows::UINT AdapterFromCGDirectDisplayID(DisplayID display) const;
  DisplayID CGDirectDisplayIDFromAdapter(Windows::UINT adapter) const;

  IDirect3DDeviceImp* device() const { return mDevice; }

 private:
  // Cube maps: the preference, else a proxy texture on the display.
  Windows::HRESULT checkCubeMaps(Windows::UINT adapter);

  DisplayID mDisplays[kMaxDisplays] = {};
  uint32_t mDisplayCount = 0;
  int32_t mModeListAdapter = -1;
  std::unique_ptr<std::vector<PlatformMode>> mModeList;
  IDirect3DDeviceImp* mDevice = nullptr;  // the last one created; no reference
};

}  // namespace Quarn
