// Node-level effect types and the child-effect list.
#include <gtest/gtest.h>

#include <functional>

#include "scene_fakes.h"

namespace scenetest {
namespace {

using NodeEffectsTest = SceneTest;

// A node carried by an owner, a target and a parent, with a few children.
struct Scene {
  // Builds the starting state that every case relies on: the node stands 1 along x from an owner
  // at 10, so at world x 11, and is both carried by the owner and on its effect list. The parent
  // stands apart at z = 5 and is linked only where a case does so.
  explicit Scene(FakeHooks& h) : hooks(h) {
    owner = new enDummyEffect;
    owner->setLocalPosition(10, 0, 0);
    node = new RecordingEffect;
    node->setType(EN_EFFECT_TYPE{kDummy});
    node->setLocalPosition(1, 0, 0);
    node->setTransformOwner(owner);
    // The list takes a second reference. Cases that remove the node from the owner can still
    // inspect it through the scene's own one.
    owner->apiAddEffect(node);  // the scene keeps its own reference too
    target = new RecordingEffect;
    parent = new RecordingEffect;
    parent->setLocalPosition(0, 0, 5);
    // Types that act on the command's target read it from the current command, so no command has
    // to be run for them.
    node->CurrentCommand.Target = target;
  }
  ~Scene() {
    // The command's pointer is cleared first, then the fake world is emptied, and only then are
    // the nodes released, the carried node before its owner.
    node->CurrentCommand.Target = nullptr;
    hooks.clearWorld();
    node->Release();
    owner->Release();
    target->Release();
    parent->Release();
  }
  // Adds an effect of the given type below the node. The list's reference is the only one left on
  // return, so the pointer is good just as long as the child stays on the list. The latest child
  // of a type is found at index 0.
  RecordingEffect* child(int type) {
    auto* e = new RecordingEffect;
    e->setType(EN_EFFECT_TYPE{type});
    node->apiAddEffect(e);
    e->Release();
    return e;
  }

  // The hooks belong to the fixture and outlive the scene, so what a case sets in them is still
  // there for the next one unless it is reset.
  FakeHooks& hooks;
  enDummyEffect* owner;
  RecordingEffect* node;
  RecordingEffect* target;
  RecordingEffect* parent;
};

D3DXVECTOR3 worldPos(enTransform* n) {
  D3DXVECTOR3 p;
  n->getWorldPosition(&p);
  return p;
}

struct Case {
  int type;
  // Runs after the scene is built and before the effect is added. The default does nothing, for
  // types that need no preparation.
  std::function<void(Scene&, enEffectParameters&)> setUp = [](Scene&, enEffectParameters&) {};
  // Receives what apiAddEffect returned. Scripts use that value to wait, so many cases check it: 0
  // for nothing to wait on, a special constant, or the address of an effect.
  std::function<void(Scene&, enAddResult)> check;
};

TEST_F(NodeEffectsTest, EveryReservedType) {
  // clang-format off
  const Case cases[] = {
      {.type = 15,
       .check = [](Scene& s, enAddResult r) {
         // Type 15 cuts the node loose completely: no owner, off the owner's list and into the
         // world tree. The parent link survives, which lets a later attach find its way back, and
         // the placement is kept by turning 10 + 1 into a world x of 11.
         EXPECT_EQ(r, 0u);
         EXPECT_EQ(s.node->getTransformOwner(), nullptr);
         EXPECT_EQ(s.node->getParent(), s.owner);
         EXPECT_EQ(s.owner->isEffectPresent(s.node), 0);
         EXPECT_TRUE(s.hooks.inWorld(s.node));
         EXPECT_FLOAT_EQ(worldPos(s.node).x, 11);
       }},
      {.type = 16,
       .check = [](Scene& s, enAddResult) {
         // Type 16 drops only the transform link. The node enters the world tree but stays on the
         // owner's effect list.
         EXPECT_EQ(s.node->getTransformOwner(), nullptr);
         EXPECT_EQ(s.owner->isEffectPresent(s.node), 1);
         EXPECT_TRUE(s.hooks.inWorld(s.node));
       }},
      {.type = 17, .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.node->DeathFlag, 1); }},
      {.type = 23,
       .setUp = [](Scene&, enEffectParameters& p) {
         p.animation = 4, p.nextAnimation = 5, p.animationTime = 0.5f, p.animationRepeat = 2;
       },
       .check = [](Scene& s, enAddResult r) {
         // The special value tells the script to wait for the animation and not for a child
         // effect.
         EXPECT_EQ(r, kWaitAnimation);
         const enAnimationState& a = s.node->Animation;
         EXPECT_EQ(a.CurrentAnimation, 4);
         EXPECT_EQ(a.DefaultAnimation, 5);
         EXPECT_FLOAT_EQ(a.AnimationTime, 0.5f);
         EXPECT_EQ(a.AnimationRepeats, 2);
       }},
      {.type = 24,
       .setUp = [](Scene& s, enEffectParameters&) {
         // Both fields get values other than 0 first, otherwise a reset would not show.
         s.node->Animation.CurrentAnimation = 3, s.node->Animation.AnimationTime = 2;
       },
       .check = [](Scene& s, enAddResult) {
         EXPECT_EQ(s.node->Animation.CurrentAnimation, 0);
         EXPECT_EQ(s.node->Animation.AnimationTime, 0);
       }},
      {.type = 25,
       .setUp = [](Scene& s, enEffectParameters& p) { s.child(13), p.emitterEffectType = 13; },
       .check = [](Scene& s, enAddResult r) {
         // Type 25 leaves the flags at 1, while type 27 further down leaves 3 on the same kind of
         // child and also returns the child's address so that a script can wait on it.
         EXPECT_EQ(static_cast<RecordingEffect*>(s.node->apiFindEffect(EN_EFFECT_TYPE{13}, 0))->particleFlags, 1u);
       }},
      {.type = 27,
       .setUp = [](Scene& s, enEffectParameters& p) { s.child(13), p.emitterEffectType = 13; },
       .check = [](Scene& s, enAddResult r) {
         auto* e = static_cast<RecordingEffect*>(s.node->apiFindEffect(EN_EFFECT_TYPE{13}, 0));
         EXPECT_EQ(e->particleFlags, 3u);
         EXPECT_EQ(r, reinterpret_cast<enAddResult>(e));
       }},
      {.type = 28, .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.node->Flags, 2); }},
      {.type = 29,
       .setUp = [](Scene& s, enEffectParameters&) { s.node->Flags = 0; },
       .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.node->Flags, 1); }},
      {.type = 30,
       .setUp = [](Scene& s, enEffectParameters& p) {
         // Two children of the same type show that only the first match is killed. The 77 is an
         // arbitrary mark that must come back unchanged as the result.
         s.child(33), s.child(33), p.targetEffectType = 33, s.node->WaitValue = 77;
       },
       .check = [](Scene& s, enAddResult r) {
         EXPECT_EQ(r, 77u);
         EXPECT_EQ(s.node->apiFindEffect(EN_EFFECT_TYPE{33}, 0)->DeathFlag, 1);
         EXPECT_EQ(s.node->apiFindEffect(EN_EFFECT_TYPE{33}, 1)->DeathFlag, 0);
         // The mark belongs to no real wait, so it is cleared before the scene is taken down.
         s.node->WaitValue = 0;
       }},
      // Three below the host, one nested inside another effect.
      {.type = 31,
       .setUp = [](Scene& s, enEffectParameters& p) {
         // Two direct children and one inside a holder of another type make three matches, the
         // last of which only a search through all levels can reach.
         s.child(33), s.child(33);
         RecordingEffect* holder = s.child(34);
         auto* nested = new RecordingEffect;
         nested->setType(EN_EFFECT_TYPE{33});
         holder->apiAddEffect(nested);
         nested->Release();
         p.targetEffectType = 33;
       },
       .check = [](Scene& s, enAddResult) {
         unsigned long n = 0;
         int killed = 0;
         for (unsigned long i = 0;; ++i) {
           // The search counts its argument down by reference, so it gets a fresh copy and i stays
           // intact. With three matches i = 0, 1 and 2 each find one and i = 3 returns null, which
           // ends the loop.
           n = i;
           enEffect* e = s.node->apiFindEffectDepthSearch(EN_EFFECT_TYPE{33}, n);
           if (!e) break;
           // Killed effects are still on their lists here, because no update has run to remove
           // them, so their flags can be added up.
           killed += e->DeathFlag;
         }
         EXPECT_EQ(killed, 3);
       }},
      {.type = 51,
       .setUp = [](Scene& s, enEffectParameters& p) { s.child(35), p.addEffectType = 35; },
       .check = [](Scene& s, enAddResult r) {
         EXPECT_EQ(r, reinterpret_cast<enAddResult>(s.node->apiFindEffect(EN_EFFECT_TYPE{35}, 0)));
       }},
      {.type = 101,
       .setUp = [](Scene& s, enEffectParameters& p) { p.targetEffectType = 35; },
       .check = [](Scene&, enAddResult r) { EXPECT_EQ(r, 0u); }},
      {.type = 107, .check = [](Scene&, enAddResult r) { EXPECT_EQ(r, kWaitChildren); }},
      {.type = 112, .check = [](Scene&, enAddResult r) { EXPECT_EQ(r, 0u); }},
      {.type = 425, .check = [](Scene&, enAddResult r) { EXPECT_EQ(r, 0u); }},
      {.type = 163,
       .setUp = [](Scene& s, enEffectParameters&) { s.node->lua_setParent(s.parent); },
       .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.node->CurrentCommand.Target, s.parent); }},
      {.type = 164,
       .setUp = [](Scene& s, enEffectParameters&) {
         // An attach needs a detached node, so type 15 runs first. The count is raised after that,
         // so it sits on the free node and not on the old owner.
         s.node->apiAddEffect(EN_EFFECT_TYPE{15}, nullptr);
         s.node->incActiveCommandsCount(1);
         s.node->lua_setParent(s.parent);
       },
       .check = [](Scene& s, enAddResult) {
         // Type 164 undoes type 15, but onto whatever the parent is now: the node gets owner and
         // list entry there, brings its active count of 1 along and leaves the world tree.
         EXPECT_EQ(s.node->getTransformOwner(), s.parent);
         EXPECT_EQ(s.parent->isEffectPresent(s.node), 1);
         EXPECT_EQ(s.parent->ActiveCommandsCount, 1u);
         // The parent is at x = 0, so the local x must have been rewritten from 11 - 0 for the
         // node to stay where it was.
         EXPECT_FLOAT_EQ(worldPos(s.node).x, 11);
         EXPECT_FALSE(s.hooks.inWorld(s.node));
         // Takes the count raised by hand off the node and the parent again before the scene ends.
         s.node->decActiveCommandsCountOnTree(1);
       }},
      {.type = 165,
       .setUp = [](Scene& s, enEffectParameters&) {
         // Type 165 is the counterpart of 16 as 164 is of 15. It sets the transform owner and
         // keeps the placement, but does not put the node on the parent's effect list.
         s.node->apiAddEffect(EN_EFFECT_TYPE{16}, nullptr);
         s.node->lua_setParent(s.parent);
       },
       .check = [](Scene& s, enAddResult) {
         EXPECT_EQ(s.node->getTransformOwner(), s.parent);
         EXPECT_EQ(s.parent->isEffectPresent(s.node), 0);
         EXPECT_FLOAT_EQ(worldPos(s.node).x, 11);
       }},
      {.type = 173,
       .setUp = [](Scene& s, enEffectParameters&) { s.node->lua_setParent(s.owner); },
       .check = [](Scene& s, enAddResult) {
         // Type 173 moves the node between effect lists and changes its parent to the target. The
         // transform owner stays, so the node is listed under one object while being carried by
         // another.
         EXPECT_EQ(s.owner->isEffectPresent(s.node), 0);
         EXPECT_EQ(s.target->isEffectPresent(s.node), 1);
         EXPECT_EQ(s.node->getParent(), s.target);
         EXPECT_EQ(s.node->getTransformOwner(), s.owner);
       }},
      {.type = 174,
       .setUp = [](Scene& s, enEffectParameters&) { s.hooks.fireSpot = s.parent; },
       .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.node->getParent(), s.parent); }},
      {.type = 189,
       .setUp = [](Scene& s, enEffectParameters&) { s.node->CurrentCommand.EffectHost = s.parent; },
       .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.node->CurrentCommand.EffectHost, s.node); }},
      {.type = 218,
       .setUp = [](Scene& s, enEffectParameters& p) { p.commandType = 6, s.target->ScriptSetIndex = kTestSet; },
       .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.target->CurrentCommand.Type, 6); }},
      {.type = 219,
       .setUp = [](Scene& s, enEffectParameters& p) { s.node->CurrentCommand.Value = 9, p.divisor = 3; },
       .check = [](Scene& s, enAddResult) { EXPECT_FLOAT_EQ(s.node->CurrentCommand.Value, 3); }},
      {.type = 220,
       .setUp = [](Scene& s, enEffectParameters&) {
         // The target needs a script set that knows command 14, or the command would not show up
         // as its current one.
         s.node->CurrentCommand.Value = 2, s.target->ScriptSetIndex = kTestSet;
       },
       .check = [](Scene& s, enAddResult) {
         EXPECT_EQ(s.target->CurrentCommand.Type, 14);
         // The value is handed on with 0.0001 added, so 2 arrives as 2.0001.
         EXPECT_FLOAT_EQ(s.target->CurrentCommand.Value, 2.0001f);
       }},
      {.type = 276,
       .setUp = [](Scene& s, enEffectParameters& p) { s.node->CurrentCommand.SurfaceKind = 2, p.bySurface[2] = 36; },
       .check = [](Scene& s, enAddResult) { EXPECT_NE(s.node->apiFindEffect(EN_EFFECT_TYPE{36}, 0), nullptr); }},
      {.type = 279,
       .setUp = [](Scene& s, enEffectParameters& p) {
         // The child gets the script set and the node does not matter here: the command must land
         // on the child while the node's own current command stays 0.
         s.child(37)->ScriptSetIndex = kTestSet, p.targetEffectType = 37, p.commandType = 6;
       },
       .check = [](Scene& s, enAddResult) {
         EXPECT_EQ(s.node->apiFindEffect(EN_EFFECT_TYPE{37}, 0)->CurrentCommand.Type, 6);
         EXPECT_EQ(s.node->CurrentCommand.Type, 0);
       }},
      {.type = 280,
       .setUp = [](Scene& s, enEffectParameters& p) {
         // The label is put inside another child, one level below where apiFindEffect looks, so
         // the effect has to search in depth to write the amount. HexX carries the number, 250,
         // which becomes the text $250.
         s.child(34), p.targetEffectType = 38, s.node->CurrentCommand.HexX = 250;
         auto* label = new RecordingEffect;
         label->setType(EN_EFFECT_TYPE{38});
         s.node->apiFindEffect(EN_EFFECT_TYPE{34}, 0)->apiAddEffect(label);
         label->Release();
       },
       .check = [](Scene& s, enAddResult) {
         // The counter is taken by reference, so it has to be a variable. At 0 it asks for the
         // first match.
         unsigned long n = 0;
         EXPECT_EQ(static_cast<RecordingEffect*>(s.node->apiFindEffectDepthSearch(EN_EFFECT_TYPE{38}, n))->text, "$250");
       }},
      {.type = 288,
       .setUp = [](Scene& s, enEffectParameters& p) { s.child(39)->Age = 2, p.targetEffectType = 39, p.time = 1.5f; },
       .check = [](Scene& s, enAddResult) {
         enEffect* e = s.node->apiFindEffect(EN_EFFECT_TYPE{39}, 0);
         EXPECT_EQ(e->Suspended, 1);
         EXPECT_FLOAT_EQ(e->LifeTime, 3.5f);
       }},
      {.type = 370,
       .setUp = [](Scene& s, enEffectParameters&) { s.hooks.bone = s.parent, s.node->CurrentCommand.HexY = 4; },
       .check = [](Scene& s, enAddResult) {
         // The hook's node becomes the parent. The second number it was asked for is the command's
         // HexY, 4.
         EXPECT_EQ(s.node->getParent(), s.parent);
         EXPECT_EQ(s.hooks.boneAsked, (std::pair<int, int>{5, 4}));
       }},
      {.type = 375,
       .setUp = [](Scene& s, enEffectParameters&) { s.node->CurrentCommand.EffectType = EN_EFFECT_TYPE{40}; },
       .check = [](Scene& s, enAddResult r) {
         // The type to add comes from the current command and not from the parameters, so the
         // factory is asked for 40 and never for 375 itself.
         EXPECT_EQ(r, reinterpret_cast<enAddResult>(s.node->apiFindEffect(EN_EFFECT_TYPE{40}, 0)));
       }},
      {.type = 376,
       .setUp = [](Scene& s, enEffectParameters& p) { s.child(41), p.targetEffectType = 41, p.emissiveAlpha = 0.25f; },
       .check = [](Scene& s, enAddResult) {
         // Type 376 changes the child named by targetEffectType. Type 377 below it changes the
         // node itself.
         EXPECT_FLOAT_EQ(s.node->apiFindEffect(EN_EFFECT_TYPE{41}, 0)->getTransparency(), 0.25f);
       }},
      {.type = 377,
       .setUp = [](Scene&, enEffectParameters& p) { p.emissiveAlpha = 0.5f; },
       .check = [](Scene& s, enAddResult) { EXPECT_FLOAT_EQ(s.node->getTransparency(), 0.5f); }},
      {.type = 378,
       .setUp = [](Scene& s, enEffectParameters&) { s.hooks.camera = s.parent; },
       .check = [](Scene& s, enAddResult) {
         // The camera is now carried by the node, which stands at y = 0 and z = 0. It ends 10
         // above and 100 behind it, and its former z of 5 plays no part.
         EXPECT_EQ(s.parent->getTransformOwner(), s.node);
         EXPECT_FLOAT_EQ(worldPos(s.parent).y, 10);
         EXPECT_FLOAT_EQ(worldPos(s.parent).z, -100);
         // The camera is the scene's parent node and hangs on the node now, so it is taken off
         // before both are released.
         s.parent->setTransformOwner(nullptr);
       }},
      {.type = 379,
       .setUp = [](Scene& s, enEffectParameters&) { s.hooks.camera = s.parent; },
       .check = [](Scene& s, enAddResult) {
         // Here the camera stays free and the offset applies to its own place: y is 0 + 100 and z
         // is 5 - 100 = -95.
         EXPECT_EQ(s.parent->getTransformOwner(), nullptr);
         EXPECT_FLOAT_EQ(worldPos(s.parent).y, 100);
         EXPECT_FLOAT_EQ(worldPos(s.parent).z, -95);
         // 100 up and 100 back means looking down at 45 degrees, and the cosine of that is the
         // 0.7071 in the facing row.
         EXPECT_FLOAT_EQ(s.parent->LocalMatrix._33, 0.70710677f);
       }},
      {.type = 390,
       .setUp = [](Scene& s, enEffectParameters& p) {
         RecordingEffect* e = s.child(42);
         // The child is carried as well as listed, so the case can show that it leaves the list
         // and is fed to the world.
         e->setTransformOwner(s.node);
         p.targetEffectType = 42;
       },
       .check = [](Scene& s, enAddResult) {
         EXPECT_EQ(s.node->apiFindEffect(EN_EFFECT_TYPE{42}, 0), nullptr);
         EXPECT_EQ(s.hooks.world.size(), 1u);
       }},
      {.type = 392,
       .setUp = [](Scene& s, enEffectParameters&) { s.hooks.land = 1.1f, s.hooks.water = 1.0f; },
       .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.node->CurrentCommand.SurfaceKind, 2); }},
      {.type = 394,
       .setUp = [](Scene& s, enEffectParameters& p) { s.node->lua_setParent(s.parent), p.targetEffectType = 43; },
       .check = [](Scene& s, enAddResult) {
         // The node does no removing itself here. It passes its parent and the type to the hooks,
         // and the fake records the pair.
         EXPECT_EQ(s.hooks.removedOfParent.back(), (std::pair<enTransform*, int>{s.parent, 43}));
       }},
      {.type = 397,
       .setUp = [](Scene& s, enEffectParameters& p) {
         // The surface kind picks the entry, here index 1, which names command 6. That command may
         // already run or still wait in the queue, so the check adds both possibilities and
         // expects exactly one.
         s.node->ScriptSetIndex = kTestSet, s.node->CurrentCommand.SurfaceKind = 1, p.bySurface[1] = 6;
       },
       .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.node->CommandQueue.size() + (s.node->CurrentCommand.Type == 6), 1u); }},
      {.type = 414,
       .setUp = [](Scene& s, enEffectParameters&) { s.hooks.centring = true, s.hooks.camera = s.parent; },
       .check = [](Scene& s, enAddResult) {
         // This needs centring switched on in the hooks. The camera goes to height 400 and the
         // hooks are told to follow the command's target, not the node.
         EXPECT_FLOAT_EQ(worldPos(s.parent).y, 400);
         EXPECT_EQ(s.hooks.followed, s.target);
       }},
      {.type = 420,
       .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.hooks.shakes.back(), (std::pair<float, float>{1.0f, 6.0f})); }},
      {.type = 421,
       .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.hooks.shakes.back(), (std::pair<float, float>{0.5f, 5.0f})); }},
      {.type = 422,
       .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.hooks.shakes.back(), (std::pair<float, float>{0.5f, 4.0f})); }},
      {.type = 434,
       .setUp = [](Scene& s, enEffectParameters& p) { s.node->StepIndex = 1, p.stepSkip = 2; },
       .check = [](Scene& s, enAddResult) { EXPECT_EQ(s.node->StepIndex, 3u); }},
      {.type = 453,
       .setUp = [](Scene& s, enEffectParameters&) {
         // The fake returns this list as the result of a search by distance. The target also needs
         // the script set and the mesh instance kind set below to receive command 14.
         s.hooks.nearby = {s.target};
         s.target->ScriptSetIndex = kTestSet;
         s.target->mKind = static_cast<EN_RESOURCETYPE>(ENCLASS_MESHINSTANCE);
       },
       .check = [](Scene& s, enAddResult) {
         EXPECT_EQ(s.target->CurrentCommand.Type, 14);
         // Each object found gets the value 1, and the search reaches 100 around.
         EXPECT_FLOAT_EQ(s.target->CurrentCommand.Value, 1.0f);
         EXPECT_FLOAT_EQ(s.hooks.searchDistance, 100.0f);
       }},
      {.type = 454,
       .setUp = [](Scene& s, enEffectParameters&) { s.hooks.fall = 3, s.node->CurrentCommand.StartPoint = {11, 0, 10}; },
       .check = [](Scene& s, enAddResult) {
         // The height comes from the hook's 3. The start point (11, 0, 10) lies straight ahead
         // along z from the node at world x 11, so it faces +z and _33 is 1.
         EXPECT_FLOAT_EQ(s.node->LocalMatrix._42, 3);
         EXPECT_NEAR(s.node->LocalMatrix._33, 1.0f, 1e-5f);
       }},
  };
  // clang-format on
  for (int command : {6, 14}) registerScript(kTestSet, command, {{.type = 44}}, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each case gets fresh nodes, since most types rewire owners, parents or lists and would spoil
    // the state for the next one.
    Scene s(hooks);
    // The last camera may have been a node of the previous scene, which is gone by now, so the
    // pointer must not be carried over. Centring is a switch and would change the camera cases
    // after it.
    hooks.camera = nullptr;
    hooks.centring = false;
    // Everything is zeroed, so a case states only the parameters its type reads.
    enEffectParameters p{};
    c.setUp(s, p);
    const enAddResult r = s.node->apiAddEffect(EN_EFFECT_TYPE{c.type}, &p);
    c.check(s, r);
    // No type handled by the node goes to the factory (375 adds its own).
    for (const FakeFactory::Call& call : factory.calls) EXPECT_NE(call.type, c.type);
    // Without this the next case would also look through the calls made by earlier ones.
    factory.calls.clear();
  }
}

TEST_F(NodeEffectsTest, ParentlessAttachIsReportedAndLeftAlone) {
  LogCapture log;
  enTransform owner;
  auto* n = new RecordingEffect;
  // The node has never had an owner, and so has no parent either. Both attach types must report
  // this and leave it free.
  for (int type : {164, 165}) {
    SCOPED_TRACE(type);
    n->apiAddEffect(EN_EFFECT_TYPE{type}, nullptr);
    EXPECT_TRUE(log.Has("Parent != NULL"));
    EXPECT_EQ(n->getTransformOwner(), nullptr);
  }
  n->setTransformOwner(&owner);
  auto* other = new RecordingEffect;
  // Attaching gave the node its owner as parent, so the two links are now made to differ. Type 165
  // would have to pull the node off a live owner; it reports the mismatch and keeps the owner.
  n->lua_setParent(other);
  n->apiAddEffect(EN_EFFECT_TYPE{165}, nullptr);
  EXPECT_TRUE(log.Has("TransformOwner == Parent"));
  EXPECT_EQ(n->getTransformOwner(), &owner);
  n->setTransformOwner(nullptr);
  other->Release();
  n->Release();
}

// A replaying interpolator re-attaches its node at each loop; a child that
// was never detached is still on its owner and is neither moved nor reported.
TEST_F(NodeEffectsTest, AttachOfAChildStillOnItsOwnerIsQuiet) {
  LogCapture log;
  enTransform owner;
  auto* n = new RecordingEffect;
  n->setTransformOwner(&owner);
  D3DXMATRIX local;
  D3DXMatrixTranslation(&local, 1, 2, 3);
  // A local offset other than zero lets the check on _42 notice if the quiet path rewrote the
  // matrix.
  n->setLocalTransform(&local);
  n->apiAddEffect(EN_EFFECT_TYPE{164}, nullptr);
  EXPECT_FALSE(log.Has("Parent != NULL"));
  EXPECT_EQ(n->getTransformOwner(), &owner);
  EXPECT_FLOAT_EQ(n->LocalMatrix._42, 2);
  n->setTransformOwner(nullptr);
  n->Release();
}

TEST_F(NodeEffectsTest, UnknownTypesAreRefused) {
  LogCapture log;
  enTransform n;
  // One number lies beyond the known types and one below zero. Both are turned down with 0 and a
  // log entry before the factory is asked.
  EXPECT_EQ(n.apiAddEffect(EN_EFFECT_TYPE{1780}, nullptr), 0u);
  EXPECT_EQ(n.apiAddEffect(EN_EFFECT_TYPE{-1}, nullptr), 0u);
  EXPECT_TRUE(log.Has("known"));
  EXPECT_TRUE(factory.calls.empty());
}

// Detaching a node with a running command moves its count off the old chain.
TEST_F(NodeEffectsTest, DetachMovesTheActiveCount) {
  // The timer step with a wait keeps the command running over the detach, so there is a count to
  // move.
  registerScript(kTestSet, 4, {{.type = kTimer, .wait = 1, .time = 1}}, 0);
  Scene s(hooks);
  s.node->ScriptSetIndex = kTestSet;
  enCommandData c = command(4);
  s.node->apiExecuteCommand(&c, 0);
  EXPECT_EQ(s.owner->ActiveCommandsCount, 1u);
  s.node->apiAddEffect(EN_EFFECT_TYPE{15}, nullptr);
  // The owner gives up the node's 1 while the node keeps its own. Left behind, that 1 would never
  // be taken off, since the node no longer reaches this owner.
  EXPECT_EQ(s.owner->ActiveCommandsCount, 0u);
  EXPECT_EQ(s.node->ActiveCommandsCount, 1u);
  EXPECT_FLOAT_EQ(worldPos(s.node).x, 11);
  // Ending the command after the detach must lower only the node. The owner is at 0 already and
  // must not be counted down a second time.
  s.node->flushCommandsList();
  EXPECT_EQ(s.owner->ActiveCommandsCount, 0u);
}

TEST_F(NodeEffectsTest, RemovingAndFinding) {
  enTransform n;
  // New effects go to the front, so the list now reads 1, 1, 2, 1.
  for (int type : {1, 2, 1, 1}) n.lua_addSimpleEffect(type);
  n.apiRemoveEffect(EN_EFFECT_TYPE{1}, 0);
  EXPECT_EQ(n.effects().size(), 3u);
  EXPECT_EQ(n.effects().front()->getType(), 1);  // only the newest went
  // With 1 as the second argument every effect of the type goes, leaving only the 2. With 0 above
  // it, just the first match went.
  n.apiRemoveEffect(EN_EFFECT_TYPE{1}, 1);
  EXPECT_EQ(n.effects().size(), 1u);
  EXPECT_EQ(n.effects().front()->getType(), 2);

  // Depth search with n = 1 skips the first match and does not look inside it.
  enTransform m;
  m.lua_addSimpleEffect(9);  // oldest, at the back
  m.lua_addSimpleEffect(3);
  enEffect* first = m.apiFindEffect(EN_EFFECT_TYPE{3}, 0);
  // The matching child gets a match of its own inside, which the search must pass over when it
  // skips that child.
  first->lua_addSimpleEffect(3);
  unsigned long counter = 1;
  EXPECT_EQ(m.apiFindEffectDepthSearch(EN_EFFECT_TYPE{3}, counter), nullptr);
  // The first match used up the one skip, and as nothing else was found the counter stays at 0.
  EXPECT_EQ(counter, 0u);
  // Now there is a match in another branch. The search skips the 3 at the front, goes on to the 9
  // behind it and returns the effect inside.
  m.apiFindEffect(EN_EFFECT_TYPE{9}, 0)->lua_addSimpleEffect(3);
  counter = 1;
  enEffect* second = m.apiFindEffectDepthSearch(EN_EFFECT_TYPE{3}, counter);
  ASSERT_NE(second, nullptr);
  // The owner tells the two nested effects apart, and shows that lua_addSimpleEffect makes the
  // host carry what it adds.
  EXPECT_EQ(second->getTransformOwner(), m.apiFindEffect(EN_EFFECT_TYPE{9}, 0));

  second->mId = 4242;
  EXPECT_EQ(m.apiFindEffectDepthSearchByUID(4242), second);
  m.mId = 7;
  // The search by id starts with the node itself and not with its children.
  EXPECT_EQ(m.apiFindEffectDepthSearchByUID(7), &m);
  EXPECT_EQ(m.apiFindEffectDepthSearchByUID(99), nullptr);

  m.lua_addSimpleEffect(kBullet);
  m.lua_addSimpleEffect(kBullet);
  // The skip count is passed by pointer here. One skip gives the second bullet from the front, and
  // null means no skipping.
  unsigned long skip = 1;
  EXPECT_EQ(m.apiFindBulletEffect(&skip), m.apiFindEffect(EN_EFFECT_TYPE{kBullet}, 1));
  EXPECT_EQ(m.apiFindBulletEffect(nullptr), m.apiFindEffect(EN_EFFECT_TYPE{kBullet}, 0));
}

TEST_F(NodeEffectsTest, RemoveAllKillsTheWholeTree) {
  enTransform n;
  n.lua_addSimpleEffect(kDummy);
  enEffect* child = n.apiFindEffect(EN_EFFECT_TYPE{kDummy}, 0);
  child->lua_addSimpleEffect(kDummy);
  enEffect* grandchild = child->apiFindEffect(EN_EFFECT_TYPE{kDummy}, 0);
  // These references keep both objects readable after the tree has dropped them, so their death
  // flags can be checked.
  child->AddRef();
  grandchild->AddRef();
  n.removeAllEffects();
  EXPECT_TRUE(n.effects().empty());
  EXPECT_EQ(child->DeathFlag, 1);
  EXPECT_EQ(grandchild->DeathFlag, 1);
  // Only the reference taken by the test is left, so the list has let go of its own.
  EXPECT_EQ(child->mRefCount, 1u);
  // The hooks are told about the top node first, with 0 in place of an effect type.
  EXPECT_EQ(hooks.removedOfParent.front(), (std::pair<enTransform*, int>{&n, 0}));
  child->Release();
  grandchild->Release();
}

TEST_F(NodeEffectsTest, ChildrenAddedDuringTheUpdateArePlacedAtTheFront) {
  enTransform n;
  n.lua_addSimpleEffect(kSpawner);
  n.apiUpdate(0.01f);
  // The spawner gets its child while n is walking through its effects. One child after the first
  // frame and still one after the second is the expected state.
  enEffect* spawner = n.apiFindEffect(EN_EFFECT_TYPE{kSpawner}, 0);
  EXPECT_EQ(spawner->effects().size(), 1u);
  n.apiUpdate(0.01f);
  EXPECT_EQ(spawner->effects().size(), 1u);
}

}  // namespace
}  // namespace scenetest
