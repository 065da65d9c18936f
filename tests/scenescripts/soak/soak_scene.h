// A small battlefield for running built-in scripts on real effects: the
// effects factory over a synthetic map, a world list that updates what the
// scripts detach, unit models over a generated skeleton with every bone kind
// the scripts address, a camera, and the nodes that carry each script set.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "effects/factory/effectsfactory.h"
#include "effects/geometry/geometrybuilder.h"
#include "effects_hooks.h"
#include "engine/base/timer.h"
#include "geometry_fixture.h"
#include "mesh_fake.h"
#include "platform/settings/profile.h"
#include "scene/camera/camera.h"
#include "scene/node/effect.h"
#include "scene/units/meshinstance.h"
#include "settings_env.h"

namespace soak {

using namespace Windows;

// Three turrets with a gun and a fire spot each, two
// weapon bays, a rotor, a shadow-reach bone, a track and a spinner; 32
// animations over two key poses.
inline std::string modelText() {
  std::string text = R"(
bone root - 0 0 0 0
bone hull root 1 0 1 0
bone turret1 hull 3 -1 2 0
bone gun1 turret1 4 -1 2 1
bone spot1 gun1 5 -1 2 3
bone turret2 hull 3 1 2 0
bone gun2 turret2 4 1 2 1
bone spot2 gun2 5 1 2 3
bone turret3 hull 3 0 2 -1
bone gun3 turret3 4 0 2 -2
bone spot3 gun3 5 0 2 -3
bone bay1 hull 6 -1 0 0
bone bay2 hull 6 1 0 0
bone rotor hull 2 0 3 -2
bone reach hull 7 0 0 4
bone track hull 11 0 0 0
bone fan hull 12 0 3 -3
box hull 0 1 0 4 1 6
box turret1 -1 2 0 1 1 1
keys 2
pose 1 turret1 10 0 0
)";
  for (int id = 0; id < static_cast<int>(EN_ANIMATION_TYPE_COUNT); ++id)
    text += "anim " + std::to_string(id) + " 0 1\n";
  return text;
}

// The synthetic map with a world: top-level nodes are held (one reference)
// and updated each frame; bones and fire spots are the models' own.
class SoakWorld : public geometrytest::SyntheticMap {
 public:
  ~SoakWorld() override { clear(); }

  bool feedTree(enTransform* node) override {
    if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) {
      node->AddRef();
      nodes.push_back(node);
    }
    return true;
  }
  void removeTransform(enTransform* node) override {
    auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it == nodes.end()) return;
    nodes.erase(it);
    node->Release();
  }
  bool removeEffectsOfParent(enTransform* parent, EN_EFFECT_TYPE type) override {
    for (enTransform* n : nodes) {
      auto* e = dynamic_cast<enEffect*>(n);
      if (e && e->getParent() == parent && (type == 0 || e->getType() == type)) e->setDeathFlag(1);
    }
    return true;
  }
  enEffect* findEffectOfParent(enTransform* parent, EN_EFFECT_TYPE type) override {
    for (enTransform* n : nodes) {
      auto* e = dynamic_cast<enEffect*>(n);
      if (e && e->getParent() == parent && e->getType() == type) return e;
    }
    return nullptr;
  }
  void findEffectsByClassIDAndMaxDistance(EN_CLASS_ID id, const D3DXVECTOR3& at, float distance,
                                          std::vector<enTransform*>* out) override {
    for (enTransform* n : nodes) {
      if (n->getClassID() != id) continue;
      D3DXVECTOR3 p;
      n->getWorldPosition(&p);
      const D3DXVECTOR3 d = p - at;
      if (D3DXVec3Length(&d) <= distance) out->push_back(n);
    }
  }
  enTransform* activeCamera() override { return camera; }
  enTransform* findFreeFireSpot(enTransform* model) override {
    return meshInstanceFreeFireSpot(model);
  }
  enTransform* getBone(enTransform* model, int kind, int index) override {
    return meshInstanceBone(model, kind, index);
  }
  int modelIntersection(enTransform* model, D3DXVECTOR3* out, const D3DXVECTOR3& a,
                        const D3DXVECTOR3& b) override {
    return meshInstanceIntersection(model, out, a, b);
  }
  bool bonePose(enTransform* model, unsigned index, D3DXMATRIX* out) override {
    return meshInstanceBonePose(model, index, out);
  }

  // One frame of dt for every top-level node; dead ones leave the world.
  void frame(float dt) {
    enTimer::m_lastFrameDelta = dt;
    enTimer::m_lastFrameTime += dt;
    std::vector<enTransform*> now(nodes.begin(), nodes.end());
    for (enTransform* n : now) n->AddRef();
    for (enTransform* n : now) {
      if (std::find(nodes.begin(), nodes.end(), n) == nodes.end()) continue;
      if (n->apiUpdate(dt) == kDeadResult) removeTransform(n);
    }
    for (enTransform* n : now) n->Release();
  }

  // Every top-level node and everything below it: no command running or
  // queued.
  bool idle() const {
    for (enTransform* n : nodes)
      if (!treeIdle(n)) return false;
    return true;
  }
  static bool treeIdle(enTransform* n) {
    if (n->ActiveCommandsCount != 0 || n->Script || !n->CommandQueue.empty()) return false;
    if (auto* model = dynamic_cast<enMeshInstance*>(n))
      for (enBoneTransform* bone : model->Bones)
        if (!treeIdle(bone)) return false;
    for (enEffect* e : n->effects())
      if (!treeIdle(e)) return false;
    return true;
  }
  // The first node (depth first) still running or holding a command.
  static std::string busyNode(enTransform* n) {
    auto name = [](enTransform* t) {
      auto* e = dynamic_cast<enEffect*>(t);
      return "class " + std::to_string(t->getClassID()) + " type " +
             std::to_string(e ? static_cast<int>(e->getType()) : -1) + " set " +
             std::to_string(t->ScriptSetIndex) + " command " +
             std::to_string(static_cast<int>(t->CurrentCommand.Type)) + " step " +
             std::to_string(t->StepIndex) + " wait " + std::to_string(t->WaitValue);
    };
    if (n->Script || !n->CommandQueue.empty()) return name(n);
    if (auto* model = dynamic_cast<enMeshInstance*>(n))
      for (enBoneTransform* bone : model->Bones)
        if (std::string b = busyNode(bone); !b.empty()) return b;
    for (enEffect* e : n->effects())
      if (std::string b = busyNode(e); !b.empty()) return b;
    return n->ActiveCommandsCount != 0 ? name(n) + " (count only)" : "";
  }
  std::string busy() const {
    for (enTransform* n : nodes)
      if (std::string b = busyNode(n); !b.empty()) return b;
    return "";
  }

  // Releases every held node: death flag first, so effects let go.
  void clear() {
    std::list<enTransform*> held;
    held.swap(nodes);
    for (enTransform* n : held) n->setDeathFlag(1);
    for (enTransform* n : held) n->Release();
  }

  std::list<enTransform*> nodes;
  enTransform* camera = nullptr;
};

// Installs the settings, the world and the real effects factory, and builds
// the whole script table; restores all of it.
class SoakTest : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    enVelkorProfile::WriteInt("Misc", "ShowAI", 0);
    setSceneHooks(&world);
    factory = createEffectsFactory();
    for (enScriptSet& s : enTransform::ScriptSets) s.clear();
    enTransform::InitializeScriptSets();
    enTimer::m_lastFrameTime = 0;
    enTimer::m_lastFrameDelta = 0;
    enTimer::TimeScale = 1;
    mesh = scenetest::makeMesh(modelText());
  }
  void TearDown() override {
    world.clear();
    world.camera = nullptr;
    if (mesh) mesh->Release();
    for (enScriptSet& s : enTransform::ScriptSets) s.clear();
    deleteEffectsFactory();
    setSceneHooks(nullptr);
    enTimer::m_lastFrameDelta = 0;
    SettingsTest::TearDown();
  }

  enEffectsCreationParameters description(int type) {
    enEffectsCreationParameters d;
    factory->getEffectDescription(EN_EFFECT_TYPE{type}, &d);
    return d;
  }

  // A unit model of the effect type over the generated mesh (or the one
  // given), in the world.
  enMeshInstance* model(int type, float x, float z, enRigidSkinnedMesh* over = nullptr) {
    D3DXVECTOR3 at(x, world.fallLevel(x, z), z);
    auto* m = new enMeshInstance(over ? over : mesh, &at,
                                 1000 + static_cast<unsigned long>(world.nodes.size()),
                                 static_cast<unsigned long>(type));
    world.feedTree(m);
    m->Release();
    return m;
  }

  SoakWorld world;
  effectstest::EffectsHooks effectsHooks;
  enTableEffectsFactory* factory = nullptr;
  enRigidSkinnedMesh* mesh = nullptr;
};

}  // namespace soak
