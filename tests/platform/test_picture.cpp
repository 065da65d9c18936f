// The picture's place in a window larger than the picture: centred, and
// nowhere else where the window is not larger.
#include <gtest/gtest.h>

#include "platform/base/picture.h"

namespace {

TEST(Picture, CentredInALargerWindowOnly) {
  const struct {
    int windowWidth, windowHeight, x, y;
  } cases[] = {
      {.windowWidth = 1024, .windowHeight = 768, .x = 112, .y = 84},
      {.windowWidth = 800, .windowHeight = 600, .x = 0, .y = 0},
      {.windowWidth = 1920, .windowHeight = 600, .x = 560, .y = 0},
      {.windowWidth = 640, .windowHeight = 480, .x = 0, .y = 0},  // smaller: drawn from the corner
      {.windowWidth = 801, .windowHeight = 603, .x = 0, .y = 1},
  };
  for (const auto& c : cases) {
    const Quarn::PictureOrigin o = Quarn::centredPicture(c.windowWidth, c.windowHeight, 800, 600);
    EXPECT_EQ(o.x, c.x) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(o.y, c.y) << c.windowWidth << "x" << c.windowHeight;
  }
  const Quarn::PictureOrigin before = Quarn::pictureOrigin();
  Quarn::setPictureOrigin({.x = 112, .y = 84});
  EXPECT_EQ(Quarn::pictureOrigin().x, 112);
  EXPECT_EQ(Quarn::pictureOrigin().y, 84);
  Quarn::setPictureOrigin(before);
}

}  // namespace
