// What the scene calls above itself, as one record: the effects library's
// factory and geometry builders, the 3D view's collision probe, and the
// editor's river writer. An empty field (or a finder that finds nothing) gives
// the inert answer its comment names.
#pragma once

#include <functional>

#include "dx8/core/d3dx8math.h"
#include "platform/base/hooks.h"

namespace Windows {

class enEffect;
class enEffectsFactory;
class enBoxGeometryHooks;
class enGeometryShapes;
class enMeshInstance;

struct SceneHooks {
  // The effects factory (effectsFactory()); none: nothing is created.
  std::function<enEffectsFactory*()> effectsFactory = {};
  // The bounding boxes' debug geometry and static-mesh hits
  // (boxGeometryHooks()); none: a box shows nothing and no mesh is hit.
  std::function<enBoxGeometryHooks*()> boxGeometry = {};
  // The geometry shape builders (geometryShapes()); none: nothing is built.
  std::function<enGeometryShapes*()> geometryShapes = {};
  // getFallLevel's probe: the collidable object nearest to the upper end
  // that the segment from `from` to `to` meets, `model` excepted; true with
  // the hit point in out. Empty: nothing is hit.
  std::function<bool(enMeshInstance* model, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                     D3DXVECTOR3* out)>
      mapCollisionProbe = {};
  // Writes a river's static mesh (the chunk format of
  // enStaticMesh::saveToStream) into the named file, created anew. Empty: no
  // mesh is written.
  std::function<bool(enEffect* river, const char* path)> riverMeshSaver = {};
};

SceneHooks installSceneHooks(SceneHooks hooks);
const SceneHooks& installedSceneHooks();
void listHooks(const SceneHooks& hooks, Quarn::HookList& list);
using ScopedSceneHooks = Quarn::ScopedHooks<SceneHooks, &installSceneHooks>;

}  // namespace Windows
