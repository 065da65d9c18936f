// Oriented geometry wrapper and oriented sprite: orientation by mode, the
// quad by centring, and drawing per land patch for render type 1.
#include "effects/sprites/orientedsprite.h"

#include <algorithm>

#include "effects/common/effecttextures.h"
#include "effects/common/quadstrip.h"
#include "engine/core/engine.h"
#include "engine/device/buffers.h"
#include "engine/device/texture.h"
#include "platform/base/logging.h"
#include "scene/base/random.h"
#include "scene/base/vectors.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {
constexpr unsigned long kSpriteTextureType = 1;

D3DXVECTOR3 translationOf(const D3DXMATRIX& m) {
  return {m._41, m._42, m._43};
}

// Without an engine there is no setting to read, and the arrows are drawn.
int drawFireArrows() {
  return enEngine::theEngine ? enEngine::theEngine->mParams.DrawFireArrows : 1;
}
}  // namespace

// With up (0,1,0) and dir (0,0,1) the first row becomes (1,0,0), which gives the identity
// rotation. The result is a pure rotation only if both inputs are unit length and perpendicular.
void matrixSetOrientation(D3DXMATRIX* m, const D3DXVECTOR3* dir, const D3DXVECTOR3* up) {
  setRow(*m, 0, cross(*up, *dir));
  setRow(*m, 1, *up);
  setRow(*m, 2, *dir);
}

int enOrientedGeometryWrapper::Initialize(const D3DXVECTOR3* orient, const D3DXVECTOR3* bind,
                                          enTransform* target, int bindToTarget,
                                          EN_LOCALPOSITION_TYPE targetPoint, int follow) {
  followOwnerRotation = follow;
  if (!bindToTarget || !target) {
    // Binding needs a target; without one the axes given decide.
    orientMode = kCameraFacing;
    if (orient) {
      orientAxis = *orient;
      orientMode = kAboutAxis;
    }
    // Tested after orient so that a bind axis wins: giving both axes selects the fixed mode, not
    // the turning one.
    if (bind) {
      bindAxis = *bind;
      orientMode = kFixedAxes;
    }
    return 0;
  }
  orientAxis = D3DXVECTOR3(0, 1, 0);
  targetId = static_cast<uint32_t>(target->mId);
  mTargetId = targetId;
  orientMode = kAboutAxis;
  D3DXVECTOR3 p, q;
  getWorldPosition(&p);
  // Starting q at p covers a target without a bounding box: the distance is then 0, the height is
  // 0 and the axis stays (0,1,0).
  q = p;
  if (target->BoundingBox)
    target->BoundingBox->getPositionByLocalPositionTypeWorld(&q, targetPoint, &p);
  const D3DXVECTOR3 toward = q - p;
  height = D3DXVec3Length(&toward);
  // With the node at the origin and the target point at (0,3,4), height becomes 5 and the axis
  // (0,0.6,0.8). The test avoids dividing by zero when both points coincide.
  if (height > 0) orientAxis = toward / height;
  enTransform* owner = getTransformOwner();
  // getWorldTransform multiplies the owner's rotation back onto the axis when it is followed, so
  // the world-space direction is first taken into the owner's space. A matrix that cannot be
  // inverted leaves the axis as it is.
  if (followOwnerRotation && owner) {
    D3DXMATRIX world, inverse;
    owner->getWorldTransform(&world);
    if (D3DXMatrixInverse(&inverse, nullptr, &world))
      D3DXVec3TransformNormal(&orientAxis, &orientAxis, &inverse);
  }
  return 0;
}

D3DXMATRIX* enOrientedGeometryWrapper::getWorldTransform(D3DXMATRIX* out) {
  enTransform* owner = getTransformOwner();
  D3DXMATRIX local;
  getLocalTransform(&local);
  switch (orientMode) {
    // The inverse of the view rotation turns the quad towards the camera. The owner's and the
    // node's own transforms contribute only the position, so their rotation and scale do not show.
    case kCameraFacing: {
      D3DXMATRIX w = local;
      if (owner) {
        D3DXMATRIX o;
        owner->getWorldTransform(&o);
        D3DXMatrixMultiply(&w, &local, &o);
      }
      D3DXMATRIX v;
      if (CameraSpaceFlag)
        D3DXMatrixIdentity(&v);
      else
        sceneHooks()->viewMatrix(&v);
      v._41 = v._42 = v._43 = 0;
      D3DXMATRIX inverse;
      if (!D3DXMatrixInverse(&inverse, nullptr, &v)) D3DXMatrixIdentity(&inverse);
      inverse._41 = w._41;
      inverse._42 = w._42;
      inverse._43 = w._43;
      *out = inverse;
      break;
    }
    case kAboutAxis: {
      D3DXMATRIX view, viewInverse;
      sceneHooks()->viewMatrix(&view);
      if (!D3DXMatrixInverse(&viewInverse, nullptr, &view)) D3DXMatrixIdentity(&viewInverse);
      const D3DXVECTOR3 eye = translationOf(viewInverse);
      D3DXMATRIX w = local;
      if (owner) owner->getWorldTransform(&w);
      // Resetting these rows drops the owner's rotation and scale but keeps its position. With the
      // owner at (10,0,0) and a local offset of (0,2,0), the quad stays at (10,2,0) however the
      // owner turns. Without an owner it is the local rotation that is dropped.
      if (followOwnerRotation == 0) {
        setRow(w, 0, {1, 0, 0});
        setRow(w, 1, {0, 1, 0});
        setRow(w, 2, {0, 0, 1});
      }
      if (owner) D3DXMatrixMultiply(&w, &local, &w);
      D3DXVECTOR3 a;
      D3DXVec3TransformNormal(&a, &orientAxis, &w);
      // The quad may turn only about a, so its side is perpendicular to both a and the line of
      // sight, and its normal follows from those two. With a (0,1,0) and d (0,0,1), r is (1,0,0)
      // and f is (0,0,1).
      const D3DXVECTOR3 d = normalised(translationOf(w) - eye);
      const D3DXVECTOR3 r = normalised(cross(a, d));
      const D3DXVECTOR3 f = normalised(cross(r, a));
      setRow(w, 0, r);
      setRow(w, 1, a);
      setRow(w, 2, f);
      *out = w;
      break;
    }
    case kFixedAxes: {
      // When the owner's rotation is followed, FillVB has already turned the vertices by the two
      // axes, so applying them here too would turn the quad twice.
      if (!owner || followOwnerRotation) {
        enTransform::getWorldTransform(out);
        break;
      }
      D3DXMATRIX o;
      owner->getWorldTransform(&o);
      // Only the owner's heading is kept: a forward row of (0,0.6,0.8) becomes (0,0,1), so pitch
      // and roll do not tilt the sprite. Its position survives because matrixSetOrientation leaves
      // the translation row alone.
      const D3DXVECTOR3 forward = normalised({o._31, 0, o._33});
      const D3DXVECTOR3 up(0, 1, 0);
      matrixSetOrientation(&o, &forward, &up);
      D3DXMatrixMultiply(&o, &local, &o);
      D3DXVECTOR3 a, b;
      D3DXVec3TransformNormal(&a, &orientAxis, &o);
      D3DXVec3TransformNormal(&b, &bindAxis, &o);
      setRow(o, 0, normalised(cross(a, b)));
      setRow(o, 1, a);
      setRow(o, 2, b);
      *out = o;
      break;
    }
    // An unknown mode leaves the caller's matrix unwritten.
    default:
      break;
  }
  flagLocalTransformDirty();
  return out;
}

enOrientedSpriteEffect::enOrientedSpriteEffect() {
  setClassID(ENCLASS_ORIENTEDSPRITE);
}

enOrientedSpriteEffect::~enOrientedSpriteEffect() {
  SAFE_RELEASE(texture);
  SAFE_RELEASE(vertexBuffer);
  SAFE_RELEASE(indexBuffer);
}

int enOrientedSpriteEffect::Initialize(const char* textureName, float w, float h,
                                       const D3DMATERIAL8* material, const D3DXVECTOR3* orient,
                                       const D3DXVECTOR3* bind, EN_CENTERING_TYPE centringType,
                                       enTransform* target, int bindToTarget,
                                       EN_LOCALPOSITION_TYPE targetPoint, int follow) {
  SAFE_RELEASE(texture);
  texture = effectTexture(textureName, kSpriteTextureType);
  if (const HRESULT hr = makeQuadStrip(kVertexType, &vertexBuffer, &indexBuffer); hr < 0) return hr;
  centring = centringType;
  ShadingGroup.materialType = kDefaultMaterial;
  if (PassShadingGroups)
    for (int i = 0; i < 3; ++i) PassShadingGroups[i].materialType = kDefaultMaterial;
  enShadingGroup& g = ShadingGroup;
  g.textures[0] = texture;
  g.vertexBuffer = vertexBuffer;
  g.indexBuffer = indexBuffer;
  g.minIndex = 0;
  g.vertexCount = vertexBuffer->vertexCount();
  g.startIndex = 0;
  // A strip draws two triangles fewer than it has indices: 4 indices make 2 triangles.
  g.primitiveCount = indexBuffer->GetSize() - 2;
  g.vertexShaderType = kVertexShader;
  g.primitiveType = D3DPT_TRIANGLESTRIP;
  g.boneMatrices = nullptr;
  g.boneCount = 0;
  if (material) g.material.Emissive = material->Emissive;
  // Set before the wrapper runs, because binding to a target replaces height with the distance to
  // it. FillVB must come after both, as it reads the final height, mode and axes.
  width = w;
  height = h;
  enOrientedGeometryWrapper::Initialize(orient, bind, target, bindToTarget, targetPoint, follow);
  FillVB();
  // A random number takes the place of the age, so sprites sharing a texture need not show the
  // same frame. Outside render type 1 this choice stays for as long as animatedTexture is 0.
  if (texture) texture->FillAnimationInfo(&ShadingGroup, 0, sceneRandUnit());
  return 0;
}

void enOrientedSpriteEffect::FillVB() {
  if (!vertexBuffer) return;
  // The repeats enlarge the quad as well as its texture coordinates, so each tile keeps its size:
  // width 2 with uRepeat 3 gives a quad 6 wide with u from 0 to 3.
  const float w = uRepeat * width, h = vRepeat * height;
  float left = 0, right = 0, bottom = 0, top = 0;
  bool known = true;
  switch (centring) {
    case 0:
      left = -w / 2, right = w / 2, bottom = -h / 2, top = h / 2;
      break;
    case 1:
      left = 0, right = w, bottom = -h, top = 0;
      break;
    case 3:
      left = -w / 2, right = w / 2, bottom = -h, top = 0;
      break;
    case 4:
      // The quad rises from the node along its y axis. For a sprite bound to a target that is the
      // axis towards the target, so with vRepeat 1 it spans exactly from the node to the target
      // point.
      left = -w / 2, right = w / 2, bottom = 0, top = h;
      break;
    case 5:
      left = -w, right = 0, bottom = -h, top = 0;
      break;
    default:
      QN_assert_failed("0 && \"Must specify correct centering type\"", __FILE__, __LINE__);
      known = false;
      break;
  }
  unsigned char* bytes = nullptr;
  if (vertexBuffer->apiLock(&bytes) < 0 || !bytes) return;
  auto* v = reinterpret_cast<enOrientedSpriteVertex*>(bytes);
  if (known) {
    const enOrientedSpriteVertex quad[4] = {{{left, top, 0}, {0, 0}},
                                            {{right, top, 0}, {uRepeat, 0}},
                                            {{right, bottom, 0}, {uRepeat, vRepeat}},
                                            {{left, bottom, 0}, {0, vRepeat}}};
    std::copy(std::begin(quad), std::end(quad), v);
    // Bakes the axes into the vertices: x goes along their cross product, y along orientAxis and z
    // along bindAxis. In this mode getWorldTransform then uses the ordinary node transform.
    if (orientMode == kFixedAxes && followOwnerRotation == 1) {
      D3DXMATRIX r;
      D3DXMatrixIdentity(&r);
      setRow(r, 0, normalised(cross(orientAxis, bindAxis)));
      setRow(r, 1, orientAxis);
      setRow(r, 2, bindAxis);
      for (int k = 0; k < 4; ++k) {
        D3DXVECTOR3 p(v[k].position[0], v[k].position[1], v[k].position[2]);
        D3DXVec3TransformCoord(&p, &p, &r);
        v[k].position[0] = p.x, v[k].position[1] = p.y, v[k].position[2] = p.z;
      }
    }
  }
  vertexBuffer->apiUnlock(1);
  // Read back from the buffer, so the box includes the rotation baked in above. After an
  // unsupported centring it covers whatever vertices the buffer already held.
  D3DXVECTOR3 minimum, maximum;
  vertexBuffer->apiGetBoundingBox(&minimum, &maximum);
  if (BoundingBox) {
    BoundingBox->setCorners(minimum, maximum);
    BoundingBox->setTransformOwner(this);
  }
}

int enOrientedSpriteEffect::apiRenderEffect() {
  if (static_cast<int32_t>(getType()) == kAttackArrowType && drawFireArrows() == 0) return 0;
  // renderOnPatches uses the texture without a check of its own and relies on this one.
  if (!texture || !vertexBuffer || !indexBuffer) return 0;
  D3DXMATRIX world, worldT;
  getWorldTransform(&world);
  D3DXMatrixTranspose(&worldT, &world);
  ShadingGroup.worldMatrix = worldT;
  if (RenderType == 1) {
    renderOnPatches();
    return 0;
  }
  D3DXMATRIX m;
  getVisualizationTransform(&m, 0, 0, 0, 0, 0);
  // The device hands the matrix to the program as rows (transposing it).
  ShadingGroup.projectionMatrix = m;
  if (animatedTexture) texture->FillAnimationInfo(&ShadingGroup, 0, Age);
  sceneHooks()->addShadingGroup(&ShadingGroup, 1, 1);
  return 0;
}

void enOrientedSpriteEffect::renderOnPatches() {
  float patchWidth = 0, patchDepth = 0;
  if (!sceneHooks()->landPatchSize(&patchWidth, &patchDepth) || patchWidth <= 0 || patchDepth <= 0)
    return;
  const float halfWidth = width * 0.5f * ShadingGroup.scale[0];
  // The half width is cut to whole units, so 3.5 becomes 3. Zero and negative widths give 0, since
  // a negative float must not be converted to an unsigned integer.
  const auto half = halfWidth > 0 ? static_cast<uint32_t>(halfWidth) : 0u;
  D3DXVECTOR3 p;
  getWorldPosition(&p);
  // This corner has the highest x and the lowest z of the sprite's footprint. Patch rows count
  // towards negative z, so it lies on the patch with the highest indices, and further patches can
  // only be at lower ones.
  const float x = p.x + static_cast<float>(half), z = p.z - static_cast<float>(half);
  // Below the map's low edges the first patch is taken, not a wrapped index.
  const auto patchOf = [](float v, float size) {
    const float cell = v / size;
    return cell > 0 ? static_cast<uint32_t>(cell) : 0u;
  };
  const uint32_t px = patchOf(x, patchWidth), pz = patchOf(-z, patchDepth);
  ShadingGroup.patchX = static_cast<int32_t>(px);
  ShadingGroup.patchY = static_cast<int32_t>(pz);
  D3DXMATRIX m;
  getVisualizationTransform(&m, 0, 1, px, pz, 0);
  ShadingGroup.projectionMatrix = m;
  texture->FillAnimationInfo(&ShadingGroup, 0, Age);
  sceneHooks()->addShadingGroup(&ShadingGroup, 1, 1);
  if (!PassShadingGroups) return;
  const float full = 2.0f * static_cast<float>(half);
  // The footprint crosses a patch edge when the corner lies less than the full width past it. With
  // patches of 32, a centre at (33,-10) and half 3, the corner is (36,-13) on patch (1,0). In x, 4
  // is less than 6, so patch (0,0) is drawn too; in z, 13 is not, and pz is 0 anyway.
  const bool left = x - static_cast<float>(px) * patchWidth < full && px > 0;
  const bool below = -z - static_cast<float>(pz) * patchDepth < full && pz > 0;
  int next = 0;
  const auto drawOn = [&](uint32_t gx, uint32_t gz) {
    // At most three calls follow, one for each of the three groups that Initialize prepares.
    enShadingGroup& g = PassShadingGroups[next++];
    g.patchX = static_cast<int32_t>(gx);
    g.patchY = static_cast<int32_t>(gz);
    D3DXMATRIX v;
    getVisualizationTransform(&v, 0, 1, gx, gz, 0);
    g.projectionMatrix = v;
    // FillAnimationInfo above filled only the main group, so its frame is copied to show the same
    // picture across the patch edge.
    std::copy(std::begin(ShadingGroup.uOffset), std::end(ShadingGroup.uOffset), g.uOffset);
    std::copy(std::begin(ShadingGroup.vOffset), std::end(ShadingGroup.vOffset), g.vOffset);
    std::copy(std::begin(ShadingGroup.uScale), std::end(ShadingGroup.uScale), g.uScale);
    std::copy(std::begin(ShadingGroup.vScale), std::end(ShadingGroup.vScale), g.vScale);
    sceneHooks()->addShadingGroup(&g, 1, 1);
  };
  if (left) drawOn(px - 1, pz);
  if (below) drawOn(px, pz - 1);
  // The diagonal patch is touched only when both edges are crossed.
  if (left && below) drawOn(px - 1, pz - 1);
}

}  // namespace Windows
