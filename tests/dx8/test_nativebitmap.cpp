// The offscreen bitmap in memory: its sizes and refusals, nested locks with
// their notification, and the bitmap each thread draws into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dx8/gl/nativebitmap.h"
#include "platform/win32/osexcept.h"

namespace {

using Quarn::NativeBitmapFormat;
using Quarn::NativeBitmapRender;

// Records what a bitmap tells it and answers each unlock with `answer`.
class RecordingLockNotification : public Quarn::SurfaceLockNotification {
 public:
  void SurfaceWillLock() override { told.push_back("lock"); }
  int SurfaceUnlocked(const Windows::RECT& area) override {
    told.push_back("unlock " + std::to_string(area.left) + "," + std::to_string(area.top) + " " +
                   std::to_string(area.right) + "," + std::to_string(area.bottom));
    return answer;
  }
  std::vector<std::string> told;
  // Not 0, so a test can tell this answer from the 0 that Unlock returns when nobody was told.
  int answer = 7;
};

TEST(NativeBitmap, SizesInItsOwnOrTheCallersMemory) {
  NativeBitmapRender own;
  own.Init(5, 3, {.bitsPerPixel = 16}, 0, nullptr);
  // Given 0, the bitmap works out the row itself: 5 pixels of 2 bytes, without padding. The last
  // of its 30 bytes must be 0, as new memory starts cleared.
  EXPECT_EQ(own.rowBytes(), 10);
  ASSERT_NE(own.pixels(), nullptr);
  EXPECT_EQ(own.pixels()[10 * 3 - 1], 0);

  // Two rows of 64 bytes, though 4 pixels need only 16: the caller's row length has to be kept.
  std::vector<unsigned char> memory(64 * 2);
  NativeBitmapRender given;
  given.Init(4, 2, {.bitsPerPixel = 32, .alpha = true}, 64, memory.data());
  EXPECT_EQ(given.pixels(), memory.data());
  EXPECT_EQ(given.rowBytes(), 64);
  EXPECT_TRUE(given.format().alpha);
}

TEST(NativeBitmap, RefusesWhatItCannotMakeAndKeepsWhatItHad) {
  // Each case changes only what should be refused; the rest of the defaults would make a valid 4 x
  // 4 bitmap.
  struct Case {
    int width = 4;
    int height = 4;
    NativeBitmapFormat format = {};
    int rowBytes = 0;
    const char* message = "QTNewGWorld";
  };
  NativeBitmapRender bitmap;
  bitmap.Init(2, 2, {}, 0, nullptr);
  // A row of 15 is one byte less than 4 pixels of 4 bytes need. The last case would take 2 to the
  // power of 30 bytes.
  for (const Case& c :
       {Case{.format = {.bitsPerPixel = 16, .alpha = true},
       .message = "alpha not supported for 16 bit"},
        Case{.format = {.bitsPerPixel = 24}, .message = "format not understood"}, Case{.width = 0},
        Case{.height = -1}, Case{.rowBytes = 15}, Case{.width = 1 << 14, .height = 1 << 14}}) {
    try {
      bitmap.Init(c.width, c.height, c.format, c.rowBytes, nullptr);
      ADD_FAILURE() << "made " << c.width << "x" << c.height;
    } catch (const Quarn::osExcept& e) {
      EXPECT_STREQ(e.message(), c.message);
    }
    // A refused Init must leave the earlier 2 x 2 bitmap as it was, with rows of 8 bytes.
    EXPECT_EQ(bitmap.width(), 2);
    EXPECT_EQ(bitmap.rowBytes(), 8);
  }
}

TEST(NativeBitmap, NestedLocksTellTheOutermostAndRedirectDrawing) {
  RecordingLockNotification heard;
  NativeBitmapRender outer, inner;
  outer.Init(8, 6, {}, 0, nullptr);
  inner.Init(2, 2, {}, 0, nullptr);
  outer.SetLockNotification(&heard);
  EXPECT_EQ(NativeBitmapRender::current(), nullptr);

  outer.Lock();
  outer.Lock();
  EXPECT_EQ(outer.lockCount(), 2);
  EXPECT_EQ(NativeBitmapRender::current(), &outer);
  inner.Lock();
  EXPECT_EQ(NativeBitmapRender::current(), &inner);
  EXPECT_EQ(inner.Unlock(), 0) << "no notification";
  // Unlocking brings back the bitmap that was current before, not none.
  EXPECT_EQ(NativeBitmapRender::current(), &outer);

  EXPECT_EQ(outer.Unlock(), 0) << "an inner level";
  const Windows::RECT area{1, 2, 3, 4};
  // Only the outermost unlock tells the listener, and its answer becomes the return value.
  EXPECT_EQ(outer.Unlock(&area), 7);
  EXPECT_EQ(NativeBitmapRender::current(), nullptr);
  EXPECT_EQ(outer.Unlock(), 0) << "not locked";
  outer.Lock();
  // Without an area the whole bitmap is reported, 0,0 to 8,6.
  EXPECT_EQ(outer.Unlock(), 7);
  // Three locks of the outer bitmap give two entries, since the nested one is not told.
  EXPECT_EQ(heard.told,
            (std::vector<std::string>{"lock", "unlock 1,2 3,4", "lock", "unlock 0,0 8,6"}));
}

}  // namespace
