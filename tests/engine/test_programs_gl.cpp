// The program texts of the shader set-ups compile as ARB vertex and fragment
// programs on the display's OpenGL (llvmpipe under Xvfb).
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/device/shaderprograms.h"

// SDL's video start-up leaves a block of the system bus library behind for
// good, and Mesa's software driver keeps the error text of a program it
// refused; neither is ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}

namespace {

using namespace Windows;

class GlPrograms : public ::testing::Test {
 protected:
  // One hidden window and context for the process: SDL video and the
  // display's driver stay up until exit.
  void SetUp() override {
    static SDL_Window* window = nullptr;
    static SDL_GLContext context = nullptr;
    if (!window) {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
      window = SDL_CreateWindow("programs", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      ASSERT_NE(window, nullptr) << SDL_GetError();
      context = SDL_GL_CreateContext(window);
    }
    ASSERT_NE(context, nullptr) << SDL_GetError();
    SDL_GL_MakeCurrent(window, context);
    gen = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glGenProgramsARB"));
    bind = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(SDL_GL_GetProcAddress("glBindProgramARB"));
    load = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(SDL_GL_GetProcAddress("glProgramStringARB"));
    drop = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glDeleteProgramsARB"));
    ASSERT_TRUE(gen && bind && load && drop) << "no ARB programs on this OpenGL";
  }

  // The error text, empty when the program compiled.
  std::string compile(GLenum target, const char* text) {
    GLuint id = 0;
    gen(1, &id);
    bind(target, id);
    load(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(text)),
                       text);
    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    std::string error;
    if (position != -1) {
      const char* message = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
      error = std::string(message ? message : "?") + " at " + std::to_string(position) + ": " +
              std::string(text + position, std::min<size_t>(60, std::strlen(text + position)));
    }
    drop(1, &id);
    return error;
  }

  PFNGLGENPROGRAMSARBPROC gen = nullptr;
  PFNGLBINDPROGRAMARBPROC bind = nullptr;
  PFNGLPROGRAMSTRINGARBPROC load = nullptr;
  PFNGLDELETEPROGRAMSARBPROC drop = nullptr;
};

TEST_F(GlPrograms, AllSixteenCompile) {
  // The check itself sees a broken program.
  EXPECT_NE(compile(GL_VERTEX_PROGRAM_ARB, "!!ARBvp1.0\nMOV result.position, nothing;\nEND"), "");
  initShaderPrograms();
  const struct {
    const char* name;
    unsigned long* const* text;
    bool fragment;
  } programs[] = {
      {"map", &dwMapShaderVertexShader, false},
      {"static mesh", &dwStaticMeshShaderVertexShader, false},
      {"oriented sprite", &dw3DOrientedSpriteShaderVertexShader, false},
      {"rigid skinning", &dwRigidSkinningShaderVertexShader, false},
      {"bump", &dwBumpVertexShaderVertexShader, false},
      {"border mesh", &dwBorderMeshShaderVertexShader, false},
      {"surf", &dwSurfShaderVertexShader, false},
      {"sprite", &dw3DSpriteShaderVertexShader, false},
      {"particles", &dwSimpleParticleSystemShaderVertexShader, false},
      {"frame animated", &dwFrameAnimatedMeshShaderVertexShader, false},
      {"water surface", &dwWaterSurfaceShaderVertexShader, false},
      {"water clip", &dwWaterClipPlaneShaderVertexShader, false},
      {"reflective water", &dwReflectiveWaterShaderVertexShader, false},
      {"water lighting", &dwWaterLightingShaderVertexShader, false},
      {"water pixel", &dwPixelShaderPixelShader, true},
      {"bump pixel", &dwBumpPixelShaderPixelShader, true},
  };
  for (const auto& p : programs) {
    ASSERT_NE(*p.text, nullptr) << p.name;
    const GLenum target = p.fragment ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB;
    EXPECT_EQ(compile(target, programText(*p.text)), "") << p.name;
  }
}

}  // namespace
