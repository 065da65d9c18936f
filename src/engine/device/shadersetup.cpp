// The shader set-ups (enVertexShader): creation on the device, fixed
// constants and per-group variables, through the device wrapper.
#include <cmath>
#include <cstring>

#include "dx8/core/d3dx8math.h"
#include "engine/device/device.h"
#include "engine/device/shaderprograms.h"
#include "engine/device/vertexshader.h"
#include "platform/base/logging.h"

namespace Windows {

namespace {

// Turns a shader type number into a device handle plus up to three fixed constants, then feeds
// per-draw values to the registers that the program texts read. setupFor is the single table
// behind this: Initialize takes handle and constants from it, and vertexDeclaration takes the
// stream layout. Once a shader is initialised, the constant setters load its fixed registers,
// apiSetupShadersScene loads the scene light, and apiSetVertexShaderVariables loads the values of
// one shading group, chosen by mType. The four api setters do nothing while mDevice is null.
constexpr DWORD kStream0 = 0x20000000u, kStream1 = 0x20000001u, kDeclEnd = 0xFFFFFFFFu;
// Packs a Direct3D 8 declaration token: the float count less one goes in from bit 16, the input
// register in the low bits. reg(2, 2) gives 0x40010002. floats must be 1 to 4, since a 5 would
// name a different data type.
constexpr DWORD reg(DWORD r, DWORD floats) {
  return 0x40000000u + (floats - 1) * 0x10000u + r;
}

// Elements are packed in the order listed, so the order is the vertex layout in memory. Here 3 + 3
// + 2 + 1 floats make 36 bytes per vertex.
const DWORD kDecl0[] = {kStream0, reg(0, 3), reg(1, 3), reg(2, 2), reg(3, 1), kDeclEnd};
const DWORD kDecl1[] = {kStream0, reg(0, 3), reg(1, 3), kDeclEnd};
const DWORD kDecl4[] = {kStream0, reg(0, 3), reg(1, 3), reg(2, 2), kDeclEnd};
const DWORD kDecl5[] = {kStream0, reg(0, 3), reg(2, 4), reg(3, 2), reg(4, 2), kDeclEnd};
const DWORD kDecl6[] = {kStream0, reg(0, 3), reg(3, 2), reg(4, 2), kDeclEnd};
const DWORD kDecl7[] = {kStream0, reg(0, 3), reg(4, 2), kDeclEnd};
// Registers 3 and 4 come from the second stream, 24 bytes per vertex beside the 32 of stream 0.
const DWORD kDecl8[] = {kStream0, reg(0, 3), reg(1, 3), reg(2, 2),
                        kStream1, reg(3, 3), reg(4, 3), kDeclEnd};
// Register 3 lies before 1 and 2 in memory; sorting the entries by register would misread the
// vertices.
const DWORD kDecl9[] = {kStream0, reg(0, 3), reg(3, 4), reg(1, 3), reg(2, 2), kDeclEnd};
const DWORD kDecl10[] = {kStream0, reg(0, 3), reg(1, 3), reg(2, 2), reg(3, 2), reg(4, 2), kDeclEnd};
const DWORD kDecl11[] = {kStream0,  reg(0, 3), reg(3, 4), reg(1, 3),
                         reg(2, 2), reg(4, 1), reg(5, 3), kDeclEnd};

// A row of the set-up table: a program with a declaration, a program with pixel set, or an fvf
// alone. program holds the address of the global, so the text is looked up only when Initialize
// dereferences it.
struct Setup {
  unsigned long** program = nullptr;
  const DWORD* declaration = nullptr;
  DWORD fvf = 0;
  bool pixel = false;
  // The setters stop at the first negative register, so used entries must come first.
  enVertexShader::Constant constants[3];
};

enVertexShader::Constant c(int r, float x, float y, float z, float w) {
  return {{x, y, z, w}, r};
}

// Builds a fresh row on each call; the declaration pointers refer to static arrays and outlive it.
// Type 16 and unknown numbers give an empty row, which ends as handle 0.
Setup setupFor(EN_VERTEXSHADER_TYPE type) {
  // Types 1 and 12 put 0.5 in z of this register instead, and type 0 sets nothing there.
  const auto clean = c(CV_CLEAN_CONSTS, 0, 0, 0, 1);
  switch (type) {
    case 0:
      return {&dwRigidSkinningShaderVertexShader, kDecl0, 0, false, {}};
    case 1:
      return {&dwMapShaderVertexShader,
              kDecl1,
              0,
              false,
              {c(CV_CONSTANTS, 0, -30, 0.025f, 1), c(CV_CLEAN_CONSTS, 0, 0, 0.5f, 1)}};
    case 2:
      // No program here: Direct3D 8 accepts an FVF code wherever it accepts a vertex shader
      // handle, so the code itself becomes the handle.
      return {nullptr, nullptr, 0x244, false, {clean}};
    case 3:
      return {nullptr, nullptr, 0x144, false, {clean}};
    case 4:
      return {&dwStaticMeshShaderVertexShader,
              kDecl4,
              0,
              false,
              {c(CV_CONSTANTS, 0, 0.005f, 70, 1), clean}};
    case 5:
      return {&dwSimpleParticleSystemShaderVertexShader, kDecl5, 0, false, {clean}};
    case 6:
      return {&dw3DSpriteShaderVertexShader, kDecl6, 0, false, {clean}};
    case 7:
      return {&dw3DOrientedSpriteShaderVertexShader, kDecl7, 0, false, {clean}};
    case 8:
      return {&dwFrameAnimatedMeshShaderVertexShader, kDecl8, 0, false, {clean}};
    case 9:
      return {&dwBorderMeshShaderVertexShader,
              kDecl9,
              0,
              false,
              {c(CV_CONSTANTS, 0, 0.005f, 70, 1), clean}};
    case 10:
      return {&dwWaterSurfaceShaderVertexShader,
              kDecl10,
              0,
              false,
              {c(CV_CONSTANTS, 0, 0.4f, 1, 40), clean}};
    case 11:
      return {&dwSurfShaderVertexShader, kDecl11, 0, false, {clean}};
    case 12:
      return {&dwWaterLightingShaderVertexShader,
              kDecl10,
              0,
              false,
              {c(CV_CONSTANTS, 0, 0, 100, 1), c(CV_CLEAN_CONSTS, 0, 0, 0.5f, 1)}};
    case 13:
      return {&dwReflectiveWaterShaderVertexShader,
              kDecl10,
              0,
              false,
              {c(CV_CONSTANTS, 0, 0.4f, 1, 40), clean}};
    case 14:
      return {&dwWaterClipPlaneShaderVertexShader,
              kDecl10,
              0,
              false,
              {c(CV_CONSTANTS, 0, 0.4f, 2, 1), clean}};
    case 15:
      return {&dwBumpVertexShaderVertexShader,
              kDecl0,
              0,
              false,
              {c(VSR_GLIGHT_POSITION, 0, 0, 0, 20), clean}};
    case 16:
      return {};
    case 17:
      // Pixel programs take no declaration, and registers 0 and 1 here are pixel constants,
      // separate from the vertex registers of those numbers.
      return {&dwPixelShaderPixelShader,
              nullptr,
              0,
              true,
              {c(0, 0.6f, 0.6f, 0.6f, 1.0f), c(1, 0.5f, 0.5f, 0.65f, 0.58f)}};
    case 18:
      return {&dwBumpPixelShaderPixelShader, nullptr, 0, true, {c(0, 0.25f, 0.25f, 0.25f, 0)}};
    default:
      return {};
  }
}

// Each output register receives one column of m: out[1] is m.m[1][0]. out must not overlap m,
// because entries are written while others are still to be read.
void transposed(const D3DMATRIX& m, float out[16]) {
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) out[r * 4 + k] = m.m[k][r];
}

}  // namespace

// Null for types 2, 3 and 16 to 18 as well as for unknown numbers.
const DWORD* vertexDeclaration(EN_VERTEXSHADER_TYPE type) {
  return type < EN_VERTEXSHADER_COUNT ? setupFor(type).declaration : nullptr;
}

enVertexShader* CreateResourceVertexShader(enDevice* device, EN_VERTEXSHADER_TYPE type,
                                           HRESULT* result) {
  return makeUncachedResource<enVertexShader>(
      result, [&](enVertexShader* shader) { return shader->Initialize(device, type); });
}

// Returns S_OK on every path, so a program the device refuses shows only as mHandle 0.
HRESULT enVertexShader::Initialize(enDevice* device, EN_VERTEXSHADER_TYPE type) {
  // Must run before *s.program is read below.
  initShaderPrograms();
  mDevice = device;
  if (type >= EN_VERTEXSHADER_COUNT) {
    QN_assert_failed("0 && \"Unknown vertex shader type!!!\"", "Original_Source/cpp/enVertexShader",
                     __LINE__);
    return S_OK;
  }
  mType = type;
  const Setup s = setupFor(type);
  IDirect3DDevice8* dev = device ? device->device() : nullptr;
  mHandle = 0;
  // Needs no device call, so these types get their handle even without a device.
  if (s.fvf) {
    mHandle = s.fvf;
  } else if (s.program && dev) {
    DWORD handle = 0;
    // What passes through the token parameter is the program's characters, not Direct3D tokens.
    const auto* text = reinterpret_cast<const DWORD*>(*s.program);
    HRESULT hr = s.pixel ? dev->CreatePixelShader(text, &handle)
                         : dev->CreateVertexShader(s.declaration, text, &handle, 0);
    mHandle = hr < 0 ? 0 : handle;
    if (type == 18 && mHandle && device->direct3D()) {
      // The bump program needs cube textures on this adapter.
      const D3DPRESENT_PARAMETERS& pp = device->presentParameters();
      if (device->direct3D()->CheckDeviceFormat(0, D3DDEVTYPE_HAL, pp.BackBufferFormat, 0,
                                                D3DRTYPE_CUBETEXTURE, D3DFMT_UNKNOWN) < 0)
        mHandle = 0;
    }
  }
  for (int i = 0; i < 3; ++i) mConstants[i] = s.constants[i];
  return S_OK;
}

// Type 15, for example, sends register 87 and then 17.
void enVertexShader::apiSetVertexShaderConstants() {
  if (!mDevice) return;
  for (const Constant& k : mConstants) {
    if (k.reg < 0) break;
    mDevice->apiSetVertexShaderConstant(static_cast<DWORD>(k.reg), k.value, 1);
  }
}

// Reads the same mConstants as the vertex setter. Nothing here checks mType, so the caller must
// pick the setter that fits the shader.
void enVertexShader::apiSetPixelShaderConstants() {
  if (!mDevice) return;
  for (const Constant& k : mConstants) {
    if (k.reg < 0) break;
    mDevice->apiSetPixelShaderConstant(static_cast<DWORD>(k.reg), k.value, 1);
  }
}

// The w component carries the red of the land diffuse colour. Without a scene the register keeps
// its former value.
void enVertexShader::apiSetupShadersScene() {
  if (!mDevice) return;
  const enSceneDescription* scene = mDevice->host()->scene();
  if (!scene) return;
  float v[4] = {scene->lightDirection[0], scene->lightDirection[1], scene->lightDirection[2],
                scene->landMaterial.Diffuse.r};
  mDevice->apiSetVertexShaderConstant(VSR_LIGHT_POSITION, v, 1);
}

// kLit looks for a nearby light, kLand always clears the local light, and kSurf writes only the
// ambient register. mDevice and g are used unchecked, so the caller must have tested them.
void enVertexShader::setLitVariables(enShadingGroup* g, int mode) {
  enDeviceHost* host = mDevice->host();
  const D3DMATERIAL8& m = g->material;
  float zero[4] = {0, 0, 0, 0};
  enNearestLight light;
  // The translation is taken from the fourth column, not the fourth row.
  const float position[3] = {g->worldMatrix._14, g->worldMatrix._24, g->worldMatrix._34};
  if (mode == kLit && host->nearestLight(position, &light)) {
    const float d = light.distance;
    // With attenuation {1, 0.5, 0.25} and distance 2 this is 1 + 1 + 1 = 3, so the light counts a
    // third. A zero sum gives factor 0 instead of a division by zero.
    const float denominator =
        light.attenuation[2] * d * d + light.attenuation[1] * d + light.attenuation[0];
    const float a = denominator != 0 ? 1.0f / denominator : 0.0f;
    float dir[4] = {light.position[0] - position[0], light.position[1] - position[1],
                    light.position[2] - position[2], 0};
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // A light exactly at the group's position keeps a zero direction.
    if (len > 0)
      for (int i = 0; i < 3; ++i) dir[i] /= len;
    mDevice->apiSetVertexShaderConstant(VSR_LOCALLIGHT_POSITION, dir, 1);
    float local[4] = {m.Diffuse.r * light.colour.r * a, m.Diffuse.g * light.colour.g * a,
                      m.Diffuse.b * light.colour.b * a, m.Diffuse.a * light.colour.a * a};
    mDevice->apiSetVertexShaderConstant(VSR_MAT_DIFFUSExLOCALLIGHT, local, 1);
  } else if (mode != kSurf) {
    // Constants persist between draws, so without this the group would inherit the previous
    // group's local light.
    mDevice->apiSetVertexShaderConstant(VSR_MAT_DIFFUSExLOCALLIGHT, zero, 1);
  }
  enSceneDescription none;
  const enSceneDescription* scene = host->scene() ? host->scene() : &none;
  const D3DCOLORVALUE& sd = scene->landMaterial.Diffuse;
  const D3DCOLORVALUE& sa = scene->landMaterial.Ambient;
  const float* sc = scene->colour;
  float diffuse[4] = {m.Diffuse.r * sd.r, m.Diffuse.g * sd.g, m.Diffuse.b * sd.b,
                      m.Diffuse.a * sd.a};
  if (mode != kSurf) mDevice->apiSetVertexShaderConstant(VSR_MAT_DIFFUSExLIGHT, diffuse, 1);
  // Ambient 0.5, scene colour 0.2, land ambient 0.4 and emissive 0.1 give 0.1 + 0.2 + 0.1 = 0.4;
  // nothing is clamped.
  float ambient[4] = {m.Ambient.r * sc[0] + m.Ambient.r * sa.r + m.Emissive.r,
                      m.Ambient.g * sc[1] + m.Ambient.g * sa.g + m.Emissive.g,
                      m.Ambient.b * sc[2] + m.Ambient.b * sa.b + m.Emissive.b,
                      m.Ambient.a * sc[3] + m.Ambient.a * sa.a + m.Emissive.a};
  mDevice->apiSetVertexShaderConstant(VSR_MAT_EMISSIVE_AMBIENT, ambient, 1);
}

// The lambdas share one matrix buffer, so each fill must stay next to its upload. Types 3 and 16
// to 18 upload nothing.
void enVertexShader::apiSetVertexShaderVariables(enShadingGroup* g) {
  if (!mDevice || !g) return;
  float matrix[16];
  auto projection = [&](DWORD reg) {
    transposed(g->projectionMatrix, matrix);
    mDevice->apiSetVertexShaderConstant(reg, matrix, 4);
  };
  auto world = [&] {
    transposed(g->worldMatrix, matrix);
    mDevice->apiSetVertexShaderConstant(CV_WORLD, matrix, 4);
  };
  // Only stage 0 is sent, scale before offset for each axis.
  auto modifiers = [&] {
    float v[4] = {g->uScale[0], g->uOffset[0], g->vScale[0], g->vOffset[0]};
    mDevice->apiSetVertexShaderConstant(VSR_TEXTURECOORDMODIFIERS, v, 1);
  };
  auto camera = [&] {
    float v[4] = {0, 0, 0, 1};
    mDevice->host()->cameraPosition(v);
    // Set again so that w is 1 whatever cameraPosition wrote there.
    v[3] = 1;
    mDevice->apiSetVertexShaderConstant(CV_WATERSURFACE1, v, 1);
  };
  switch (mType) {
    case 0:
    case 4:
    case 8:
    case 9:
    case 10:
    case 12:
    case 13:
    case 15: {
      setLitVariables(g, kLit);
      // A rigid group uses registers 0 to 7 for its two matrices. With bones those belong to the
      // palette, so the projection moves to 82 to 85.
      if (g->boneCount == 0 || !g->boneMatrices) {
        projection(CV_WORLDVIEWPROJ);
        world();
      } else {
        // Bones take four registers each from 0; more than 20 would reach
        // the registers from 80 on, so the palette is capped there.
        DWORD bones = g->boneCount;
        if (bones > kMaxBones) {
          QN_assert_failed("boneCount <= 20", "Original_Source/cpp/enVertexShader", __LINE__);
          bones = kMaxBones;
        }
        // Uploaded as it stands, unlike the other matrices, so the palette must already be
        // transposed.
        mDevice->apiSetVertexShaderConstant(CV_BONE_MATRICES, g->boneMatrices, 4 * bones);
        transposed(g->skinningMatrix, matrix);
        mDevice->apiSetVertexShaderConstant(CV_INVPROJxINVVIEW, matrix, 3);
        projection(CV_RIGIDBUMP1);
        camera();
      }
      if (mType == 10 || mType == 13) camera();
      // Has to follow the palette upload: from five bones on, the palette covers register 16.
      if (g->secondVertexBuffer)
        mDevice->apiSetVertexShaderConstant(CV_FRAMEWEIGHTS, g->streamBlend, 1);
      modifiers();
      break;
    }
    case 1: {
      setLitVariables(g, kLand);
      projection(CV_WORLDVIEWPROJ);
      world();
      break;
    }
    case 2:
      if (mDevice->device()) mDevice->device()->SetMaterial(&g->material);
      break;
    case 5:
      projection(CV_WORLDVIEWPROJ);
      break;
    case 6:
    case 7: {
      projection(CV_WORLDVIEWPROJ);
      const float e[4] = {g->material.Emissive.r, g->material.Emissive.g, g->material.Emissive.b,
                          g->material.Emissive.a};
      mDevice->apiSetVertexShaderConstant(VSR_SPRITECOLOR, e, 1);
      modifiers();
      break;
    }
    case 11: {
      setLitVariables(g, kSurf);
      projection(CV_WORLDVIEWPROJ);
      modifiers();
      // Register 4 is also CV_WORLD, so this type must not upload the world matrix.
      mDevice->apiSetVertexShaderConstant(CV_DISPLACEMENT_SCALE, g->shaderParameter, 1);
      break;
    }
    case 14: {
      projection(CV_WORLDVIEWPROJ);
      // Fixed tint in the register where lit types put their ambient sum; the group's material
      // plays no part.
      const float colour[4] = {0.2157f, 0.2627f, 0.4392f, 0.1f};
      mDevice->apiSetVertexShaderConstant(VSR_MAT_EMISSIVE_AMBIENT, colour, 1);
      break;
    }
    default:
      break;
  }
}

}  // namespace Windows
