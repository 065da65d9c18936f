// The offscreen bitmap in memory and the bitmap each thread draws into.
#include "dx8/gl/nativebitmap.h"

#include <cerrno>
#include <cstdint>

#include "platform/win32/osexcept.h"

namespace Quarn {

namespace {

// Holds an offscreen bitmap in its own or the caller's memory and tracks which bitmap each thread
// draws into. Init must come before drawing; Lock then makes the bitmap current and Unlock
// restores the one before it, so locks on different bitmaps must be undone in reverse order. This
// limit, 67108864 bytes, bounds row * height.
constexpr int64_t kMaxBitmapBytes = int64_t{64} << 20;

thread_local NativeBitmapRender* gDrawnInto = nullptr;

}  // namespace

NativeBitmapRender::~NativeBitmapRender() {
  // A bitmap that goes while locked is no longer drawn into.
  if (mLockCount > 0 && gDrawnInto == this) gDrawnInto = mSaved;
}

void NativeBitmapRender::Init(int width, int height, NativeBitmapFormat format, int rowBytes,
                              void* pixels) {
  if (format.bitsPerPixel == 16 && format.alpha)
    throw osExcept("alpha not supported for 16 bit", 0, __FILE__, __LINE__);
  if (format.bitsPerPixel != 16 && format.bitsPerPixel != 32)
    throw osExcept("format not understood", 0, __FILE__, __LINE__);
  // The sizes are worked out in 64 bits so that large dimensions cannot overflow before the check.
  // 640 x 480 at 32 bits gives 2560 bytes a row and 1228800 in all.
  const int64_t packed = int64_t{width} * (format.bitsPerPixel / 8);
  const int64_t row = rowBytes == 0 ? packed : rowBytes;
  if (width <= 0 || height <= 0 || row < packed || row * height > kMaxBitmapBytes)
    throw osExcept("QTNewGWorld", EINVAL, __FILE__, __LINE__);
  // Members change only after the checks, so a refused format or size leaves the earlier bitmap as
  // it was.
  mFormat = format;
  mWidth = width;
  mHeight = height;
  mRowBytes = static_cast<int>(row);
  if (pixels) {
    mOwned.clear();
    mOwned.shrink_to_fit();
    // The caller's memory is used in place and not freed here, so it must outlive its use by this
    // bitmap.
    mPixels = static_cast<unsigned char*>(pixels);
  } else {
    mOwned.assign(static_cast<size_t>(row * height), 0);
    mPixels = mOwned.data();
  }
}

void NativeBitmapRender::Lock() {
  if (mLockCount++ > 0) return;
  if (mNotification) mNotification->SurfaceWillLock();
  mSaved = gDrawnInto;
  gDrawnInto = this;
}

int NativeBitmapRender::Unlock(const Windows::RECT* area) {
  // Only the Unlock that matches the outermost Lock goes on: after two Locks the first Unlock
  // returns 0 and the second restores and notifies.
  if (mLockCount == 0 || --mLockCount > 0) return 0;
  gDrawnInto = mSaved;
  mSaved = nullptr;
  if (!mNotification) return 0;
  const Windows::RECT whole{0, 0, mWidth, mHeight};
  return mNotification->SurfaceUnlocked(area ? *area : whole);
}

NativeBitmapRender* NativeBitmapRender::current() {
  return gDrawnInto;
}

}  // namespace Quarn
