// The planet's scene hooks over one map, camera and world tree.
#include "scene/world/mapscene.h"

#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "scene/camera/camera.h"
#include "scene/map/hmap.h"
#include "scene/map/map.h"
#include "scene/map/mappatch.h"
#include "scene/node/boundingbox.h"
#include "scene/units/meshinstance.h"

namespace Windows {

namespace {
// Answers the hook interfaces by forwarding to the map, camera and world tree given to the
// constructor, and to the mesh-instance helpers for questions about models. Calls that need one of
// the three test its pointer first and otherwise give a neutral answer, such as zero, null, false,
// an upward normal or an identity matrix. The pointers are borrowed, so nothing here releases
// them. The flag below is set by the constructor and stays set after the scene is gone.
bool gMapSceneMade = false;
}  // namespace

bool enMapScene::anyMade() {
  return gMapSceneMade;
}

bool enMapScene::boundingBoxesOn() {
  // With no engine to ask, the boxes count as on.
  return !enEngine::theEngine || enEngine::theEngine->mBoxes != 0;
}

int enMapScene::addShadingGroup(enShadingGroup* group, int queue, int renderEffects) {
  enRenderer* renderer = engineRenderer();
  // Without a renderer the group is not queued and the answer is 0.
  return renderer ? renderer->apiAddShadingGroup(group, queue, renderEffects) : 0;
}

std::list<enTransform*>* enMapScene::lightMaps() {
  return mMap ? &mMap->mLightMaps : nullptr;
}

bool enMapScene::removeEffectsOfParent(enTransform* parent, EN_EFFECT_TYPE type) {
  if (!mWorld || !mWorld->root()) return false;
  mWorld->removeEffectsOfParent(parent, type);
  // True says that there was a tree to search, not that an effect was found and removed.
  return true;
}

bool enMapScene::isInsidePatch(enWorldPatch* patch, const D3DXVECTOR3& p) {
  // Without a patch every point counts as inside.
  return !patch || patch->mAreaBox->IsPointInside_BoxXZ(&p);
}

void enMapScene::removeTransform(enTransform* node) {
  if (mWorld) mWorld->removeTransform(node);
}

bool enMapScene::feedTree(enTransform* node) {
  return mWorld && mWorld->feedTree(node);
}

void enMapScene::addOuterObject(enTransform* node) {
  if (mWorld) mWorld->addOuterObject(node);
}

enEffect* enMapScene::findEffectOfParent(enTransform* parent, EN_EFFECT_TYPE type) {
  if (!mWorld || !mWorld->root()) return nullptr;
  unsigned long n = 0;
  // The cast gives null both when nothing was found and when the node found is not an enEffect.
  return dynamic_cast<enEffect*>(mWorld->root()->findEffectOfParent(parent, type, &n));
}

void enMapScene::findEffectsByClassIDAndMaxDistance(EN_CLASS_ID id, const D3DXVECTOR3& at,
                                                    float distance,
                                                    std::vector<enTransform*>* out) {
  if (!mWorld || !mWorld->root()) return;
  std::list<enTransform*> found;
  mWorld->root()->findEffectsByClassID(&found, id);
  for (enTransform* t : found) {
    D3DXVECTOR3 p;
    t->getWorldPosition(&p);
    const D3DXVECTOR3 d = p - at;
    // Squared lengths are compared, which spares a square root, and the limit itself counts as
    // near: with distance 5, a node whose offset is (3, 0, 4) has 25 <= 25 and is taken. Matches
    // are appended, so what the caller's vector already held stays.
    if (D3DXVec3LengthSq(&d) <= distance * distance) out->push_back(t);
  }
}

bool enMapScene::currentCameraView(enCameraView* out) {
  // Switching culling off gives the same answer as having no camera, and out is left unwritten, so
  // callers must test the result before reading it.
  if (!mCulling || !mCamera) return false;
  for (int i = 0; i < 4; ++i) {
    out->sides[i] = mCamera->mPlanes[i];
    out->corners[i] = mCamera->mCornerRays[i];
  }
  mCamera->getWorldPosition(&out->eye);
  out->width = static_cast<float>(mCamera->viewport().Width);
  out->height = static_cast<float>(mCamera->viewport().Height);
  return true;
}

float enMapScene::fallLevel(float x, float z) {
  // The same height that landLevel gives.
  return mMap ? mMap->getLandLevel(x, z) : 0.0f;
}

D3DXVECTOR3 enMapScene::landNormal(float x, float z) {
  // Straight up is both the answer without a map and the value handed to the map's lookup.
  D3DXVECTOR3 n(0, 1, 0);
  if (mMap) mMap->GetNormal(&n, x, z);
  return n;
}

float enMapScene::landGeometryLevel(float x, float z) {
  return mMap ? mMap->getLandGeometryLevel(x, z) : 0.0f;
}

float enMapScene::mapWaterLevel() {
  return mMap ? mMap->mSeaLevel : 0.0f;
}

float enMapScene::landLevel(float x, float z) {
  return mMap ? mMap->getLandLevel(x, z) : 0.0f;
}

void enMapScene::landBasis(D3DXVECTOR3* side, D3DXVECTOR3* up, D3DXVECTOR3* forward, float fromX,
                           float fromZ, float toX, float toZ, int32_t mode) {
  // Without a map the base class answers, so the call is still passed on.
  if (mMap)
    mMap->GetBasis(side, up, forward, fromX, fromZ, toX, toZ, EN_MOVE_TYPE{mode});
  else
    enSceneHooks::landBasis(side, up, forward, fromX, fromZ, toX, toZ, mode);
}

bool enMapScene::landExtent(float* x, float* z) {
  if (!mMap) return false;
  *x = mMap->extentX();
  *z = mMap->extentZ();
  return true;
}

bool enMapScene::landPatchSize(float* width, float* depth) {
  // The counts are divisors below, so a map without patches is refused before either output is
  // written. An extent of 400 over 8 columns gives a width of 50.
  if (!mMap || mMap->patchColumns() <= 0 || mMap->patchRows() <= 0) return false;
  *width = mMap->extentX() / static_cast<float>(mMap->patchColumns());
  *depth = mMap->extentZ() / static_cast<float>(mMap->patchRows());
  return true;
}

enTransform* enMapScene::activeCamera() {
  return mCamera;
}

void enMapScene::viewMatrix(D3DXMATRIX* out) {
  if (mCamera)
    *out = mCamera->viewMatrix();
  else
    D3DXMatrixIdentity(out);
}

void enMapScene::projectionMatrix(D3DXMATRIX* out) {
  if (mCamera)
    *out = mCamera->projectionMatrix();
  else
    D3DXMatrixIdentity(out);
}

void enMapScene::landRegionCamera(unsigned long x, unsigned long y, D3DXMATRIX* view,
                                  D3DXMATRIX* projection) {
  // This is not the scene's own mCamera, so aiming it leaves the player's view alone.
  enCamera* region = secondCamera();
  if (!region) {
    D3DXMatrixIdentity(view);
    D3DXMatrixIdentity(projection);
    return;
  }
  // The patch is passed as both corners, which makes the region a single patch: (3, 2) spans 3, 2
  // to 3, 2. This has to come before the matrices are read, and the camera keeps the setting after
  // the call.
  region->setLandRegionAsFrustum(x, y, x, y);
  *view = region->viewMatrix();
  *projection = region->projectionMatrix();
}

enMapScene::enMapScene(enMap* map, enCamera* camera, enWorld* world)
    : mMap(map), mCamera(camera), mWorld(world) {
  gMapSceneMade = true;
}

enTransform* enMapScene::findFreeFireSpot(enTransform* model) {
  // The model questions from here to bonePose use neither map, camera nor world, so they work in a
  // scene built with null pointers.
  return meshInstanceFreeFireSpot(model);
}

enTransform* enMapScene::getBone(enTransform* model, int kind, int index) {
  return meshInstanceBone(model, kind, index);
}

int enMapScene::modelIntersection(enTransform* model, D3DXVECTOR3* out, const D3DXVECTOR3& a,
                                  const D3DXVECTOR3& b) {
  return meshInstanceIntersection(model, out, a, b);
}

bool enMapScene::bonePose(enTransform* model, unsigned index, D3DXMATRIX* out) {
  return meshInstanceBonePose(model, index, out);
}

void enMapScene::shakeCamera(float strength, float duration) {
  // The camera takes the duration first, the reverse of this method's order. Both are floats, so
  // the compiler would not notice a mix-up.
  if (mCamera) mCamera->shake(duration, strength);
}

unsigned long enMapScene::patchColumns() {
  // With no map there are 0 columns, so a loop over the patches does not run.
  return mMap ? static_cast<unsigned long>(mMap->patchColumns()) : 0;
}

unsigned long enMapScene::patchRows() {
  return mMap ? static_cast<unsigned long>(mMap->patchRows()) : 0;
}

enTransform* enMapScene::landPatch(unsigned long x, unsigned long y) {
  return mMap ? mMap->patch(static_cast<int>(x), static_cast<int>(y)) : nullptr;
}

XPOS enMapScene::worldToLogic(const D3DXVECTOR3& p) {
  // NO_XPOS is what the caller gets when there is no map to convert with.
  XPOS hex = NO_XPOS;
  if (mMap) mMap->WorldToLogic(hex, p);
  return hex;
}

D3DXVECTOR3 enMapScene::cameraPosition() {
  D3DXVECTOR3 p(0, 0, 0);
  if (mCamera) mCamera->getWorldPosition(&p);
  return p;
}

bool enMapScene::cameraViewport(D3DVIEWPORT8* out) {
  if (!mCamera) return false;
  *out = mCamera->viewport();
  return true;
}

D3DXVECTOR3 enMapScene::cameraClickDirection(int x, int y) {
  // Without a camera the direction is along positive z.
  D3DXVECTOR3 d(0, 0, 1);
  if (mCamera) mCamera->apiGetClickDirection(&d, x, y);
  return d;
}

void enMapScene::rotateCameraY(float angle) {
  if (mCamera) mCamera->apiRotateCameraY(angle);
}

void enMapScene::cameraLocalTransform(D3DXMATRIX* out) {
  if (mCamera)
    *out = mCamera->LocalMatrix;
  else
    D3DXMatrixIdentity(out);
}

void enMapScene::pureSetCameraTransform(const D3DXMATRIX& m) {
  if (mCamera) mCamera->pureSetLocalTransform(&m);
}

void enMapScene::storeCameraTransform(const D3DXMATRIX& m) {
  if (!mCamera) return;
  // The matrix is written straight into the node's field, so the dirty flag has to follow; without
  // it the node would not be told that its local transform changed.
  mCamera->LocalMatrix = m;
  mCamera->flagLocalTransformDirty();
}

void enMapScene::releaseModelGeometry() {
  if (!mWorld || !mWorld->root()) return;
  std::list<enTransform*> models;
  // Only nodes of the mesh-instance class are gathered, and the list holds plain pointers without
  // adding references. The loop then drops each box's debug geometry and leaves the box itself in
  // place.
  mWorld->root()->findEffectsByClassID(&models, ENCLASS_MESHINSTANCE);
  for (enTransform* model : models)
    if (model->BoundingBox) SAFE_RELEASE(model->BoundingBox->DebugGeometry);
}

}  // namespace Windows
