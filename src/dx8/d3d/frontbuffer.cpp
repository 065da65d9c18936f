// Reading the frame on show back into a surface: the frame a present was
// asked to keep, else the window's front buffer; rows turned to run top
// first.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/device.h"
#include "dx8/d3d/surface.h"
#include "dx8/gl/glerrors.h"

namespace Quarn {

namespace {

// A frame read from the default framebuffer, bottom row first.
struct Frame {
  std::vector<uint32_t> pixels;
  GLint width = 0;
  GLint height = 0;
};

bool gKeepNext = false;
Frame gKept;

// Reads width x height at (x, y) from the default framebuffer's buffer; the
// bindings are restored.
Frame readDefaultFramebuffer(GLenum buffer, GLint x, GLint y, GLint width, GLint height) {
  Frame f;
  if (width <= 0 || height <= 0) return f;
  GLint previousRead = 0, previousBuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glGetIntegerv(GL_READ_BUFFER, &previousBuffer);
  f.width = width;
  f.height = height;
  f.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  glReadBuffer(buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, f.pixels.data());
  glReadBuffer(static_cast<GLenum>(previousBuffer));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
  getGLErrors_("frame read", __FILE__, __LINE__);
  return f;
}

}  // namespace

void keepNextPresentedFrame() {
  gKeepNext = true;
}

void IDirect3DDeviceImp::keepFrameIfAsked() {
  if (!gKeepNext || !mBackBuffer) return;
  gKeepNext = false;
  Windows::D3DSURFACE_DESC back{};
  mBackBuffer->GetDesc(&back);
  gKept = readDefaultFramebuffer(GL_BACK, mPictureX, mPictureY, static_cast<GLint>(back.Width),
                                 static_cast<GLint>(back.Height));
}

Windows::HRESULT IDirect3DDeviceImp::GetFrontBuffer(Windows::IDirect3DSurface8* destination) {
  if (!destination) return kDxFail;
  Windows::D3DSURFACE_DESC desc{};
  destination->GetDesc(&desc);
  if (desc.Format != Windows::D3DFMT_A8R8G8B8 && desc.Format != Windows::D3DFMT_X8R8G8B8)
    return kDxFail;
  Frame frame;
  if (!gKept.pixels.empty()) {
    frame = std::move(gKept);
    gKept = Frame{};
  } else if (mBackBuffer) {
    Windows::D3DSURFACE_DESC back{};
    mBackBuffer->GetDesc(&back);
    frame = readDefaultFramebuffer(GL_FRONT, mPictureX, mPictureY, static_cast<GLint>(back.Width),
                                   static_cast<GLint>(back.Height));
  }

  Windows::D3DLOCKED_RECT locked{};
  if (destination->LockRect(&locked, nullptr, 0) != 0 || !locked.pBits) return kDxFail;
  auto* out = static_cast<uint8_t*>(locked.pBits);
  const GLint rows = std::min<GLint>(frame.height, static_cast<GLint>(desc.Height));
  const GLint columns = std::min<GLint>(frame.width, static_cast<GLint>(desc.Width));
  for (GLint y = 0; y < rows; ++y) {
    // OpenGL's rows run bottom first; the surface's top row is the frame's top.
    const uint32_t* from = frame.pixels.data() + static_cast<size_t>(frame.height - 1 - y) *
                                                     static_cast<size_t>(frame.width);
    auto* to = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) *
                                                     static_cast<size_t>(locked.Pitch));
    for (GLint x = 0; x < columns; ++x) to[x] = from[x] | 0xFF000000u;
  }
  return destination->UnlockRect();
}

}  // namespace Quarn
