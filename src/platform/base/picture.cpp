// The picture's place in the game window.
#include "platform/base/picture.h"

#include <atomic>

namespace Quarn {

namespace {
std::atomic<int> gX{0};
std::atomic<int> gY{0};
}  // namespace

PictureOrigin pictureOrigin() {
  return PictureOrigin{gX.load(), gY.load()};
}

void setPictureOrigin(PictureOrigin origin) {
  gX.store(origin.x);
  gY.store(origin.y);
}

PictureOrigin centredPicture(int windowWidth, int windowHeight, int width, int height) {
  // For a 1920 x 1080 window and a 1280 x 960 picture this gives (320, 60). An odd margin is
  // rounded down, so the spare pixel falls right or below.
  return PictureOrigin{windowWidth > width ? (windowWidth - width) / 2 : 0,
                       windowHeight > height ? (windowHeight - height) / 2 : 0};
}

}  // namespace Quarn
