// Random creation, killing, detaching, re-attaching, owner changes, removal
// and commands over many frames: every node is freed at the end, no count
// goes below zero, and (under AddressSanitizer) nothing is touched after it
// was freed.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "scene_fakes.h"

namespace scenetest {
namespace {

using StressTest = SceneTest;

void collect(enTransform* n, std::vector<enTransform*>* out) {
  out->push_back(n);
  for (enEffect* e : n->effects()) collect(e, out);
}

bool holds(enTransform* n, enTransform* other) {
  std::vector<enTransform*> below;
  collect(n, &below);
  return std::find(below.begin(), below.end(), other) != below.end();
}

bool carries(enTransform* above, enTransform* n) {
  for (enTransform* o = above; o; o = o->getTransformOwner())
    if (o == n) return true;
  return false;
}

void runScene(unsigned seed, FakeHooks& hooks) {
  LogCapture log;
  const int liveBefore = LiveCounter::live;
  registerScript(kTestSet, 2, {{.type = kTimer, .wait = 1, .time = 0.05f}}, 1);
  registerScript(kTestSet, 3, {{.type = 107, .wait = 1}}, 1);
  registerScript(kTestSet, 4,
                 {{.type = kSpawner}, {.type = kTimer, .wait = 1, .time = 0.03f}, {.type = kDummy}},
                 1);
  registerScript(kTestSet, 5,
                 {{.type = 15}, {.type = kTimer, .wait = 1, .time = 0.02f}, {.type = 164}}, 0);

  std::mt19937 random(seed);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  std::vector<enEffect*> roots;
  for (int i = 0; i < 6; ++i) {
    auto* r = new RecordingEffect;
    r->ScriptSetIndex = kTestSet;
    roots.push_back(r);
  }
  auto all = [&] {
    std::vector<enTransform*> nodes;
    for (enEffect* r : roots) collect(r, &nodes);
    for (enTransform* w : std::vector<enTransform*>(hooks.world)) collect(w, &nodes);
    return nodes;
  };

  for (int frame = 0; frame < 10000; ++frame) {
    std::vector<enTransform*> nodes = all();
    enTransform* n = nodes[pick(nodes.size())];
    switch (pick(9)) {
      case 0: {  // create
        const int types[] = {kDummy, kTimer, kSpawner, kBusy};
        enEffectParameters p{};
        p.time = 0.01f * static_cast<float>(pick(20));
        n->apiAddEffect(EN_EFFECT_TYPE{types[pick(4)]}, &p);
        if (enEffect* e = n->effects().empty() ? nullptr : n->effects().front()) {
          e->ScriptSetIndex = pick(2) ? kTestSet : 0;
          if (pick(4) == 0) e->LifeTime = 0.01f * static_cast<float>(pick(50));
        }
        break;
      }
      case 1:  // kill
        if (pick(2))
          n->lua_destroy();
        else
          n->apiAddEffect(EN_EFFECT_TYPE{17}, nullptr);
        break;
      case 2:  // detach into the world
        n->apiAddEffect(EN_EFFECT_TYPE{pick(2) ? 15 : 16}, nullptr);
        break;
      case 3:  // re-attach to the parent (never below itself: lists hold references)
        if (n->getParent() && !carries(n->getParent(), n) && !holds(n, n->getParent()))
          n->apiAddEffect(EN_EFFECT_TYPE{pick(2) ? 164 : 165}, nullptr);
        break;
      case 4: {  // owner change under a root
        enEffect* r = roots[pick(roots.size())];
        if (n != r && !carries(r, n) && n->getTransformOwner() && n->ActiveCommandsCount == 0)
          n->setTransformOwner(r);
        break;
      }
      case 5: {  // removal by the holder
        enTransform* holder = nodes[pick(nodes.size())];
        if (!holder->effects().empty()) {
          auto it = holder->effects().begin();
          std::advance(it, pick(holder->effects().size()));
          holder->apiRemoveEffect(*it);
        }
        break;
      }
      case 6:
      case 7: {  // commands, fire commands holding their target
        // Fire commands aim at the roots: a node aiming at itself or at a node
        // that aims back would hold itself alive by design.
        enCommandData c = command(2 + static_cast<int>(pick(4)), roots[pick(roots.size())]);
        n->apiExecuteCommand(&c, 0);
        break;
      }
      default: {  // a frame
        const float dt = 0.001f + 0.01f * static_cast<float>(pick(3));
        for (enEffect* r : roots) r->apiUpdate(dt);
        // The world holds each node while it updates it.
        std::vector<enTransform*> world = hooks.world;
        for (enTransform* w : world) w->AddRef();
        for (enTransform* w : world)
          if (w->apiUpdate(dt) == kDeadResult) hooks.removeTransform(w);
        for (enTransform* w : world) w->Release();
        break;
      }
    }
  }
  for (enEffect* r : roots) r->resetEffectsAndScripts();
  for (enTransform* w : std::vector<enTransform*>(hooks.world)) w->resetEffectsAndScripts();
  hooks.clearWorld();
  for (enEffect* r : roots) {
    EXPECT_EQ(r->mRefCount, 1u);
    r->Release();
  }
  EXPECT_EQ(LiveCounter::live, liveBefore);
  EXPECT_FALSE(log.Has("ActiveCommandsCount >= decBy"));
}

TEST_F(StressTest, RandomSceneLife) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    runScene(seed, hooks);
  }
}

}  // namespace
}  // namespace scenetest
