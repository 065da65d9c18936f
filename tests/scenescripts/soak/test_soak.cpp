// Every (set, command) entry of the built-in script table run on a node that
// carries the set, with the real effects factory on the synthetic map: each
// must end within a bound of simulated time and leave the counts, the
// target's references, the loaded shots and the live nodes as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/intrusive_ptr.hpp>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "logcapture.h"
#include "soak_scene.h"

namespace {

using namespace Windows;
using namespace soak;

// A generic unit model: carries stand-ins and free effects, and is the
// target of every command.
constexpr int kGenericModel = 84;
constexpr float kFrame = 1.0f / 30;
// Longer than the slowest entry by a wide margin.
constexpr float kBound = 40.0f;

// Where a set's script runs.
struct Carrier {
  enum Kind { Camera, Model, Bone, Shot, Effect, StandIn } kind = StandIn;
  int type = kGenericModel;  // the model (or the free effect)
  int boneKind = 0;          // Bone: the bone's kind; Shot: the fire spot's
  int shot = 0;              // Shot: the shot's effect type
};

std::string describe(const Carrier& c) {
  static const char* const kinds[] = {"camera", "model", "bone", "shot", "effect", "stand-in"};
  std::ostringstream out;
  out << kinds[c.kind] << " of type " << c.type;
  if (c.kind == Carrier::Bone) out << " bone kind " << c.boneKind;
  if (c.kind == Carrier::Shot) out << " shot " << c.shot << " at bone kind " << c.boneKind;
  return out.str();
}

class ScriptSoak : public SoakTest {
 protected:
  // The node kinds that carry each set, from the effect descriptions.
  Carrier carrierOf(int set) {
    {
      enCamera probe;
      if (probe.ScriptSetIndex == set) return {Carrier::Camera, 0};
    }
    if (all.empty())
      for (int t = 0; t < kEffectTypeCount; ++t) all.push_back(description(t));
    auto isModel = [&](int t) {
      return all[t].geometryKind == kGeometryKindUnitModel && all[t].renderType != 1;
    };
    for (int t = 0; t < kEffectTypeCount; ++t)
      if (isModel(t) && all[t].scriptSet == set) return {Carrier::Model, t};
    for (int t = 0; t < kEffectTypeCount; ++t) {
      if (!isModel(t)) continue;
      if (all[t].boneScriptSet3 == set) return {Carrier::Bone, t, kBoneTurret};
      if (all[t].boneScriptSet4 == set) return {Carrier::Bone, t, kBoneGun};
    }
    if (set == kShadowBoneScriptSet) return {Carrier::Bone, kGenericModel, kBoneShadowReach};
    for (int t = 0; t < kEffectTypeCount; ++t)
      if (isModel(t) && all[t].boneScriptSetOther == set) return {Carrier::Bone, t, 1};
    for (int e = 0; e < kEffectTypeCount; ++e) {
      if (all[e].scriptSet != set) continue;
      for (int t = 0; t < kEffectTypeCount; ++t) {
        if (!isModel(t)) continue;
        if (all[t].fireSpotEffect1 == e) return {Carrier::Shot, t, kBoneFireSpot, e};
        if (all[t].fireSpotEffect2 == e) return {Carrier::Shot, t, kBoneWeapon6, e};
      }
    }
    for (int e = 0; e < kEffectTypeCount; ++e)
      if (all[e].scriptSet == set && !(all[e].geometryKind == kGeometryKindUnitModel))
        return {Carrier::Effect, e};
    return {Carrier::StandIn, kGenericModel};
  }

  // The node that runs the entry, made on the battlefield.
  boost::intrusive_ptr<enTransform> makeHost(const Carrier& c, int set,
                                             enMeshInstance** carrierModel) {
    *carrierModel = nullptr;
    switch (c.kind) {
      case Carrier::Camera:
        return boost::intrusive_ptr<enTransform>(world.camera);
      case Carrier::Model: {
        enMeshInstance* m = model(c.type, 60, -60);
        *carrierModel = m;
        return boost::intrusive_ptr<enTransform>(m);
      }
      case Carrier::Bone: {
        enMeshInstance* m = model(c.type, 60, -60);
        *carrierModel = m;
        enBoneTransform* bone = m->findBone(c.boneKind, 0);
        if (!bone) return nullptr;
        bone->ScriptSetIndex = set;
        return boost::intrusive_ptr<enTransform>(bone);
      }
      case Carrier::Shot: {
        enMeshInstance* m = model(c.type, 60, -60);
        *carrierModel = m;
        m->apiAddEffect(EN_EFFECT_TYPE{c.boneKind == kBoneFireSpot ? 19 : 68}, nullptr);
        enBoneTransform* spot = m->findBone(c.boneKind, 0);
        enEffect* shot =
            spot ? spot->enTransform::apiFindEffect(EN_EFFECT_TYPE{c.shot}, 0) : nullptr;
        return boost::intrusive_ptr<enTransform>(shot);
      }
      case Carrier::Effect: {
        enMeshInstance* m = model(kGenericModel, 60, -60);
        *carrierModel = m;
        enEffect* e = factory->apiAddEffect(EN_EFFECT_TYPE{c.type}, m, nullptr);
        if (e) {
          e->ScriptSetIndex = set;
          return boost::intrusive_ptr<enTransform>(e);
        }
        [[fallthrough]];
      }
      case Carrier::StandIn:
      default: {
        enMeshInstance* m = model(kGenericModel, 60, -60);
        *carrierModel = m;
        m->ScriptSetIndex = set;
        return boost::intrusive_ptr<enTransform>(m);
      }
    }
  }

  static int bullets(enMeshInstance* m, EN_BONE_TYPE kind, int n) {
    enBoneTransform* bone = m ? m->findBone(kind, n) : nullptr;
    if (!bone) return 0;
    int count = 0;
    unsigned long i = 0;
    while (bone->enTransform::apiFindBulletEffect(&(i = count))) ++count;
    return count;
  }
  // The loaded shots of each fire-spot and weapon bone, as digits.
  static std::string loaded(enMeshInstance* m) {
    std::string out;
    for (EN_BONE_TYPE kind : {kBoneFireSpot, kBoneWeapon6})
      for (int n = 0; n < 4; ++n) out += std::to_string(bullets(m, kind, n));
    return out;
  }

  std::vector<enEffectsCreationParameters> all;  // every description, by type

  // Runs one entry; failures name the set, the command and the carrier.
  void runEntry(int set, int command, double* slowest) {
    const Carrier carrier = carrierOf(set);
    const std::string where = "set " + std::to_string(set) + " command " + std::to_string(command) +
                              " on the " + describe(carrier);
    SCOPED_TRACE(where);
    const int64_t liveAtStart = enTransform::liveNodes();
    LogCapture log;  // missing meshes and textures are reported
    {
      // The scene goes whichever way the entry ends.
      struct Cleanup {
        SoakWorld& world;
        ~Cleanup() {
          world.clear();
          world.camera = nullptr;
        }
      } cleanup{world};
      boost::intrusive_ptr<enCamera> camera{new enCamera, false};
      world.camera = camera.get();
      camera->setLocalPosition(60, 200, -300);
      world.feedTree(camera.get());
      enMeshInstance* enemy = model(kGenericModel, 150, -200);
      enMeshInstance* carrierModel = nullptr;
      boost::intrusive_ptr<enTransform> host = makeHost(carrier, set, &carrierModel);
      ASSERT_TRUE(host) << "no node carries the set";
      ASSERT_EQ(host->ScriptSetIndex, set);
      // Whatever creation started ends first.
      for (float t = 0; t < kBound && !world.idle(); t += kFrame) world.frame(kFrame);
      ASSERT_TRUE(world.idle()) << "creation never ends: " << world.busy();

      // The carrier model holds its shots, as after its set-up.
      if (carrierModel && carrier.kind != Carrier::Shot) {
        carrierModel->apiAddEffect(EN_EFFECT_TYPE{19}, nullptr);
        carrierModel->apiAddEffect(EN_EFFECT_TYPE{68}, nullptr);
      }
      const uint32_t enemyRefs = enemy->mRefCount;
      const std::string before = loaded(carrierModel);
      D3DXVECTOR3 from, to;
      host->getWorldPosition(&from);
      enemy->getWorldPosition(&to);
      const D3DXVECTOR3 path[3] = {from, (from + to) * 0.5f, to};
      const D3DXVECTOR3 ahead[3] = {to - from, to - from, to - from};
      enEffectParameters block{};
      block.time = 0.2f;
      enCommandData cmd;
      cmd.Type = EN_COMMAND_TYPE{command};
      cmd.Target = enemy;
      cmd.Executor = carrierModel ? static_cast<enTransform*>(carrierModel) : host.get();
      cmd.Destination = to;
      cmd.StartPoint = from;
      cmd.setPoints(path, ahead, 3);
      cmd.Value = 8;
      cmd.SurfaceKind = 1;
      cmd.HexX = 3;
      cmd.HexY = 4;
      cmd.EffectType = EN_EFFECT_TYPE{18};
      cmd.setParameters(&block);
      if (command == 19)
        host->reSetup(&cmd);
      else
        host->apiExecuteCommand(&cmd, 0);

      float t = 0;
      bool ended = false;
      for (; t < kBound; t += kFrame) {
        world.frame(kFrame);
        // A node that removed itself (17) ends with its script unfinished;
        // the world lets it go.
        if (world.idle() && (!host->Script || host->DeathFlag)) {
          ended = true;
          break;
        }
      }
      // Every entry of the table ends; one that waits on something that
      // never ends would fail here.
      EXPECT_TRUE(ended) << "not idle after " << kBound << " s: " << world.busy();
      *slowest = std::max<double>(*slowest, t);
      if (ended) {
        for (enTransform* n : world.nodes) EXPECT_EQ(n->ActiveCommandsCount, 0u);
        // A set-up loads the fire spots, and a unit destroyed (12, or by a
        // hit: 8, 14) lets its shots go; anything else fires what it loads.
        // A shot that runs its own script is spent.
        const std::string after = loaded(carrierModel);
        const bool changesLoad = command == 11 || command == 19 || command == 12 || command == 8 ||
                                 command == 14 || carrier.kind == Carrier::Shot;
        if (!changesLoad) {
          EXPECT_EQ(after, before) << "loaded shots per bone";
        }
        // Effects that outlive the script (lights, wrecks) may still point
        // at the target, and a node that removed itself lets go when it is
        // destroyed; without them only a leaked reference is left.
        host.reset();
        for (enTransform* n : world.nodes)
          if (n != enemy) n->removeAllEffects();
        EXPECT_EQ(enemy->mRefCount, enemyRefs) << "references on the target";
      }
    }
    EXPECT_EQ(enTransform::liveNodes(), liveAtStart) << "scene nodes left alive";
    EXPECT_FALSE(log.Has("ActiveCommandsCount >= decBy")) << "a command counted down twice";
  }
};

TEST_F(ScriptSoak, EveryEntryEndsAndLeavesNothingBehind) {
  double slowest = 0;
  int entries = 0;
  for (int set = 0; set < static_cast<int>(kScriptSetCount); ++set)
    for (int command = 0; command < static_cast<int>(kCommandTypeCount); ++command) {
      if (!enTransform::ScriptSets[set].Scripts[command]) continue;
      ++entries;
      runEntry(set, command, &slowest);
    }
  EXPECT_GT(entries, 0);
  std::printf("%d entries, the slowest idle after %.2f s\n", entries, slowest);
}

}  // namespace
