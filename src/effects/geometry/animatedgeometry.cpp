// The animated geometry effect: frame blending, animation while visible.
#include "effects/geometry/animatedgeometry.h"

#include "effects/geometry/geometryeffect.h"
#include "engine/base/resource.h"
#include "platform/base/logging.h"
#include "scene/node/boundingbox.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {

// Plays a key-frame animated mesh by handing the renderer two vertex buffers and a blend between
// them. apiSetMesh takes the mesh and fills ShadingGroup; after that apiUpdate moves the animation
// on and refreshes the frames, and apiRenderEffect adds matrices and depth before submitting the
// group. The three share Animation, ShadingGroup and mMesh, and a null mMesh means there is
// nothing to draw.
QN_FILE_LOGGER(sAnimatedGeometryLog);

constexpr int32_t kPlayUntilReplaced = 0xFFFF;

}  // namespace

enAnimatedGeometryEffect::enAnimatedGeometryEffect() {
  setClassID(ENCLASS_ANIMATEDGEOMETRY);
}

enAnimatedGeometryEffect::~enAnimatedGeometryEffect() {
  SAFE_RELEASE(mMesh);
}

void enAnimatedGeometryEffect::fillFrames() {
  enVertexBuffer* first = nullptr;
  enVertexBuffer* second = nullptr;
  float blend = 0;
  // A frame the mesh does not supply leaves the buffer already in the group. The weights add up to
  // 1: a blend of 0.25 gives the second frame 0.25 and the first 0.75.
  mMesh->getVertexBuffer(&Animation, &first, &second, &blend);
  enShadingGroup& g = ShadingGroup;
  if (first) g.vertexBuffer = first;
  if (second) g.secondVertexBuffer = second;
  // The program weighs the second stream by [0] and the first by [1].
  g.streamBlend[0] = blend;
  g.streamBlend[1] = 1 - blend;
}

void enAnimatedGeometryEffect::apiSetMesh(enFrameAnimatedMesh* mesh) {
  enAnimationState start;
  start.CurrentAnimation = 0;
  start.AnimationTime = 0;
  start.AnimationRepeats = kPlayUntilReplaced;
  enVertexBuffer* first = nullptr;
  enVertexBuffer* second = nullptr;
  float blend = 0;
  // The frames are asked for with a local state before any member changes, so a refused mesh
  // leaves the effect as it was.
  if (mesh) mesh->getVertexBuffer(&start, &first, &second, &blend);
  if (!first) {
    sAnimatedGeometryLog.error("Animated geometry effect of type %d has no frames to draw",
                               static_cast<int>(effectType));
    return;
  }
  mMesh = mesh;
  Animation.CurrentAnimation = 0;
  Animation.AnimationTime = 0;
  Animation.AnimationRepeats = kPlayUntilReplaced;
  if (!BoundingBox) {
    BoundingBox = new enBoundingBox;
    BoundingBox->setTransformOwner(this);
  }
  D3DXVECTOR3 minimum, maximum;
  first->apiGetBoundingBox(&minimum, &maximum);
  // A buffer without vertices has no extent, so the box shrinks to the node's origin.
  if (first->vertexCount() == 0) minimum = maximum = D3DXVECTOR3(0, 0, 0);
  BoundingBox->setCorners(minimum, maximum);
  mesh->AddRef();
  enShadingGroup& g = ShadingGroup;
  if (mesh->skin) {
    enTexture* texture = nullptr;
    enTexture* damage = nullptr;
    mesh->skin->GetTexture(&texture, &damage, EN_TEXTURESKIN_NATION0, 0, 0);
    g.textures[0] = texture;
    g.textures[1] = damage;
  }
  fillFrames();
  g.indexBuffer = mesh->indexBuffer;
  g.materialType = mesh->flags;
  g.vertexShaderType = mesh->vertexShaderType;
  g.primitiveType = 4;
  g.minIndex = 0;
  g.vertexCount = g.vertexBuffer ? g.vertexBuffer->vertexCount() : 0;
  g.startIndex = 0;
  g.primitiveCount = mesh->indexBuffer ? mesh->indexBuffer->GetSize() / 3 : 0;
}

uint32_t enAnimatedGeometryEffect::apiUpdate(float dt) {
  Visible = BoundingBox ? BoundingBox->IsVisible(0) : 1;
  // Off screen, or with flag bit 0 clear, the animation stands still while the node update below
  // still runs.
  if (mMesh && Visible && (Flags & 1)) {
    Animation.AnimationTime += scaledFrameTime();
    fillFrames();
    updateAnimationQueue();
  } else if (!mMesh && WaitValue == kWaitAnimation) {
    // Without frames no animation plays: a script waiting on one goes on.
    Animation.AnimationRepeats = 0;
    updateAnimationQueue();
  }
  return enTransform::apiUpdate(dt);
}

int enAnimatedGeometryEffect::apiRenderEffect() {
  if (!mMesh) return 0;
  enShadingGroup& g = ShadingGroup;
  const int inView = BoundingBox ? BoundingBox->IsVisible(0) : 1;
  if (inView) {
    if (!(Flags & 1)) {
      // The group is still submitted, with nothing in it to draw; the other branch sets the count
      // again once the bit is back.
      g.primitiveCount = 0;
    } else {
      D3DXMATRIX world, view, m;
      getWorldTransform(&world);
      sceneHooks()->viewMatrix(&view);
      D3DXVECTOR3 centre = BoundingBox ? BoundingBox->Centre : D3DXVECTOR3(0, 0, 0);
      // The box centre goes through world into view space, so its z is the depth as seen from the
      // camera.
      D3DXVec3TransformCoord(&centre, &centre, &world);
      D3DXVec3TransformCoord(&centre, &centre, &view);
      g.depth = centre.z;
      // The device transposes the group's matrices into the program's registers.
      g.worldMatrix = world;
      getVisualizationTransform(&m, 0, 0, 0, 0, 0);
      g.projectionMatrix = m;
      g.primitiveCount = mMesh->indexBuffer ? mMesh->indexBuffer->GetSize() / 3 : 0;
      g.streamBlend[1] = 1 - g.streamBlend[0];
    }
  }
  sceneHooks()->addShadingGroup(&g, inView ? 1 : 0, 1);
  return 0;
}

}  // namespace Windows
