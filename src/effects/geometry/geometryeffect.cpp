// The geometry effect: mesh ownership, the draw batch, laying on the land,
// drawing per land patch, recolouring by side and the wire box.
#include "effects/geometry/geometryeffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/resource.h"
#include "engine/base/timer.h"
#include "engine/resource/resourcemanager.h"
#include "platform/base/logging.h"
#include "scene/node/boundingbox.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {

// Holds one static mesh per effect and turns it into draw batches. A mesh, loaded or built by
// setBuiltMesh, enters through apiSetMesh, and apiFillShadingGroup puts its buffers into
// ShadingGroup without taking references, so the mesh has to outlive their use there. apiUpdate
// lays land-following meshes on the ground again after movement, and apiRenderEffect submits one
// batch, or up to four when drawing per land patch. Laying, recolouring and box changes rewrite
// the mesh's vertex buffer in place.
QN_FILE_LOGGER(sGeometryEffectLog);

// The box's vertex colour and the order of its twelve triangles.
constexpr float kBoxColour[4] = {1, 1, 1, 0.5f};
// Each six indices are one face, split along the diagonal from its first to its third corner: 0,
// 1, 2 and 0, 2, 3 make the face 0-1-2-3. The numbers rely on the corner order of
// enBoundingBox::getPoint, so the two must change together.
constexpr uint16_t kBoxIndices[36] = {0, 1, 2, 0, 2, 3, 0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2,
                                      2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0, 4, 7, 6, 4, 6, 5};
constexpr const char* kBoxSkin = "BBox.txs";
constexpr EN_MATERIAL_TYPE kBoxMaterialType = 16;

D3DXVECTOR3 readPosition(const unsigned char* vertex) {
  D3DXVECTOR3 p;
  std::memcpy(&p, vertex, sizeof p);
  return p;
}

void writePosition(unsigned char* vertex, const D3DXVECTOR3& p) {
  std::memcpy(vertex, &p, sizeof p);
}

// The eight box vertices from the corners.
void boxVertices(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum,
                 enBorderMeshVertex out[8]) {
  enBoundingBox box;
  box.setCorners(minimum, maximum);
  for (unsigned long k = 0; k < 8; ++k) {
    D3DXVECTOR3 p;
    box.getPoint(&p, k);
    out[k] = enBorderMeshVertex{.x = p.x,
                                .y = p.y,
                                .z = p.z,
                                .r = kBoxColour[0],
                                .g = kBoxColour[1],
                                .b = kBoxColour[2],
                                .a = kBoxColour[3]};
  }
}

}  // namespace

HRESULT CreateResourceStaticMesh(enStaticMesh** out, EN_VB_TYPE vbType, uint32_t vertexCount,
                                 const void* vertices, EN_IB_TYPE ibType, uint32_t indexCount,
                                 const void* indices) {
  *out = nullptr;
  auto* mesh = new enStaticMesh;
  const HRESULT hr = mesh->Create(vbType, vertexCount, vertices, ibType, indexCount, indices);
  if (hr < 0) {
    mesh->Release();
    return hr;
  }
  *out = mesh;
  return S_OK;
}

enGeometryEffect::enGeometryEffect() {
  setClassID(ENCLASS_GEOMETRY);
}

enGeometryEffect::~enGeometryEffect() {
  releaseMesh();
}

void enGeometryEffect::releaseMesh() {
  SAFE_RELEASE(mMesh);
  // The source copy belongs to the old shape; if kept, it would make ProjectOnGround lay the next
  // mesh with the old vertices. The group's pointers are cleared because they borrow from the mesh
  // just released.
  SAFE_RELEASE(mSourceVertices);
  ShadingGroup.vertexBuffer = nullptr;
  ShadingGroup.indexBuffer = nullptr;
  ShadingGroup.textures[0] = nullptr;
  mBaseTexture = nullptr;
}

void enGeometryEffect::apiSetMesh(enStaticMesh* mesh) {
  if (!mesh || !mesh->vertexBuffer) {
    sGeometryEffectLog.error("Geometry effect of type %d has no mesh to draw",
                             static_cast<int>(effectType));
    return;
  }
  mMesh = mesh;
  if (!BoundingBox) {
    BoundingBox = new enBoundingBox;
    BoundingBox->setTransformOwner(this);
  }
  D3DXVECTOR3 minimum, maximum;
  mesh->vertexBuffer->apiGetBoundingBox(&minimum, &maximum);
  if (mesh->vertexBuffer->vertexCount() == 0) minimum = maximum = D3DXVECTOR3(0, 0, 0);
  BoundingBox->setCorners(minimum, maximum);
  recalculateMergedBBox();
  mesh->AddRef();
  apiFillShadingGroup();
}

// Needs a mesh with a vertex buffer, which apiSetMesh has checked. Three indices make a triangle,
// so the box's 36 indices give 12 primitives.
void enGeometryEffect::apiFillShadingGroup() {
  enShadingGroup& g = ShadingGroup;
  mBaseTexture = nullptr;
  if (mMesh->skin) mMesh->skin->GetTexture(&mBaseTexture, nullptr, SkinNationality, 0, 0);
  g.textures[0] = mBaseTexture;
  g.vertexBuffer = mMesh->vertexBuffer;
  g.indexBuffer = mMesh->indexBuffer;
  g.materialType = mMesh->flags;
  g.vertexShaderType = mMesh->vertexShaderType;
  g.primitiveType = 4;
  g.minIndex = 0;
  g.vertexCount = mMesh->vertexBuffer->vertexCount();
  g.startIndex = 0;
  g.primitiveCount = mMesh->indexBuffer ? mMesh->indexBuffer->GetSize() / 3 : 0;
}

uint32_t enGeometryEffect::apiUpdate(float dt) {
  if (enTransform::apiUpdate(dt) == kDeadResult) return kDeadResult;
  if (LandFollowing == 1) {
    D3DXVECTOR3 p;
    getWorldPosition(&p);
    // Measured from the place of the last laying, not from the last frame, so slow movement adds
    // up until it passes the threshold. A change of height alone counts too.
    const D3DXVECTOR3 moved = p - LastProjectedPosition;
    if (D3DXVec3Length(&moved) > kReprojectDistance) {
      LastProjectedPosition = p;
      ProjectOnGround();
    }
  }
  return 0;
}

float* enGeometryEffect::interpolatedMember(unsigned long member) {
  if (member >= kMemberDisplacementX && member <= kMemberDisplacementZ)
    return &ShadingGroup.shaderParameter[member - kMemberDisplacementX];
  return enTransform::interpolatedMember(member);
}

void enGeometryEffect::ProjectOnGround() {
  if (!mMesh || !mMesh->vertexBuffer) return;
  enVertexBuffer* target = mMesh->vertexBuffer;
  // The shape as built is the source of every laying; a loaded mesh gets
  // its copy at the first one.
  if (!mSourceVertices) {
    enResource* copy = nullptr;
    if (target->CreateCopy(&copy) < 0 || !copy) return;
    mSourceVertices = static_cast<enVertexBuffer*>(copy);
  }
  const uint32_t n = std::min(target->vertexCount(), mSourceVertices->vertexCount());
  const uint32_t stride = target->stride();
  D3DXMATRIX t, inverse;
  getWorldTransform(&t);
  // Only the translation is kept, so the laying ignores the node's rotation and scale. With the
  // node at (10, 5, 20), source vertex (1, 0, 2) comes to x 11, z 22; a land level of 3 there
  // makes its world height 3 + kLaidHeight and its local height that minus 5.
  t._11 = 1, t._12 = 0, t._13 = 0;
  t._21 = 0, t._22 = 1, t._23 = 0;
  t._31 = 0, t._32 = 0, t._33 = 1;
  D3DXMatrixInverse(&inverse, nullptr, &t);
  unsigned char* to = nullptr;
  unsigned char* from = nullptr;
  if (target->apiLock(&to) < 0 || mSourceVertices->apiLock(&from) < 0 || !to || !from) return;
  enSceneHooks* hooks = sceneHooks();
  for (uint32_t i = 0; i < n; ++i, to += stride, from += stride) {
    const D3DXVECTOR3 source = readPosition(from);
    D3DXVECTOR3 w, local;
    D3DXVec3TransformCoord(&w, &source, &t);
    w.y = hooks->landLevel(w.x, w.z) + kLaidHeight;
    D3DXVec3TransformCoord(&local, &w, &inverse);
    writePosition(to, local);
  }
  mSourceVertices->apiUnlock(0);
  target->apiUnlock(1);
}

void enGeometryEffect::addPatchBatch(enShadingGroup* group, unsigned long x, unsigned long y,
                                     int queue) {
  group->patchX = static_cast<int32_t>(x);
  group->patchY = static_cast<int32_t>(y);
  D3DXMATRIX m;
  getVisualizationTransform(&m, 0, 1, x, y, 0);
  group->projectionMatrix = m;
  sceneHooks()->addShadingGroup(group, queue, 0);
}

int enGeometryEffect::apiRenderEffect() {
  if (!mMesh) return 0;
  enShadingGroup& g = ShadingGroup;
  // Set again on each call, because a hidden frame leaves the count at 0.
  g.primitiveCount = mMesh->indexBuffer ? mMesh->indexBuffer->GetSize() / 3 : 0;
  if (!(Flags & 1)) {
    g.primitiveCount = 0;
    sceneHooks()->addShadingGroup(&g, 0, 1);
    return 0;
  }
  if (static_cast<int32_t>(effectType) == kRiverEffectType)
    g.vOffset[0] -= scaledFrameTime() * kRiverScrollSpeed;
  if (mBaseTexture) mBaseTexture->FillAnimationInfo(&g, 0, Age);
  // The device transposes the group's matrices into the program's registers.
  D3DXMATRIX world;
  getWorldTransform(&world);
  g.worldMatrix = world;
  if (RenderType != 1) {
    D3DXMATRIX m;
    getVisualizationTransform(&m, 0, 0, 0, 0, LandFollowing != 0);
    g.projectionMatrix = m;
    sceneHooks()->addShadingGroup(&g, Visible ? 1 : 0, 1);
    return 0;
  }
  // Drawn in the frame of every land patch its box reaches into.
  float width = 0, depth = 0;
  if (!sceneHooks()->landPatchSize(&width, &depth) || width <= 0 || depth <= 0) return 0;
  float reach = 0;
  // The distance of the farther corner from the node's origin: (-3, 0, -4) and (1, 2, 2) give 5
  // and 3, so reach is 5. Without a box it is 0.
  if (BoundingBox)
    reach = std::max(D3DXVec3Length(&BoundingBox->Minimum), D3DXVec3Length(&BoundingBox->Maximum));
  D3DXVECTOR3 p;
  getWorldPosition(&p);
  // Below the land's low edges the first patch is meant.
  const float ax = std::max(p.x + reach, 0.0f);
  // Rows grow towards negative z, so the far edge in depth is reach minus z.
  const float az = std::max(reach - p.z, 0.0f);
  // The patch of the box's far edge. With patches 100 wide, x 95 and reach 10 give ax 105 and
  // column 1.
  const auto c = static_cast<unsigned long>(ax / width);
  const auto r = static_cast<unsigned long>(az / depth);
  const int queue = Visible && (Flags & 1) ? 1 : 0;
  addPatchBatch(&g, c, r, queue);
  if (!PassShadingGroups) return 0;
  const float dx = ax - static_cast<float>(c) * width;
  const float dz = az - static_cast<float>(r) * depth;
  // The box spans 2 * reach back from its far edge, so it enters the patch before when that edge
  // lies less than this inside its own: in the example dx is 5, below 20, and column 0 is drawn
  // too. The first column and row have no neighbour before them.
  const bool left = dx < 2 * reach && c > 0;
  const bool back = dz < 2 * reach && r > 0;
  int next = 0;
  // At most three calls follow, one for each pass group. The assignment copies the whole of g, so
  // the pass's own effects are set aside and put back around it.
  auto extra = [&](unsigned long x, unsigned long y) {
    enShadingGroup* pass = &PassShadingGroups[next++];
    std::list<enEffect*> effects;
    effects.swap(pass->effects);
    *pass = g;
    pass->effects.swap(effects);
    addPatchBatch(pass, x, y, queue);
  };
  if (left) extra(c - 1, r);
  if (back) extra(c, r - 1);
  if (left && back) extra(c - 1, r - 1);
  return 0;
}

void enGeometryEffect::changeVertexMaterialColor(COLOR first, COLOR second) {
  if (!mMesh || !mMesh->vertexBuffer) return;
  // An unknown side (a contested country) keeps the neutral grey.
  auto colourOf = [](COLOR c, D3DCOLORVALUE fallback) -> D3DCOLORVALUE {
    switch (c) {
      case RED:
        return {1, 0, 0, 0};
      case GREEN:
        return {0, 1, 0, 0};
      default:
        return fallback;
    }
  };
  const D3DCOLORVALUE neutral{0.4f, 0.4f, 0.4f, 0};
  const D3DCOLORVALUE a = colourOf(first, neutral);
  // COLOR_NONE and an unknown second side both give the first colour, so the whole mesh is then
  // one colour.
  const D3DCOLORVALUE b = second == COLOR_NONE ? a : colourOf(second, a);
  enVertexBuffer* vb = mMesh->vertexBuffer;
  // The loop below writes through enBorderMeshVertex, so in a buffer of another stride it would
  // hit the wrong bytes.
  if (vb->stride() != sizeof(enBorderMeshVertex)) {
    sGeometryEffectLog.error(
        "Geometry effect of type %d cannot be recoloured: its vertices are not border vertices",
        static_cast<int>(effectType));
    return;
  }
  unsigned char* data = nullptr;
  if (vb->apiLock(&data) < 0 || !data) return;
  // Colours change every four vertices: 0 to 3 take a, 4 to 7 take b, 8 to 11 take a again.
  // Vertices left over after the last full four keep theirs.
  const uint32_t groups = vb->vertexCount() / 4;
  for (uint32_t q = 0; q < groups; ++q) {
    const D3DCOLORVALUE& c = q % 2 ? b : a;
    for (uint32_t k = 0; k < 4; ++k) {
      auto* v = reinterpret_cast<enBorderMeshVertex*>(data + (size_t{q} * 4 + k) *
                                                                 sizeof(enBorderMeshVertex));
      v->r = c.r, v->g = c.g, v->b = c.b, v->a = c.a;
    }
  }
  vb->apiUnlock(1);
}

bool enGeometryEffect::setBuiltMesh(EN_VB_TYPE vbType, uint32_t vertexCount, const void* vertices,
                                    uint32_t indexCount, const uint16_t* indices,
                                    EN_VERTEXSHADER_TYPE shader, const char* skin) {
  enStaticMesh* mesh = nullptr;
  const HRESULT hr = CreateResourceStaticMesh(&mesh, vbType, vertexCount, vertices, kShortIndexType,
                                              indexCount, indices);
  if (hr < 0 || !mesh) {
    sGeometryEffectLog.error("No mesh for geometry effect of type %d (%u vertices): error 0x%08x",
                             static_cast<int>(effectType), vertexCount, static_cast<unsigned>(hr));
    return false;
  }
  mesh->vertexShaderType = shader;
  enResourceManager* cache = engineResources();
  enResource* loaded = nullptr;
  if (cache && skin) cache->GetResource(skin, &loaded, 0, true);
  // The mesh takes over the reference from GetResource; a resource that is no texture skin is
  // released instead. Without a skin the mesh is still used, only without a base texture.
  mesh->skin = dynamic_cast<enTextureSkin2*>(loaded);
  if (loaded && !mesh->skin) loaded->Release();
  if (!mesh->skin)
    sGeometryEffectLog.error("Geometry effect of type %d: no texture skin %s",
                             static_cast<int>(effectType), skin ? skin : "(none)");
  apiSetMesh(mesh);
  mesh->Release();
  // apiSetMesh returns nothing, so success is read from the pointer it stores.
  return mMesh == mesh;
}

void enGeometryEffect::InitializeAsBox(const D3DXVECTOR3* minimum, const D3DXVECTOR3* maximum) {
  // apiSetMesh does not release an earlier mesh, so that has to happen here.
  releaseMesh();
  enBorderMeshVertex vertices[8];
  boxVertices(*minimum, *maximum, vertices);
  effectType = EN_EFFECT_TYPE{kBoxEffectType};
  if (!setBuiltMesh(kBorderVertexType, 8, vertices, 36, kBoxIndices, kBorderMeshShader, kBoxSkin))
    return;
  D3DMATERIAL8 m = ShadingGroup.material;
  InitializeMaterial(&m, 0, 0, 0, 0, 0, 0, 0, 1, 0);
  setMaterialAll(m);
  // Comes after setBuiltMesh, which sets the node's material type to the mesh's flags.
  setMaterialTypeAll(kBoxMaterialType);
}

void enGeometryEffect::changeBox(const D3DXVECTOR3* minimum, const D3DXVECTOR3* maximum) {
  // Eight border vertices are copied below, so the buffer must have room for them and the same
  // stride. The indices stay valid, as boxVertices keeps the corner order.
  if (!mMesh || !mMesh->vertexBuffer || mMesh->vertexBuffer->vertexCount() < 8 ||
      mMesh->vertexBuffer->stride() != sizeof(enBorderMeshVertex))
    return;
  enBorderMeshVertex vertices[8];
  boxVertices(*minimum, *maximum, vertices);
  unsigned char* data = nullptr;
  if (mMesh->vertexBuffer->apiLock(&data) < 0 || !data) return;
  std::memcpy(data, vertices, sizeof vertices);
  mMesh->vertexBuffer->apiUnlock(1);
}

}  // namespace Windows
