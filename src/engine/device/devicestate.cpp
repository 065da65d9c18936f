// The device wrapper's state mirror and drawing: every state change passes
// through the mirror and is skipped when the value is already in force.
#include <bit>
#include <cstring>

#include "dx8/core/d3dx8math.h"
#include "engine/device/buffers.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/device/vertexshader.h"
#include "platform/base/logging.h"

namespace Windows {

// Keeps a copy of the device's render states, stage states, bindings, constants and matrices, and
// compares new states and bindings with it before calling Direct3D. SetDeviceDefaultState fills
// the copy with defaults; grRestoreDeviceState sends the kept values again and marks the bindings
// unknown. A shading group is drawn in two steps: apiSetShader binds its textures, shaders and
// material, then apiDrawShadingGroup uploads the per-group variables, binds the buffers and draws.
// Without a device the state setters still update the copy and return S_OK, while clearing and
// starting a scene return E_FAIL.
const DWORD enDevice::ValidRenderStates[76] = {
    7,   8,   9,   10,  14,  15,  16,  19,  20,  22,  23,  24,  25,  26,  27,  28,  29,  30,  34,
    35,  36,  37,  38,  40,  47,  48,  52,  53,  54,  55,  56,  57,  58,  59,  60,  128, 129, 130,
    131, 132, 133, 134, 135, 136, 137, 139, 140, 141, 142, 143, 145, 146, 147, 148, 151, 152, 153,
    154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 170, 171, 172, 173};
// Number 12 is absent here and in defaultStageStates alike, so pushAll does not send it.
const DWORD enDevice::ValidTextureStageStates[27] = {1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                     10, 11, 13, 14, 15, 16, 17, 18, 19,
                                                     20, 21, 22, 23, 24, 25, 26, 27, 28};

namespace {

D3DMATRIX identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

}  // namespace

// The default render states, by number.
static void defaultRenderStates(DWORD* rs) {
  struct Entry {
    DWORD state, value;
  };
  // Float states travel as their bit pattern in a DWORD: 1.0f is stored as 0x3F800000, not as 1.
  // Together with the loop over 128 to 135, the table covers exactly the numbers in
  // ValidRenderStates; a state added to one list needs an entry in the other, or pushAll sends a
  // value that was not set here.
  const Entry entries[] = {{7, 1},
                           {8, 3},
                           {9, 2},
                           {10, 0},
                           {14, 1},
                           {15, 0},
                           {16, 1},
                           {19, 2},
                           {20, 1},
                           {22, 3},
                           {23, 4},
                           {24, 0},
                           {25, 8},
                           {26, 0},
                           {27, 0},
                           {28, 0},
                           {29, 0},
                           {30, 0},
                           {34, 0},
                           {35, 0},
                           {36, std::bit_cast<DWORD>(0.0f)},
                           {37, std::bit_cast<DWORD>(1.0f)},
                           {38, std::bit_cast<DWORD>(1.0f)},
                           {40, 0},
                           {47, 0},
                           {48, 0},
                           {52, 0},
                           {53, 1},
                           {54, 1},
                           {55, 1},
                           {56, 8},
                           {57, 0},
                           {58, 0xFFFFFFFF},
                           {59, 0xFFFFFFFF},
                           {60, 0xFFFFFFFF},
                           {136, 1},
                           {137, 1},
                           {139, 0},
                           {140, 0},
                           {141, 1},
                           {142, 1},
                           {143, 0},
                           {145, 1},
                           {146, 2},
                           {147, 2},
                           {148, 0},
                           {151, 0},
                           {152, 0},
                           {153, 1},
                           {154, std::bit_cast<DWORD>(1.0f)},
                           {155, std::bit_cast<DWORD>(0.0f)},
                           {156, 0},
                           {157, 0},
                           {158, std::bit_cast<DWORD>(1.0f)},
                           {159, std::bit_cast<DWORD>(0.0f)},
                           {160, std::bit_cast<DWORD>(0.0f)},
                           {161, 1},
                           {162, 0xFFFFFFFF},
                           {163, 0},
                           {164, std::bit_cast<DWORD>(1.0f)},
                           {165, 0},
                           {166, std::bit_cast<DWORD>(64.0f)},
                           {167, 0},
                           {168, 0xF},
                           {170, std::bit_cast<DWORD>(0.0f)},
                           {171, 1},
                           {172, 3},
                           {173, 1}};
  for (DWORD s = 128; s <= 135; ++s) rs[s] = 0;
  for (const Entry& e : entries) rs[e.state] = e.value;
}

static void defaultStageStates(DWORD stage, DWORD* ts) {
  ts[1] = 1;
  ts[2] = 2;
  ts[3] = 1;
  ts[4] = 1;
  ts[5] = 2;
  ts[6] = 1;
  ts[7] = ts[8] = ts[9] = ts[10] = 0;
  // The one default that depends on the stage: it holds the stage's own number, so stage 3 gets 3.
  ts[11] = stage;
  ts[13] = ts[14] = ts[25] = 1;
  ts[15] = 0;
  ts[16] = ts[17] = 1;
  ts[18] = 0;
  ts[19] = 0;
  ts[20] = 0;
  ts[21] = 0x3F800000;
  ts[22] = ts[23] = 0;
  ts[24] = 0;
  ts[26] = 0;
  ts[27] = 0;
  ts[28] = 1;
}

// Slots outside the valid lists keep whatever the caller's arrays held.
void enDevice::fillDefaultStates(DWORD renderStates[kRenderStates],
                                 DWORD stageStates[kStages][kStageStates]) {
  defaultRenderStates(renderStates);
  for (DWORD s = 0; s < kStages; ++s) defaultStageStates(s, stageStates[s]);
  // This must follow the loop, which gives every stage the same two operations. Only stage 0 is
  // switched on; the later stages keep 1, which is D3DTOP_DISABLE.
  stageStates[0][1] = D3DTOP_MODULATE;
  stageStates[0][4] = D3DTOP_SELECTARG1;
}

// Render and stage states are only written to the mirror here; pushAll is what sends them.
// Constants and matrices go to the device at once.
void enDevice::SetDeviceDefaultState() {
  fillDefaultStates(mRenderStates, mStageStates);
  for (DWORD s = 0; s < kStages; ++s) {
    mTextures[s] = nullptr;
    // Null with the known flag set means "nothing is bound", so a following request for no texture
    // is skipped.
    mTextureKnown[s] = true;
  }
  for (auto& s : mStreams) s = nullptr;
  mIndices = nullptr;
  mBaseVertexIndex = 0;
  mPixelShader = EN_VERTEXSHADER_NONE;
  // No shader type is in force yet, so the first apiSetVertexShader with a real type goes through
  // to the device.
  mVertexShader = ~0u;
  mCurrentMaterial = EN_MATERIAL_NONE;
  std::memset(mVertexConstants, 0, sizeof mVertexConstants);
  std::memset(mPixelConstants, 0, sizeof mPixelConstants);
  const D3DMATRIX id = identity();
  for (auto& m : mWorld) m = id;
  for (auto& m : mTextureMatrices) m = id;
  mView = mProjection = id;
  if (mDevice) {
    mDevice->SetVertexShaderConstant(0, mVertexConstants, kVertexConstants);
    mDevice->SetPixelShaderConstant(0, mPixelConstants, kPixelConstants);
    // World matrices occupy transform numbers 256 to 511, one for each of the 256 mirror entries.
    for (DWORD i = 0; i < 256; ++i)
      mDevice->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(256 + i), &id);
    for (DWORD i = 0; i < 7; ++i)
      mDevice->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + i), &id);
    mDevice->SetTransform(D3DTS_VIEW, &id);
    mDevice->SetTransform(D3DTS_PROJECTION, &id);
  }
  // The viewport covers the whole back buffer, so mBackBufferDesc has to be filled before this
  // call. It is only recorded here, not sent.
  mViewport = D3DVIEWPORT8{0, 0, mBackBufferDesc.Width, mBackBufferDesc.Height, 0.0f, 1.0f};

  InitializeMaterials();
  XSmartLog::WriteInfo("\tMaterials are initialized");
  for (EN_VERTEXSHADER_TYPE t = 0; t < EN_VERTEXSHADER_COUNT; ++t) {
    // Shaders that exist already are kept, so a repeated call creates only those whose slot is
    // still null.
    if (mShaders[t]) continue;
    mShaders[t] = CreateResourceVertexShader(this, t);
  }
  XSmartLog::WriteInfo("\tVertex Shaders are initialized");
  mTextureDepth = 1;
  mTextureResolution = 1;
}

// Sends the states without comparing, because the device may no longer hold what the mirror says.
// With a device that makes 76 render states plus 8 x 27 stage states, 292 calls in all.
void enDevice::pushAll() {
  if (!mDevice) return;
  for (DWORD s : ValidRenderStates) mDevice->SetRenderState(s, mRenderStates[s]);
  for (DWORD stage = 0; stage < kStages; ++stage)
    for (DWORD s : ValidTextureStageStates)
      mDevice->SetTextureStageState(stage, s, mStageStates[stage][s]);
}

// Brings a device that has lost its state back in line with the mirror. States, constants and
// matrices are sent again from their kept values; textures, buffers and shaders are not, but are
// marked unknown so that the next request for each reaches the device.
void enDevice::grRestoreDeviceState() {
  pushAll();
  for (DWORD s = 0; s < kStages; ++s) mTextureKnown[s] = false;
  // An all-ones pointer matches no real buffer. Null would not do as the marker, since a later
  // request to unbind the stream would then be taken as already done.
  for (auto& s : mStreams) s = reinterpret_cast<IDirect3DVertexBuffer8*>(~uintptr_t{0});
  mIndices = reinterpret_cast<IDirect3DIndexBuffer8*>(~uintptr_t{0});
  mBaseVertexIndex = ~0u;
  mVertexShader = ~0u;
  mPixelShader = ~0u;
  if (mDevice) {
    mDevice->SetVertexShaderConstant(0, mVertexConstants, kVertexConstants);
    mDevice->SetPixelShaderConstant(0, mPixelConstants, kPixelConstants);
    for (DWORD i = 0; i < 256; ++i)
      mDevice->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(256 + i), &mWorld[i]);
    for (DWORD i = 0; i < 7; ++i)
      mDevice->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + i),
                            &mTextureMatrices[i]);
    mDevice->SetTransform(D3DTS_VIEW, &mView);
    mDevice->SetTransform(D3DTS_PROJECTION, &mProjection);
  }
  mViewport = D3DVIEWPORT8{0, 0, mBackBufferDesc.Width, mBackBufferDesc.Height, 0.0f, 1.0f};
}

// The mirror takes the value before the device call, so a state set without a device is kept for a
// later pushAll, provided its number is in ValidRenderStates.
HRESULT enDevice::apiSetRenderState(DWORD state, DWORD value) {
  if (state >= kRenderStates) return E_INVALIDARG;
  if (mRenderStates[state] == value) {
    ++mStats.renderStatesSkipped;
    return S_OK;
  }
  mRenderStates[state] = value;
  ++mStats.renderStatesSet;
  return mDevice ? mDevice->SetRenderState(state, value) : S_OK;
}

// Does no range check: callers must pass a stage below 8 and a state below 29, as
// apiSetTextureStageState ensures.
HRESULT enDevice::setStageState(DWORD stage, DWORD state, DWORD value) {
  if (mStageStates[stage][state] == value) {
    ++mStats.stageStatesSkipped;
    return S_OK;
  }
  mStageStates[stage][state] = value;
  ++mStats.stageStatesSet;
  return mDevice ? mDevice->SetTextureStageState(stage, state, value) : S_OK;
}

HRESULT enDevice::apiSetTextureStageState(DWORD stage, DWORD state, DWORD value) {
  if (stage >= kStages || state >= kStageStates) return E_INVALIDARG;
  return setStageState(stage, state, value);
}

// The mirror keeps the bare address and takes no reference, which is why apiWarnTextureDelete has
// to be told before a texture goes away.
HRESULT enDevice::apiSetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (stage >= kStages) return E_INVALIDARG;
  // The pointer counts only while the known flag is set; after a restore it may still hold an old
  // address that the device no longer has bound.
  if (mTextureKnown[stage] && mTextures[stage] == texture) {
    ++mStats.texturesSkipped;
    return S_OK;
  }
  mTextures[stage] = texture;
  mTextureKnown[stage] = true;
  ++mStats.texturesSet;
  return mDevice ? mDevice->SetTexture(stage, texture) : S_OK;
}

HRESULT enDevice::apiSetTexture(DWORD stage, enTexture* texture) {
  return apiSetTexture(stage, texture ? texture->apiGetTexture() : nullptr);
}

HRESULT enDevice::apiSetStreamSource(DWORD stream, enVertexBuffer* buffer) {
  if (stream >= kStreams) return E_INVALIDARG;
  IDirect3DVertexBuffer8* vb = buffer ? buffer->mBuffer : nullptr;
  if (mStreams[stream] == vb) {
    ++mStats.streamsSkipped;
    return S_OK;
  }
  mStreams[stream] = vb;
  ++mStats.streamsSet;
  // The stride comes from the table row of the buffer's type; unbinding passes 0.
  UINT stride = buffer ? enVertexBuffer::UsageSpecifiers[buffer->mType].stride : 0;
  return mDevice ? mDevice->SetStreamSource(stream, vb, stride) : S_OK;
}

HRESULT enDevice::apiSetIndices(enIndexBuffer* buffer, UINT base) {
  IDirect3DIndexBuffer8* ib = buffer ? buffer->mBuffer : nullptr;
  // Buffer and base vertex form one setting: the same buffer with base 100 instead of 0 is sent
  // again.
  if (mIndices == ib && mBaseVertexIndex == base) {
    ++mStats.indicesSkipped;
    return S_OK;
  }
  mIndices = ib;
  mBaseVertexIndex = base;
  ++mStats.indicesSet;
  return mDevice ? mDevice->SetIndices(ib, base) : S_OK;
}

// The mirror records shader types, not handles, so a raw handle leaves the type unknown. The next
// apiSetVertexShader then sends its shader, and apiDrawShadingGroup finds no shader to give
// variables to until that happens.
HRESULT enDevice::apiSetVertexShaderLegacy(DWORD handle) {
  mVertexShader = ~0u;
  return mDevice ? mDevice->SetVertexShader(handle) : S_OK;
}

// Stage 0 is set even to null, while stages 1 and 2 keep their earlier texture when the group has
// none for them. Only the result of the last step, which also applies the material, reaches the
// caller.
HRESULT enDevice::apiSetShader(enShadingGroup* group) {
  apiSetTexture(0, group->textures[0]);
  if (group->textures[1]) apiSetTexture(1, group->textures[1]);
  if (group->textures[2]) apiSetTexture(2, group->textures[2]);
  apiSetVertexShader(group);
  return apiSetPixelShader(group);
}

HRESULT enDevice::apiSetVertexShader(enShadingGroup* group) {
  EN_VERTEXSHADER_TYPE type = group->vertexShaderType;
  if (type == mVertexShader) {
    ++mStats.shadersSkipped;
    return S_OK;
  }
  // Types of 64 and above, and empty slots, give null here. The mirror is left unchanged in that
  // case, so the shader in force stays recorded correctly.
  enVertexShader* shader = vertexShader(type);
  if (!shader) {
    QN_ASSERT(shader != nullptr);
    return E_FAIL;
  }
  mVertexShader = type;
  ++mStats.shadersSet;
  HRESULT hr = mDevice ? mDevice->SetVertexShader(shader->mHandle) : S_OK;
  // The shader's fixed constants are uploaded only when the type changes; values that differ from
  // group to group are uploaded by apiDrawShadingGroup.
  shader->apiSetVertexShaderConstants();
  return hr;
}

HRESULT enDevice::apiSetPixelShader(enShadingGroup* group) {
  EN_VERTEXSHADER_TYPE type = group->pixelShaderType;
  if (type != mPixelShader) {
    enVertexShader* shader = vertexShader(type);
    mPixelShader = type;
    ++mStats.shadersSet;
    // A type without a shader object sets handle 0, which turns pixel shaders off and returns to
    // the fixed texture stages.
    if (mDevice) mDevice->SetPixelShader(shader ? shader->mHandle : 0);
    if (shader) shader->apiSetPixelShaderConstants();
  } else {
    ++mStats.shadersSkipped;
  }
  // The material is applied even when the pixel shader was skipped, since two groups can share a
  // shader and differ in material.
  return apiApplyMaterial(group->materialType);
}

HRESULT enDevice::apiSetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
  // Subtracting avoids the wrap-around that reg + count could have. With reg 90 there are 96 - 90
  // = 6 registers left, so a count of 7 is refused.
  if (reg >= kVertexConstants || count > kVertexConstants - reg) return E_INVALIDARG;
  // A register is four floats, so data must hold 16 bytes for each one counted.
  std::memcpy(mVertexConstants[reg], data, 16 * count);
  return mDevice ? mDevice->SetVertexShaderConstant(reg, data, count) : S_OK;
}

HRESULT enDevice::apiSetPixelShaderConstant(DWORD reg, const void* data, DWORD count) {
  // Same check with 8 registers: from register 6 at most 2 fit.
  if (reg >= kPixelConstants || count > kPixelConstants - reg) return E_INVALIDARG;
  std::memcpy(mPixelConstants[reg], data, 16 * count);
  return mDevice ? mDevice->SetPixelShaderConstant(reg, data, count) : S_OK;
}

// Stores the matrix for grRestoreDeviceState and sends it without comparing. Number 261, for
// example, lands in mWorld[5]. An unlisted transform is refused before the device sees it; matrix
// must not be null.
HRESULT enDevice::apiSetTransform(DWORD transform, const D3DMATRIX* matrix) {
  if (transform == D3DTS_VIEW)
    mView = *matrix;
  else if (transform == D3DTS_PROJECTION)
    mProjection = *matrix;
  else if (transform >= D3DTS_TEXTURE0 && transform < D3DTS_TEXTURE0 + 7)
    mTextureMatrices[transform - D3DTS_TEXTURE0] = *matrix;
  else if (transform >= 256 && transform < 512)
    mWorld[transform - 256] = *matrix;
  else
    return E_INVALIDARG;
  return mDevice ? mDevice->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(transform), matrix)
                 : S_OK;
}

HRESULT enDevice::apiSetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) {
  constexpr DWORD kTransformedColoured = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
  apiSetVertexShaderLegacy(kTransformedColoured);
  // Overwriting the mirrors with all ones makes a later request for any other value count as a
  // change, so it is sent under the new target.
  std::memset(mRenderStates, 0xFF, sizeof mRenderStates);
  std::memset(mStageStates, 0xFF, sizeof mStageStates);
  mVertexShader = ~0u;
  mPixelShader = ~0u;
  for (DWORD s = 0; s < kStages; ++s) mTextureKnown[s] = false;
  HRESULT hr = mDevice ? mDevice->SetRenderTarget(target, depth) : E_FAIL;
  apiSetVertexShaderLegacy(kTransformedColoured);
  // This has to come after the wipe, so that the preset's values are compared with the all-ones
  // mirror and not with those used for the previous target.
  apiApplyMaterial(1);
  return hr;
}

// Clears every stream that holds this buffer, so that a new buffer allocated at the same address
// does not look already bound.
void enDevice::apiWarnStreamSourceDelete(enVertexBuffer* buffer) {
  if (!buffer || !buffer->mBuffer) return;
  for (auto& s : mStreams)
    if (s == buffer->mBuffer) s = nullptr;
}

void enDevice::apiWarnIndicesDelete(enIndexBuffer* buffer) {
  if (!buffer || !buffer->mBuffer) return;
  if (mIndices == buffer->mBuffer) {
    mIndices = nullptr;
    // The impossible base makes even a following request for no buffer at base 0 reach the device.
    mBaseVertexIndex = ~0u;
  }
}

void enDevice::apiWarnTextureDelete(IDirect3DBaseTexture8* texture) {
  if (!texture) return;
  for (DWORD s = 0; s < kStages; ++s)
    if (mTextures[s] == texture) {
      mTextures[s] = nullptr;
      // Null alone would claim that nothing is bound; with the flag cleared, the next
      // apiSetTexture on this stage is sent whatever it asks for.
      mTextureKnown[s] = false;
    }
}

HRESULT enDevice::apiUpdateTexture(enTexture* source, enTexture* target) {
  if (!mDevice || !source || !target || !source->apiGetTexture() || !target->apiGetTexture())
    return E_FAIL;
  auto* texture = static_cast<IDirect3DTexture8*>(source->apiGetTexture());
  // UpdateTexture copies only regions marked dirty; a null rectangle marks the whole source. The
  // cast above requires the source to be a plain two-dimensional texture.
  texture->AddDirtyRect(nullptr);
  return mDevice->UpdateTexture(source->apiGetTexture(), target->apiGetTexture());
}

HRESULT enDevice::apiBeginScene() {
  HRESULT hr = mDevice ? mDevice->BeginScene() : E_FAIL;
  // The shader in slot 0 does the per-scene set-up on behalf of the shaders, and does it even when
  // BeginScene failed.
  if (enVertexShader* s = vertexShader(0)) s->apiSetupShadersScene();
  return hr;
}

HRESULT enDevice::apiClear() {
  // Goes through the mirror, so depth writing stays on after the clear until a material or a
  // caller changes it.
  apiSetRenderState(D3DRS_ZWRITEENABLE, 1);
  mClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
  // A count of 0 with no rectangles clears the whole viewport, and depth 1.0 is the farthest
  // value.
  HRESULT e = mDevice ? mDevice->Clear(0, nullptr, mClearFlags, mClearColor, 1.0f, 0) : E_FAIL;
  if (e != S_OK) QN_assert_failed("e == S_OK", __FILE__, __LINE__);
  return e;
}

// Expects apiSetShader to have run for this group, since the variables go to whichever shader the
// mirror records. The result is S_OK even if the draw fails.
HRESULT enDevice::apiDrawShadingGroup(enShadingGroup* group) {
  if (enVertexShader* shader = vertexShader(mVertexShader))
    shader->apiSetVertexShaderVariables(group);
  apiSetStreamSource(0, group->vertexBuffer);
  // A group without a second buffer leaves stream 1 as it was.
  if (group->secondVertexBuffer) apiSetStreamSource(1, group->secondVertexBuffer);
  if (group->indexBuffer) {
    apiSetIndices(group->indexBuffer, 0);
    apiDrawIndexedPrimitive(group->primitiveType, group->minIndex, group->vertexCount,
                            group->startIndex, group->primitiveCount);
    return S_OK;
  }
  mStats.primitives += group->primitiveCount;
  if (group->primitiveCount == 0) QN_assert_failed("PrimCount > 0", __FILE__, __LINE__);
  // The box only reports: the draw still follows. A count of 60000 passes and 60001 brings it up.
  if (group->primitiveCount > 60000)
    mHost->messageBox("Invalid primitive count for DP", "ERROR", 0);
  // Without an index buffer, minIndex serves as the first vertex to draw.
  if (mDevice)
    mDevice->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(group->primitiveType), group->minIndex,
                           group->primitiveCount);
  return S_OK;
}

HRESULT enDevice::apiDrawIndexedPrimitive(EN_PRIM_TYPE type, UINT minIndex, UINT vertexCount,
                                          UINT startIndex, UINT primitiveCount) {
  // The statistics count requests, so they rise even when there is no device or the draw fails.
  ++mStats.indexedDraws;
  mStats.primitives += primitiveCount;
  if (primitiveCount == 0) QN_assert_failed("PrimCount > 0", __FILE__, __LINE__);
  if (primitiveCount >= 60000) QN_assert_failed("PrimCount < 60000", __FILE__, __LINE__);
  HRESULT e = mDevice ? mDevice->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(type), minIndex,
                                                      vertexCount, startIndex, primitiveCount)
                      : E_FAIL;
  // Only failure codes are reported, which includes the E_FAIL used when there is no device.
  if (e < 0) QN_assert_failed("SUCCEEDED(e)", __FILE__, __LINE__);
  return e;
}

// Draws straight from the caller's memory. The count is of primitives, not vertices: a triangle
// list with count 2 reads 6 vertices of stride bytes each.
HRESULT enDevice::apiDrawPrimitiveUP(EN_PRIM_TYPE type, UINT count, const void* vertices,
                                     UINT stride) {
  mStats.primitives += count;
  if (count == 0) QN_assert_failed("PrimitiveCount > 0", __FILE__, __LINE__);
  if (count > 60000) mHost->messageBox("Invalid primitive count for DP", "ERROR", 0);
  HRESULT e = mDevice ? mDevice->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(type), count,
                                                 vertices, stride)
                      : E_FAIL;
  if (e != S_OK) QN_assert_failed("e == S_OK", __FILE__, __LINE__);
  return e;
}

}  // namespace Windows
