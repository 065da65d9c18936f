// Vertex and pixel shaders: odd handles, " DISABLED " programs, one load per
// render target, program constants, the index limit and pixel shaders.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/rendertexture.h"
#include "dx8_env.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__. Both
// branches define the same value, so meeting both is harmless.
#define DX8_TEST_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DX8_TEST_LSAN 1
#endif
#ifdef DX8_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace Windows;

// Mesa keeps the error text of a rejected program in a string it never
// frees; the leak checker is told to leave those out.
struct [[maybe_unused]] DriverLeaksIgnored {
#ifdef DX8_TEST_LSAN
  // Leak tracking is off for this thread from here until the destructor runs, so the guard needs a
  // name: an unnamed temporary would end at once. Without the sanitizer the struct is empty.
  DriverLeaksIgnored() {
    __lsan_disable();
  }
  ~DriverLeaksIgnored() {
    __lsan_enable();
  }
#endif
};
using Quarn::DXVertexShaderImp;

// The smallest useful vertex program: it passes the position through and writes no colour.
constexpr char kProgram[] = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
// The marker sits in a program comment, with a space on both sides of the word. The text therefore
// still compiles as a valid program.
constexpr char kDisabled[] =
    "!!ARBvp1.0\n# DISABLED \nMOV result.position, vertex.position;\nEND\n";
// Has the word but no space before it, so it must count as an ordinary program.
constexpr char kNotDisabled[] =
    "!!ARBvp1.0\n#DISABLED here\nMOV result.position, vertex.position;\nEND\n";
constexpr char kFragment[] = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";

class GlShaders : public dx8test::GlTest {
 protected:
  void SetUp() override {
    dx8test::GlTest::SetUp();
    if (IsSkipped()) return;
    makeDevice(64, 64);
    // A global that outlives each test. Resetting it lets the pixel shader test start as if none
    // had ever been made, whatever ran earlier.
    Quarn::gl_HasFragment = 0;
  }
  void TearDown() override {
    // There is no device if SetUp skipped. Otherwise a plain vertex format is selected, so that no
    // test's program is still current when the device goes.
    if (device) {
      device->SetVertexShader(D3DFVF_XYZ);
      device->SetPixelShader(0);
    }
    // Done directly, because SetPixelShader(0) leaves this switch alone while no pixel shader has
    // been made.
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    dx8test::GlTest::TearDown();
  }

  // Creates a vertex shader from program text and checks the result code. The start value of the
  // handle is even, so a refused call cannot be mistaken for a real handle, which is odd.
  DWORD create(const char* text, HRESULT expected = 0) {
    DWORD handle = 0xABCD0000u;
    const auto* declaration =
        reinterpret_cast<const DWORD*>(Quarn::dxVertexHandler::gHandlers[15].declaration);
    EXPECT_EQ(
        device->CreateVertexShader(declaration, reinterpret_cast<const DWORD*>(text), &handle, 0),
        expected);
    return handle;
  }
};

TEST_F(GlShaders, OddHandlesSwitchVertexProgramsOnAndOff) {
  const DWORD handle = create(kProgram);
  // The low bit separates programs from vertex formats, since SetVertexShader takes both in the
  // same argument.
  EXPECT_EQ(handle & 1, 1u);
  const DWORD second = create(kProgram);
  EXPECT_EQ(second & 1, 1u);
  EXPECT_NE(handle, second);
  ASSERT_EQ(device->SetVertexShader(handle), 0);
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  EXPECT_EQ(device->state().vertexShader, device->shaderForHandle(handle));
  // The handler follows from the declaration given at creation, and create passes that of entry
  // 15.
  EXPECT_EQ(device->GetCurrentVertexHandler(nullptr), &Quarn::dxVertexHandler::gHandlers[15]);
  ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE), 0);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  EXPECT_EQ(device->state().vertexShader, nullptr);
  // Adding an even number keeps the handle odd, so it is still looked up as a program, and none
  // was created under it.
  EXPECT_EQ(device->SetVertexShader(handle + 40), Quarn::kDxFail);
}

TEST_F(GlShaders, DisabledProgramsAreLoadedButNeverEnabled) {
  const DWORD disabled = create(kDisabled);
  const DWORD notDisabled = create(kNotDisabled);
  ASSERT_EQ(device->SetVertexShader(disabled), 0);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  // Loading and enabling are separate: the render target knows the program although it was never
  // switched on.
  const DXVertexShaderImp* shader = device->shaderForHandle(disabled);
  EXPECT_TRUE(
      device->renderTarget()->isVertexProgramKnown(static_cast<int>(shader->programIndex())));
  ASSERT_EQ(device->SetVertexShader(notDisabled), 0);
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
}

TEST_F(GlShaders, LoadedOncePerRenderTarget) {
  const DWORD handle = create(kProgram);
  const int index = static_cast<int>(device->shaderForHandle(handle)->programIndex());
  EXPECT_GE(index, 1);
  EXPECT_LE(index, 18);
  Quarn::IDirect3DSurfaceImp* back = device->renderTarget();
  // Forgets the program on this target, so the check after SetVertexShader can only pass if that
  // call loaded it.
  back->setVertexProgramKnown(index, false);
  ASSERT_EQ(device->SetVertexShader(handle), 0);
  EXPECT_TRUE(back->isVertexProgramKnown(index));
  GLint bound = 0;
  auto getProgramiv =
      reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(SDL_GL_GetProcAddress("glGetProgramivARB"));
  ASSERT_NE(getProgramiv, nullptr);
  getProgramiv(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
  // The OpenGL name is the shader's index plus an offset belonging to the render target. As the
  // two targets' offsets differ, one shader has a different name on each.
  EXPECT_EQ(bound, index + back->vertexProgramOffset());

  // Another render target has its own names and loads the program again.
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), 0);
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), 0);
  auto* target = static_cast<Quarn::IDirect3DSurfaceImp*>(surface);
  IDirect3DSurface8* saved = nullptr;
  device->GetRenderTarget(&saved);
  ASSERT_EQ(device->SetRenderTarget(surface, nullptr), 0);
  // Still unknown here although the back buffer has loaded it: the record of loaded programs is
  // kept per target.
  EXPECT_FALSE(target->isVertexProgramKnown(index));
  ASSERT_EQ(device->SetVertexShader(handle), 0);
  EXPECT_TRUE(target->isVertexProgramKnown(index));
  getProgramiv(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
  EXPECT_EQ(bound, index + target->vertexProgramOffset());
  EXPECT_NE(target->vertexProgramOffset(), back->vertexProgramOffset());
  // The back buffer becomes the target again before the texture's references are dropped.
  device->SetRenderTarget(saved, nullptr);
  saved->Release();
  surface->Release();
  texture->Release();
}

TEST_F(GlShaders, ConstantsFillConsecutiveRegisters) {
  const float data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ASSERT_EQ(device->SetVertexShaderConstant(4, data, 3), 0);
  auto getEnv = reinterpret_cast<PFNGLGETPROGRAMENVPARAMETERFVARBPROC>(
      SDL_GL_GetProcAddress("glGetProgramEnvParameterfvARB"));
  ASSERT_NE(getEnv, nullptr);
  for (int reg = 4; reg <= 6; ++reg) {
    float got[4] = {};
    getEnv(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(reg), got);
    // Four floats fill a register: register 5 starts at data[4] and holds 5, 6, 7, 8.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], data[(reg - 4) * 4 + i]) << reg;
  }
  // Register 100000 does not exist.
  EXPECT_EQ(device->SetVertexShaderConstant(100000, data, 1), Quarn::kDxFail);
}

TEST_F(GlShaders, BadShadersAndTheIndexLimitAreRefused) {
  const DriverLeaksIgnored ignored;
  create("!!ARBvp1.0\nthis is not a program;\nEND\n", Quarn::kDxFail);
  create(nullptr, Quarn::kDxFail);
  DWORD handle = 7;
  const DWORD unknown[] = {0x20000000u, 0xFFFFFFFFu};
  // The program text is valid here, so the refusal comes from the declaration. The handle keeps
  // its 7, so a failed call writes nothing to it.
  EXPECT_EQ(
      device->CreateVertexShader(unknown, reinterpret_cast<const DWORD*>(kProgram), &handle, 0),
      Quarn::kDxFail);
  EXPECT_EQ(handle, 7u);
  // Indices 1..18 per device: the compile failure took the first already.
  for (int i = 0; i < 17; ++i) create(kProgram);
  create(kProgram, Quarn::kDxFail);
  // A new device numbers its shaders from 1 again.
  device->Release();
  d3d->Release();
  // Cleared so that TearDown does not use the released device should makeDevice fail.
  device = nullptr;
  makeDevice(64, 64);
  const DWORD first = create(kProgram);
  ASSERT_EQ(first & 1, 1u);
  EXPECT_EQ(device->shaderForHandle(first)->programIndex(), 1u);
}

TEST_F(GlShaders, PixelShaderZeroLeavesOpenGLAloneUntilOneWasMade) {
  const DriverLeaksIgnored ignored;
  // Switched on by hand, so that a SetPixelShader(0) which touched OpenGL would be caught
  // switching it off.
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
  ASSERT_EQ(device->SetPixelShader(0), 0);
  EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  glDisable(GL_FRAGMENT_PROGRAM_ARB);

  DWORD handle = 0;
  EXPECT_EQ(device->CreatePixelShader(nullptr, &handle), Quarn::kDxFail);
  ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(kFragment), &handle), 0);
  EXPECT_NE(handle, 0u);
  ASSERT_EQ(device->SetPixelShader(handle), 0);
  EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  DWORD current = 0;
  device->GetPixelShader(&current);
  EXPECT_EQ(current, handle);
  // The same call as at the start of the test, but now that a shader has been made it does switch
  // fragment programs off.
  ASSERT_EQ(device->SetPixelShader(0), 0);
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  EXPECT_EQ(device->CreatePixelShader(
                reinterpret_cast<const DWORD*>("!!ARBfp1.0\nnonsense;\nEND\n"), &handle),
            Quarn::kDxFail);
}

}  // namespace
