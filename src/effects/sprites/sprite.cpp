// The 3D sprite and the direct-fire beam.
#include "effects/sprites/sprite.h"

#include <algorithm>

#include "effects/common/quadstrip.h"
#include "engine/device/buffers.h"
#include "engine/device/texture.h"
#include "platform/base/logging.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {
// Gives the file its own logger, used below where the beam fails to get a vertex buffer.
QN_FILE_LOGGER(sSpriteLog);

// Texture coordinates of a face's six vertices, two triangles over corners 0-1-2 and 0-2-3. The
// index table lists each face in that same corner order, so k % 6 picks the right pair and each
// face shows the whole texture once.
const float kFaceUV[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
// A square of side 2 around the origin in the local XY plane. It is put through the owner's and
// the target's matrices, so any scale in those matrices also widens the beam.
const D3DXVECTOR3 kSquare[4] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};

// Adds the reference that the later SAFE_RELEASE pays back; a null texture is accepted and leaves
// the effect untextured.
void takeTexture(enTexture* texture) {
  if (texture) texture->AddRef();
}
}  // namespace

const uint16_t enDirectFireEffectIndices[36] = {
    0, 1, 2, 0, 2, 3,  // owner end
    0, 4, 5, 0, 5, 1,  // side 0-1
    1, 5, 6, 1, 6, 2,  // side 1-2
    2, 6, 7, 2, 7, 3,  // side 2-3
    3, 7, 4, 3, 4, 0,  // side 3-0
    4, 7, 6, 4, 6, 5,  // target end
};

enDirectFireEffect::~enDirectFireEffect() {
  SAFE_RELEASE(beamTexture);
  SAFE_RELEASE(vertexBuffer);
  SAFE_RELEASE(indexBuffer);
}

int enDirectFireEffect::Initialize(enTexture* texture, enTransform* target) {
  beamTarget = target;
  SAFE_RELEASE(beamTexture);
  beamTexture = texture;
  takeTexture(texture);
  HRESULT hr = S_OK;
  SAFE_RELEASE(vertexBuffer);
  vertexBuffer = CreateResourceVB(1, kVertices, &hr);
  if (!vertexBuffer)
    sSpriteLog.error("The direct-fire beam has no vertex buffer (0x%08X); it draws nothing",
                     static_cast<unsigned>(hr));
  SAFE_RELEASE(indexBuffer);
  indexBuffer = CreateResourceIB(0, kVertices, &hr);
  // A null buffer counts as a failure even when the result code reports success, so the caller
  // never gets 0 without an index buffer.
  if (!indexBuffer) return hr < 0 ? hr : E_FAIL;
  unsigned char* bytes = nullptr;
  if (indexBuffer->apiLock(&bytes) >= 0 && bytes) {
    auto* indices = reinterpret_cast<uint16_t*>(bytes);
    for (uint16_t k = 0; k < kVertices; ++k) indices[k] = k;
    indexBuffer->apiUnlock(1);
  }
  enShadingGroup& g = ShadingGroup;
  g.textures[0] = beamTexture;
  g.vertexBuffer = vertexBuffer;
  g.indexBuffer = nullptr;
  g.materialType = kMaterial;
  g.vertexShaderType = kVertexShader;
  g.primitiveType = D3DPT_TRIANGLELIST;
  g.minIndex = 0;
  g.vertexCount = kVertices;
  g.startIndex = 0;
  // 36 vertices make 12 triangles, two for each of the box's six faces.
  g.primitiveCount = kVertices / 3;
  g.boneMatrices = nullptr;
  g.boneCount = 0;
  return 0;
}

uint32_t enDirectFireEffect::apiUpdate(float delta) {
  if (!CurrentCommand.Target) return 0;
  const uint32_t base = enTransform::apiUpdate(delta);
  // A node that died in its own update is left alone, and the result is passed up before any
  // geometry is built.
  if (base == kDeadResult) return base;
  enTransform* target = CurrentCommand.Target;
  D3DXMATRIX from, to;
  if (enTransform* owner = getTransformOwner())
    owner->getWorldTransform(&from);
  else
    D3DXMatrixIdentity(&from);
  // The target end uses the targetting transform, which may differ from the plain world transform
  // used at the owner's end.
  target->getWorldTargettingTransform(&to);
  D3DXVECTOR3 points[8];
  for (int k = 0; k < 4; ++k) {
    D3DXVec3TransformCoord(&points[k], &kSquare[k], &from);
    D3DXVec3TransformCoord(&points[k + 4], &kSquare[k], &to);
  }
  unsigned char* bytes = nullptr;
  // Without a lock the old vertices stay in place and the node still reports 0, so a failed lock
  // does not end the effect.
  if (!vertexBuffer || vertexBuffer->apiLock(&bytes) < 0 || !bytes) return 0;
  auto* v = reinterpret_cast<enMeshVertex*>(bytes);
  for (uint32_t k = 0; k < kVertices; ++k) {
    // Unfolds the eight shared points into 36 separate vertices, since each face needs its own
    // texture coordinates. For k = 7 the index is 4, the target's first corner, with coordinates
    // (1, 0).
    const D3DXVECTOR3& p = points[enDirectFireEffectIndices[k]];
    v[k] = {{p.x, p.y, p.z}, {0, 0, 0}, {kFaceUV[k % 6][0], kFaceUV[k % 6][1]}};
  }
  vertexBuffer->apiUnlock(1);
  return 0;
}

int enDirectFireEffect::apiRenderEffect() {
  if (!CurrentCommand.Target || !vertexBuffer) return 0;
  D3DXMATRIX m;
  getVisualizationTransform(&m, 1, 0, 0, 0, 0);
  // The device hands the matrix to the program as rows (transposing it).
  ShadingGroup.projectionMatrix = m;
  // The vertices are already in world space, so any other world matrix would transform them a
  // second time.
  D3DXMatrixIdentity(static_cast<D3DXMATRIX*>(&ShadingGroup.worldMatrix));
  sceneHooks()->addShadingGroup(&ShadingGroup, 1, 1);
  return 0;
}

enSpriteEffect::~enSpriteEffect() {
  SAFE_RELEASE(spriteTexture);
  SAFE_RELEASE(vertexBuffer);
  SAFE_RELEASE(indexBuffer);
}

int enSpriteEffect::Initialize(enTexture* texture, float w, float h, D3DCOLORVALUE colour,
                               EN_CENTERING_TYPE centeringType) {
  SAFE_RELEASE(spriteTexture);
  spriteTexture = texture;
  takeTexture(texture);
  // On failure the group below is not set up; the texture reference is released by the destructor
  // or the next call.
  if (const HRESULT hr = makeQuadStrip(kVertexType, &vertexBuffer, &indexBuffer); hr < 0) return hr;
  ShadingGroup.materialType = kMaterial;
  if (PassShadingGroups)
    for (int i = 0; i < 3; ++i) PassShadingGroups[i].materialType = kMaterial;
  centering = centeringType;
  width = w;
  height = h;
  enShadingGroup& g = ShadingGroup;
  g.textures[0] = spriteTexture;
  g.vertexBuffer = vertexBuffer;
  g.indexBuffer = indexBuffer;
  g.minIndex = 0;
  g.startIndex = 0;
  g.vertexCount = vertexBuffer->vertexCount();
  // A strip of n indices holds n - 2 triangles, so four indices give two.
  g.primitiveCount = indexBuffer->GetSize() - 2;
  g.primitiveType = D3DPT_TRIANGLESTRIP;
  g.vertexShaderType = kVertexShader;
  g.boneMatrices = nullptr;
  g.boneCount = 0;
  g.material.Ambient = colour;
  // The sprite program colours the quad with the emissive colour: the
  // sprite shows the colour it was given.
  g.material.Emissive = colour;
  // Must come after width, height, centering and the buffer are stored, because FillVB reads them
  // from the members.
  FillVB();
  return 0;
}

// Has to be called again after a change to the size, the repeats or the centring. The repeats
// enlarge the quad as well as the coordinates: width 10 with uRepeat 2 gives a quad 20 wide whose
// u runs from 0 to 2, so one tile stays 10 wide.
int enSpriteEffect::FillVB() {
  if (!vertexBuffer) return E_FAIL;
  const float w = uRepeat * width, h = vRepeat * height;
  float offsets[4][2];
  if (centering == 0) {
    const float o[4][2] = {{-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}};
    std::copy(&o[0][0], &o[0][0] + 8, &offsets[0][0]);
  } else if (centering == 1) {
    // The node sits at the top left corner, and the quad extends to the right and down from it.
    const float o[4][2] = {{0, 0}, {w, 0}, {w, -h}, {0, -h}};
    std::copy(&o[0][0], &o[0][0] + 8, &offsets[0][0]);
  } else {
    QN_assert_failed("0 && \"Must specify correct centering type\"", __FILE__, __LINE__);
    return 0;
  }
  const float uv[4][2] = {{0, 0}, {uRepeat, 0}, {uRepeat, vRepeat}, {0, vRepeat}};
  unsigned char* bytes = nullptr;
  if (vertexBuffer->apiLock(&bytes) < 0 || !bytes) return E_FAIL;
  auto* v = reinterpret_cast<enSpriteVertex*>(bytes);
  // All four positions are zero; the corners differ only in their offsets, which the vertex
  // program applies.
  for (int k = 0; k < 4; ++k)
    v[k] = {{0, 0, 0}, {offsets[k][0], offsets[k][1]}, {uv[k][0], uv[k][1]}};
  vertexBuffer->apiUnlock(1);
  return 0;
}

int enSpriteEffect::apiRenderEffect() {
  D3DXMATRIX m;
  getVisualizationTransform(&m, 0, 0, 0, 0, 0);
  // The device hands the matrix to the program as rows (transposing it).
  ShadingGroup.projectionMatrix = m;
  sceneHooks()->addShadingGroup(&ShadingGroup, 1, 1);
  return 0;
}

}  // namespace Windows
