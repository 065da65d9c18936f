// An offscreen bitmap in memory that drawing can be directed into while it
// is locked, with a notification around each lock. Nothing in the game
// draws into one.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32/wintypes.h"

namespace Quarn {

struct NativeBitmapFormat {
  int bitsPerPixel = 32;  // 16 or 32
  bool alpha = false;     // 32 bits only
};

// Hears of a bitmap's outermost lock and unlock.
class SurfaceLockNotification {
 public:
  virtual ~SurfaceLockNotification() = default;
  // Before drawing goes into the bitmap.
  virtual void SurfaceWillLock() = 0;
  // After drawing has left it, with the area drawn; the result is Unlock's.
  virtual int SurfaceUnlocked(const Windows::RECT& area) = 0;
};

class NativeBitmapRender {
 public:
  NativeBitmapRender() = default;
  virtual ~NativeBitmapRender();
  NativeBitmapRender(const NativeBitmapRender&) = delete;
  NativeBitmapRender& operator=(const NativeBitmapRender&) = delete;

  // Makes the bitmap, width x height pixels of the format with rowBytes
  // bytes a row (0: packed rows), in the caller's memory when pixels is
  // given (rowBytes x height bytes that outlive the bitmap), else in its own
  // (cleared). Throws osExcept "alpha not supported for 16 bit", "format not
  // understood" (bits other than 16 and 32) or "QTNewGWorld" (a size of 0 or
  // less, rows shorter than a row of pixels, more than 64 Mi bytes), and
  // keeps the bitmap it had.
  void Init(int width, int height, NativeBitmapFormat format, int rowBytes, void* pixels);
  // Nested and counted. The outermost lock tells the notification, saves
  // the bitmap this thread draws into and makes this one it.
  void Lock();
  // The outermost unlock puts back the saved bitmap and returns what the
  // notification answers for the area (the whole bitmap when null); an
  // inner unlock, one without a lock or without a notification gives 0.
  int Unlock(const Windows::RECT* area = nullptr);
  // Not owned; null for none.
  void SetLockNotification(SurfaceLockNotification* notification) { mNotification = notification; }
  void DebugRender(bool) {}

  // The bitmap this thread draws into (the latest locked), or null.
  static NativeBitmapRender* current();

  const NativeBitmapFormat& format() const { return mFormat; }
  int lockCount() const { return mLockCount; }
  int width() const { return mWidth; }
  int height() const { return mHeight; }
  int rowBytes() const { return mRowBytes; }
  unsigned char* pixels() const { return mPixels; }

 private:
  NativeBitmapFormat mFormat;
  int mLockCount = 0;
  SurfaceLockNotification* mNotification = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  int mRowBytes = 0;
  unsigned char* mPixels = nullptr;  // mOwned's or the caller's
  std::vector<unsigned char> mOwned;
  NativeBitmapRender* mSaved = nullptr;  // drawn into before the outermost lock
};

}  // namespace Quarn
