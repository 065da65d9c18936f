// The Direct3D 8 textures of the emulation: the base texture (its level-0
// surface and a default image), the standard texture whose pixels live in
// memory as a chain of mip levels (loaded from DDS files or through the
// image importer), and the ring of two standard textures.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "dx8/core/d3dximageinfo.h"
#include "dx8/d3d/basictexture.h"
#include "dx8/d3d/d3d8.h"
#include "dx8/d3d/surface.h"
#include "platform/win32/iunknown.h"

namespace Quarn {

class IDirect3DDeviceImp;

class ID3DXTextureImp : public UnknownImp<Windows::IDirect3DTexture8>,
                        public BasicTexture,
                        public SurfaceContainer {
 public:
  // The creation request as the D3DX call gave it.
  struct SetupData {
    Windows::UINT Width = 0;
    Windows::UINT Height = 0;
    int32_t MipLevels = 0;
    Windows::DWORD Usage = 0;
    Windows::D3DFORMAT Format = Windows::D3DFMT_UNKNOWN;
    Windows::D3DPOOL Pool = Windows::D3DPOOL{};
    Windows::DWORD Filter = 0;
    int32_t MipFilter = 0;
    Windows::DWORD ColorKey = 0;
    void* srcInfo = nullptr;
    void* palette = nullptr;
  };

  ID3DXTextureImp();
  ~ID3DXTextureImp() override;

  // Stores the device; a null device throws.
  void Setup(IDirect3DDeviceImp* device, SetupData& data);

  // --- IDirect3DTexture8 (the resource calls do nothing and return 0).
  Windows::HRESULT GetDevice(Windows::IDirect3DDevice8**) override { return 0; }
  Windows::HRESULT SetPrivateData(Windows::REFIID, const void*, Windows::DWORD,
                                  Windows::DWORD) override {
    return 0;
  }
  Windows::HRESULT GetPrivateData(Windows::REFIID, void*, Windows::DWORD*) override { return 0; }
  Windows::HRESULT FreePrivateData(Windows::REFIID) override { return 0; }
  Windows::DWORD SetPriority(Windows::DWORD) override { return 0; }
  Windows::DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  Windows::D3DRESOURCETYPE GetType() override { return Windows::D3DRESOURCETYPE{}; }
  Windows::DWORD SetLOD(Windows::DWORD) override { return 0; }
  Windows::DWORD GetLOD() override { return 0; }
  // 1 whatever the chain holds.
  Windows::DWORD GetLevelCount() override { return 1; }
  // Clears desc; level 0 gets the description, any other level -2020.
  Windows::HRESULT GetLevelDesc(Windows::UINT level, Windows::D3DSURFACE_DESC* desc) override;
  // Level 0 only (else -2020): the surface, made on the first call, with a
  // reference for the caller.
  Windows::HRESULT GetSurfaceLevel(Windows::UINT level,
                                   Windows::IDirect3DSurface8** surface) override;
  Windows::HRESULT LockRect(Windows::UINT, Windows::D3DLOCKED_RECT*, const Windows::RECT*,
                            Windows::DWORD) override {
    return 0;
  }
  Windows::HRESULT UnlockRect(Windows::UINT) override { return 0; }
  Windows::HRESULT AddDirtyRect(const Windows::RECT*) override { return 0; }

  // Clears the record and sets Width and Height from the description.
  void GetSourceImageInfo(Windows::D3DXIMAGE_INFO* info) const;

  // The default image: 128 x 128 blue with red diagonals and a light frame.
  void Upload(const OurContext& context) override;

  // The surface tells the texture about locks.
  void surfaceWillModify(bool) override {}
  void surfaceUnlocked() override {}

  const Windows::D3DSURFACE_DESC& description() const { return mDesc; }
  IDirect3DDeviceImp* device() const { return mDevice; }

 protected:
  IDirect3DDeviceImp* mDevice = nullptr;  // not owned
  Windows::D3DSURFACE_DESC mDesc;
  IDirect3DSurfaceImp* mSurface = nullptr;  // one reference
};

class ID3DXStandardTextureImp : public ID3DXTextureImp {
 public:
  static constexpr int kMaxLevels = 15;
  static constexpr int kMaxFaces = 6;

  struct MipRecord {
    uint8_t* data = nullptr;  // into the raw buffer
    // Bytes of a row; for compressed data the level's size in bytes.
    uint32_t rowBytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int present = 0;   // the level has pixels
    int uploaded = 0;  // sent with glTexImage2D once
  };

  ~ID3DXStandardTextureImp() override;

  // Loads a DDS file, or an image the importer reads, from memory. Throws
  // osExcept for data that cannot be read; nothing of the texture's pixels
  // is kept then.
  void SetupFromMemory(IDirect3DDeviceImp* device, const uint8_t* data, size_t size,
                       SetupData& setupData);
  // An empty 4-bytes-a-pixel texture of the request's size and format, its
  // pixels cleared.
  void SetupNewEmpty(IDirect3DDeviceImp* device, SetupData& data);
  // A rectangle texture over the surface's memory (the back buffer's 2D
  // image); the surface's container becomes this texture.
  void SetupWithSurface(IDirect3DDeviceImp* device, IDirect3DSurfaceImp* surface, SetupData& data);
  // The OpenGL formats of the 32-bit formats; others leave them unset.
  void SetupFormat(Windows::D3DFORMAT format);
  // An owned buffer of size bytes (a buffer of someone else's is forgotten
  // first). Throws when it cannot be had.
  void AllocRawData(size_t size);
  // The level chain of one face (up to 15 levels, or one without mips),
  // laid out for every face (6 for a cube map).
  void AllocRawData(int bytesPerPixel, uint32_t width, uint32_t height, bool makeMips, int faces);

  void Upload(const OurContext& context) override;
  // Sends changed pixels again (levels with pixels, by glTexSubImage2D).
  void PrepareForUse() override;
  // Sends the face's levels; the highest level sent or found sent, -1 for
  // none.
  int uploadMipsToGL(MipRecord* records, GLenum target, bool isNew);
  // The base operation, with the surface over level 0's own pixels and size
  // (smaller than the description once rescaled).
  Windows::HRESULT GetSurfaceLevel(Windows::UINT level,
                                   Windows::IDirect3DSurface8** surface) override;
  void flagModified() { mModified = 1; }
  void surfaceUnlocked() override { flagModified(); }

  // Shrinks to w x h: drops leading levels when levels 0 and 1 have pixels,
  // else rescales level 0. Nothing for a non-positive or unchanged size.
  void ScaleDownTexture(int width, int height);
  void ScaleDownExistingMips(int width, int height);
  void ScaleDownCreatingMips(int width, int height);

  // Reads the "ExtraRenderStuff" preference and the OpenGL extensions, once
  // per process.
  static void SetupSystemChecks();
  // Whether S3TC textures may be sent. Runs the checks first.
  static bool supportsS3TC();
  // Forgets the checks, so that the next load runs them again. For tests.
  static void resetSystemChecksForTesting();

  // The DDS readers: 1 when the file was taken, 0 when its pixel format is
  // not one they take; throw osExcept for a bad file.
  int ReadTextureFromDDSCompressed(const uint8_t* data, size_t size, SetupData& request);
  int ReadTextureFromDDS(const uint8_t* data, size_t size, SetupData& request);

  // For the tests and the device.
  int levelCount() const { return mLevelCount; }
  const MipRecord& mip(int face, int level) const { return mFaces[face][level]; }
  bool compressed() const { return mCompressed != 0; }
  bool compressOnUpload() const { return mCompressOnUpload != 0; }
  bool modified() const { return mModified != 0; }
  GLenum internalFormat() const { return mInternalFormat; }
  GLenum pixelFormat() const { return mPixelFormat; }
  GLenum pixelType() const { return mPixelType; }
  size_t rawSize() const { return mRawSize; }
  const uint8_t* rawData() const { return mRawData; }

 protected:
  friend class ID3DXUpdatedTextureImp;
  void freeRawData();
  // The level-0 surface, when there is one and it is not locked, shows level
  // 0 as it is now: its pixels, row bytes, width, height and size.
  void pointSurfaceAtLevel0();
  int faceCount() const { return mTarget == GL_TEXTURE_CUBE_MAP ? kMaxFaces : 1; }
  void sendFaces(bool isNew, int* highest);

  int mModified = 0;
  uint8_t* mRawData = nullptr;
  size_t mRawSize = 0;
  int mOwnsRaw = 0;
  GLenum mInternalFormat = 0;
  GLenum mPixelFormat = 0;
  GLenum mPixelType = 0;
  int mLevelCount = 0;
  std::array<MipRecord, kMaxLevels * kMaxFaces> mMips{};
  std::array<MipRecord*, kMaxFaces> mFaces{};
  int mCompressOnUpload = 0;
  int mCompressed = 0;
};

// A ring of two standard textures: one is drawn while the other is written.
class ID3DXUpdatedTextureImp : public ID3DXTextureImp {
 public:
  ID3DXUpdatedTextureImp();
  ~ID3DXUpdatedTextureImp() override;

  void SetupNewEmpty(IDirect3DDeviceImp* device, SetupData& data);
  Windows::HRESULT GetSurfaceLevel(Windows::UINT level,
                                   Windows::IDirect3DSurface8** surface) override;
  // The first lock after each use moves writing to the other texture.
  void flagWillModify(bool discard);
  void ShiftToNext(bool copy);
  void SetupRender();
  void Upload(const OurContext& context) override;
  void PrepareForUse() override;
  void DisableTextureRotation() { mRotation = 0; }

  void surfaceWillModify(bool discard) override { flagWillModify(discard); }
  void surfaceUnlocked() override { mLoading->mTex->flagModified(); }

  struct Entry {
    ID3DXStandardTextureImp* mTex = nullptr;  // owned
  };
  const Entry* loading() const { return mLoading; }
  const Entry* rendering() const { return mRendering; }
  const Entry& entry(int i) const { return mSet[i]; }

 private:
  int mRotation = 1;
  std::array<Entry, 2> mSet{};
  Entry* mLoading = &mSet[0];
  Entry* mRendering = &mSet[0];
  int mWillModify = 0;
};

}  // namespace Quarn
