// The shader set-ups: one resource per EN_VERTEXSHADER_TYPE with its device
// handle and fixed constants, and the per-group constants each type reads.
#pragma once

#include "engine/base/resource.h"
#include "engine/device/shaderregisters.h"
#include "engine/device/shadinggroup.h"

namespace Windows {

class enDevice;

// Bones take four registers each from 0; register 80 and above hold other
// constants, so at most 20 bones are sent.
constexpr DWORD kMaxBones = 20;

// A declaration of vertex inputs (published token form) for a type; null
// for types without a vertex program.
const DWORD* vertexDeclaration(EN_VERTEXSHADER_TYPE type);

class enVertexShader : public enResource {
 public:
  struct Constant {
    float value[4] = {0, 0, 0, 0};
    int32_t reg = -1;
  };

  ~enVertexShader() override = default;

  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int) override { return S_OK; }
  HRESULT grCreateDeviceObjects(int) override { return S_OK; }
  HRESULT grReleaseDeviceObjects() override { return S_OK; }
  HRESULT grRestoreDeviceObjects() override { return S_OK; }

  // Builds the program texts, stores the type, creates the shader on the
  // device and fills the fixed constants. An unknown type asserts and
  // creates nothing.
  HRESULT Initialize(enDevice* device, EN_VERTEXSHADER_TYPE type);
  void apiSetVertexShaderConstants();
  void apiSetPixelShaderConstants();
  // The scene light direction into register 92.
  void apiSetupShadersScene();
  // The group's variables for this type.
  void apiSetVertexShaderVariables(enShadingGroup* group);

  EN_VERTEXSHADER_TYPE mType = EN_VERTEXSHADER_NONE;
  Constant mConstants[3];
  DWORD mHandle = 0;

 private:
  // Registers 91, 93 and 94 (and 95 near a light): kLit asks for the
  // nearest light, kLand sets 91 to 0, kSurf sets only 94.
  enum { kLit, kLand, kSurf };
  void setLitVariables(enShadingGroup* group, int mode);
  enDevice* mDevice = nullptr;
};

// A shader set-up outside the cache, initialised for the type on the device,
// with one reference for the caller; null (destroyed) when Initialize fails.
enVertexShader* CreateResourceVertexShader(enDevice* device, EN_VERTEXSHADER_TYPE type,
                                           HRESULT* result = nullptr);

}  // namespace Windows
