// Shared set-up of the device tests: a fresh settings store and temporary
// working folder per test (settings_env.h), the harness window, and a
// device whose back buffer is set up.
#pragma once

#include <GL/gl.h>

#include <cstring>
#include <span>

#include "dx8/d3d/device.h"
#include "dx8/d3d/direct3d.h"
#include "harness.h"
#include "settings_env.h"

namespace dx8test {

// Locks the buffer from its start and copies size bytes in; false when it
// cannot be locked.
template <class Buffer>
bool fillBuffer(Buffer* buffer, const void* data, Windows::UINT size) {
  Windows::BYTE* at = nullptr;
  if (!buffer || buffer->Lock(0, size, &at, 0) != 0 || !at) return false;
  std::memcpy(at, data, size);
  buffer->Unlock();
  return true;
}

// A 16-bit index buffer of the device holding the indices (the caller
// releases it), or null.
inline Windows::IDirect3DIndexBuffer8* makeIndexBuffer(Windows::IDirect3DDevice8* device,
                                                       std::span<const uint16_t> indices) {
  Windows::IDirect3DIndexBuffer8* buffer = nullptr;
  const auto size = static_cast<Windows::UINT>(indices.size_bytes());
  if (device->CreateIndexBuffer(size, 0, Windows::D3DFMT_INDEX16, Windows::D3DPOOL{}, &buffer) != 0)
    return nullptr;
  if (!fillBuffer(buffer, indices.data(), size)) SAFE_RELEASE(buffer);
  return buffer;
}

class GlTest : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    testenv::SettingsTest::SetUp();
    if (!WindowHarness::get().ok()) GTEST_SKIP() << "no OpenGL display";
    Quarn::SetStageContext(WindowHarness::get().pair());
    // The harness context lives for the whole run: start from plain state.
    glDisable(GL_SCISSOR_TEST);
    glStencilMask(~0u);
  }

  // A Direct3D object and a device on the harness window with a back buffer
  // of the given size; the first and third Reset of the run are ignored, so
  // Reset is called again when the device has no render target yet.
  void makeDevice(unsigned width = 800, unsigned height = 600) {
    d3d = Windows::Direct3DCreate8(220);
    device = testsupport::createGlDevice(d3d, width, height, &params);
    ASSERT_NE(device, nullptr);
  }

  void TearDown() override {
    if (device) device->Release();
    if (d3d) d3d->Release();
    device = nullptr;
    d3d = nullptr;
    testenv::SettingsTest::TearDown();
  }

  Windows::IDirect3D8* d3d = nullptr;
  Quarn::IDirect3DDeviceImp* device = nullptr;
  Windows::D3DPRESENT_PARAMETERS params;
};

}  // namespace dx8test
