// Direct3D 8 records, enumerations and constants as the game uses them.
// Fields are fixed width (DWORD = uint32_t); records with a published size
// carry a static_assert on it.
#pragma once

#include <cstdint>

#include "dx8/core/unknown.h"
#include "platform/win32/wintypes.h"

namespace Windows {

using D3DCOLOR = DWORD;

// Declares the numbers and records through which callers talk to the Direct3D 8 interfaces. The
// enumerations have DWORD as their fixed underlying type, so each takes four bytes inside a record
// and may carry a value that has no name here. The device turns these values into OpenGL calls,
// and the DDS reader casts a file's four-character code straight to D3DFORMAT, so the numbers must
// not change. Some records start with zero or default members; others have no initialisers and
// hold garbage unless they are declared with braces or filled first.
enum _D3DFORMAT : DWORD {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_R3G3B2 = 27,
  D3DFMT_A8 = 28,
  D3DFMT_A8R3G3B2 = 29,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_P8 = 41,
  D3DFMT_L8 = 50,
  D3DFMT_D16_LOCKABLE = 70,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D16 = 80,
  D3DFMT_D24X8 = 77,
  D3DFMT_D24X4S4 = 79,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
  D3DFMT_VERTEXDATA = 100,
  D3DFMT_DXT1 = 0x31545844,  // 'DXT1'
  D3DFMT_DXT2 = 0x32545844,
  D3DFMT_DXT3 = 0x33545844,
  D3DFMT_DXT4 = 0x34545844,
  D3DFMT_DXT5 = 0x35545844,
  D3DFMT_FORCE_DWORD = 0x7fffffff,
};
using D3DFORMAT = _D3DFORMAT;

// No member is 0, so a value-initialised type, as in D3DSURFACE_DESC, names no kind of resource
// until someone sets it.
enum _D3DRESOURCETYPE : DWORD {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};
using D3DRESOURCETYPE = _D3DRESOURCETYPE;

// DEFAULT is 0, which is what the device gets when it writes D3DPOOL{} for its own buffers.
enum _D3DPOOL : DWORD {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
  D3DPOOL_SCRATCH = 3,
};
using D3DPOOL = _D3DPOOL;

// The device's Reset asks the window for 4 samples for any value but NONE, so 2_SAMPLES gives 4 as
// well.
enum _D3DMULTISAMPLE_TYPE : DWORD {
  D3DMULTISAMPLE_NONE = 0,
  D3DMULTISAMPLE_2_SAMPLES = 2,
  D3DMULTISAMPLE_4_SAMPLES = 4,
};
using D3DMULTISAMPLE_TYPE = _D3DMULTISAMPLE_TYPE;

enum _D3DDEVTYPE : DWORD {
  D3DDEVTYPE_HAL = 1,
  D3DDEVTYPE_REF = 2,
  D3DDEVTYPE_SW = 3,
};
using D3DDEVTYPE = _D3DDEVTYPE;

enum _D3DSWAPEFFECT : DWORD {
  D3DSWAPEFFECT_DISCARD = 1,
  D3DSWAPEFFECT_FLIP = 2,
  D3DSWAPEFFECT_COPY = 3,
  D3DSWAPEFFECT_COPY_VSYNC = 4,
};
using D3DSWAPEFFECT = _D3DSWAPEFFECT;

enum _D3DBACKBUFFER_TYPE : DWORD {
  D3DBACKBUFFER_TYPE_MONO = 0,
  D3DBACKBUFFER_TYPE_LEFT = 1,
  D3DBACKBUFFER_TYPE_RIGHT = 2,
};
using D3DBACKBUFFER_TYPE = _D3DBACKBUFFER_TYPE;

// The texture matrices are numbered in sequence, so stage n is D3DTS_TEXTURE0 + n: stage 3 is 19.
// The values between TEXTURE0 and TEXTURE7 have no names here but are valid in the enumeration.
enum _D3DTRANSFORMSTATETYPE : DWORD {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_TEXTURE0 = 16,
  D3DTS_TEXTURE7 = 23,
  D3DTS_WORLD = 256,
};
using D3DTRANSFORMSTATETYPE = _D3DTRANSFORMSTATETYPE;

// Render states are numbers 7..171 (the published list); the emulation's
// texture stages handle those up to 172.
using D3DRENDERSTATETYPE = DWORD;
// These are plain DWORD constants because the state type is an alias of DWORD; a state without a
// name here can be passed by its number.
constexpr DWORD D3DRS_ZENABLE = 7;
constexpr DWORD D3DRS_ZWRITEENABLE = 14;
constexpr DWORD D3DRS_CULLMODE = 22;

using D3DTEXTURESTAGESTATETYPE = DWORD;

enum _D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};
using D3DPRIMITIVETYPE = _D3DPRIMITIVETYPE;

enum _D3DSTATEBLOCKTYPE : DWORD {
  D3DSBT_ALL = 1,
  D3DSBT_PIXELSTATE = 2,
  D3DSBT_VERTEXSTATE = 3,
};
using D3DSTATEBLOCKTYPE = _D3DSTATEBLOCKTYPE;

// Has no named values; because the underlying type is fixed, a DWORD can still be cast to it.
enum _D3DINFOTYPE : DWORD {};

// Usage, lock, clear and creation flags.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
// CreateVertexBuffer picks the dynamic buffer class only when this bit and D3DUSAGE_DYNAMIC are
// both set, 0x208 together; one of them alone gives the ordinary class.
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;
constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
// The three clear bits are independent: Clear maps each one to its own OpenGL buffer bit, so 1 | 2
// clears colour and depth and leaves stencil alone.
constexpr DWORD D3DCLEAR_TARGET = 1;
constexpr DWORD D3DCLEAR_ZBUFFER = 2;
constexpr DWORD D3DCLEAR_STENCIL = 4;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
constexpr DWORD D3DPRESENT_INTERVAL_DEFAULT = 0;
// Reset compares the requested interval with this value alone, so DEFAULT and IMMEDIATE pass the
// same false argument to the window.
constexpr DWORD D3DPRESENT_INTERVAL_ONE = 1;
constexpr DWORD D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
constexpr DWORD D3DENUM_NO_WHQL_LEVEL = 2;

// Vertex formats.
constexpr DWORD D3DFVF_XYZ = 0x002;
// None of the format bits uses bit 0, and SetVertexShader depends on that: an even number is taken
// as a vertex format and an odd one as a shader handle. For example XYZRHW | DIFFUSE is 0x044.
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
// The number of texture coordinate sets is a count held from bit 8 upwards, not one bit for each
// set: one set is 0x100, two are 0x200 and three are 0x300.
constexpr DWORD D3DFVF_TEX1 = 0x100;

// Capability bits.
constexpr DWORD D3DCAPS2_CANRENDERWINDOWED = 0x80000;
// Each capability bit has meaning only in its own field of D3DCAPS8, so equal numbers do not
// clash: 0x10 is both the SRCALPHA blend bit and the POSITIONALLIGHTS vertex processing bit.
constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
constexpr DWORD D3DDEVCAPS_SEPARATETEXTUREMEMORIES = 0x4000;
constexpr DWORD D3DDEVCAPS_PUREDEVICE = 0x100000;
constexpr DWORD D3DPMISCCAPS_CULLCW = 0x20;
constexpr DWORD D3DPRASTERCAPS_ZFOG = 0x200000;
constexpr DWORD D3DPBLENDCAPS_ONE = 0x2;
constexpr DWORD D3DPBLENDCAPS_SRCALPHA = 0x10;
constexpr DWORD D3DPBLENDCAPS_INVSRCALPHA = 0x20;
constexpr DWORD D3DPSHADECAPS_COLORGOURAUDRGB = 0x8;
constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x1;
constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x4;
constexpr DWORD D3DPTEXTURECAPS_MIPMAP = 0x4000;
constexpr DWORD D3DPTFILTERCAPS_MIPFPOINT = 0x10000;
constexpr DWORD D3DPTFILTERCAPS_MIPFLINEAR = 0x20000;
constexpr DWORD D3DLINECAPS_ZTEST = 0x2;
constexpr DWORD D3DVTXPCAPS_POSITIONALLIGHTS = 0x10;
constexpr DWORD D3DTEXOPCAPS_ADD = 0x40;
constexpr DWORD D3DTEXOPCAPS_DOTPRODUCT3 = 0x800000;

// The upper half marks a vertex shader, and the lower half holds major and minor in a byte each:
// version 1.1 is 0xFFFE0101. Both numbers must stay below 256 to keep out of their neighbours.
constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor) {
  return 0xFFFE0000u | (major << 8) | minor;
}
// Packed like the vertex version but with 0xFFFF on top, so 1.4 is 0xFFFF0104, and a pixel version
// compares greater than a vertex version.
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor) {
  return 0xFFFF0000u | (major << 8) | minor;
}

using D3DVALUE = float;

struct D3DVECTOR {
  float x, y, z;
};

struct _D3DCOLORVALUE {
  float r, g, b, a;
};
using D3DCOLORVALUE = _D3DCOLORVALUE;

struct D3DMATRIX {
  // Both views share the same 16 floats in row order. The names count from 1 and the array from 0,
  // so _23 is m[1][2] and the translation row _41, _42, _43 is m[3][0] to m[3][2].
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

struct D3DRECT {
  LONG x1, y1, x2, y2;
};

struct _D3DVIEWPORT8 {
  // X and Y count from the top left of the target; the device turns Y round where OpenGL counts
  // from the bottom.
  DWORD X = 0;
  DWORD Y = 0;
  DWORD Width = 0;
  DWORD Height = 0;
  float MinZ = 0;
  float MaxZ = 0;
};
using D3DVIEWPORT8 = _D3DVIEWPORT8;

struct _D3DMATERIAL8 {
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Emissive;
  float Power;
};
using D3DMATERIAL8 = _D3DMATERIAL8;

enum _D3DLIGHTTYPE : DWORD {
  D3DLIGHT_POINT = 1,
  D3DLIGHT_SPOT = 2,
  D3DLIGHT_DIRECTIONAL = 3,
};
using D3DLIGHTTYPE = _D3DLIGHTTYPE;

struct _D3DLIGHT8 {
  D3DLIGHTTYPE Type;
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Ambient;
  D3DVECTOR Position;
  D3DVECTOR Direction;
  float Range;
  float Falloff;
  float Attenuation0;
  float Attenuation1;
  float Attenuation2;
  float Theta;
  float Phi;
};
using D3DLIGHT8 = _D3DLIGHT8;

struct _D3DDISPLAYMODE {
  UINT Width = 0;
  UINT Height = 0;
  UINT RefreshRate = 0;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
};
using D3DDISPLAYMODE = _D3DDISPLAYMODE;
// Four fields of four bytes; the check would fail if the format enumeration lost its fixed width.
static_assert(sizeof(D3DDISPLAYMODE) == 16);

// 1068 bytes: the driver version is two 32-bit halves, packed on 4 bytes.
#pragma pack(push, 4)
struct _D3DADAPTER_IDENTIFIER8 {
  char Driver[512];
  char Description[512];
  struct {
    DWORD LowPart;
    LONG HighPart;
  } DriverVersion;
  DWORD VendorId;
  DWORD DeviceId;
  DWORD SubSysId;
  DWORD Revision;
  GUID DeviceIdentifier;
  DWORD WHQLLevel;
};
#pragma pack(pop)
using D3DADAPTER_IDENTIFIER8 = _D3DADAPTER_IDENTIFIER8;
// 512 + 512 for the strings, 8 for the version, 16 for the four ids, 16 for the GUID and 4 for the
// WHQL level make 1068.
static_assert(sizeof(D3DADAPTER_IDENTIFIER8) == 1068);

struct _D3DCAPS8 {
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD Caps;
  DWORD Caps2;
  DWORD Caps3;
  DWORD PresentationIntervals;
  DWORD CursorCaps;
  DWORD DevCaps;
  DWORD PrimitiveMiscCaps;
  DWORD RasterCaps;
  DWORD ZCmpCaps;
  DWORD SrcBlendCaps;
  DWORD DestBlendCaps;
  DWORD AlphaCmpCaps;
  DWORD ShadeCaps;
  DWORD TextureCaps;
  DWORD TextureFilterCaps;
  DWORD CubeTextureFilterCaps;
  DWORD VolumeTextureFilterCaps;
  DWORD TextureAddressCaps;
  DWORD VolumeTextureAddressCaps;
  DWORD LineCaps;
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
  DWORD MaxVolumeExtent;
  DWORD MaxTextureRepeat;
  DWORD MaxTextureAspectRatio;
  DWORD MaxAnisotropy;
  float MaxVertexW;
  float GuardBandLeft;
  float GuardBandTop;
  float GuardBandRight;
  float GuardBandBottom;
  float ExtentsAdjust;
  DWORD StencilCaps;
  DWORD FVFCaps;
  DWORD TextureOpCaps;
  DWORD MaxTextureBlendStages;
  DWORD MaxSimultaneousTextures;
  DWORD VertexProcessingCaps;
  DWORD MaxActiveLights;
  DWORD MaxUserClipPlanes;
  DWORD MaxVertexBlendMatrices;
  DWORD MaxVertexBlendMatrixIndex;
  float MaxPointSize;
  DWORD MaxPrimitiveCount;
  DWORD MaxVertexIndex;
  DWORD MaxStreams;
  DWORD MaxStreamStride;
  DWORD VertexShaderVersion;
  DWORD MaxVertexShaderConst;
  DWORD PixelShaderVersion;
  float MaxPixelShaderValue;
};
using D3DCAPS8 = _D3DCAPS8;
// 53 fields of four bytes each make 212, so a field added, dropped or widened stops the build
// here.
static_assert(sizeof(D3DCAPS8) == 212);

struct _D3DPRESENT_PARAMETERS_ {
  UINT BackBufferWidth = 0;
  UINT BackBufferHeight = 0;
  D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
  UINT BackBufferCount = 0;
  D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
  // SwapEffect has no zero member, so its default is named; the other fields start at zero, none
  // or null.
  D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
  HWND hDeviceWindow = nullptr;
  BOOL Windowed = 0;
  BOOL EnableAutoDepthStencil = 0;
  D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
  DWORD Flags = 0;
  UINT FullScreen_RefreshRateInHz = 0;
  UINT FullScreen_PresentationInterval = 0;
};
using D3DPRESENT_PARAMETERS = _D3DPRESENT_PARAMETERS_;

struct _D3DSURFACE_DESC {
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  D3DRESOURCETYPE Type{};
  DWORD Usage = 0;
  D3DPOOL Pool = D3DPOOL_DEFAULT;
  UINT Size = 0;
  D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
  UINT Width = 0;
  UINT Height = 0;
};
using D3DSURFACE_DESC = _D3DSURFACE_DESC;
static_assert(sizeof(D3DSURFACE_DESC) == 32);

struct _D3DLOCKED_RECT {
  INT Pitch = 0;
  // The pointer makes the size depend on the platform, so no size is asserted. A row starts at
  // pBits + row * Pitch, and Pitch may be larger than the pixels of a row need.
  void* pBits = nullptr;
};
using D3DLOCKED_RECT = _D3DLOCKED_RECT;

struct _D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  DWORD FVF;
};
using D3DVERTEXBUFFER_DESC = _D3DVERTEXBUFFER_DESC;

struct _D3DINDEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
};
using D3DINDEXBUFFER_DESC = _D3DINDEXBUFFER_DESC;

struct _D3DGAMMARAMP {
  // One 16-bit output level for each 8-bit input level, so full brightness is 65535, not 255.
  WORD red[256];
  WORD green[256];
  WORD blue[256];
};
using D3DGAMMARAMP = _D3DGAMMARAMP;

struct _D3DRASTER_STATUS {
  BOOL InVBlank;
  UINT ScanLine;
};
using D3DRASTER_STATUS = _D3DRASTER_STATUS;

struct _D3DDEVICE_CREATION_PARAMETERS {
  UINT AdapterOrdinal;
  D3DDEVTYPE DeviceType;
  HWND hFocusWindow;
  DWORD BehaviorFlags;
};
using D3DDEVICE_CREATION_PARAMETERS = _D3DDEVICE_CREATION_PARAMETERS;

struct _D3DCLIPSTATUS8 {
  DWORD ClipUnion;
  DWORD ClipIntersection;
};
using D3DCLIPSTATUS8 = _D3DCLIPSTATUS8;

struct tagPALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};
using PALETTEENTRY = tagPALETTEENTRY;

// Declared but not defined, so code can pass pointers to these records but cannot create or read
// one.
struct _D3DRECTPATCH_INFO;
struct _D3DTRIPATCH_INFO;
using D3DRECTPATCH_INFO = _D3DRECTPATCH_INFO;
using D3DTRIPATCH_INFO = _D3DTRIPATCH_INFO;

}  // namespace Windows
