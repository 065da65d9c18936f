// Bounding boxes: corners, named points, culling, ray and point tests.
#include "scene/node/boundingbox.h"

#include <algorithm>
#include <cmath>

#include "platform/base/logging.h"
#include "scene/base/hooks.h"
#include "scene/base/random.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {
enBoxGeometryHooks gNoGeometry;

constexpr float kFar = 1e10f;
// How far the view's corner rays reach.
constexpr float kViewDepth = 6000.0f;

D3DXVECTOR3 transformed(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &p, &m);
  return out;
}

D3DXVECTOR3 lower(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
D3DXVECTOR3 upper(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

D3DXMATRIX inverseOf(const D3DXMATRIX& m) {
  D3DXMATRIX out;
  D3DXMatrixInverse(&out, nullptr, &m);
  return out;
}
}  // namespace

enBoxGeometryHooks* boxGeometryHooks() {
  return Quarn::findHook(installedSceneHooks().boxGeometry, &gNoGeometry);
}

enBoundingBox::enBoundingBox() {
  setClassID(ENCLASS_BOUNDINGBOX);
}

enBoundingBox::~enBoundingBox() {
  SAFE_RELEASE(DebugGeometry);
}

void enBoundingBox::setCorners(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum) {
  Minimum = minimum;
  Maximum = maximum;
  updateCentre();
}

void enBoundingBox::updateCentre() {
  Centre = (Minimum + Maximum) * 0.5f;
  const D3DXVECTOR3 half = Maximum - Centre;
  Radius = D3DXVec3Length(&half);
  if (DebugGeometry) makeVisuable();
}

D3DXVECTOR3* enBoundingBox::getPoint(D3DXVECTOR3* out, unsigned long k) const {
  if (k > 7) return out;
  const bool maxX = k == 0 || k == 1 || k == 4 || k == 5;
  const bool maxZ = k == 0 || k == 3 || k == 4 || k == 7;
  *out = D3DXVECTOR3(maxX ? Maximum.x : Minimum.x, k < 4 ? Maximum.y : Minimum.y,
                     maxZ ? Maximum.z : Minimum.z);
  return out;
}

int enBoundingBox::IsVisible(int exact) {
  enCameraView view;
  if (!sceneHooks()->currentCameraView(&view)) return 1;
  D3DXMATRIX world;
  getWorldTransform(&world);
  const D3DXVECTOR3 centre = transformed(Centre, world);
  for (const D3DXPLANE& side : view.sides)
    if (D3DXPlaneDotCoord(&side, &centre) > Radius) return 0;
  if (!exact) return 1;

  D3DXVECTOR3 corners[8];
  for (unsigned k = 0; k < 8; ++k) {
    getPoint(&corners[k], k);
    corners[k] = transformed(corners[k], world);
    const bool inside =
        std::all_of(std::begin(view.sides), std::end(view.sides),
                    [&](const D3DXPLANE& s) { return D3DXPlaneDotCoord(&s, &corners[k]) < 0; });
    if (inside) return 1;
  }
  D3DXVECTOR3 far[4];
  for (unsigned j = 0; j < 4; ++j) far[j] = view.eye + view.corners[j] * kViewDepth;
  for (unsigned i = 0; i < 4; ++i) {
    for (unsigned j = 0; j < 4; ++j) {
      D3DXVECTOR3 hit;
      if (intersect_RayTriangle3(&corners[i], &corners[(i + 1) % 4], &view.eye, &far[(j + 1) % 4],
                                 &far[j], &hit) == 1)
        return 1;
    }
  }
  for (const D3DXVECTOR3& toward : far) {
    D3DXVECTOR3 hit;
    if (getBBoxIntersectionPointLocal(&hit, &view.eye, &toward)) return 1;
  }
  return 0;
}

void enBoundingBox::mergeBoxes(enBoundingBox* a, enBoundingBox* b) {
  D3DXVECTOR3 lo(kFar, kFar, kFar), hi(-kFar, -kFar, -kFar);
  for (enBoundingBox* box : {a, b}) {
    D3DXMATRIX world;
    box->getWorldTransform(&world);
    for (unsigned k = 0; k < 8; ++k) {
      D3DXVECTOR3 p;
      const D3DXVECTOR3 w = transformed(*box->getPoint(&p, k), world);
      lo = lower(lo, w);
      hi = upper(hi, w);
    }
  }
  if (enTransform* owner = getTransformOwner()) {
    D3DXMATRIX ownerWorld;
    owner->getWorldTransform(&ownerWorld);
    const D3DXMATRIX back = inverseOf(ownerWorld);
    lo = transformed(lo, back);
    hi = transformed(hi, back);
  }
  setCorners(lo, hi);
}

void enBoundingBox::buildWorldBoxFromLocalBox(enBoundingBox* local) {
  if (getTransformOwner()) QN_assert_failed("TransformOwner == NULL", __FILE__, __LINE__);
  D3DXVECTOR3 lo(kFar, kFar, kFar), hi(-kFar, -kFar, -kFar);
  D3DXMATRIX world;
  local->getWorldTransform(&world);
  const unsigned count = local->Radius < 0.1f ? 1 : 8;
  for (unsigned k = 0; k < count; ++k) {
    D3DXVECTOR3 p;
    const D3DXVECTOR3 w = transformed(*local->getPoint(&p, k), world);
    lo = lower(lo, w);
    hi = upper(hi, w);
  }
  setCorners(lo, hi);
}

void enBoundingBox::uniteWithWorldBox(enBoundingBox* other) {
  if (getTransformOwner() || other->getTransformOwner())
    QN_assert_failed("TransformOwner == NULL && BBox->getTransformOwner() == NULL", __FILE__,
                     __LINE__);
  D3DXMATRIX world;
  other->getWorldTransform(&world);
  Minimum = lower(Minimum, transformed(other->Minimum, world));
  Maximum = upper(Maximum, transformed(other->Maximum, world));
  updateCentre();
}

D3DXVECTOR3* enBoundingBox::getProjectionPoint(D3DXVECTOR3* out, EN_PROJECTIONPOINT_TYPE) {
  enCameraView view;
  sceneHooks()->currentCameraView(&view);
  D3DXMATRIX m;
  getVisualizationTransform(&m, 0, 0, 0, 0, 0);
  float sumX = 0, sumZ = 0, top = kFar;
  for (unsigned k = 0; k < 8; ++k) {
    D3DXVECTOR3 p;
    const D3DXVECTOR3 ndc = transformed(*getPoint(&p, k), m);
    sumX += (ndc.x + 1) * view.width * 0.5f;
    top = std::min(top, (1 - ndc.y) * view.height * 0.5f);
    sumZ += ndc.z;
  }
  *out = D3DXVECTOR3(sumX / 8, top, sumZ / 8);
  return out;
}

bool enBoundingBox::localPoint(D3DXVECTOR3* out, EN_LOCALPOSITION_TYPE type,
                               const D3DXVECTOR3* from) {
  auto middle = [this](unsigned a, unsigned b) {
    D3DXVECTOR3 p, q;
    getPoint(&p, a);
    getPoint(&q, b);
    return (p + q) * 0.5f;
  };
  auto ground = [](D3DXVECTOR3 p) {
    p.y = 0;
    return p;
  };
  // Types 17 to 20: the ray from the world point toward the box node or its
  // owner's target point.
  auto aim = [&](bool atOwner, D3DXVECTOR3* toward) {
    if (!from) return false;
    if (!atOwner) {
      getWorldPosition(toward);
      return true;
    }
    enTransform* owner = getTransformOwner();
    if (!owner) return false;
    owner->getWorldTargettingPosition(toward);
    return true;
  };
  switch (static_cast<int32_t>(type)) {
    case 0:
      *out = D3DXVECTOR3(0, 0, 0);
      return true;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      getPoint(out, static_cast<unsigned long>(type) - 1);
      return true;
    case 9:
      *out = middle(0, 2);
      return true;
    case 10:
      *out = middle(4, 6);
      return true;
    case 11:
      *out = middle(0, 5);
      return true;
    case 12:
      *out = middle(3, 6);
      return true;
    case 13:
      *out = middle(3, 4);
      return true;
    case 14:
      *out = middle(2, 5);
      return true;
    case 15:
      *out = (Minimum + Maximum) * 0.5f;
      return true;
    case 17:
    case 18: {
      D3DXVECTOR3 toward;
      return aim(type == 18, &toward) && getBBoxIntersectionPointLocal(out, from, &toward);
    }
    case 19:
    case 20: {
      D3DXVECTOR3 toward;
      if (!aim(type == 20, &toward)) return false;
      if (getPolygonIntersectionPointLocal(out, from, &toward)) return true;
      D3DXMATRIX world;
      getWorldTransform(&world);
      *out = transformed(toward, inverseOf(world));
      return true;
    }
    case 21: {
      D3DXVECTOR3 p;
      *out = ground(*getPoint(&p, 2));
      return true;
    }
    case 22: {
      D3DXVECTOR3 p;
      *out = ground(*getPoint(&p, 1));
      return true;
    }
    case 23:
      *out = ground(middle(2, 5));
      return true;
    case 24:
      *out = ground(middle(3, 4));
      return true;
    case 25: {
      const float r1 = sceneRandUnit();
      sceneRandUnit();  // drawn for y and not used
      const float r3 = sceneRandUnit();
      *out = D3DXVECTOR3(Minimum.x + r1 * (Maximum.x - Minimum.x), 0,
                         Minimum.z + r3 * (Maximum.z - Minimum.z));
      return true;
    }
    default:
      QN_assert_failed("0 && \"BBox don't know that local position type\"", __FILE__, __LINE__);
      return false;
  }
}

D3DXVECTOR3 enBoundingBox::worldPoint(const D3DXVECTOR3& local) {
  D3DXMATRIX world;
  getWorldTransform(&world);
  return transformed(local, world);
}

D3DXVECTOR3* enBoundingBox::getPositionByLocalPositionTypeLocal(D3DXVECTOR3* out,
                                                                EN_LOCALPOSITION_TYPE type,
                                                                const D3DXVECTOR3* from) {
  localPoint(out, type, from);
  return out;
}

D3DXVECTOR3* enBoundingBox::getPositionByLocalPositionTypeWorld(D3DXVECTOR3* out,
                                                                EN_LOCALPOSITION_TYPE type,
                                                                const D3DXVECTOR3* from) {
  D3DXVECTOR3 local;
  if (localPoint(&local, type, from)) *out = worldPoint(local);
  return out;
}

D3DXVECTOR3* enBoundingBox::getPositionByLocalPositionTypeCameraSpace(D3DXVECTOR3* out,
                                                                      EN_LOCALPOSITION_TYPE type,
                                                                      const D3DXVECTOR3* from) {
  D3DXVECTOR3 local;
  if (!localPoint(&local, type, from)) return out;
  D3DXMATRIX camera;
  getCameraTransform(&camera);
  *out = transformed(local, camera);
  return out;
}

int enBoundingBox::IsSphereIntersected(const D3DXVECTOR3* start, const D3DXVECTOR3* through) {
  const D3DXVECTOR3 centre = worldPoint(Centre);
  const D3DXVECTOR3 direction = *through - *start;
  return D3DXSphereBoundProbe(&centre, Radius, start, &direction) ? 1 : 0;
}

int enBoundingBox::getBBoxIntersectionPointLocal(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                                 const D3DXVECTOR3* toward) {
  D3DXMATRIX world;
  getWorldTransform(&world);
  const D3DXMATRIX back = inverseOf(world);
  const D3DXVECTOR3 o = transformed(*start, back);
  D3DXVECTOR3 d, along = *toward - *start;
  D3DXVec3TransformNormal(&d, &along, &back);
  D3DXVec3Normalize(&d, &d);

  struct Face {
    int axis;
    bool atMaximum;
  };
  static constexpr Face kFaces[] = {{1, true},  {1, false}, {0, true},
                                    {0, false}, {2, true},  {2, false}};
  const float* oa = &o.x;
  const float* da = &d.x;
  const float* lo = &Minimum.x;
  const float* hi = &Maximum.x;
  float best = kFar;
  bool taken = false;
  for (const Face& f : kFaces) {
    const int a = f.axis;
    const float v = f.atMaximum ? hi[a] : lo[a];
    if (!(da[a] * (v - oa[a]) > 0)) continue;
    const float t = (v - oa[a]) / da[a];
    D3DXVECTOR3 hit = o + d * t;
    float* ha = &hit.x;
    bool within = true;
    for (int other = 0; other < 3; ++other)
      if (other != a && !(ha[other] >= lo[other] && ha[other] <= hi[other])) within = false;
    if (!within) continue;
    const D3DXVECTOR3 offset = hit - o;
    const float distance = D3DXVec3Length(&offset);
    const bool topFace = a == 1 && f.atMaximum;
    if (!topFace && !(distance < best)) continue;
    best = distance;
    ha[a] = v;
    *out = hit;
    taken = true;
  }
  return taken ? 1 : 0;
}

int enBoundingBox::getBBoxIntersectionPointWorld(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                                 const D3DXVECTOR3* toward) {
  if (!getBBoxIntersectionPointLocal(out, start, toward)) return 0;
  *out = worldPoint(*out);
  return 1;
}

int enBoundingBox::getPolygonIntersectionPointLocal(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                                    const D3DXVECTOR3* toward) {
  D3DXMATRIX world;
  getWorldTransform(&world);
  const D3DXMATRIX back = inverseOf(world);
  const D3DXVECTOR3 a = transformed(*start, back), b = transformed(*toward, back);
  enTransform* owner = getTransformOwner();
  if (!owner) return 0;
  switch (owner->getClassID()) {
    case ENCLASS_MESHINSTANCE:
      return sceneHooks()->modelIntersection(owner, out, a, b);
    case ENCLASS_GEOMETRY:
      return boxGeometryHooks()->staticMeshIntersection(owner, out, a, b);
    default:
      return 0;
  }
}

int enBoundingBox::getPolygonIntersectionPointWorld(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                                    const D3DXVECTOR3* toward) {
  if (!getPolygonIntersectionPointLocal(out, start, toward)) return 0;
  *out = worldPoint(*out);
  return 1;
}

int enBoundingBox::IsPointInside_Sphere(const D3DXVECTOR3* p) {
  const D3DXVECTOR3 c = worldPoint(Centre);
  return std::fabs(p->x - c.x) < Radius && std::fabs(p->y - c.y) < Radius &&
         std::fabs(p->z - c.z) < Radius;
}

int enBoundingBox::IsPointInside_Box(const D3DXVECTOR3* p) {
  const D3DXVECTOR3 lo = worldPoint(Minimum), hi = worldPoint(Maximum);
  return lo.x < p->x && p->x < hi.x && lo.y < p->y && p->y < hi.y && lo.z < p->z && p->z < hi.z;
}

int enBoundingBox::IsPointInside_BoxXZ(const D3DXVECTOR3* p) {
  const D3DXVECTOR3 lo = worldPoint(Minimum), hi = worldPoint(Maximum);
  return lo.x <= p->x && p->x <= hi.x && lo.z <= p->z && p->z <= hi.z;
}

void enBoundingBox::makeVisuable() {
  if (DebugGeometry) {
    boxGeometryHooks()->changeBox(DebugGeometry, Minimum, Maximum);
    return;
  }
  DebugGeometry = boxGeometryHooks()->createBoxGeometry(Minimum, Maximum);
  if (DebugGeometry) DebugGeometry->setTransformOwner(this);
}

int enBoundingBox::apiRenderEffect() {
  return DebugGeometry ? boxGeometryHooks()->renderBoxGeometry(DebugGeometry) : 0;
}

int intersect_RayTriangle3(const D3DXVECTOR3* p, const D3DXVECTOR3* q, const D3DXVECTOR3* a,
                           const D3DXVECTOR3* b, const D3DXVECTOR3* c, D3DXVECTOR3* out) {
  const D3DXVECTOR3 e1 = *b - *a, e2 = *c - *a;
  D3DXVECTOR3 n;
  D3DXVec3Cross(&n, &e1, &e2);
  if (n.x == 0 && n.y == 0 && n.z == 0) return -1;
  const D3DXVECTOR3 d = *q - *p, pa = *p - *a;
  const float num = -D3DXVec3Dot(&n, &pa);
  const float den = D3DXVec3Dot(&n, &d);
  if (std::fabs(static_cast<double>(den)) < 1e-8) return num == 0 ? 2 : 0;
  const float t = num / den;
  if (t < 0 || t > 1) return 0;
  *out = *p + d * t;
  const D3DXVECTOR3 w = *out - *a;
  const float uu = D3DXVec3Dot(&e1, &e1), uv = D3DXVec3Dot(&e1, &e2), vv = D3DXVec3Dot(&e2, &e2);
  const float wu = D3DXVec3Dot(&w, &e1), wv = D3DXVec3Dot(&w, &e2);
  const float denominator = uv * uv - uu * vv;
  const float s = (uv * wv - vv * wu) / denominator;
  if (s < 0 || s > 1) return 0;
  const float r = (uv * wu - uu * wv) / denominator;
  if (r < 0 || s + r > 1) return 0;
  return 1;
}

}  // namespace Windows
