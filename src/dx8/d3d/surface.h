// Surfaces: rectangles of pixels in client memory (always 4 bytes a pixel)
// that the game locks; a surface that is a render target also carries its
// two OpenGL contexts and card settings. The back buffer is a surface of its
// own kind.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dx8/core/unknown.h"
#include "dx8/d3d/d3d8.h"
#include "dx8/gl/cardsettings.h"
#include "platform/window/ourcontext.h"

namespace Quarn {

// The texture whose pixels a surface shows, as the surface sees it.
class SurfaceContainer {
 public:
  // A lock is about to write the pixels (discard: the old ones are not
  // needed).
  virtual void surfaceWillModify(bool discard) = 0;
  // The pixels were unlocked: send them again before the next drawing.
  virtual void surfaceUnlocked() = 0;
  // The surface becomes the device's render target.
  virtual void surfaceBecomesRenderTarget() {}

 protected:
  ~SurfaceContainer() = default;
};

class IDirect3DSurfaceImp : public UnknownImp<Windows::IDirect3DSurface8> {
 public:
  // How the pixels are kept.
  enum StoreKind : int32_t {
    kNotLockable = 0,  // depth-stencil surfaces
    kTextureLevel = 1,
    kImage = 3,
    kBackBuffer = 4,
  };

  IDirect3DSurfaceImp();
  ~IDirect3DSurfaceImp() override;

  // IDirect3DSurface8; the private-data calls, GetDevice and GetContainer
  // return 0 and write nothing.
  Windows::HRESULT GetDevice(Windows::IDirect3DDevice8** device) override { return 0; }
  Windows::HRESULT SetPrivateData(Windows::REFIID, const void*, Windows::DWORD,
                                  Windows::DWORD) override {
    return 0;
  }
  Windows::HRESULT GetPrivateData(Windows::REFIID, void*, Windows::DWORD*) override { return 0; }
  Windows::HRESULT FreePrivateData(Windows::REFIID) override { return 0; }
  Windows::HRESULT GetContainer(Windows::REFIID, void**) override { return 0; }
  Windows::HRESULT GetDesc(Windows::D3DSURFACE_DESC* desc) override;
  // The pixels (allocated at the first lock), at the rectangle's top left
  // when one is given. -2020 for a surface that cannot be locked.
  Windows::HRESULT LockRect(Windows::D3DLOCKED_RECT* locked, const Windows::RECT* rect,
                            Windows::DWORD flags) override;
  Windows::HRESULT UnlockRect() override;

  // Width and height; the pitch (rows on 16-byte boundaries) and the size in
  // bytes when they are not set yet.
  void SetSize(uint32_t width, uint32_t height);
  void SetFormat(Windows::D3DFORMAT format);
  void SetKind(StoreKind kind) { mKind = kind; }
  void SetByteSize(uint32_t size) { mDesc.Size = size; }
  // Frees the pixels and forgets pitch and size, so that the next SetSize
  // lays the store out anew (a back buffer whose size changed). Nothing while
  // locked.
  void resetStore();
  // Bytes a pixel takes in the store (always 4).
  int bytesPerPixel() const { return mBytesPerPixel; }
  void SetMultiSample(Windows::D3DMULTISAMPLE_TYPE type) { mDesc.MultiSampleType = type; }
  // Stores both contexts and makes new card settings bound to the drawing
  // context.
  void SetContext(const OurContext& drawing, const OurContext& texture);

  // Writes the pixels (when there are any) to name + ".tga" as an
  // uncompressed true-colour TGA image, top row first.
  void debugSave(const char* name) const;
  // Bytes a pixel of the format takes: 2 for the 16-bit formats, 1 for the
  // 8-bit ones, 4 otherwise. The surface itself keeps 4 bytes a pixel.
  static int BppForFormat(Windows::D3DFORMAT format);

  // The vertex programs loaded in this surface's drawing context. Index 0
  // is never known; asking grows the register.
  bool isVertexProgramKnown(int index);
  void setVertexProgramKnown(int index, bool known);
  int vertexProgramOffset() const { return mVertexProgramOffset; }

  const OurContext& drawingContext() const { return mDrawingContext; }
  const OurContext& textureContext() const { return mTextureContext; }
  CardSettings* cardSettings() const { return mCardSettings.get(); }
  // Card settings of its own when it has none yet.
  CardSettings& ensureCardSettings();
  SurfaceContainer* owningTexture() const { return mOwningTexture; }
  void setOwningTexture(SurfaceContainer* texture) { mOwningTexture = texture; }
  // Shows memory that belongs to someone else (a texture level): the bits
  // and the pitch.
  // Frees pixels of its own first; nothing while locked.
  void setStore(uint8_t* bits, int32_t pitch);
  // The pitch and the pixels as they are (null before the first lock).
  void peekStore(Windows::D3DLOCKED_RECT* store) const {
    store->Pitch = mStore.Pitch;
    store->pBits = mStore.bits;
  }
  StoreKind kind() const { return mKind; }
  // The framebuffer object a render target draws into; 0 is the window's.
  GLuint framebuffer() const { return mFramebuffer; }
  void setFramebuffer(GLuint framebuffer) { mFramebuffer = framebuffer; }
  int lockCount() const { return mLock; }
  // The viewport last set while this surface was the render target, its
  // whole size before that: every target keeps its own, as a drawing
  // context of its own would.
  Windows::D3DVIEWPORT8 targetViewport() const;
  void setTargetViewport(const Windows::D3DVIEWPORT8& viewport) {
    mTargetViewport = viewport;
    mHasTargetViewport = true;
  }

 protected:
  Windows::D3DSURFACE_DESC mDesc;
  StoreKind mKind = kNotLockable;
  struct Store {
    int32_t Pitch = 0;
    uint8_t* bits = nullptr;
  } mStore;
  bool mOwnsBits = false;
  int mLock = 0;
  int mBytesPerPixel = 4;
  OurContext mDrawingContext;
  OurContext mTextureContext;
  std::unique_ptr<CardSettings> mCardSettings;
  std::vector<bool> mKnownPrograms;
  Windows::D3DVIEWPORT8 mTargetViewport{};
  bool mHasTargetViewport = false;
  int mVertexProgramOffset = 0;
  SurfaceContainer* mOwningTexture = nullptr;
  GLuint mFramebuffer = 0;
};

class ID3DXStandardTextureImp;

// The device's back buffer: the surface of the stage context. Unlocking it
// after writing pixels draws them over the whole screen (backsurface.cpp).
class IDirect3DBackSurface : public IDirect3DSurfaceImp {
 public:
  IDirect3DBackSurface() { mKind = kBackBuffer; }
  ~IDirect3DBackSurface() override;
  // The surface's unlock, then the pixels drawn through the main device on
  // one quad, row 0 at the top of the screen. The texture over the pixels
  // is made at the first unlock and kept.
  Windows::HRESULT UnlockRect() override;
  ID3DXStandardTextureImp* displayTexture() const { return mDisplayTexture; }
  // Quads drawn by unlocking, over the whole run. For tests.
  static int displayCount();

 private:
  ID3DXStandardTextureImp* mDisplayTexture = nullptr;  // one reference
};

}  // namespace Quarn
