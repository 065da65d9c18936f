// The front end's frames on the display's OpenGL: the toolkit's GL fixture
// with a frame drawn from one window and saved as a PNG, and pixels read
// back from the top left.
#pragma once

#include <array>
#include <string>

#include "gltoolkit_env.h"

namespace frontendtest {

using FrameRgb = std::array<int, 3>;

template <int FrameSize>
class GlFrontEndTest : public gltoolkit::GlToolkitTest<FrameSize> {
 public:
  using Base = gltoolkit::GlToolkitTest<FrameSize>;

  // The pixel at (x, y) from the frame's top left corner.
  static FrameRgb pixel(int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, FrameSize - 1 - y);
    return FrameRgb{p[0], p[1], p[2]};
  }

 protected:
  // The window's frame, saved under the name; mSaved holds the file.
  void draw(Windows::XWin* w, const char* name) { mSaved = this->saveFrame(w, name); }
  std::string mSaved;
};

}  // namespace frontendtest
