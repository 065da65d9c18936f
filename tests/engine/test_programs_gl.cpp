// The engine's device wrapper over the emulation on the display's OpenGL
// (llvmpipe under Xvfb): the shader set-ups' programs compile through
// CreateVertexShader and CreatePixelShader, and drawn scenes match the PNGs
// in tests/engine/golden/ (TESSARCH_REGENERATE_GOLDEN=1 writes them anew).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "dx8/d3d/direct3d.h"
#include "engine/device/buffers.h"
#include "engine/device/device.h"
#include "engine/device/shaderprograms.h"
#include "engine/device/texture.h"
#include "engine/device/vertexshader.h"
#include "gl_env.h"
#include "lib/texturewriter.h"
#include "testsupport/glharness.h"

namespace {

using namespace Windows;

constexpr int kProgramsSize = 256;

// A scene lit from above, left and in front of the camera, with a white
// land material, so that the faces are shaded by their normals.
class LitScene : public enDeviceHost {
 public:
  LitScene() {
    const float d[3] = {-0.3f, 0.6f, -0.75f};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) mScene.lightDirection[i] = d[i] / length;
    InitializeMaterial(&mScene.landMaterial, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  }
  const enSceneDescription* scene() override { return &mScene; }

 private:
  enSceneDescription mScene;
};

LitScene gLitScene;

class GlEngine : public enginetest::GlDeviceTest {
 protected:
  GlEngine() : GlDeviceTest(kProgramsSize, &gLitScene) {}
  void TearDown() override {
    SAFE_RELEASE(texture);
    SAFE_RELEASE(vertices);
    SAFE_RELEASE(indices);
    GlDeviceTest::TearDown();
  }

  // A checker texture through the engine's texture resource and the
  // emulation's image reader.
  void makeTexture() {
    Tools::TextureDescription d;
    std::string error;
    ASSERT_TRUE(Tools::ParseTextureDescription(
        "size 64 64\nchecker 16 FFE04020 FF2060E0\nrect 0 0 64 4 FFFFFF00\n", &d, &error))
        << error;
    d.format = Tools::TextureFileFormat::kTga;
    Tools::Bytes file = Tools::TextureFileBytes(d);
    texture = new enTexture;
    unsigned char* cursor = file.data();
    ASSERT_EQ(texture->CreateFromMemory(&cursor, static_cast<unsigned long>(file.size()), 6), S_OK);
  }
  // The group's matrices for a camera at (0, 1.5, -4) looking at the origin.
  void placeCamera(enShadingGroup* g) {
    D3DXMATRIX view, projection, world;
    const D3DXVECTOR3 eye{0, 1.5f, -4}, at{0, 0, 0}, up{0, 1, 0};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.9f, 1.0f, 1.0f, 20.0f);
    D3DXMatrixIdentity(&world);
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    g->projectionMatrix = viewProjection;
    g->worldMatrix = world;
    D3DXMatrixIdentity(static_cast<D3DXMATRIX*>(&g->skinningMatrix));
    InitializeMaterial(&g->material, 0.4f, 0.4f, 0.4f, 0.8f, 0.8f, 0.8f, 0.2f, 0.2f, 0.2f);
  }
  void drawFrame(enShadingGroup* g) {
    engine.apiBeginScene();
    engine.apiClear();
    engine.apiApplyMaterial(g->materialType);
    // Both sides of every face: the boxes' faces are wound either way.
    engine.apiSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    engine.apiSetShader(g);
    engine.apiDrawShadingGroup(g);
    engine.device()->EndScene();
  }

  // Resets the device as a mode change does (default-pool buffers released
  // and restored around it) and draws the group again: the same picture.
  void resetAndDraw(enShadingGroup* g, std::initializer_list<enResource*> buffers) {
    const std::vector<uint8_t> before = testsupport::readFrame(kProgramsSize);
    for (enResource* b : buffers) b->grReleaseDeviceObjects();
    enDeviceParams p;
    p.width = kProgramsSize;
    p.height = kProgramsSize;
    ASSERT_EQ(engine.Reset(&p), S_OK);
    for (enResource* b : buffers) b->grRestoreDeviceObjects();
    drawFrame(g);
    const std::vector<uint8_t> after = testsupport::readFrame(kProgramsSize);
    EXPECT_GE(testsupport::matchingShare(before.data(), after.data(), before.size() / 4),
              testsupport::kGoldenMatchingShare);
  }

  enTexture* texture = nullptr;
  enVertexBuffer* vertices = nullptr;
  enIndexBuffer* indices = nullptr;
};

constexpr EN_MATERIAL_TYPE kOpaque = 2;
constexpr EN_VB_TYPE kMeshVertices = 1;           // position, normal, uv: 32 bytes
constexpr EN_VB_TYPE kSkinnedVertices = 0;        // and a bone register: 36 bytes (dynamic)
constexpr EN_VB_TYPE kStaticSkinnedVertices = 3;  // the same layout, static
constexpr EN_VERTEXSHADER_TYPE kStaticMesh = 4;
constexpr EN_VERTEXSHADER_TYPE kRigidSkinning = 0;

struct MeshVertex {
  float x, y, z, nx, ny, nz, u, v;
};
struct SkinnedVertex {
  float x, y, z, nx, ny, nz, u, v, bone;
};

template <class Vertex>
enVertexBuffer* vertexBuffer(EN_VB_TYPE type, const std::vector<Vertex>& data) {
  auto* b = new enVertexBuffer;
  EXPECT_EQ(b->Create(type, static_cast<uint32_t>(data.size())), S_OK);
  unsigned char* bytes = nullptr;
  EXPECT_EQ(b->apiLock(&bytes), S_OK);
  std::memcpy(bytes, data.data(), data.size() * sizeof(Vertex));
  b->apiUnlock(1);
  return b;
}

enIndexBuffer* indexBuffer(const std::vector<uint16_t>& data) {
  auto* b = new enIndexBuffer;
  EXPECT_EQ(b->Create(0, static_cast<uint32_t>(data.size())), S_OK);
  unsigned char* bytes = nullptr;
  EXPECT_EQ(b->apiLock(&bytes), S_OK);
  std::memcpy(bytes, data.data(), data.size() * 2);
  b->apiUnlock(1);
  return b;
}

// Two unit boxes, the left on bone 0, the right on bone 1; faces shaded by
// their normals, each face textured whole.
void box(std::vector<SkinnedVertex>* v, std::vector<uint16_t>* idx, float bone) {
  static const float faces[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0},
                                    {1, 0, 0},  {0, 1, 0}, {0, -1, 0}};
  for (const auto& n : faces) {
    // Two axes across the face.
    const float a[3] = {n[1] != 0 ? 1.0f : n[2], 0, n[1] != 0 ? 0 : -n[0]};
    const float b[3] = {0, n[1] != 0 ? 0 : 1.0f, n[1] != 0 ? n[1] : 0};
    const auto base = static_cast<uint16_t>(v->size());
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& c : corners) {
      SkinnedVertex s{};
      s.x = 0.5f * (n[0] + c[0] * a[0] + c[1] * b[0]);
      s.y = 0.5f * (n[1] + c[0] * a[1] + c[1] * b[1]);
      s.z = 0.5f * (n[2] + c[0] * a[2] + c[1] * b[2]);
      s.nx = n[0];
      s.ny = n[1];
      s.nz = n[2];
      s.u = (c[0] + 1) / 2;
      s.v = (1 - c[1]) / 2;
      s.bone = bone * 4;  // four registers a bone
      v->push_back(s);
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) idx->push_back(static_cast<uint16_t>(base + i));
  }
}

TEST_F(GlEngine, EverySetUpProgramCompilesThroughTheEmulation) {
  initShaderPrograms();
  int programs = 0;
  for (EN_VERTEXSHADER_TYPE t = 0; t < EN_VERTEXSHADER_COUNT; ++t) {
    enVertexShader* shader = engine.vertexShader(t);
    ASSERT_NE(shader, nullptr) << t;
    // Types 2 and 3 are vertex formats, 16 is none.
    if (t == 2 || t == 3 || t == EN_VERTEXSHADER_NONE) continue;
    ++programs;
    EXPECT_NE(shader->mHandle, 0u) << "type " << t << " did not compile";
  }
  EXPECT_EQ(programs, 16);
}

TEST_F(GlEngine, TexturedQuadMatchesItsGoldenAndAfterAReset) {
  makeTexture();
  const std::vector<MeshVertex> quad = {
      {-1, -1, 0, 0, 0, -1, 0, 1}, {-1, 1, 0, 0, 0, -1, 0, 0}, {1, 1, 0, 0, 0, -1, 1, 0},
      {-1, -1, 0, 0, 0, -1, 0, 1}, {1, 1, 0, 0, 0, -1, 1, 0},  {1, -1, 0, 0, 0, -1, 1, 1},
  };
  vertices = vertexBuffer(kMeshVertices, quad);
  enShadingGroup g;
  placeCamera(&g);
  g.textures[0] = texture;
  g.vertexBuffer = vertices;
  g.materialType = kOpaque;
  g.vertexShaderType = kStaticMesh;
  g.primitiveType = D3DPT_TRIANGLELIST;
  g.primitiveCount = 2;
  drawFrame(&g);
  testsupport::checkGolden(ENGINE_GOLDEN_DIR, "textured_quad", kProgramsSize);
  resetAndDraw(&g, {vertices});
}

TEST_F(GlEngine, SkinnedBoxWithTwoBonesMatchesItsGoldenAndAfterAReset) {
  makeTexture();
  std::vector<SkinnedVertex> v;
  std::vector<uint16_t> idx;
  box(&v, &idx, 0);
  box(&v, &idx, 1);
  // Bone 0 moves its box left; bone 1 turns its box and moves it right.
  D3DXMATRIX left, right, turn, move;
  D3DXMatrixTranslation(&left, -0.9f, 0, 0);
  D3DXMatrixRotationY(&turn, 0.6f);
  D3DXMatrixTranslation(&move, 0.9f, 0.3f, 0);
  D3DXMatrixMultiply(&right, &turn, &move);
  D3DXMATRIX bones[2];
  D3DXMatrixTranspose(&bones[0], &left);
  D3DXMatrixTranspose(&bones[1], &right);
  // The same picture from a dynamic buffer (drawn from memory) and from a
  // static one (recorded into a display list on its first draw).
  for (EN_VB_TYPE type : {kSkinnedVertices, kStaticSkinnedVertices}) {
    SCOPED_TRACE(type);
    SAFE_RELEASE(vertices);
    SAFE_RELEASE(indices);
    vertices = vertexBuffer(type, v);
    indices = indexBuffer(idx);
    enShadingGroup g;
    placeCamera(&g);
    g.boneMatrices = bones;
    g.boneCount = 2;
    g.textures[0] = texture;
    g.vertexBuffer = vertices;
    g.indexBuffer = indices;
    g.materialType = kOpaque;
    g.vertexShaderType = kRigidSkinning;
    g.primitiveType = D3DPT_TRIANGLELIST;
    g.vertexCount = static_cast<uint32_t>(v.size());
    g.primitiveCount = static_cast<uint32_t>(idx.size() / 3);
    drawFrame(&g);
    testsupport::checkGolden(ENGINE_GOLDEN_DIR, "skinned_box", kProgramsSize);
    resetAndDraw(&g, {vertices, indices});
  }
}

}  // namespace
