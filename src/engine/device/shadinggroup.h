// The shading group, one draw batch of the scene, and the small colour and
// material helpers the drawables use to fill it.
#pragma once

#include <cstdint>
#include <list>

#include "dx8/core/d3d8types.h"

namespace Windows {

class enTexture;
class enVertexBuffer;
class enIndexBuffer;
class enEffect;

// The 42 material presets; 42 itself means none.
using EN_MATERIAL_TYPE = uint32_t;
constexpr EN_MATERIAL_TYPE EN_MATERIAL_COUNT = 42;
constexpr EN_MATERIAL_TYPE EN_MATERIAL_NONE = 42;

// Shader set-ups 0..18; 16 is none (and as a pixel-shader type: no pixel shader).
using EN_VERTEXSHADER_TYPE = uint32_t;
constexpr EN_VERTEXSHADER_TYPE EN_VERTEXSHADER_COUNT = 19;
constexpr EN_VERTEXSHADER_TYPE EN_VERTEXSHADER_NONE = 16;

using EN_PRIM_TYPE = uint32_t;

class enShadingGroup {
 public:
  enShadingGroup();

  // The scene node that owns the group, when one does.
  void* owner = nullptr;
  enShadingGroup(const enShadingGroup& other) = default;
  // Copies every field; the effects list holds the same effect pointers.
  enShadingGroup& operator=(const enShadingGroup& other) = default;

  enTexture* textures[8] = {};
  enVertexBuffer* vertexBuffer = nullptr;
  enIndexBuffer* indexBuffer = nullptr;
  EN_MATERIAL_TYPE materialType = 0;
  D3DMATERIAL8 material{};
  EN_VERTEXSHADER_TYPE vertexShaderType = 0;
  EN_VERTEXSHADER_TYPE pixelShaderType = EN_VERTEXSHADER_NONE;
  std::list<enEffect*> effects;
  EN_PRIM_TYPE primitiveType = 4;
  uint32_t minIndex = 0;
  uint32_t vertexCount = 0;
  uint32_t startIndex = 0;
  uint32_t primitiveCount = 0;
  D3DMATRIX skinningMatrix{};
  D3DMATRIX projectionMatrix{};
  D3DMATRIX worldMatrix{};
  // Four constant registers (one transposed matrix) per bone.
  const D3DMATRIX* boneMatrices = nullptr;
  uint32_t boneCount = 0;
  // By texture stage: U offset, V offset, U scale, V scale.
  float uOffset[4] = {0, 0, 0, 0};
  float vOffset[4] = {0, 0, 0, 0};
  float uScale[4] = {1, 1, 1, 1};
  float vScale[4] = {1, 1, 1, 1};
  enVertexBuffer* secondVertexBuffer = nullptr;
  float streamBlend[4] = {0, 0, 0, 0};
  float depth = 0;
  float depthBias = 0;
  float shaderParameter[4] = {0, 0, 0, 0};
  int32_t patchX = 0;
  int32_t patchY = 0;
  // The owning node's draw scale (x, y, z).
  float scale[3] = {1, 1, 1};
};

// Ambient, diffuse and emissive colours with alpha 1; specular and power stay.
void InitializeMaterial(D3DMATERIAL8* material, float ar, float ag, float ab, float dr, float dg,
                        float db, float er, float eg, float eb);
// The same with the given alphas.
void InitializeMaterial(D3DMATERIAL8* material, float ar, float ag, float ab, float aa, float dr,
                        float dg, float db, float da, float er, float eg, float eb, float ea);
// Per component; the output may be an input.
void AttenuateColor(D3DCOLORVALUE* out, const D3DCOLORVALUE* in, float factor);
void MultiplyColors(D3DCOLORVALUE* out, const D3DCOLORVALUE* a, const D3DCOLORVALUE* b);
void AddColors(D3DCOLORVALUE* out, const D3DCOLORVALUE* a, const D3DCOLORVALUE* b);
void MultiplyAddColors(D3DCOLORVALUE* out, const D3DCOLORVALUE* a, const D3DCOLORVALUE* b,
                       const D3DCOLORVALUE* c);

}  // namespace Windows
