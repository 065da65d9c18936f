// Reading the frame on show back into a surface: the window's front buffer
// through the default framebuffer, rows turned to run top first.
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

Windows::HRESULT IDirect3DDeviceImp::GetFrontBuffer(Windows::IDirect3DSurface8* destination) {
  if (!destination) return kDxFail;
  Windows::D3DSURFACE_DESC desc{};
  destination->GetDesc(&desc);
  if (desc.Format != Windows::D3DFMT_A8R8G8B8 && desc.Format != Windows::D3DFMT_X8R8G8B8) return kDxFail;
  // The window's size: the back buffer's, else what the viewport of the
  // default framebuffer says.
  GLint previousRead = 0, previousBuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
  glGetIntegerv(GL_READ_BUFFER, &previousBuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  GLint height = 0;
  if (mBackBuffer) {
    Windows::D3DSURFACE_DESC back{};
    mBackBuffer->GetDesc(&back);
    height = static_cast<GLint>(back.Height);
  }
  const GLint width = static_cast<GLint>(desc.Width);
  const GLint rows = std::min<GLint>(height, static_cast<GLint>(desc.Height));
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(std::max(rows, 0)));
  if (rows > 0 && width > 0) {
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, height - rows, width, rows, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  }
  glReadBuffer(static_cast<GLenum>(previousBuffer));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
  getGLErrors_("front buffer read", __FILE__, __LINE__);

  Windows::D3DLOCKED_RECT locked{};
  if (destination->LockRect(&locked, nullptr, 0) != 0 || !locked.pBits) return kDxFail;
  auto* out = static_cast<uint8_t*>(locked.pBits);
  for (GLint y = 0; y < rows; ++y) {
    // OpenGL's rows run bottom first.
    const uint32_t* from = pixels.data() + static_cast<size_t>(rows - 1 - y) * static_cast<size_t>(width);
    auto* to = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch));
    for (GLint x = 0; x < width; ++x) to[x] = from[x] | 0xFF000000u;
  }
  return destination->UnlockRect();
}

}  // namespace Quarn
