// A small texture for the stage tests: 2x2 RGBA texels in an OpenGL
// texture of the given target, bound through the stage interface.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>

#include "dx8/d3d/buffers.h"
#include "dx8/d3d/texturestages.h"

namespace dx8test {

class TestTexture : public Quarn::IDirect3DResourceImp<Windows::IDirect3DBaseTexture8>,
                    public Quarn::StageTexture {
 public:
  // Made in the current context; colours are A8R8G8B8, bottom row first.
  explicit TestTexture(GLenum target, uint32_t colour = 0xFFFFFFFFu)
      : TestTexture(target, std::array<uint32_t, 4>{colour, colour, colour, colour}) {}
  TestTexture(GLenum target, const std::array<uint32_t, 4>& colours)
      : IDirect3DResourceImp(0), mTarget(target) {
    std::array<uint8_t, 16> texels{};
    for (int i = 0; i < 4; ++i) {
      texels[i * 4 + 0] = static_cast<uint8_t>(colours[i] >> 16);
      texels[i * 4 + 1] = static_cast<uint8_t>(colours[i] >> 8);
      texels[i * 4 + 2] = static_cast<uint8_t>(colours[i]);
      texels[i * 4 + 3] = static_cast<uint8_t>(colours[i] >> 24);
    }
    glGenTextures(1, &mName);
    glBindTexture(target, mName);
    glTexImage2D(target, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(target, 0);
  }
  ~TestTexture() override { glDeleteTextures(1, &mName); }

  GLuint glName() const override { return mName; }
  GLenum glTarget() const override { return mTarget; }
  bool CheckContext(const Quarn::OurContext&, bool) override {
    ++checks;
    return true;
  }
  void PrepareForUse() override {}
  void UpdateGLTextureMatrix() override { glLoadIdentity(); }

  Windows::DWORD SetLOD(Windows::DWORD) override { return 0; }
  Windows::DWORD GetLOD() override { return 0; }
  Windows::DWORD GetLevelCount() override { return 1; }

  int checks = 0;

 private:
  GLenum mTarget;
  GLuint mName = 0;
};

}  // namespace dx8test
