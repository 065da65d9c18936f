// Surfaces in client memory.
#include "dx8/d3d/surface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dx8/core/dxerror.h"
#include "platform/shell/entry.h"

namespace Quarn {
namespace {

// Keeps a surface's pixels in one block of client memory and hands out pointers into it through
// locks. SetSize fixes the pitch, LockRect needs that pitch and allocates the block on first use,
// and UnlockRect reports to the owning texture, which LockRect told of the coming write. The block
// is either the surface's own or borrowed through setStore, and mOwnsBits says which. While a lock
// is out, resetStore and setStore do nothing, so the pointer the game holds keeps its memory.
constexpr Windows::DWORD kLockDiscard = 0x2000;  // D3DLOCK_DISCARD

}  // namespace

IDirect3DSurfaceImp::IDirect3DSurfaceImp() {
  // Each surface reserves its own range of vertex program names.
  static int counter = 0;
  // Raised before it is read, so the first surface starts at one full range and not at 0: with 128
  // names a surface the offsets run 128, 256, 384.
  counter += getMaxVertexPrograms();
  mVertexProgramOffset = counter;
}

IDirect3DSurfaceImp::~IDirect3DSurfaceImp() {
  // Borrowed bits are left for their owner to free.
  if (mOwnsBits) std::free(mStore.bits);
}

Windows::HRESULT IDirect3DSurfaceImp::GetDesc(Windows::D3DSURFACE_DESC* desc) {
  if (!desc) return kDxFail;
  *desc = mDesc;
  return 0;
}

Windows::HRESULT IDirect3DSurfaceImp::LockRect(Windows::D3DLOCKED_RECT* locked,
                                               const Windows::RECT* rect, Windows::DWORD flags) {
  if (mLock != 0) QN_assert_failed("mLock == 0", __FILE__, __LINE__);
  // A lock that fails leaves the count as it was.
  if (!locked) return kDxFail;
  *locked = Windows::D3DLOCKED_RECT{};
  // A surface whose kind was never set is kNotLockable and fails here, with the caller's struct
  // already cleared.
  if (mKind != kTextureLevel && mKind != kImage && mKind != kBackBuffer) return kDxFail;
  if (mStore.Pitch == 0) {
    QN_assert_failed("mStore.Pitch != 0 && \"should have called SetSize() first!\"", __FILE__,
                     __LINE__);
    return kDxFail;
  }
  // Only a rectangle inside the surface names pixels of it.
  if (rect && (rect->left < 0 || rect->top < 0 || rect->right < rect->left ||
               rect->bottom < rect->top || static_cast<uint32_t>(rect->left) >= mDesc.Width ||
               static_cast<uint32_t>(rect->top) >= mDesc.Height ||
               static_cast<uint32_t>(rect->right) > mDesc.Width ||
               static_cast<uint32_t>(rect->bottom) > mDesc.Height))
    return kDxFail;
  // Told before the pixel pointer is read and before the count goes up: the container may answer
  // by calling setStore on this surface, as the ring of two textures does when it changes entries.
  // With the count raised, setStore would do nothing and the game would write into the old entry.
  if (mOwningTexture) mOwningTexture->surfaceWillModify((flags & kLockDiscard) != 0);
  if (!mStore.bits) {
    // Zeroed, so pixels the game never writes read as 0. Borrowed bits are not null and skip this.
    mStore.bits =
        static_cast<uint8_t*>(std::calloc(static_cast<size_t>(mStore.Pitch) * mDesc.Height, 1));
    if (!mStore.bits) return kDxFail;
    mOwnsBits = true;
  }
  uint8_t* bits = mStore.bits;
  // For left 10, top 2 and a pitch of 400 the pointer moves 2 * 400 + 10 * 4 = 840 bytes.
  if (rect)
    bits += static_cast<size_t>(rect->top) * mStore.Pitch +
            static_cast<size_t>(rect->left) * mBytesPerPixel;
  ++mLock;
  locked->Pitch = mStore.Pitch;
  locked->pBits = bits;
  return 0;
}

Windows::HRESULT IDirect3DSurfaceImp::UnlockRect() {
  // An unlock without a lock leaves the count at 0, but the texture is still told.
  if (mLock > 0) --mLock;
  if (mOwningTexture) mOwningTexture->surfaceUnlocked();
  return 0;
}

void IDirect3DSurfaceImp::SetSize(uint32_t width, uint32_t height) {
  mDesc.Width = width;
  mDesc.Height = height;
  // Rounded up to a multiple of 16: a width of 30 takes 120 bytes and gets a pitch of 128. A pitch
  // that is already set stays, whatever the new width, so a change of size needs resetStore first.
  if (mStore.Pitch == 0) mStore.Pitch = static_cast<int32_t>((width * mBytesPerPixel + 15) & ~15u);
  if (mDesc.Size == 0) mDesc.Size = static_cast<uint32_t>(mStore.Pitch) * height;
}

void IDirect3DSurfaceImp::resetStore() {
  if (mLock != 0) return;
  if (mOwnsBits) std::free(mStore.bits);
  mStore = Store{};
  mOwnsBits = false;
  mDesc.Size = 0;
}

// With null bits and a pitch of 0 the surface is detached: a later lock fails on the pitch instead
// of allocating pixels.
void IDirect3DSurfaceImp::setStore(uint8_t* bits, int32_t pitch) {
  if (mLock != 0) return;
  if (mOwnsBits) std::free(mStore.bits);
  mOwnsBits = false;
  mStore.bits = bits;
  mStore.Pitch = pitch;
}

void IDirect3DSurfaceImp::SetFormat(Windows::D3DFORMAT format) {
  mDesc.Format = format;
  mBytesPerPixel = 4;
}

void IDirect3DSurfaceImp::SetContext(const OurContext& drawing, const OurContext& texture) {
  mDrawingContext = drawing;
  mTextureContext = texture;
  // The old settings are destroyed here, so a pointer taken from cardSettings() before this call
  // is no longer valid.
  mCardSettings = std::make_unique<CardSettings>();
  mCardSettings->setContext(drawing);
}

CardSettings& IDirect3DSurfaceImp::ensureCardSettings() {
  if (!mCardSettings) mCardSettings = std::make_unique<CardSettings>();
  return *mCardSettings;
}

Windows::D3DVIEWPORT8 IDirect3DSurfaceImp::targetViewport() const {
  if (mHasTargetViewport) return mTargetViewport;
  // Built from the current size at each call, so it follows SetSize until a viewport is set.
  Windows::D3DVIEWPORT8 whole;
  whole.Width = mDesc.Width;
  whole.Height = mDesc.Height;
  whole.MaxZ = 1.0f;
  return whole;
}

int IDirect3DSurfaceImp::BppForFormat(Windows::D3DFORMAT format) {
  switch (format) {
    case Windows::D3DFMT_R5G6B5:
    case Windows::D3DFMT_X1R5G5B5:
    case Windows::D3DFMT_A1R5G5B5:
    case Windows::D3DFMT_A4R4G4B4:
    case Windows::D3DFMT_X4R4G4B4:
    case Windows::D3DFMT_A8R3G3B2:
    case Windows::D3DFMT_D16:
    case Windows::D3DFMT_D16_LOCKABLE:
    case Windows::D3DFMT_D15S1:
      return 2;
    case Windows::D3DFMT_A8:
    case Windows::D3DFMT_L8:
    case Windows::D3DFMT_P8:
    case Windows::D3DFMT_R3G3B2:
      return 1;
    default:
      return 4;
  }
}

bool IDirect3DSurfaceImp::isVertexProgramKnown(int index) {
  if (index < 1) return false;
  // Grown to index + 1 so that the read below is in range; the new entries are false. Index 5 on
  // an empty register makes it 6 long.
  if (mKnownPrograms.size() < static_cast<size_t>(index) + 1) mKnownPrograms.resize(index + 1);
  return mKnownPrograms[index];
}

void IDirect3DSurfaceImp::setVertexProgramKnown(int index, bool known) {
  if (index < 1) return;
  if (mKnownPrograms.size() < static_cast<size_t>(index) + 1) mKnownPrograms.resize(index + 1);
  mKnownPrograms[index] = known;
}

void IDirect3DSurfaceImp::debugSave(const char* name) const {
  if (!mStore.bits || !name) return;
  FILE* file = std::fopen((std::string(name) + ".tga").c_str(), "wb");
  if (!file) return;
  // Sizes go low byte first: a width of 640 (0x280) is stored as 0x80, 0x02. The last byte marks
  // the first row as the top one.
  const uint8_t header[18] = {0,
                              0,
                              2,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              static_cast<uint8_t>(mDesc.Width),
                              static_cast<uint8_t>(mDesc.Width >> 8),
                              static_cast<uint8_t>(mDesc.Height),
                              static_cast<uint8_t>(mDesc.Height >> 8),
                              static_cast<uint8_t>(mBytesPerPixel * 8),
                              0x20};
  std::fwrite(header, 1, sizeof header, file);
  std::vector<uint8_t> row(static_cast<size_t>(mDesc.Width) * mBytesPerPixel);
  for (uint32_t y = 0; y < mDesc.Height; ++y) {
    // Rows are found by the pitch, which may be longer than the pixels; the padding is not written
    // to the file.
    const uint8_t* from = mStore.bits + static_cast<size_t>(y) * mStore.Pitch;
    // Native words into the file's little-endian order.
    for (uint32_t x = 0; x < mDesc.Width; ++x) {
      uint32_t word = 0;
      std::memcpy(&word, from + x * 4, 4);
      for (int b = 0; b < mBytesPerPixel; ++b)
        row[x * mBytesPerPixel + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  std::fclose(file);
}

}  // namespace Quarn
