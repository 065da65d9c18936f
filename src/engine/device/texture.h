// Textures and surfaces: image files turned into device textures by a table
// of texture types, texture atlases, frame lists (".fat"), render and depth
// surfaces, and unit skins by nationality and damage (".txs").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dx8/d3d/d3d8.h"
#include "dx8/d3dx/d3dx8tex.h"
#include "engine/base/resource.h"

namespace Windows {

class enShadingGroup;

// Texture types 0..9; 10 means not yet chosen.
using EN_TEXTURE_TYPE = uint32_t;
constexpr EN_TEXTURE_TYPE EN_TEXTURE_TYPE_COUNT = 10;
constexpr EN_TEXTURE_TYPE EN_TEXTURE_NOT_CHOSEN = 10;

// The type of the pictures the screen shows at their own size (the
// interface's pictures, the fonts' glyph atlases): the file's own pixels
// with a full chain of mipmaps, which the texture detail never scales down.
// Data gives it in a texture's descriptor.
constexpr EN_TEXTURE_TYPE kScreenTextureType = 6;
// The descriptor key that names a texture's type.
constexpr const char* kTextureUsageTypeKey = "UsageType";

// D3DFMT_A2B10G10R10, which the emulation does not list.
constexpr D3DFORMAT kFormatA2B10G10R10 = static_cast<D3DFORMAT>(35);
// The colour made transparent when an image is read (opaque magenta).
constexpr D3DCOLOR kTextureColourKey = 0xFFFF00FFu;
// Frame time of a frame list, in seconds.
constexpr float kFrameListFrameTime = 0.05f;

// One row of the texture-type table.
struct enTextureUsage {
  D3DFORMAT chosen[2] = {D3DFMT_UNKNOWN, D3DFMT_UNKNOWN};  // per format list
  D3DPOOL pool = D3DPOOL_MANAGED;
  DWORD usage = 0;
  DWORD mipmaps = 1;  // 1 a full chain, 0 one level
  DWORD word5 = 0x8010;
  DWORD scalable = 0;
  D3DCOLOR colourKey = 0;
  DWORD word8 = 0;
  DWORD word9 = 0;
  DWORD kind = 0;  // 0 two-dimensional, 1 cube, 2 volume
};

// The candidate formats of one format list, in order of preference.
struct enFormatList {
  D3DFORMAT formats[4] = {};
  int count = 0;
};

// How textures read image files in memory; the D3DX readers unless a test
// installs others (null restores them).
struct enTextureReader {
  decltype(&D3DXCreateTextureFromFileInMemoryEx) texture = D3DXCreateTextureFromFileInMemoryEx;
  decltype(&D3DXCreateCubeTextureFromFileInMemoryEx) cubeTexture =
      D3DXCreateCubeTextureFromFileInMemoryEx;
};
void setTextureReader(const enTextureReader* reader);

class enTexture : public enResource {
 public:
  enTexture() { mKind = EN_RESOURCE_TEXTURE; }
  ~enTexture() override;

  static enTextureUsage UsageSpecifiers[EN_TEXTURE_TYPE_COUNT];
  static const enFormatList UsageSpecifiersVariants[EN_TEXTURE_TYPE_COUNT][2];
  // The format list in use (0 or 1), the size divisor (1 full size), and a
  // word set to 1 once the formats were chosen.
  static int TextureOptions[3];

  // Chooses every type's formats from the engine's device: the first of each
  // list the device takes; none leaves 0 (the image's own format).
  static void InitializeUsageSpecifiers();
  // The texture options for a texture colour depth (16 or 32) and a
  // resolution divisor (0 counts as 1); true when they changed.
  static bool setTextureOptions(unsigned depth, unsigned divisor);

  // The Direct3D texture; null while the device is lost or nothing loaded.
  IDirect3DBaseTexture8* apiGetTexture() const { return mTexture; }

  // Sets the type to 10; with a descriptor reads the section named after the
  // file: frame rate, frame counts and "UsageType". E_FAIL when the section
  // is missing. An animation without columns, rows or frame rate is refused
  // (the texture stays still); a type outside the table is ignored.
  HRESULT InitializeINIParams(enIniFileParser* descriptor) override;
  // The device texture from an image file in memory; type is used only while
  // no type is chosen. The reader's error when the image cannot be read.
  virtual HRESULT CreateFromMemory(unsigned char** cursor, unsigned long size,
                                   EN_TEXTURE_TYPE type);
  // An empty texture of the type's formats, pool and levels.
  HRESULT Create(EN_TEXTURE_TYPE type, UINT width, UINT height);
  // Makes the device texture again with the recorded description; E_FAIL
  // when it exists.
  HRESULT ReCreate();

  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int flag) override;
  HRESULT grCreateDeviceObjects(int flag) override;
  HRESULT grReleaseDeviceObjects() override;
  HRESULT grRestoreDeviceObjects() override;

  // Binds the texture to the group's stage; an atlas also sets the stage's
  // coordinate offset and scale to the frame shown at time.
  virtual void FillAnimationInfo(enShadingGroup* group, unsigned long stage, float time);
  // The (u, v) of the frame's four corners: top left, top right, bottom
  // right, bottom left.
  virtual void FillAnimationInfo(float out[8], float time);

  EN_TEXTURE_TYPE mType = EN_TEXTURE_NOT_CHOSEN;
  IDirect3DBaseTexture8* mTexture = nullptr;  // owned
  UINT mLevels = 0;
  D3DSURFACE_DESC mDesc{};
  uint32_t mMemorySize = 0;
  uint32_t mFrameCount = 0;  // 0 = not animated
  float mFrameTime = 0.0f;
  uint32_t mFramesAcross = 0;
  uint32_t mFramesDown = 0;

 private:
  // Takes the device texture out of the device's texture mirror, then
  // releases it.
  void releaseDeviceTexture();
  // One device texture with the given description, retried once in the
  // default pool after managed resources were discarded.
  HRESULT makeEmpty(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                    D3DPOOL pool);
  // The frame's cell: left, top, width, height.
  bool frameCell(float time, float cell[4]) const;
};

// A list of textures played as frames.
class enFrameAnimatedTexture : public enTexture {
 public:
  enFrameAnimatedTexture() {
    mKind = EN_RESOURCE_FRAMEANIMATEDTEXTURE;
    mFrameTime = kFrameListFrameTime;
  }
  ~enFrameAnimatedTexture() override;

  // Loads every named frame through the engine's cache; an empty list, or
  // one that names a list being loaded, is refused. The first frame that
  // fails stops the loading and is returned. The cursor is not moved.
  HRESULT CreateFromMemory(unsigned char** cursor, unsigned long size,
                           EN_TEXTURE_TYPE type) override;

  HRESULT grDestroyDeviceObjects(int) override { return S_OK; }
  HRESULT grCreateDeviceObjects(int) override { return S_OK; }
  HRESULT grReleaseDeviceObjects() override { return S_OK; }
  HRESULT grRestoreDeviceObjects() override { return S_OK; }

  // Forwards to the frame shown at time.
  void FillAnimationInfo(enShadingGroup* group, unsigned long stage, float time) override;
  using enTexture::FillAnimationInfo;

  uint32_t mFrames = 0;
  enTexture** mFrameTextures = nullptr;  // new[], one reference each
};

// The names of a frame list: the non-empty lines, in order.
std::vector<std::string> frameListNames(const unsigned char* bytes, unsigned long size);

using EN_SURFACE_TYPE = uint32_t;
constexpr EN_SURFACE_TYPE EN_SURFACE_TYPE_COUNT = 3;

struct enSurfaceUsage {
  D3DFORMAT chosen[2] = {D3DFMT_UNKNOWN, D3DFMT_UNKNOWN};
  DWORD usage = 0;
  bool depth = false;  // made with CreateDepthStencilSurface
};

class enSurface : public enResource {
 public:
  ~enSurface() override;

  static enSurfaceUsage UsageSpecifiers[EN_SURFACE_TYPE_COUNT];
  static const enFormatList UsageSpecifiersVariants[EN_SURFACE_TYPE_COUNT][2];
  static int SurfacesBitDepth;  // the list in use, 0 or 1

  static void InitializeUsageSpecifiers();

  // Makes the surface as the type's row says; S_OK also when the device
  // refuses (then without a surface).
  HRESULT Create(EN_SURFACE_TYPE type, UINT width, UINT height);
  HRESULT ReCreate();

  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int) override;
  HRESULT grCreateDeviceObjects(int) override;
  HRESULT grReleaseDeviceObjects() override;
  HRESULT grRestoreDeviceObjects() override { return ReCreate(); }

  EN_SURFACE_TYPE mType = 0;
  IDirect3DSurface8* mSurface = nullptr;  // owned
  D3DSURFACE_DESC mDesc{};
};

enum EN_TEXTURESKIN_NATIONALITY : uint32_t {
  EN_TEXTURESKIN_NEUTRAL = 0,
  EN_TEXTURESKIN_NATION0 = 1,
  EN_TEXTURESKIN_NATION1 = 2,
  EN_TEXTURESKIN_NATION_UNNAMED = 3,
};
constexpr uint32_t EN_TEXTURESKIN_NATIONALITY_COUNT = 4;
using EN_TEXTURESKIN_DAMAGEAMOUNT = uint32_t;
constexpr uint32_t EN_TEXTURESKIN_DAMAGE_COUNT = 5;
using EN_TEXTURESKIN_DAMAGESOURCE = uint32_t;

// The damage overlays by damage amount.
extern const char* const kDamageTextureNames[EN_TEXTURESKIN_DAMAGE_COUNT];

class enTextureSkin2 : public enResource {
 public:
  ~enTextureSkin2() override;

  // Parses the bytes as a descriptor and reads the names.
  HRESULT CreateFromMemory(unsigned char** cursor, unsigned long size);
  // Reads the names from section "skin" of the descriptor.
  HRESULT CreateFromIni(enIniFileParser* descriptor);
  // The nationality's texture and, when damage is given, the damage
  // overlay, each loaded once through the cache and kept by the skin (the
  // caller gets no reference). E_FAIL for a nationality without a name, or
  // the cache's failure.
  HRESULT GetTexture(enTexture** texture, enTexture** damage,
                     EN_TEXTURESKIN_NATIONALITY nationality, EN_TEXTURESKIN_DAMAGEAMOUNT amount,
                     EN_TEXTURESKIN_DAMAGESOURCE source);

  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int) override { return S_OK; }
  HRESULT grCreateDeviceObjects(int) override { return S_OK; }
  HRESULT grReleaseDeviceObjects() override { return S_OK; }
  HRESULT grRestoreDeviceObjects() override { return S_OK; }

  char* mNames[EN_TEXTURESKIN_NATIONALITY_COUNT] = {};           // new[]
  char* mDamageNames[EN_TEXTURESKIN_DAMAGE_COUNT] = {};          // new[]
  enTexture* mTextures[EN_TEXTURESKIN_NATIONALITY_COUNT] = {};   // one reference each
  enTexture* mDamageTextures[EN_TEXTURESKIN_DAMAGE_COUNT] = {};  // one reference each

 private:
  HRESULT load(const char* name, enTexture** slot);
};

// Installs the cache's makers of textures, frame lists and skins.
void registerTextureLoaders();

// Textures and surfaces outside the cache, each holding one reference for
// the caller: an empty texture or a surface of the type's row, or null
// (destroyed) when its Create fails; result, when given, gets Create's code.
enTexture* CreateResourceTexture(EN_TEXTURE_TYPE type, UINT width, UINT height,
                                 HRESULT* result = nullptr);
enSurface* CreateResourceSurface(EN_SURFACE_TYPE type, UINT width, UINT height,
                                 HRESULT* result = nullptr);

// A texture outside the cache with its type set, read from an image file of
// size bytes at the cursor (which does not move); null on failure.
enTexture* CreateResourceTextureFromMemory(EN_TEXTURE_TYPE type, unsigned char** cursor,
                                           unsigned long size, HRESULT* result = nullptr);

}  // namespace Windows
