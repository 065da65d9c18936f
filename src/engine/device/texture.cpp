// Textures and surfaces: the type tables, loading from image files, atlas
// frames, frame lists and skins.
#include "engine/device/texture.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/device/device.h"
#include "engine/device/shadinggroup.h"
#include "engine/resource/iniparser.h"
#include "engine/resource/resourcemanager.h"
#include "platform/base/logging.h"
#include "platform/win32/textcase.h"

namespace Windows {

namespace {

// Creates textures and surfaces from image bytes, frame lists or plain sizes, and keeps the
// description needed to make them again. Formats come first: the InitializeUsageSpecifiers methods
// probe the device and store a format per type and bit depth in static tables, which the creating
// methods then read, so probing has to precede creation. registerTextureLoaders connects textures,
// frame lists and skins to the resource cache. Frame lists and skins fetch their own textures from
// that same cache and release them in their destructors.
constexpr UINT kSizeOnly = 0xFFFFFFFEu;

const enTextureReader kD3DXReader{};
enTextureReader gReader{};

// Frame lists being loaded, innermost last: a list naming one of them would
// never end.
std::vector<std::string> gLoadingLists;

// Null covers both a missing engine device and one without a Direct3D device, so callers need a
// single test.
IDirect3DDevice8* device() {
  enDevice* d = engineDevice();
  return d ? d->device() : nullptr;
}

// The copy comes from new[] and belongs to the caller, who frees it with delete[]. Null stays
// null.
char* copyName(const char* name) {
  if (!name) return nullptr;
  const size_t n = std::strlen(name);
  char* out = new char[n + 1];
  std::memcpy(out, name, n + 1);
  return out;
}

// The first format of the list the device takes as that usage and resource
// type; 0 when none does.
D3DFORMAT firstSupported(const enFormatList& list, DWORD usage, D3DRESOURCETYPE type) {
  enDevice* d = engineDevice();
  // Without a device the answer is the same as when no format fits, so a table filled this early
  // has to be filled again once a device exists.
  if (!d || !d->direct3D() || !d->device()) return D3DFMT_UNKNOWN;
  D3DDEVICE_CREATION_PARAMETERS creation{};
  d->device()->GetCreationParameters(&creation);
  D3DDISPLAYMODE mode{};
  d->device()->GetDisplayMode(&mode);
  // List order is preference: if the device refuses DXT1 but takes R5G6B5, kOpaque16 yields
  // R5G6B5. An empty list falls through to D3DFMT_UNKNOWN.
  for (int i = 0; i < list.count; ++i)
    if (d->direct3D()->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format,
                                         usage, type, list.formats[i]) == S_OK)
      return list.formats[i];
  return D3DFMT_UNKNOWN;
}

}  // namespace

// Copies the table, so the caller's need not outlive the call; null brings the default reader
// back.
void setTextureReader(const enTextureReader* reader) {
  gReader = reader ? *reader : kD3DXReader;
}

// --- Texture types.

// clang-format off
enTextureUsage enTexture::UsageSpecifiers[EN_TEXTURE_TYPE_COUNT] = {
    {.pool = D3DPOOL_MANAGED, .mipmaps = 1, .scalable = 1},
    {.pool = D3DPOOL_MANAGED, .mipmaps = 1, .scalable = 1},
    {.pool = D3DPOOL_MANAGED, .mipmaps = 1, .colourKey = kTextureColourKey},
    {.pool = D3DPOOL_DEFAULT, .usage = D3DUSAGE_RENDERTARGET, .mipmaps = 0, .scalable = 1},
    {.pool = D3DPOOL_DEFAULT, .usage = D3DUSAGE_DEPTHSTENCIL, .mipmaps = 0},
    {.pool = D3DPOOL_DEFAULT, .usage = D3DUSAGE_DEPTHSTENCIL, .mipmaps = 0},
    {.pool = D3DPOOL_MANAGED, .mipmaps = 1},
    {.pool = D3DPOOL_MANAGED, .mipmaps = 0, .word5 = 0, .colourKey = kTextureColourKey},
    {.pool = D3DPOOL_DEFAULT, .usage = D3DUSAGE_RENDERTARGET, .mipmaps = 0, .word5 = 0,
     .word8 = 0xFF808080u, .word9 = 0xFF808080u},
    {.pool = D3DPOOL_MANAGED, .mipmaps = 1, .scalable = 1, .kind = 1},
};
// clang-format on

namespace {
// The number after each list must match its entries, since firstSupported stops there and would
// not try a format beyond it.
constexpr enFormatList kOpaque16{{D3DFMT_DXT1, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4}, 4};
constexpr enFormatList kOpaque32{{D3DFMT_DXT1, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8}, 3};
constexpr enFormatList kAlpha16{{D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A8R3G3B2}, 3};
constexpr enFormatList kAlpha32{{D3DFMT_A8R8G8B8, kFormatA2B10G10R10}, 2};
// Holds the same four formats as kTarget32 with the 16-bit pair first, so either depth can fall
// back to the other.
constexpr enFormatList kTarget16{{D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
                                 4};
constexpr enFormatList kTarget32{{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5},
                                 4};
constexpr enFormatList kStencil16{{D3DFMT_D15S1}, 1};
constexpr enFormatList kStencil32{{D3DFMT_D24S8, D3DFMT_D24X4S4}, 2};
constexpr enFormatList kArgb{{D3DFMT_A8R8G8B8}, 1};
}  // namespace

// clang-format off
const enFormatList enTexture::UsageSpecifiersVariants[EN_TEXTURE_TYPE_COUNT][2] = {
    {kOpaque16, kOpaque32},
    {kAlpha16, kAlpha32},
    {kAlpha16, kAlpha32},
    {kTarget16, kTarget32},
    {{{D3DFMT_D16, D3DFMT_D16_LOCKABLE, D3DFMT_D24S8, D3DFMT_D24S8}, 4}, {{D3DFMT_D32, D3DFMT_D24X8}, 2}},
    {kStencil16, kStencil32},
    {{}, {}},
    {kArgb, kArgb},
    {kTarget16, kTarget32},
    {kOpaque16, kOpaque32},
};
// clang-format on

int enTexture::TextureOptions[3] = {1, 1, 0};

// Must run while a device exists. Type 6 has empty lists, so its formats stay D3DFMT_UNKNOWN,
// which D3DX takes as the file's own format.
void enTexture::InitializeUsageSpecifiers() {
  static const D3DRESOURCETYPE kResource[3] = {D3DRTYPE_TEXTURE, D3DRTYPE_CUBETEXTURE,
                                               D3DRTYPE_VOLUMETEXTURE};
  for (EN_TEXTURE_TYPE t = 0; t < EN_TEXTURE_TYPE_COUNT; ++t) {
    // kind picks the resource type to probe, so the last type is tested as a cube texture; a kind
    // outside the table counts as a plain texture.
    enTextureUsage& row = UsageSpecifiers[t];
    for (int list = 0; list < 2; ++list)
      row.chosen[list] = firstSupported(UsageSpecifiersVariants[t][list], row.usage,
                                        kResource[row.kind < 3 ? row.kind : 0]);
  }
  TextureOptions[2] = 1;
}

// Depth 16 selects the first format list and any other depth the second; divisor 0 counts as 1.
// From the starting values, (32, 2) returns true because the divisor changed. Textures already
// made keep their format and size until they are loaded again.
bool enTexture::setTextureOptions(unsigned depth, unsigned divisor) {
  const int list = depth == 16 ? 0 : 1;
  const int by = divisor ? static_cast<int>(divisor) : 1;
  const bool changed = list != TextureOptions[0] || by != TextureOptions[1];
  TextureOptions[0] = list;
  TextureOptions[1] = by;
  return changed;
}

// --- Textures.

enTexture::~enTexture() {
  releaseDeviceTexture();
}

// The device is told while the pointer is still valid. SAFE_RELEASE then clears mTexture, so a
// second call does nothing.
void enTexture::releaseDeviceTexture() {
  if (!mTexture) return;
  if (enDevice* d = engineDevice()) d->apiWarnTextureDelete(mTexture);
  SAFE_RELEASE(mTexture);
}

// Reads the section named after the file. A null parser is accepted and leaves the type unchosen,
// while a missing section fails. A valid type found here wins over the one later passed to
// CreateFromMemory.
HRESULT enTexture::InitializeINIParams(enIniFileParser* ini) {
  mType = EN_TEXTURE_NOT_CHOSEN;
  if (!ini) return S_OK;
  ini->mCurrentDepth = -1;
  if (!mFileName || ini->setSection(mFileName, 0) < 0) return E_FAIL;
  int rate = 0, frames = 0, across = 0, down = 0, type = 0;
  // A rate of 25 gives 0.04 seconds per frame; zero or less leaves the frame time as it was.
  if (ini->getInt(&rate, "framerate", 0, 0) == S_OK && rate > 0) mFrameTime = 1.0f / rate;
  if (ini->getInt(&frames, "framescount", 0, 0) == S_OK) mFrameCount = frames > 0 ? frames : 0;
  if (ini->getInt(&across, "horizontalframescount", 0, 0) == S_OK)
    mFramesAcross = across > 0 ? across : 0;
  if (ini->getInt(&down, "verticalframescount", 0, 0) == S_OK) mFramesDown = down > 0 ? down : 0;
  if (ini->getInt(&type, kTextureUsageTypeKey, 0, 0) == S_OK && type >= 0 &&
      type < static_cast<int>(EN_TEXTURE_TYPE_COUNT))
    mType = static_cast<EN_TEXTURE_TYPE>(type);
  // Clearing the frame count turns the animation off, since frameCell tests it; the texture itself
  // still loads as one image.
  if (mFrameCount && (!mFramesAcross || !mFramesDown || !(mFrameTime > 0.0f))) {
    XSmartLog::WriteError("Texture [%s]: an atlas needs a frame rate, columns and rows", mFileName);
    mFrameCount = 0;
  }
  return S_OK;
}

// Without a divisor one read makes the texture. With one, a first read only finds the image size,
// its texture is dropped, and a second read makes the reduced one: a 256 by 64 image with divisor
// 4 ends as 64 by 16.
HRESULT enTexture::CreateFromMemory(unsigned char** cursor, unsigned long size,
                                    EN_TEXTURE_TYPE type) {
  releaseDeviceTexture();
  // The type from the INI file is kept if there is one; an argument out of range falls back to
  // type 0.
  if (mType == EN_TEXTURE_NOT_CHOSEN) mType = type < EN_TEXTURE_TYPE_COUNT ? type : 0;
  IDirect3DDevice8* dev = device();
  if (!dev || !cursor || !*cursor) return CO_E_NOTINITIALIZED;
  const enTextureUsage& row = UsageSpecifiers[mType];
  // In Direct3D 0 asks for the full mipmap chain and 1 for the top level alone.
  const UINT levels = row.mipmaps ? 0 : 1;
  const UINT divisor = TextureOptions[1] > 0 ? static_cast<UINT>(TextureOptions[1]) : 1;
  const bool scaled = divisor != 1 && row.scalable;
  const D3DFORMAT format = row.chosen[TextureOptions[0] ? 1 : 0];
  const bool cube = row.kind == 1;

  // Stores whatever the reader made, even on failure, so the paths below clean up through
  // releaseDeviceTexture. The cursor is not advanced, which lets the same bytes be read again.
  auto read = [&](UINT width, UINT height, UINT mips, D3DXIMAGE_INFO* info) -> HRESULT {
    // Cube faces are square, so only the width is passed.
    if (cube) {
      IDirect3DCubeTexture8* made = nullptr;
      const HRESULT hr = gReader.cubeTexture(dev, *cursor, static_cast<UINT>(size), width, mips,
                                             row.usage, format, row.pool, D3DX_FILTER_TRIANGLE,
                                             D3DX_FILTER_BOX, row.colourKey, info, nullptr, &made);
      // The emulation's cube texture is its 2D texture object.
      mTexture = reinterpret_cast<IDirect3DTexture8*>(made);
      return hr;
    }
    IDirect3DTexture8* made = nullptr;
    const HRESULT hr = gReader.texture(dev, *cursor, static_cast<UINT>(size), width, height, mips,
                                       row.usage, format, row.pool, D3DX_FILTER_TRIANGLE,
                                       D3DX_FILTER_BOX, row.colourKey, info, nullptr, &made);
    mTexture = made;
    return hr;
  };

  D3DXIMAGE_INFO info;
  HRESULT hr = read(0, 0, scaled ? kSizeOnly : levels, &info);
  // Default-pool textures need video memory, so managed resources are evicted and the read is
  // tried once more.
  if (hr < 0 && !cube && row.pool == D3DPOOL_DEFAULT) {
    XSmartLog::WriteError("Creation of default pool texture failed!!!");
    dev->ResourceManagerDiscardBytes(0);
    hr = read(0, 0, scaled ? kSizeOnly : levels, &info);
  }
  if (hr < 0) {
    releaseDeviceTexture();
    return hr;
  }
  if (scaled) {
    releaseDeviceTexture();
    // Keeps thin images alive: 2 / 4 is 0 in integers, and D3DX takes a zero size as the file's
    // full size.
    const UINT width = std::max<UINT>(1, info.Width / divisor);
    const UINT height = std::max<UINT>(1, info.Height / divisor);
    hr = read(width, height, levels, &info);
    if (hr < 0) {
      releaseDeviceTexture();
      return hr;
    }
  }
  if (!mTexture) return E_FAIL;
  // Level count and description are what ReCreate and the pool tests work from later.
  mLevels = mTexture->GetLevelCount();
  static_cast<IDirect3DTexture8*>(mTexture)->GetLevelDesc(0, &mDesc);
  // ReCreate asserts that no memory copy is left.
  delete[] mMemoryCopy;
  mMemoryCopy = nullptr;
  mMemorySize = 0;
  return S_OK;
}

// Assigns mTexture without releasing an old one, so callers must come with it null: Create
// releases first and ReCreate refuses. A failed default-pool creation is retried once after
// eviction.
HRESULT enTexture::makeEmpty(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                             D3DPOOL pool) {
  IDirect3DDevice8* dev = device();
  if (!dev) return CO_E_NOTINITIALIZED;
  IDirect3DTexture8* made = nullptr;
  HRESULT hr = dev->CreateTexture(width, height, levels, usage, format, pool, &made);
  if (hr < 0 && pool == D3DPOOL_DEFAULT) {
    XSmartLog::WriteError("Creation of default pool texture failed!!!");
    dev->ResourceManagerDiscardBytes(0);
    hr = dev->CreateTexture(width, height, levels, usage, format, pool, &made);
  }
  if (hr < 0 || !made) return hr < 0 ? hr : E_FAIL;
  mTexture = made;
  mLevels = made->GetLevelCount();
  made->GetLevelDesc(0, &mDesc);
  return S_OK;
}

// The size divisor is not applied here; width and height are used as given.
HRESULT enTexture::Create(EN_TEXTURE_TYPE type, UINT width, UINT height) {
  releaseDeviceTexture();
  mType = type < EN_TEXTURE_TYPE_COUNT ? type : 0;
  const enTextureUsage& row = UsageSpecifiers[mType];
  return makeEmpty(width, height, row.mipmaps ? 0 : 1, row.usage,
                   row.chosen[TextureOptions[0] ? 1 : 0], row.pool);
}

// Makes an empty texture with the recorded size, levels and format. The image is not restored, so
// the contents must be supplied again.
HRESULT enTexture::ReCreate() {
  if (mTexture) return E_FAIL;
  if (mMemoryCopy)
    QN_assert_failed("0 && \"enTexture 'Data' member should always be 0\"",
                     "Original_Source/cpp/enResource", 1445);
  return makeEmpty(mDesc.Width, mDesc.Height, mLevels, mDesc.Usage, mDesc.Format, mDesc.Pool);
}

// Drops the texture whatever its pool, but mDesc stays, so grCreateDeviceObjects can make it
// again.
HRESULT enTexture::grDestroyDeviceObjects(int) {
  releaseDeviceTexture();
  return S_OK;
}

HRESULT enTexture::grCreateDeviceObjects(int) {
  return mTexture ? E_FAIL : ReCreate();
}

// Only default-pool textures have to go before a device reset; Direct3D restores managed ones
// itself.
HRESULT enTexture::grReleaseDeviceObjects() {
  if (mDesc.Pool == D3DPOOL_DEFAULT) releaseDeviceTexture();
  return S_OK;
}

// For a default-pool texture this fails if the old one is still held, so grReleaseDeviceObjects
// has to come first.
HRESULT enTexture::grRestoreDeviceObjects() {
  return mDesc.Pool == D3DPOOL_DEFAULT ? ReCreate() : S_OK;
}

// Gives U offset, V offset, U scale and V scale of the current atlas cell, counting along rows.
// With 4 columns, 2 rows, 8 frames and 0.1 seconds each, time 0.55 is frame 5, column 1, row 1:
// {0.25, 0.5, 0.25, 0.5}. On false, cell is untouched.
bool enTexture::frameCell(float time, float cell[4]) const {
  if (!mFrameCount || !mFramesAcross || !mFramesDown || !(mFrameTime > 0.0f)) return false;
  const double steps = std::floor(static_cast<double>(time) / mFrameTime);
  // Wrapped as a double before the cast, so a long running time cannot overflow the integer;
  // negative time shows frame 0.
  const auto frame =
      static_cast<uint32_t>(std::fmod(steps < 0 ? 0 : steps, static_cast<double>(mFrameCount)));
  const uint32_t column = frame % mFramesAcross;
  const uint32_t row = frame / mFramesAcross;
  cell[2] = 1.0f / static_cast<float>(mFramesAcross);
  cell[3] = 1.0f / static_cast<float>(mFramesDown);
  cell[0] = static_cast<float>(column) * cell[2];
  cell[1] = static_cast<float>(row) * cell[3];
  return true;
}

void enTexture::FillAnimationInfo(enShadingGroup* group, unsigned long stage, float time) {
  if (!group || stage >= 8) return;
  group->textures[stage] = this;
  float cell[4];
  // A group has eight texture slots but four sets of offsets, so stages 4 to 7 get the texture
  // without a cell. A texture without an atlas leaves the group's offsets and scales alone.
  if (stage >= 4 || !frameCell(time, cell)) return;
  group->uOffset[stage] = cell[0];
  group->vOffset[stage] = cell[1];
  group->uScale[stage] = cell[2];
  group->vScale[stage] = cell[3];
}

// Writes four corner pairs around the cell, starting at its lowest U and V and moving along U
// first. Without an atlas c keeps its preset, and the corners span the whole texture.
void enTexture::FillAnimationInfo(float out[8], float time) {
  float c[4] = {0, 0, 1, 1};
  frameCell(time, c);
  const float corners[8] = {c[0],        c[1],        c[0] + c[2], c[1],
                            c[0] + c[2], c[1] + c[3], c[0],        c[1] + c[3]};
  std::memcpy(out, corners, sizeof corners);
}

// --- Frame lists.

std::vector<std::string> frameListNames(const unsigned char* bytes, unsigned long size) {
  std::vector<std::string> names;
  std::string name;
  // Runs one step past the end with an invented newline, so a last name without a line break is
  // still stored.
  for (unsigned long i = 0; i <= size; ++i) {
    const char c = i < size ? static_cast<char>(bytes[i]) : '\n';
    // Empty names are dropped, so "\r\n" ends one name and not two, and blank lines vanish. Spaces
    // remain part of a name.
    if (c == '\r' || c == '\n' || c == '\0') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  return names;
}

// Each of the first mFrames entries holds a reference taken from the cache.
enFrameAnimatedTexture::~enFrameAnimatedTexture() {
  for (uint32_t i = 0; i < mFrames; ++i)
    if (mFrameTextures[i]) mFrameTextures[i]->Release();
  delete[] mFrameTextures;
}

// A list refused by the checks leaves earlier frames in place. If a frame fails to load later,
// those before it stay usable and the error is returned.
HRESULT enFrameAnimatedTexture::CreateFromMemory(unsigned char** cursor, unsigned long size,
                                                 EN_TEXTURE_TYPE type) {
  mFrameTime = kFrameListFrameTime;
  if (!cursor || !*cursor) return E_FAIL;
  const std::vector<std::string> names = frameListNames(*cursor, size);
  const std::string self = mFileName ? mFileName : "";
  if (names.empty()) {
    XSmartLog::WriteError("Frame list [%s] names no frames", self.c_str());
    return E_FAIL;
  }
  enResourceManager* cache = engineResources();
  if (!cache) return CO_E_NOTINITIALIZED;
  for (const std::string& name : names) {
    // Only the listed name is folded, so the match relies on mFileName being in folded case
    // already.
    const std::string lower = Quarn::foldedCase(name);
    bool loop = lower == self;
    // Catches longer loops: while list a loads list b, a is still in gLoadingLists, so b may not
    // name a.
    for (const std::string& open : gLoadingLists) loop = loop || lower == open;
    if (loop) {
      XSmartLog::WriteError("Frame list [%s] names a list that contains it: [%s]", self.c_str(),
                            name.c_str());
      return E_FAIL;
    }
  }
  // Release what an earlier load left.
  for (uint32_t i = 0; i < mFrames; ++i)
    if (mFrameTextures[i]) mFrameTextures[i]->Release();
  delete[] mFrameTextures;
  mFrames = 0;
  mFrameTextures = new enTexture*[names.size()]();
  gLoadingLists.push_back(self);
  HRESULT result = S_OK;
  for (const std::string& name : names) {
    enResource* r = nullptr;
    const HRESULT hr = cache->GetResource(name.c_str(), &r, type, true);
    // A frame may itself be a frame list, as that class is an enTexture too. Other resource kinds
    // fail the cast and are released.
    auto* frame = dynamic_cast<enTexture*>(r);
    if (hr < 0 || !frame) {
      if (r) r->Release();
      result = hr < 0 ? hr : E_FAIL;
      // Leaves by break, not return, so that the pop below still runs.
      break;
    }
    mFrameTextures[mFrames++] = frame;
  }
  gLoadingLists.pop_back();
  mFrameCount = mFrames;
  return result;
}

// Picks the frame by time and lets it fill the group, passing the same time on so that a frame
// with its own atlas or list animates too. Without frames the stage keeps what it had.
void enFrameAnimatedTexture::FillAnimationInfo(enShadingGroup* group, unsigned long stage,
                                               float time) {
  if (!mFrames || !(mFrameTime > 0.0f)) return;
  const double steps = std::floor(static_cast<double>(time) / mFrameTime);
  const auto frame =
      static_cast<uint32_t>(std::fmod(steps < 0 ? 0 : steps, static_cast<double>(mFrames)));
  mFrameTextures[frame]->FillAnimationInfo(group, stage, time);
}

// --- Surfaces.

enSurfaceUsage enSurface::UsageSpecifiers[EN_SURFACE_TYPE_COUNT] = {
    {.usage = D3DUSAGE_RENDERTARGET, .depth = false},
    {.usage = D3DUSAGE_DEPTHSTENCIL, .depth = true},
    {.usage = D3DUSAGE_DEPTHSTENCIL, .depth = true},
};

// The second list of type 1 ends with D3DFMT_D16, so a device without the deeper formats can still
// supply a depth surface.
const enFormatList enSurface::UsageSpecifiersVariants[EN_SURFACE_TYPE_COUNT][2] = {
    {{{D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}, 2}, {{D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}, 2}},
    {{{D3DFMT_D16, D3DFMT_D16_LOCKABLE, D3DFMT_D24X8, D3DFMT_D24S8}, 4},
     {{D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D16}, 4}},
    {kStencil16, kStencil32},
};

// Zero selects the first list, anything else the second. It is separate from TextureOptions, so
// setTextureOptions does not affect surfaces.
int enSurface::SurfacesBitDepth = 1;

void enSurface::InitializeUsageSpecifiers() {
  for (EN_SURFACE_TYPE t = 0; t < EN_SURFACE_TYPE_COUNT; ++t)
    for (int list = 0; list < 2; ++list)
      UsageSpecifiers[t].chosen[list] = firstSupported(UsageSpecifiersVariants[t][list],
                                                       UsageSpecifiers[t].usage, D3DRTYPE_SURFACE);
}

enSurface::~enSurface() {
  SAFE_RELEASE(mSurface);
}

// Returns S_OK even without a device or when the device refuses, so success shows only in
// mSurface. The size is stored first, which lets ReCreate try again later.
HRESULT enSurface::Create(EN_SURFACE_TYPE type, UINT width, UINT height) {
  SAFE_RELEASE(mSurface);
  mType = type < EN_SURFACE_TYPE_COUNT ? type : 0;
  mDesc.Width = width;
  mDesc.Height = height;
  IDirect3DDevice8* dev = device();
  if (!dev) return S_OK;
  const enSurfaceUsage& row = UsageSpecifiers[mType];
  const D3DFORMAT format = row.chosen[SurfacesBitDepth ? 1 : 0];
  const HRESULT hr = row.depth ? dev->CreateDepthStencilSurface(width, height, format,
                                                                D3DMULTISAMPLE_NONE, &mSurface)
                               : dev->CreateImageSurface(width, height, format, &mSurface);
  if (hr < 0) mSurface = nullptr;
  if (mSurface) mSurface->GetDesc(&mDesc);
  return S_OK;
}

HRESULT enSurface::ReCreate() {
  if (mSurface) return E_FAIL;
  return Create(mType, mDesc.Width, mDesc.Height);
}

HRESULT enSurface::grDestroyDeviceObjects(int) {
  SAFE_RELEASE(mSurface);
  return S_OK;
}

HRESULT enSurface::grCreateDeviceObjects(int) {
  return mSurface ? E_FAIL : ReCreate();
}

// Releases without a pool test, unlike enTexture; the size and type stay for ReCreate.
HRESULT enSurface::grReleaseDeviceObjects() {
  SAFE_RELEASE(mSurface);
  return S_OK;
}

// --- Skins.

const char* const kDamageTextureNames[EN_TEXTURESKIN_DAMAGE_COUNT] = {
    "not_damaged.dds", "low_damaged.dds", "medium_damaged.dds", "high_damaged.dds",
    "destroyed.dds"};

enTextureSkin2::~enTextureSkin2() {
  for (char*& n : mNames) delete[] n;
  for (char*& n : mDamageNames) delete[] n;
  for (enTexture*& t : mTextures) SAFE_RELEASE(t);
  for (enTexture*& t : mDamageTextures) SAFE_RELEASE(t);
}

HRESULT enTextureSkin2::CreateFromMemory(unsigned char** cursor, unsigned long size) {
  if (!cursor || !*cursor) return E_FAIL;
  // The parser lives only for this call, so CreateFromIni has to copy each string it keeps.
  enIniFileParser descriptor(*cursor, size);
  return CreateFromIni(&descriptor);
}

// A nation missing from the file is no error here: its name stays as it was, and if that is null,
// GetTexture fails for it later. Damage names come from the fixed table and not from the file.
HRESULT enTextureSkin2::CreateFromIni(enIniFileParser* ini) {
  if (!ini) return E_FAIL;
  struct Nation {
    const char* section;
    EN_TEXTURESKIN_NATIONALITY nationality;
  };
  static const Nation kNations[] = {{"nation0", EN_TEXTURESKIN_NATION0},
                                    {"nation1", EN_TEXTURESKIN_NATION1},
                                    {"neutral", EN_TEXTURESKIN_NEUTRAL}};
  for (const Nation& n : kNations) {
    // Reset on each pass, because the previous one left the parser inside a nested section.
    ini->mCurrentDepth = -1;
    char* value = nullptr;
    if (ini->setSection("skin", 0) == S_OK && ini->setSection(n.section, 1) == S_OK &&
        ini->getString(&value, "notdamaged", 0, 0) == S_OK && value) {
      delete[] mNames[n.nationality];
      mNames[n.nationality] = copyName(value);
    }
  }
  for (uint32_t i = 0; i < EN_TEXTURESKIN_DAMAGE_COUNT; ++i) {
    delete[] mDamageNames[i];
    mDamageNames[i] = copyName(kDamageTextureNames[i]);
  }
  return S_OK;
}

// Loads on first use and keeps the reference in the slot for the skin's life. A failure leaves the
// slot null, so the next request tries again.
HRESULT enTextureSkin2::load(const char* name, enTexture** slot) {
  if (*slot) return S_OK;
  if (!name) return E_FAIL;
  enResourceManager* cache = engineResources();
  if (!cache) return CO_E_NOTINITIALIZED;
  enResource* r = nullptr;
  const HRESULT hr = cache->GetResource(name, &r, 0, true);
  auto* texture = dynamic_cast<enTexture*>(r);
  if (hr < 0 || !texture) {
    if (r) r->Release();
    return hr < 0 ? hr : E_FAIL;
  }
  *slot = texture;
  return S_OK;
}

// The textures handed out are borrowed: no reference is added, so the caller must not release them
// and may use them only while the skin lives. The damage texture is loaded only when asked for; if
// that fails, *texture has already been set.
HRESULT enTextureSkin2::GetTexture(enTexture** texture, enTexture** damage,
                                   EN_TEXTURESKIN_NATIONALITY nationality,
                                   EN_TEXTURESKIN_DAMAGEAMOUNT amount,
                                   EN_TEXTURESKIN_DAMAGESOURCE) {
  if (nationality >= EN_TEXTURESKIN_NATIONALITY_COUNT) return E_FAIL;
  HRESULT hr = load(mNames[nationality], &mTextures[nationality]);
  if (hr < 0) return hr;
  if (texture) *texture = mTextures[nationality];
  if (damage) {
    if (amount >= EN_TEXTURESKIN_DAMAGE_COUNT) return E_FAIL;
    hr = load(mDamageNames[amount], &mDamageTextures[amount]);
    if (hr < 0) return hr;
    *damage = mDamageTextures[amount];
  }
  return S_OK;
}

// --- The cache's makers.

namespace {

enResource* makeTexture() {
  return new enTexture;
}
// The cast is unchecked, so pair this only with makers whose object is an enTexture, as both
// makeTexture and makeFrameList are.
HRESULT fillTexture(enResource* r, unsigned char** cursor, unsigned long size, unsigned long type) {
  return static_cast<enTexture*>(r)->CreateFromMemory(cursor, size,
                                                      static_cast<EN_TEXTURE_TYPE>(type));
}
enResource* makeFrameList() {
  return new enFrameAnimatedTexture;
}
enResource* makeSkin() {
  return new enTextureSkin2;
}
// The type argument is ignored, since a skin loads its textures as type 0.
HRESULT fillSkin(enResource* r, unsigned char** cursor, unsigned long size, unsigned long) {
  return static_cast<enTextureSkin2*>(r)->CreateFromMemory(cursor, size);
}

}  // namespace

// The loaders are static so that the pointers passed on stay valid after this returns.
void registerTextureLoaders() {
  static const enResourceKindLoader kTexture{makeTexture, fillTexture};
  static const enResourceKindLoader kFrameList{makeFrameList, fillTexture};
  static const enResourceKindLoader kSkin{makeSkin, fillSkin};
  setResourceKindLoader(EN_FILE_TEXTURE, &kTexture);
  setResourceKindLoader(EN_FILE_FRAMETEXTURE, &kFrameList);
  setResourceKindLoader(EN_FILE_SKIN, &kSkin);
}

enTexture* CreateResourceTexture(EN_TEXTURE_TYPE type, UINT width, UINT height, HRESULT* result) {
  return makeUncachedResource<enTexture>(
      result, [&](enTexture* t) { return t->Create(type, width, height); });
}

enSurface* CreateResourceSurface(EN_SURFACE_TYPE type, UINT width, UINT height, HRESULT* result) {
  return makeUncachedResource<enSurface>(
      result, [&](enSurface* s) { return s->Create(type, width, height); });
}

enTexture* CreateResourceTextureFromMemory(EN_TEXTURE_TYPE type, unsigned char** cursor,
                                           unsigned long size, HRESULT* result) {
  return makeUncachedResource<enTexture>(result, [&](enTexture* t) {
    // Set beforehand so that CreateFromMemory finds a type already chosen and keeps it.
    t->mType = type < EN_TEXTURE_TYPE_COUNT ? type : 0;
    // Works on a local copy, so the caller's cursor does not move; a null cursor ends as
    // CO_E_NOTINITIALIZED.
    unsigned char* at = cursor ? *cursor : nullptr;
    return t->CreateFromMemory(&at, size, type);
  });
}

}  // namespace Windows
