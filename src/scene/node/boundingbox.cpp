// Bounding boxes: corners, world boxes and point tests.
#include "scene/node/boundingbox.h"

#include <algorithm>
#include <cmath>

#include "scene/node/scenehooks.h"

namespace Windows {

enBoundingBox::enBoundingBox() { setClassID(ENCLASS_BOUNDINGBOX); }

void enBoundingBox::setCorners(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum) {
  Minimum = minimum;
  Maximum = maximum;
  updateCentre();
}

void enBoundingBox::updateCentre() {
  Centre = (Minimum + Maximum) * 0.5f;
  const D3DXVECTOR3 half = Maximum - Centre;
  Radius = D3DXVec3Length(&half);
}

D3DXVECTOR3* enBoundingBox::getPoint(D3DXVECTOR3* out, unsigned long i) const {
  *out = D3DXVECTOR3((i & 1) ? Maximum.x : Minimum.x, (i & 2) ? Maximum.y : Minimum.y,
                     (i & 4) ? Maximum.z : Minimum.z);
  return out;
}

int enBoundingBox::IsVisible(int exact) {
  D3DXMATRIX world;
  getWorldTransform(&world);
  D3DXVECTOR3 centre, corners[8];
  D3DXVec3TransformCoord(&centre, &Centre, &world);
  for (unsigned i = 0; i < 8; ++i) {
    D3DXVECTOR3 p;
    getPoint(&p, i);
    D3DXVec3TransformCoord(&corners[i], &p, &world);
  }
  return sceneHooks()->isBoxVisible(centre, Radius, corners, exact) ? 1 : 0;
}

void enBoundingBox::buildWorldBoxFromLocalBox(enBoundingBox* local) {
  D3DXMATRIX world;
  local->getWorldTransform(&world);
  D3DXVECTOR3 lo, hi;
  for (unsigned i = 0; i < 8; ++i) {
    D3DXVECTOR3 p, w;
    local->getPoint(&p, i);
    D3DXVec3TransformCoord(&w, &p, &world);
    if (i == 0) {
      lo = hi = w;
      continue;
    }
    lo = D3DXVECTOR3(std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z));
    hi = D3DXVECTOR3(std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z));
  }
  setCorners(lo, hi);
}

void enBoundingBox::uniteWithWorldBox(const enBoundingBox* o) {
  setCorners(D3DXVECTOR3(std::min(Minimum.x, o->Minimum.x), std::min(Minimum.y, o->Minimum.y),
                         std::min(Minimum.z, o->Minimum.z)),
             D3DXVECTOR3(std::max(Maximum.x, o->Maximum.x), std::max(Maximum.y, o->Maximum.y),
                         std::max(Maximum.z, o->Maximum.z)));
}

void enBoundingBox::mergeBoxes(const enBoundingBox* a, const enBoundingBox* b) {
  setCorners(a->Minimum, a->Maximum);
  uniteWithWorldBox(b);
}

D3DXVECTOR3* enBoundingBox::getPositionByLocalPositionTypeWorld(D3DXVECTOR3* out,
                                                                EN_LOCALPOSITION_TYPE,
                                                                const D3DXVECTOR3* offset) {
  D3DXVECTOR3 local = Centre;
  if (offset) local += *offset;
  D3DXMATRIX world;
  getWorldTransform(&world);
  D3DXVec3TransformCoord(out, &local, &world);
  return out;
}

int enBoundingBox::IsPointInside_Box(const D3DXVECTOR3* p) const {
  return p->x >= Minimum.x && p->x <= Maximum.x && p->y >= Minimum.y && p->y <= Maximum.y &&
         p->z >= Minimum.z && p->z <= Maximum.z;
}

int enBoundingBox::IsPointInside_BoxXZ(const D3DXVECTOR3* p) const {
  return p->x >= Minimum.x && p->x <= Maximum.x && p->z >= Minimum.z && p->z <= Maximum.z;
}

int enBoundingBox::IsSphereIntersected(const D3DXVECTOR3* origin,
                                       const D3DXVECTOR3* direction) const {
  // The centre in world space: a node's own box moves with the node.
  D3DXMATRIX world;
  const_cast<enBoundingBox*>(this)->getWorldTransform(&world);
  D3DXVECTOR3 centre;
  D3DXVec3TransformCoord(&centre, &Centre, &world);
  const D3DXVECTOR3 toCentre = centre - *origin;
  const float lengthSq = D3DXVec3LengthSq(direction);
  if (lengthSq <= 0) return D3DXVec3LengthSq(&toCentre) <= Radius * Radius;
  const float t = std::max(0.0f, D3DXVec3Dot(&toCentre, direction) / lengthSq);
  const D3DXVECTOR3 nearest = *origin + *direction * t - centre;
  return D3DXVec3LengthSq(&nearest) <= Radius * Radius;
}

}  // namespace Windows

namespace Windows {

int enBoundingBox::getBBoxIntersectionPointLocal(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                                 const D3DXVECTOR3* toward) {
  D3DXMATRIX world, inverse;
  getWorldTransform(&world);
  if (!D3DXMatrixInverse(&inverse, nullptr, &world)) return 0;
  D3DXVECTOR3 o, d;
  const D3DXVECTOR3 along = *toward - *start;
  D3DXVec3TransformCoord(&o, start, &inverse);
  D3DXVec3TransformNormal(&d, &along, &inverse);
  if (D3DXVec3LengthSq(&d) <= 0) return 0;
  D3DXVec3Normalize(&d, &d);
  const float lo[3] = {Minimum.x, Minimum.y, Minimum.z};
  const float hi[3] = {Maximum.x, Maximum.y, Maximum.z};
  const float oa[3] = {o.x, o.y, o.z};
  const float da[3] = {d.x, d.y, d.z};
  // Faces: y max, y min, x max, x min, z max, z min.
  struct Face {
    int axis;
    float value;
  };
  const Face faces[6] = {{1, hi[1]}, {1, lo[1]}, {0, hi[0]}, {0, lo[0]}, {2, hi[2]}, {2, lo[2]}};
  float best = 1.0e10f;
  int taken = 0;
  for (int f = 0; f < 6; ++f) {
    const int a = faces[f].axis;
    const float v = faces[f].value;
    if (!(da[a] * (v - oa[a]) > 0)) continue;
    const float t = (v - oa[a]) / da[a];
    float hit[3] = {oa[0] + t * da[0], oa[1] + t * da[1], oa[2] + t * da[2]};
    hit[a] = v;
    bool inside = true;
    for (int b = 0; b < 3; ++b)
      if (b != a && (hit[b] < lo[b] || hit[b] > hi[b])) inside = false;
    if (!inside) continue;
    const float distance = std::fabs(t);
    if (f != 0 && !(distance < best)) continue;
    best = distance;
    *out = D3DXVECTOR3(hit[0], hit[1], hit[2]);
    taken = 1;
  }
  return taken;
}

int enBoundingBox::getBBoxIntersectionPointWorld(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                                 const D3DXVECTOR3* toward) {
  D3DXVECTOR3 local;
  if (!getBBoxIntersectionPointLocal(&local, start, toward)) return 0;
  D3DXMATRIX world;
  getWorldTransform(&world);
  D3DXVec3TransformCoord(out, &local, &world);
  return 1;
}

int enBoundingBox::getPolygonIntersectionPointLocal(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                                    const D3DXVECTOR3* toward) {
  enTransform* owner = getTransformOwner();
  if (!owner) return 0;
  D3DXMATRIX world, inverse;
  getWorldTransform(&world);
  if (!D3DXMatrixInverse(&inverse, nullptr, &world)) return 0;
  D3DXVECTOR3 a, b;
  D3DXVec3TransformCoord(&a, start, &inverse);
  D3DXVec3TransformCoord(&b, toward, &inverse);
  return sceneHooks()->meshIntersection(owner, a, b, out) ? 1 : 0;
}

int enBoundingBox::getPolygonIntersectionPointWorld(D3DXVECTOR3* out, const D3DXVECTOR3* start,
                                                    const D3DXVECTOR3* toward) {
  D3DXVECTOR3 local;
  if (!getPolygonIntersectionPointLocal(&local, start, toward)) return 0;
  D3DXMATRIX world;
  getWorldTransform(&world);
  D3DXVec3TransformCoord(out, &local, &world);
  return 1;
}

}  // namespace Windows
