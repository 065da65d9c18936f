// OpenGL textures uploaded once per context.
#include "dx8/d3d/basictexture.h"

#include <GL/glext.h>

#include <cstring>
#include <stdexcept>

#include "dx8/gl/cardsettings.h"
#include "dx8/gl/glerrors.h"
#include "platform/base/logging.h"

namespace Quarn {
namespace {

// Texture names come from this counter, so one name stands for the same texture in every context.
// CheckContext uploads into a context on first need and records it in mContexts, which the
// destructor walks to delete the name there. Counting starts at 1 because 0 means unnamed.
GLuint gNextName = 1;

}  // namespace

bool BasicTexture::hasExtension(const char* name) {
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!extensions) return false;
  const size_t n = std::strlen(name);
  // Only whole names match, with a space or an end of the string on both sides: GL_EXT_texture is
  // not found inside GL_EXT_texture_rectangle.
  for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name))
    if ((at == extensions || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0')) return true;
  return false;
}

BasicTexture::~BasicTexture() {
  if (mName == 0 || mContexts.entries().empty()) return;
  const OurContext saved = GetCurrentContext();
  // The uploads share one name but were made per context, and glDeleteTextures acts on the current
  // one, so each context is made current in turn.
  for (const auto& entry : mContexts.entries()) {
    entry.first.use_();
    glDeleteTextures(1, &mName);
  }
  if (!(saved == OurContext::gCur)) saved.use_();
}

void BasicTexture::MakeName() {
  if (mName == 0) mName = gNextName++;
}

GLuint BasicTexture::nextNameForTesting() {
  return gNextName;
}

bool BasicTexture::CheckContext(const OurContext& context, bool create) {
  int32_t value = 0;
  if (mContexts.Get(context, &value)) {
    mContexts.Put(context, value);
    return true;
  }
  if (!create) return false;
  Upload(context);
  // Registered only after Upload returns, so an upload that throws leaves the context unregistered
  // and the next call tries again.
  mContexts.Put(context, -1);
  return true;
}

void BasicTexture::Upload(const OurContext&) {
  throw std::logic_error("upload() Not supported");
}

bool BasicTexture::IsRectTextureAvailable() {
  return hasExtension("GL_EXT_texture_rectangle") &&
         sharedCardSettings().get("GL_EXT_texture_rectangle");
}

void BasicTexture::MakeRectTexture(int width, int height) {
  // OpenGL fixes a name's target at its first bind, so the target is chosen while there is no
  // name.
  QN_ASSERT(mName == 0);
  mTarget = GL_TEXTURE_RECTANGLE_ARB;
  mScaleS = static_cast<float>(width - 1);
  mScaleT = static_cast<float>(height - 1);
}

void BasicTexture::UpdateGLTextureMatrix() {
  const GLfloat matrix[16] = {mScaleS, 0, 0, 0, 0, mScaleT, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glMatrixMode(GL_TEXTURE);
  glLoadMatrixf(matrix);
  glMatrixMode(GL_MODELVIEW);
  QN_GL_QUICK_ERRORS("UpdateGLTextureMatrix");
}

long BasicTexture::CalcPowerTwoSize(long n) {
  if (n <= 0) return 0;
  long size = 1;
  while (size < n) size <<= 1;
  return size;
}

void BasicTexture::MakeAddressScales(int width, int height, int textureWidth, int textureHeight) {
  // A 640 x 480 image in a 1024 x 512 texture gives 0.625 and 0.9375, so coordinates 0..1 cover
  // just the image.
  mScaleS = static_cast<float>(width) / static_cast<float>(textureWidth);
  mScaleT = static_cast<float>(height) / static_cast<float>(textureHeight);
}

bool BasicTexture::checkTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                   GLsizei height, GLint border, GLenum format, GLenum type) {
  const GLenum proxy =
      target == GL_TEXTURE_RECTANGLE_ARB ? GL_PROXY_TEXTURE_RECTANGLE_ARB : GL_PROXY_TEXTURE_2D;
  glTexImage2D(proxy, level, internalFormat, width, height, border, format, type, nullptr);
  QN_GL_ERRORS("glTexImage2D(PROXY)");
  GLint got = 0;
  glGetTexLevelParameteriv(proxy, 0, GL_TEXTURE_WIDTH, &got);
  QN_GL_ERRORS("glGetTexLevelParameteriv(PROXY)");
  // OpenGL reports width 0 for a proxy level it refuses.
  return got != 0;
}

}  // namespace Quarn
