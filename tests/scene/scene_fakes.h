// Test doubles for the scene: a recording effects factory with a small table,
// recording scene hooks with a world that holds references, and script sets
// built for the tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scene/base/hooks.h"
#include "scene/base/random.h"
#include "scene/node/boundingbox.h"
#include "scene/node/effect.h"
#include "scene/node/effectsfactory.h"
#include "scene/node/scenehooks.h"
#include "scene/node/transform.h"

namespace scenetest {

using namespace Windows;

// Effect types of the fake factory's table.
constexpr int kTimer = 18;    // dies when its age reaches the block's time
constexpr int kDummy = 5;     // a plain dummy effect
constexpr int kSpawner = 60;  // adds a dummy to itself in its first update
constexpr int kCurved = 70;   // carries an interpolator on its transparency
constexpr int kBullet = 90;   // usage type 1
constexpr int kBusy = 95;     // reports its programs running until stopped
constexpr int kSound = 777;   // the description lua_play3DSound asks for

// Counts the fake effects alive, so tests can tell that all were freed.
struct LiveCounter {
  LiveCounter() { ++live; }
  // A copy must count too, because its destructor subtracts one; with the implicit copy
  // constructor, live would end too low.
  LiveCounter(const LiveCounter&) { ++live; }
  ~LiveCounter() { --live; }
  // One count is shared by all the fake effect types that hold a LiveCounter. Nothing here resets
  // it, so an effect leaked by one test still shows in the next.
  static inline int live = 0;
};

// A timer effect: lives for its block's time (no block: one update).
class TimerEffect : public enEffect {
 public:
  explicit TimerEffect(float duration) : mDuration(duration) {}
  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return 0; }
  uint32_t apiUpdate(float dt) override {
    Age += dt;
    // Age grows before the comparison, so a duration of 0 ends in the first update. Counting from
    // age 0 with a duration of 10 and steps of 4, the effect lives at 4 and 8 and dies at 12.
    return Age >= mDuration ? kDeadResult : 0;
  }
  float mDuration;
  LiveCounter counter;
};

// Records what particle systems and text labels are told.
class RecordingEffect : public enDummyEffect {
 public:
  void addParticleFlags(uint32_t bits) override { particleFlags |= bits; }
  void SetText(const char* t) override { text = t; }
  void SetColor(uint32_t c) override { colour = c; }
  void SetIntensity(float* i) override { intensity = *i; }
  uint32_t particleFlags = 0;
  std::string text;
  uint32_t colour = 0;
  // Starts at -1 so that a test can tell an effect that was told nothing from one that was given
  // intensity 0.
  float intensity = -1;
  LiveCounter counter;
};

class SpawnerEffect : public enDummyEffect {
 public:
  uint32_t apiUpdate(float dt) override;
  LiveCounter counter;
};

// Reports its programs running while running is set.
class BusyEffect : public enDummyEffect {
 public:
  int IsAllProgramsStopped() override { return running ? 0 : 1; }
  bool running = true;
  LiveCounter counter;
};

// Requests through apiAddEffect are logged and attached to an owner; make and CreateEffect only
// build, and the caller then holds the creation reference. Tests can derive from it to describe
// further types.
class FakeFactory : public enEffectsFactory {
 public:
  struct Call {
    int type;
    enTransform* owner;
    // Only the presence of a block is kept, so a record stays valid after the caller's block is
    // gone.
    bool hadBlock;
  };

  // Builds and counts an effect without logging a call or attaching it. The caller owns the
  // creation reference and must release it once a node has taken its own.
  enEffect* make(EN_EFFECT_TYPE type, enEffectParameters* p) {
    enEffect* e = nullptr;
    switch (static_cast<int>(type)) {
      case kTimer:
        e = new TimerEffect(p ? p->time : 0.0f);
        break;
      case kSpawner:
        e = new SpawnerEffect;
        break;
      case kBusy:
        e = new BusyEffect;
        break;
      default:
        e = new RecordingEffect;
        break;
    }
    // The type must be set before interpolators are added, since AddInterpolantsToEffect looks the
    // description up by getType().
    e->setType(type);
    ++created;
    return e;
  }

  enEffect* apiAddEffect(EN_EFFECT_TYPE type, enTransform* owner, enEffectParameters* p) override {
    // Logged before the refusal check, so a refused request still appears in calls while created
    // stays the same.
    calls.push_back({static_cast<int>(type), owner, p != nullptr});
    if (refuse) return nullptr;
    enEffect* e = make(type, p);
    if (type == kCurved) AddInterpolantsToEffect(0.0f, e);
    // With no owner there is no node to hold the effect, so the creation reference passes to the
    // caller.
    if (!owner) return e;
    // The effect goes to the owner's chosen holder if it has one, while the log keeps the owner
    // that was asked. With a hub whose EffectHost is a fire spot, calls names the hub but the spot
    // gets the effect.
    enTransform* host = owner->CurrentCommand.EffectHost ? owner->CurrentCommand.EffectHost : owner;
    e->setTransformOwner(host);
    host->apiAddEffect(e);
    // The host now holds its own reference, so the creation reference is dropped. The returned
    // pointer is borrowed and lasts only as long as something else keeps the effect.
    e->Release();
    return e;
  }
  // The owner is ignored and no call is logged; the effect comes back unattached, as type kSound
  // whatever the description says. Tests check lastDescription instead, so d must not be null.
  enEffect* CreateEffect(enEffectsCreationParameters* d, enTransform* owner,
                         enEffectParameters* p) override {
    lastDescription = *d;
    enEffect* e = make(EN_EFFECT_TYPE{kSound}, p);
    return e;
  }
  // Only kSound and kCurved have a description here; for other types the result is false and out
  // is left untouched.
  bool getEffectDescription(EN_EFFECT_TYPE type, enEffectsCreationParameters* out) override {
    if (type != kSound && type != kCurved) return false;
    *out = enEffectsCreationParameters{};
    if (type == kCurved) {
      InterpolatorInfo_tag info;
      info.curve.mAbsolute = 1;
      // Two keys are counted but only the second is filled in below; the first keeps its default
      // value.
      info.curve.mKeyCount = 2;
      info.curve.mKeys[1] = {1.0f, 0.5f};
      info.targetMember = kMemberTransparency;
      out->interpolators.push_back(info);
    }
    return true;
  }
  int32_t getEffectUsageType(EN_EFFECT_TYPE type) override {
    return type == kBullet ? kUsageBullet : kUsageOrdinary;
  }
  void AddInterpolantsToEffect(float startTime, enEffect* e) override {
    enEffectsCreationParameters d;
    // The lookup is virtual, so descriptions added by a derived factory take effect here too. A
    // type without a description gets no interpolators.
    if (getEffectDescription(e->getType(), &d)) addInterpolantsFromDescription(d, startTime, e);
  }

  std::vector<int> types() const {
    std::vector<int> out;
    for (const Call& c : calls) out.push_back(c.type);
    return out;
  }

  std::vector<Call> calls;
  enEffectsCreationParameters lastDescription;
  int created = 0;
  // Makes apiAddEffect return null; make and CreateEffect ignore it.
  bool refuse = false;
};

// Nothing here sets UpdatedOnce, so spawning just once relies on the base update at the end. The
// child is a plain enDummyEffect without a LiveCounter and is made without the factory, so neither
// live nor calls shows it.
inline uint32_t SpawnerEffect::apiUpdate(float dt) {
  if (!UpdatedOnce) {
    auto* child = new enDummyEffect;
    child->setType(EN_EFFECT_TYPE{kDummy});
    child->setTransformOwner(this);
    apiAddEffect(child);
    child->Release();
  }
  return enTransform::apiUpdate(dt);
}

// Scene hooks that record what they were told; the world holds one
// reference to each node in it, as the world tree does.
class FakeHooks : public enSceneHooks {
 public:
  ~FakeHooks() override { clearWorld(); }

  void clearWorld() {
    std::vector<enTransform*> nodes;
    // The list is emptied before anything is released, so a node that calls removeTransform while
    // it is freed finds no entry; it can neither disturb this loop nor be released twice.
    nodes.swap(world);
    for (enTransform* n : nodes) n->Release();
  }
  bool inWorld(enTransform* n) const {
    return std::find(world.begin(), world.end(), n) != world.end();
  }

  // Only records the request and leaves the world as it is; the answer says whether there is a
  // world, not whether something was removed.
  bool removeEffectsOfParent(enTransform* parent, EN_EFFECT_TYPE type) override {
    removedOfParent.push_back({parent, static_cast<int>(type)});
    return hasWorld;
  }
  void removeTransform(enTransform* node) override {
    auto at = std::find(world.begin(), world.end(), node);
    if (at == world.end()) return;
    // Erased before the release, which may free the node. Just one entry goes, so a node fed twice
    // must be removed twice.
    world.erase(at);
    node->Release();
  }
  // Each successful feed takes one reference, given back by removeTransform or clearWorld. Without
  // a world no reference is taken.
  bool feedTree(enTransform* node) override {
    if (!hasWorld) return false;
    node->AddRef();
    world.push_back(node);
    return true;
  }
  void addOuterObject(enTransform* node) override { outer.push_back(node); }
  // Only x counts, and a point exactly on the edge is outside. The default edge of 1e30 puts any
  // ordinary position inside.
  bool isInsidePatch(enWorldPatch*, const D3DXVECTOR3& p) override { return p.x < patchEdge; }
  enEffect* findEffectOfParent(enTransform* parent, EN_EFFECT_TYPE type) override {
    for (enTransform* n : world) {
      auto* e = dynamic_cast<enEffect*>(n);
      if (e && e->getParent() == parent && e->getType() == type) return e;
    }
    return nullptr;
  }
  void findEffectsByClassIDAndMaxDistance(EN_CLASS_ID id, const D3DXVECTOR3& at, float distance,
                                          std::vector<enTransform*>* out) override {
    // The distance is recorded, not applied: nodes in nearby are filtered by class alone, so a
    // test must list just those it wants found.
    for (enTransform* n : nearby)
      if (n->getClassID() == id) out->push_back(n);
    searchDistance = distance;
  }
  float fallLevel(float x, float z) override { return fall; }
  D3DXVECTOR3 landNormal(float, float) override { return normal; }
  float landGeometryLevel(float, float) override { return land; }
  float mapWaterLevel() override { return water; }
  bool landPatchSize(float* w, float* d) override {
    *w = patchWidth;
    *d = patchDepth;
    return patchWidth > 0;
  }
  enTransform* activeCamera() override { return camera; }
  void shakeCamera(float a, float b) override { shakes.push_back({a, b}); }
  void bindToBullet(enTransform* cam, enEffect* bullet) override { boundBullet = bullet; }
  enTransform* findFreeFireSpot(enTransform* model) override { return fireSpot; }
  enTransform* getBone(enTransform* model, int kind, int index) override {
    boneAsked = {kind, index};
    return bone;
  }
  int contactPoints(enTransform*, D3DXVECTOR3 out[4]) override {
    // Stops at four because out has room for four points.
    for (size_t i = 0; i < contacts.size() && i < 4; ++i) out[i] = contacts[i];
    return static_cast<int>(contacts.size());
  }
  bool bonePose(enTransform*, unsigned index, D3DXMATRIX* out) override {
    // Only poseBone has a pose, a shift of 2 along y; for other bones out stays unwritten.
    if (index != poseBone) return false;
    D3DXMatrixTranslation(out, 0, 2, 0);
    return true;
  }
  int addShadingGroup(enShadingGroup* group, int queue, int renderEffects) override {
    queued.push_back({group, queue});
    return 0;
  }
  bool currentCameraView(enCameraView* out) override {
    if (!hasCamera) return false;
    *out = view;
    return true;
  }
  // The answer is scripted and does not depend on the segment; modelHit is written even when
  // modelHits is 0.
  int modelIntersection(enTransform* model, D3DXVECTOR3* out, const D3DXVECTOR3& a,
                        const D3DXVECTOR3& b) override {
    modelSegment = {a, b};
    *out = modelHit;
    return modelHits;
  }
  bool viewCentring() override { return centring; }
  void setFollowedNodes(enTransform* a, enTransform* b) override { followed = a; }
  bool hasDemoPlayer() override { return demo; }

  unsigned poseBone = 3;
  std::vector<std::pair<enShadingGroup*, int>> queued;
  bool hasWorld = true;
  float patchEdge = 1e30f;
  std::vector<enTransform*> world;
  std::vector<enTransform*> outer;
  std::vector<std::pair<enTransform*, int>> removedOfParent;
  std::vector<enTransform*> nearby;
  float searchDistance = 0;
  float fall = 0, land = 0, water = 0;
  float patchWidth = 0, patchDepth = 0;
  D3DXVECTOR3 normal{0, 1, 0};
  enTransform* camera = nullptr;
  std::vector<std::pair<float, float>> shakes;
  enEffect* boundBullet = nullptr;
  enTransform* fireSpot = nullptr;
  enTransform* bone = nullptr;
  std::pair<int, int> boneAsked{};
  std::vector<D3DXVECTOR3> contacts;
  bool centring = false;
  enTransform* followed = nullptr;
  bool demo = false;
  bool hasCamera = false;
  enCameraView view;
  std::pair<D3DXVECTOR3, D3DXVECTOR3> modelSegment;
  D3DXVECTOR3 modelHit;
  int modelHits = 0;
};

// Plays back scripted draws (0 once they run out) and counts every draw;
// installed for its lifetime.
class ScriptedRandom : public enRandomSource {
 public:
  explicit ScriptedRandom(std::vector<int32_t> values = {}) : values(std::move(values)) {
    setSceneRandomSource(this);
  }
  // Sets the source to null rather than to the one before, so two of these must not overlap.
  ~ScriptedRandom() override { setSceneRandomSource(nullptr); }
  int32_t next() override {
    // The count goes on past the end of the script: with values {7, 9}, the third draw gives 0 and
    // draws becomes 3.
    const size_t i = draws++;
    return i < values.size() ? values[i] : 0;
  }
  std::vector<int32_t> values;
  size_t draws = 0;
};

// One script step.
struct Step {
  int type = 0;
  int wait = 0;
  float time = 0;      // block time (with a block)
  bool block = false;  // whether the step carries a block
  int targetType = 0;
};

inline enSimpleScript makeScript(const std::vector<Step>& steps) {
  enSimpleScript s;
  s.apiSetSize(steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    s.Instructions[i].Type = EN_EFFECT_TYPE{steps[i].type};
    s.Instructions[i].Wait = steps[i].wait;
    // A nonzero time or target brings a block by itself; the block flag is needed only for a block
    // whose values are all zero.
    if (steps[i].block || steps[i].time != 0 || steps[i].targetType != 0) {
      s.Instructions[i].Params = new enEffectParameters{};
      s.Instructions[i].Params->time = steps[i].time;
      s.Instructions[i].Params->targetEffectType = steps[i].targetType;
    }
  }
  return s;
}

// The script sets the tests use, cleared again afterwards.
constexpr int kTestSet = 500;

inline void registerScript(int set, int command, const std::vector<Step>& steps, int endStep) {
  enSimpleScript s = makeScript(steps);
  // The script is a local, so the set must not keep this pointer after the call. ScriptSets is
  // shared by all tests, so whatever is registered has to be cleared afterwards.
  enTransform::ScriptSets[set].apiAddScript(EN_COMMAND_TYPE{command}, &s, endStep);
}

inline enCommandData command(int type, enTransform* target = nullptr) {
  enCommandData c;
  c.Type = EN_COMMAND_TYPE{type};
  c.Target = target;
  return c;
}

}  // namespace scenetest

#include "logcapture.h"

namespace scenetest {

using ::LogCapture;

// Installs the fakes and clears the test script sets afterwards.
class SceneTest : public ::testing::Test {
 protected:
  SceneTest() { setSceneHooks(&hooks); }
  ~SceneTest() override {
    // The world is released while the hooks are still installed, so nodes that reach for them as
    // they are freed still find them.
    hooks.clearWorld();
    setSceneHooks(nullptr);
    // Clears sets 500 to 503; a test that registers a script elsewhere must clear it itself.
    for (int set = kTestSet; set < kTestSet + 4; ++set) enTransform::ScriptSets[set].clear();
  }

  FakeFactory factory;
  FakeHooks hooks;
  // Declared last so that it is destroyed first, while the factory it points to still exists.
  ScopedSceneHooks installedScene{{.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory)}};
};

}  // namespace scenetest
