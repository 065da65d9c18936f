// One OpenGL texture as the emulation keeps it: a name from the process's
// own counter, a target, the scales of its coordinate matrix, and the
// contexts it has been uploaded into (it is uploaded into each context the
// first time it is bound there, and deleted in all of them).
#pragma once

#include <GL/gl.h>

#include "dx8/d3d/texturestages.h"
#include "dx8/gl/contextregister.h"
#include "platform/window/ourcontext.h"

namespace Quarn {

class BasicTexture : public StageTexture {
 public:
  BasicTexture() = default;
  // Deletes the name in every context that has an upload of it, and makes
  // the context current before current again.
  ~BasicTexture() override;
  BasicTexture(const BasicTexture&) = delete;
  BasicTexture& operator=(const BasicTexture&) = delete;

  // Gives the texture the next name of the process's counter when it has
  // none. Names are never reused.
  void MakeName();
  // True when the context has an upload; otherwise uploads into it (the
  // caller made it current) and registers it when create is set, else false.
  bool CheckContext(const OurContext& context, bool create) override;
  // Sends changed pixels again; nothing here.
  void PrepareForUse() override {}
  // Puts the pixels into the current context (which is context). Throws a
  // logic error here.
  virtual void Upload(const OurContext& context);

  // Whether the current context's extension string names the extension.
  static bool hasExtension(const char* name);
  // Whether rectangle textures may be used (the extension and the card
  // settings).
  static bool IsRectTextureAvailable();
  // Turns the texture (still without a name) into a rectangle texture of
  // w x h texels: coordinates 0..1 address texels 0..w-1 and 0..h-1.
  void MakeRectTexture(int width, int height);
  // Loads diag(scale S, scale T, 1, 1) into the texture matrix.
  void UpdateGLTextureMatrix() override;
  // 0 for n <= 0, else the smallest power of two not below n.
  static long CalcPowerTwoSize(long n);
  void MakeAddressScales(int width, int height, int textureWidth, int textureHeight);
  // Whether OpenGL takes a level of that size (asked on the proxy target).
  bool checkTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type);

  GLuint glName() const override { return mName; }
  GLenum glTarget() const override { return mTarget; }
  float scaleS() const { return mScaleS; }
  float scaleT() const { return mScaleT; }
  const ContextRegister& contexts() const { return mContexts; }

  // The next name the counter will give. For tests.
  static GLuint nextNameForTesting();

 protected:
  GLuint mName = 0;
  GLenum mTarget = GL_TEXTURE_2D;
  float mScaleS = 1.0f;
  float mScaleT = 1.0f;
  ContextRegister mContexts;
};

}  // namespace Quarn
