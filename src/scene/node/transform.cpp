// Scene node: construction, matrices, ownership, draw matrices and flags.
#include "scene/node/transform.h"

#include <cmath>
#include <cstring>

#include "scene/base/vectors.h"
#include "scene/node/scenehooks.h"

namespace Windows {

// D3DXMATRIX leaves its elements unset, so the local matrix needs the identity here. The world
// matrix can wait: TransformDirty starts at 1, which makes getWorldTransform fill it before
// returning it.
enTransform::enTransform() {
  ++sLiveNodes;
  setClassID(ENCLASS_TRANSFORM);
  D3DXMatrixIdentity(&LocalMatrix);
  CurrentCommand.EffectHost = this;
  ShadingGroup.owner = this;
}

// Marks the whole tree below, since each world matrix is built from its owner's. A node that
// missed the mark would keep returning its old cached matrix.
void enTransform::flagLocalTransformDirty() {
  TransformDirty = 1;
  for (enTransform* d : Dependants) d->flagLocalTransformDirty();
}

D3DXMATRIX* enTransform::getMemberLocalTransform(D3DXMATRIX* out) {
  *out = LocalMatrix;
  return out;
}

void enTransform::setLocalTransform(const D3DXMATRIX* m) {
  flagLocalTransformDirty();
  LocalMatrix = *m;
}

D3DXVECTOR3* enTransform::getLocalPosition(D3DXVECTOR3* out) {
  *out = D3DXVECTOR3(LocalMatrix._41, LocalMatrix._42, LocalMatrix._43);
  return out;
}

// Recomputes only when dirty, asking the owner first, so a chain of dirty owners is resolved from
// the top down. The product is local times owner because D3DX transforms row vectors.
D3DXMATRIX* enTransform::getWorldTransform(D3DXMATRIX* out) {
  if (TransformDirty) {
    if (TransformOwner) {
      D3DXMATRIX owner;
      TransformOwner->getWorldTransform(&owner);
      D3DXMatrixMultiply(&WorldMatrix, &LocalMatrix, &owner);
    } else {
      WorldMatrix = LocalMatrix;
    }
    TransformDirty = 0;
  }
  *out = WorldMatrix;
  return out;
}

D3DXVECTOR3* enTransform::getWorldPosition(D3DXVECTOR3* out) {
  // Without an owner the local translation is already the world one, so no matrix is needed.
  if (!TransformOwner) return getLocalPosition(out);
  D3DXMATRIX world;
  getWorldTransform(&world);
  *out = D3DXVECTOR3(world._41, world._42, world._43);
  return out;
}

// Builds local times owner's world times view afresh; this node's cached world matrix is neither
// read nor updated.
D3DXMATRIX* enTransform::getCameraTransform(D3DXMATRIX* out) {
  D3DXMATRIX m = LocalMatrix;
  if (TransformOwner) {
    D3DXMATRIX owner;
    TransformOwner->getWorldTransform(&owner);
    D3DXMatrixMultiply(&m, &m, &owner);
  }
  D3DXMATRIX view;
  sceneHooks()->viewMatrix(&view);
  D3DXMatrixMultiply(out, &m, &view);
  return out;
}

void enTransform::setLocalPosition(float x, float y, float z) {
  LocalMatrix._41 = x;
  LocalMatrix._42 = y;
  LocalMatrix._43 = z;
  flagLocalTransformDirty();
}

void enTransform::setLocalOrientation(float dx, float dy, float dz, float ux, float uy, float uz) {
  LocalMatrix._31 = dx;
  LocalMatrix._32 = dy;
  LocalMatrix._33 = dz;
  LocalMatrix._21 = ux;
  LocalMatrix._22 = uy;
  LocalMatrix._23 = uz;
  // The first row is up cross direction. Direction (0,0,1) with up (0,1,0) gives (1,0,0), the
  // identity orientation. Nothing is normalised here, so inputs that are not unit length and
  // perpendicular put scale or shear into the matrix.
  LocalMatrix._11 = uy * dz - uz * dy;
  LocalMatrix._12 = uz * dx - ux * dz;
  LocalMatrix._13 = ux * dy - uy * dx;
  flagLocalTransformDirty();
}

// Leaves the old owner's Dependants before joining the new one's, so dirty marks arrive only from
// the current owner. A null owner detaches the node, whose Parent then still names the owner it
// left.
void enTransform::setTransformOwner(enTransform* owner) {
  if (TransformOwner) {
    TransformDirty = 1;
    TransformOwner->Dependants.erase(this);
    setParentNode(TransformOwner);
  }
  TransformOwner = owner;
  if (owner) {
    // The node takes over the new owner's camera space flag; detaching leaves the flag as it was.
    setCameraSpaceFlag(owner->CameraSpaceFlag);
    owner->Dependants.insert(this);
  }
  flagLocalTransformDirty();
}

// Parent and the parent's mParentOf set change together, so a parent can find every node that
// points to it.
void enTransform::setParentNode(enTransform* parent) {
  if (Parent == parent) return;
  if (Parent) Parent->mParentOf.erase(this);
  Parent = parent;
  if (Parent) Parent->mParentOf.insert(this);
}

void enTransform::lua_setParent(enTransform* t) {
  setParentNode(t);
}

D3DXMATRIX* enTransform::getVisualizationTransform(D3DXMATRIX* out, int identityBase,
                                                   int landRegion, unsigned long x, unsigned long y,
                                                   int noRotation) {
  if (identityBase)
    D3DXMatrixIdentity(out);
  else
    getWorldTransform(out);
  // Overwrites the upper 3x3 part only, so the translation survives. It comes before the scaling,
  // which would otherwise be wiped out too.
  if (noRotation) {
    out->_11 = 1, out->_12 = 0, out->_13 = 0;
    out->_21 = 0, out->_22 = 1, out->_23 = 0;
    out->_31 = 0, out->_32 = 0, out->_33 = 1;
  }
  const float* s = ShadingGroup.scale;
  if (s[0] != 1.0f || s[1] != 1.0f || s[2] != 1.0f) {
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, s[0], s[1], s[2]);
    // Scaling is multiplied from the left, so it acts in the node's own axes and leaves its
    // position alone.
    D3DXMatrixMultiply(out, &scaling, out);
  }
  D3DXMATRIX view, projection;
  if (landRegion) {
    sceneHooks()->landRegionCamera(x, y, &view, &projection);
    if (TransformOwner) {
      D3DXMATRIX owner;
      TransformOwner->getWorldTransform(&owner);
      // Takes the owner's height out, so the result is measured from the owner's level.
      out->_42 -= owner._42;
    }
  } else {
    sceneHooks()->viewMatrix(&view);
    sceneHooks()->projectionMatrix(&projection);
  }
  // A node with the camera space flag set skips the view matrix and receives the projection alone.
  if (CameraSpaceFlag == 0) D3DXMatrixMultiply(out, out, &view);
  D3DXMatrixMultiply(out, out, &projection);
  return out;
}

void enTransform::orientFacing(const D3DXVECTOR3& facing, const D3DXVECTOR3& up) {
  setLocalOrientation(facing.x, facing.y, facing.z, up.x, up.y, up.z);
}

namespace {
// The height where the vertical line through (x, z) meets the plane of a, b, c.
float planeHeight(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, float x,
                  float z) {
  // Solves the plane equation for y. With a (0,0,0), b (1,1,0) and c (0,0,1) the normal is
  // (1,-1,0), so x = 0.5 gives height 0.5. A nearly vertical plane has no usable answer, and the
  // height of a is returned instead of dividing by almost zero.
  const D3DXVECTOR3 n = cross(b - a, c - a);
  if (std::fabs(n.y) < 1e-6f) return a.y;
  return a.y - (n.x * (x - a.x) + n.z * (z - a.z)) / n.y;
}
// The winding of the contact points may give a normal pointing down; flipping it keeps two such
// normals from cancelling when they are added.
D3DXVECTOR3 upward(D3DXVECTOR3 n) {
  return n.y < 0 ? -n : n;
}
}  // namespace

void enTransform::setLocalOrientationLandRelative(const D3DXVECTOR3* target, const D3DXVECTOR3*) {
  enSceneHooks* hooks = sceneHooks();
  D3DXVECTOR3 p;
  getWorldPosition(&p);
  // Without a target the node faces along +z.
  D3DXVECTOR3 d = target ? normalised(*target - p) : D3DXVECTOR3(0, 0, 1);
  const D3DXVECTOR3 yAxis(0, 1, 0);
  // Modes 4 and 5 aim straight at the target, pitch included, and never touch the position.
  if (OrientationMode == 4 || OrientationMode == 5) {
    const D3DXVECTOR3 r = normalised(cross(yAxis, d));
    orientFacing(d, cross(d, r));
    return;
  }
  p.y = hooks->fallLevel(p.x, p.z);
  setLocalPosition(&p);
  D3DXVECTOR3 n = yAxis;
  if (OrientationMode == 1) {
    const D3DXVECTOR3 n0 = hooks->landNormal(p.x, p.z);
    const D3DXVECTOR3 flat = normalised(D3DXVECTOR3(d.x, 0, d.z));
    const D3DXVECTOR3 a = normalised(cross(flat, yAxis));
    // Tilts the node to the ground normal at its centre before the contact points are asked for,
    // because the hook is given this node.
    orientFacing(normalised(cross(n0, a)), n0);
    D3DXVECTOR3 c[4];
    const int count = hooks->contactPoints(this, c);
    if (count >= 3) {
      for (int i = 0; i < count && i < 4; ++i) c[i].y = hooks->fallLevel(c[i].x, c[i].z);
      const D3DXVECTOR3 n1 = upward(normalised(cross(c[1] - c[0], c[2] - c[1])));
      n = n1;
      float height = planeHeight(c[0], c[1], c[2], p.x, p.z);
      if (count >= 4) {
        // Four points are split into the triangles 0-1-2 and 0-2-3. The tilt is the mean of their
        // normals, and the height is the larger of the two planes at the centre.
        const D3DXVECTOR3 n2 = upward(normalised(cross(c[2] - c[0], c[3] - c[2])));
        n = normalised(n1 + n2);
        height = std::max(height, planeHeight(c[0], c[2], c[3], p.x, p.z));
      }
      p.y = height;
      setLocalPosition(&p);
    } else {
      n = n0;
    }
  }
  const D3DXVECTOR3 flat = normalised(D3DXVECTOR3(d.x, 0, d.z));
  const D3DXVECTOR3 a = normalised(cross(flat, yAxis));
  // The direction is rebuilt perpendicular to n while keeping the heading: on level ground (0,0,1)
  // comes back as (0,0,1).
  orientFacing(normalised(cross(n, a)), n);
}

void enTransform::setMaterialAll(const D3DMATERIAL8& material) {
  // The pass groups are copies made by setRenderType, so a later change has to be written to them
  // as well.
  ShadingGroup.material = material;
  if (PassShadingGroups)
    for (int i = 0; i < 3; ++i) PassShadingGroups[i].material = material;
}

void enTransform::setMaterialTypeAll(EN_MATERIAL_TYPE type) {
  ShadingGroup.materialType = type;
  if (PassShadingGroups)
    for (int i = 0; i < 3; ++i) PassShadingGroups[i].materialType = type;
}

void enTransform::setRenderType(int type) {
  RenderType = type;
  // The groups are made once and kept when the type changes back.
  if (type != 1 || PassShadingGroups) return;
  PassShadingGroups = new enShadingGroup[3];
  for (int i = 0; i < 3; ++i) {
    PassShadingGroups[i] = ShadingGroup;
    if (ShadingGroup.boneCount > 0) {
      // Each pass group gets its own bone array, so filling one for its land patch does not
      // overwrite another's.
      mPassBones[i] = new D3DMATRIX[ShadingGroup.boneCount];
      PassShadingGroups[i].boneMatrices = mPassBones[i];
    }
  }
}

void enTransform::setDeathFlag(int value) {
  DeathFlag = value;
  if (value == 1) {
    flushCommandsList();
    removeAllEffects();
  }
}

float* enTransform::interpolatedMember(unsigned long member) {
  switch (member) {
    case kMemberTransparency:
      return &ShadingGroup.material.Emissive.a;
    case kMemberScaleX:
    case kMemberScaleY:
    case kMemberScaleZ:
      // Selectors 1 to 3 map to scale[0] to scale[2].
      return &ShadingGroup.scale[member - kMemberScaleX];
    case kMemberAmbientAlpha:
      return &ShadingGroup.material.Ambient.a;
    case kMemberEmissiveRed:
      return &ShadingGroup.material.Emissive.r;
    case kMemberEmissiveGreen:
      return &ShadingGroup.material.Emissive.g;
    case kMemberEmissiveBlue:
      return &ShadingGroup.material.Emissive.b;
    default:
      return nullptr;
  }
}

}  // namespace Windows
