// Turning trajectories' matrices.
#include "effects/factory/aim.h"

#include <cmath>

#include "platform/base/logging.h"
#include "scene/node/effect.h"

namespace Windows {

namespace {

// Computes the matrices between which turning trajectories run. The gun aim and the turn to a
// target both reduce the target's position to a unit direction, complete it to three perpendicular
// axes and store those as matrix rows, together with the node to turn. The command pose is built
// directly from stored angles and a destination.
constexpr EN_BONE_TYPE kGunBones = 8;
constexpr EN_BONE_TYPE kSecondGunBones = 9;

// The fourth row stays (0, 0, 0, 1), so the resulting matrix carries no translation.
D3DXMATRIX rowsOf(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m._11 = a.x, m._12 = a.y, m._13 = a.z;
  m._21 = b.x, m._22 = b.y, m._23 = b.z;
  m._31 = c.x, m._32 = c.y, m._33 = c.z;
  return m;
}

// v normalised; a zero vector stays zero.
D3DXVECTOR3 unit(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out(0, 0, 0);
  if (D3DXVec3Length(&v) > 0) D3DXVec3Normalize(&out, &v);
  return out;
}

}  // namespace

enTurn gunAim(enTransform* bone, unsigned long index, float step, bool aimHigh) {
  enTurn turn;
  // These values are the result when no gun is found; with a gun, all three fields are replaced
  // below.
  bone->getMemberLocalTransform(&turn.start);
  turn.end = turn.start;
  turn.hangOn = bone;
  enBoneTransform* gun = bone->lua_getBone(static_cast<int>(kGunBones), static_cast<int>(index));
  if (!gun) gun = bone->lua_getBone(static_cast<int>(kSecondGunBones), static_cast<int>(index));
  if (!gun) {
    QN_assert_failed("0 && \"No gun in BoneTransform!!!\"", __FILE__, __LINE__);
    return turn;
  }
  enTransform* target = bone->CurrentCommand.Target;
  D3DXMATRIX t;
  // Without a target t is the identity, so the gun is aimed at the world origin.
  if (target)
    target->getWorldTargettingTransform(&t);
  else
    D3DXMatrixIdentity(&t);
  D3DXMATRIX gunWorld, gunLocal, gunLocalInverse, w, wInverse;
  gun->getWorldTransform(&gunWorld);
  gun->getMemberLocalTransform(&gunLocal);
  // D3DXMatrixInverse returns null for a matrix that has no inverse, and the identity then stands
  // in.
  if (!D3DXMatrixInverse(&gunLocalInverse, nullptr, &gunLocal))
    D3DXMatrixIdentity(&gunLocalInverse);
  D3DXMatrixMultiply(&w, &gunWorld, &gunLocalInverse);
  if (!D3DXMatrixInverse(&wInverse, nullptr, &w)) D3DXMatrixIdentity(&wInverse);
  const D3DXVECTOR3 targetAt(t._41, t._42, t._43);
  D3DXVECTOR3 p;
  D3DXVec3TransformCoord(&p, &targetAt, &wInverse);
  turn.start = gunLocal;
  const D3DXVECTOR3 a(1, 0, 0);
  // Dropping x leaves pure pitch, and the absolute z keeps the aim forward even for a target
  // behind. A p of (7, 3, -4) gives (0, 0.6, 0.8).
  D3DXVECTOR3 b = unit(D3DXVECTOR3(0, p.y, std::fabs(p.z)));
  if (aimHigh && step != 0) {
    // A step of 20 tilts the aim by 3.14 / 10 = 0.314 radians each way.
    const float h = 3.14f / (step * 0.5f);
    D3DXMATRIX up, down;
    D3DXMatrixRotationX(&up, h);
    D3DXMatrixRotationX(&down, -h);
    D3DXVECTOR3 b1, b2, w1, w2;
    D3DXVec3TransformNormal(&b1, &b, &up);
    D3DXVec3TransformNormal(&b2, &b, &down);
    D3DXVec3TransformNormal(&w1, &b1, &w);
    D3DXVec3TransformNormal(&w2, &b2, &w);
    // Height is compared after transforming by w, but the direction kept is the one from before
    // it.
    b = w1.y > w2.y ? b1 : b2;
  }
  D3DXVECTOR3 c;
  D3DXVec3Cross(&c, &b, &a);
  turn.end = rowsOf(a, unit(c), b);
  turn.hangOn = gun;
  return turn;
}

enTurn turnToTarget(enTransform* node) {
  enTurn turn;
  node->getWorldTransform(&turn.start);
  turn.end = turn.start;
  turn.hangOn = node;
  enTransform* target = node->CurrentCommand.Target;
  if (!target) return turn;
  D3DXVECTOR3 p, q;
  node->getWorldPosition(&p);
  target->getWorldPosition(&q);
  const D3DXVECTOR3 d = unit(q - p);
  const D3DXVECTOR3 y(0, 1, 0);
  D3DXVECTOR3 r, u;
  // A direction of (0, 0, 1) gives r = (1, 0, 0) and u = (0, 1, 0), so no rotation.
  D3DXVec3Cross(&r, &y, &d);
  r = unit(r);
  D3DXVec3Cross(&u, &d, &r);
  turn.end = rowsOf(r, u, d);
  return turn;
}

D3DXMATRIX commandPose(const enTransform* node) {
  const enCommandData& c = node->CurrentCommand;
  D3DXMATRIX m;
  D3DXMatrixRotationYawPitchRoll(&m, c.StartPoint.y, c.StartPoint.x, 0.0f);
  // The rotation call fills the whole matrix, so the translation has to be written after it.
  m._41 = c.Destination.x, m._42 = c.Destination.y, m._43 = c.Destination.z;
  return m;
}

}  // namespace Windows
