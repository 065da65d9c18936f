// The vegetation and river editor: catalogue, preview, placing, deleting,
// random forests, rivers and the vegetation file.
#include "scene/view/editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/base/resource.h"
#include "engine/core/engine.h"
#include "engine/device/buffers.h"
#include "engine/input/input.h"
#include "engine/resource/resourcemanager.h"
#include "engine/text/font.h"
#include "engine/text/textstring.h"
#include "platform/base/logging.h"
#include "rules/game/gamedata.h"
#include "scene/base/hooks.h"
#include "scene/base/random.h"
#include "scene/camera/camera.h"
#include "scene/map/map.h"
#include "scene/node/effect.h"
#include "scene/node/effectsfactory.h"
#include "scene/node/geometryshapes.h"
#include "scene/vegetation/forest.h"
#include "scene/vegetation/vegetationfile.h"
#include "scene/view/viewgamescreen.h"
#include "scene/view/x3dviewport.h"
#include "scene/world/world.h"

namespace Windows {

// Lets the user browse a catalogue of effects, preview the current one and place or delete it on
// the land, and also makes rivers, random forests and the vegetation file. ProcessInput turns keys
// and clicks into these actions, and Draw shows the preview with its polygon count. The catalogue
// doubles as a filter: deleting by click, clearing the forest and saving act on registered types
// only. River markers are additionally held in two bank lists until they are deleted or turned
// into a river. The catalogue must be filled before anything can be previewed or placed by mouse.
enString* polys = nullptr;
// Markers stand in the order they were placed, which is the order the river follows. Each entry
// owns one reference to its marker.
std::list<enTransform*> leftBank;
std::list<enTransform*> rightBank;

namespace {

constexpr float kFirstUpdate = 0.0001f;
constexpr const char* kEditorFont = "systemfont10.fnt";
constexpr int kPreviewSpeedEffect = 217;
constexpr int kCommandAddEffect = 17;
constexpr int kParticleClass = 3;
constexpr int32_t kAllUsages = 3;
// Unit models of both races (rows 0 to 25 of the unit-type table).
constexpr int kHumanModelsFirst = 81, kHumanModelsLast = 93, kHumanModelsSkip = 89;
constexpr int kAlienModelsFirst = 135, kAlienModelsLast = 147, kAlienModelsSkip = 143;
// With twelve models from each range above, these two bring the unit models to 26.
constexpr int kExtraModels[] = {156, 157};
constexpr int kVegetationFirst = 304, kVegetationLast = 329;

X3DViewport* view() {
  return X3DViewport::World;
}
enWorld* world() {
  return view() ? view()->getWorld() : nullptr;
}
enWorldPatch* rootPatch() {
  return world() ? world()->root() : nullptr;
}

void feedToWorld(enTransform* node) {
  enWorld* w = world();
  if (!w) return;
  // A node the patch tree does not take is kept as an outer object, so it still belongs to the
  // world.
  if (!w->feedTree(node)) w->addOuterObject(node);
}
void removeFromWorld(enTransform* node) {
  if (enWorldPatch* root = rootPatch()) root->removeTransform(node);
}

enInput* input() {
  enEngine* engine = enEngine::theEngine;
  return engine ? engine->mInput : nullptr;
}
bool pressed(const enKeyboard& k, int key) {
  return k.wentDown(key);
}
bool clicked(const enMouse& m, int button) {
  // True only in the frame the button goes down, so holding it does not place an effect every
  // frame.
  return m.mButtons[button] != 0 && m.mPrevButtons[button] == 0;
}

enEffectParameters speedBlock(float value) {
  enEffectParameters p;
  p.speed = value;
  return p;
}

void addToPreview(enEffect* preview, int effectType, enEffectParameters* block) {
  enCommandData c;
  c.Type = EN_COMMAND_TYPE{kCommandAddEffect};
  c.EffectType = EN_EFFECT_TYPE{effectType};
  c.setParameters(block);
  preview->apiExecuteCommand(&c, 0);
}

// Drops a bank's reference to a marker it holds.
bool dropFromBank(std::list<enTransform*>& bank, enTransform* node) {
  auto at = std::find(bank.begin(), bank.end(), node);
  // A marker loaded from a vegetation file is never put into a bank, so not finding it is a normal
  // result.
  if (at == bank.end()) return false;
  bank.erase(at);
  node->Release();
  return true;
}

// A bank's Catmull-Rom points: the markers with the ends doubled, four
// points per segment and the last marker.
std::vector<D3DXVECTOR3> smoothBank(const std::list<enTransform*>& bank) {
  std::vector<D3DXVECTOR3> control;
  for (enTransform* marker : bank) {
    D3DXVECTOR3 p;
    marker->getLocalPosition(&p);
    control.push_back(p);
  }
  // The curve needs a neighbour on both sides of each segment, so the end markers are doubled. The
  // bank must not be empty here; buildRiver asks for at least two markers.
  control.insert(control.begin(), control.front());
  control.push_back(control.back());
  std::vector<D3DXVECTOR3> out;
  D3DXVECTOR3 p;
  for (size_t i = 1; i + 2 < control.size(); ++i)
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f}) {
      D3DXVec3CatmullRom(&p, &control[i - 1], &control[i], &control[i + 1], &control[i + 2], t);
      out.push_back(p);
    }
  // The loop stops at t = 0.75 of the last segment, so the end point is added separately. Three
  // markers make five control points: the loop gives 2 x 4 = 8 points, last is 2, and t = 1 lands
  // on control[3], the third marker, for 9 in all.
  const size_t last = control.size() - 3;
  D3DXVec3CatmullRom(&p, &control[last - 1], &control[last], &control[last + 1], &control[last + 2],
                     1.0f);
  out.push_back(p);
  return out;
}

}  // namespace

enEditor::enEditor() = default;

enEditor::~enEditor() {
  Cleanup();
}

void enEditor::Initialize() {
  // Lets Initialize run again without leaking the earlier text object.
  SAFE_RELEASE(polys);
  polys = new enString;
  enResource* font = nullptr;
  if (enResourceManager* cache = engineResources()) cache->GetResource(kEditorFont, &font, 0, true);
  if (auto* f = dynamic_cast<enFont*>(font)) polys->Initialize(f, 1, 3, EN_CENTERING_BEGIN);
  SAFE_RELEASE(font);
}

void enEditor::specialInitialize() {
  auto entry = [this](int type, float y, float z, float scale) {
    enEffect* preview = effectsFactory()->apiAddEffect(EN_EFFECT_TYPE{type}, nullptr, nullptr);
    if (!preview) return static_cast<enEffect*>(nullptr);
    preview->setCameraSpaceFlag(1);
    preview->setLocalPosition(0.0f, y, z);
    preview->ShadingGroup.scale[0] = preview->ShadingGroup.scale[1] =
        preview->ShadingGroup.scale[2] = scale;
    // Entries go in at the front, so browsing starts with the type added last and runs back
    // towards the vegetation.
    mCatalogue.push_front({preview, EN_EFFECT_TYPE{type}});
    return preview;
  };
  for (int t = kVegetationFirst; t <= kVegetationLast; ++t) entry(t, -25.0f, 50.0f, 0.1f);
  std::vector<int> models;
  for (int t = kHumanModelsFirst; t <= kHumanModelsLast; ++t)
    if (t != kHumanModelsSkip) models.push_back(t);
  for (int t = kAlienModelsFirst; t <= kAlienModelsLast; ++t)
    if (t != kAlienModelsSkip) models.push_back(t);
  models.insert(models.end(), std::begin(kExtraModels), std::end(kExtraModels));
  for (int t : models) {
    enEffect* preview = entry(t, -75.0f, 200.0f, 0.1f);
    if (!preview) continue;
    // Models up to 93 get a speed of 1; the second range and the two extra models get 2.
    enEffectParameters speed = speedBlock(t <= kHumanModelsLast ? 1.0f : 2.0f);
    preview->apiAddEffect(EN_EFFECT_TYPE{kPreviewSpeedEffect}, &speed);
    addToPreview(preview, 19, nullptr);
    addToPreview(preview, 68, nullptr);
    // The second model of each range is the only one given an animation here.
    if (t == 82 || t == 136) {
      enEffectParameters idle;
      idle.animation = 5;
      idle.animationTime = 0;
      idle.animationRepeat = 0xFFFFFF;
      addToPreview(preview, 23, &idle);
    }
  }
  mCurrent = mCatalogue.begin();
}

void enEditor::Cleanup() {
  while (!mCatalogue.empty()) {
    SAFE_RELEASE(mCatalogue.front().preview);
    mCatalogue.pop_front();
  }
  // The end iterator is the mark for "nothing selected" that ProcessInput, Draw and currentType
  // test. Emptying the list has made the old position invalid.
  mCurrent = mCatalogue.end();
  SAFE_RELEASE(polys);
}

void enEditor::registerEffect(EN_EFFECT_TYPE placed, EN_EFFECT_TYPE previewType) {
  enEffect* preview = effectsFactory()->apiAddEffect(previewType, nullptr, nullptr);
  if (preview) {
    preview->setLocalPosition(0.0f, -25.0f, 50.0f);
    preview->setCameraSpaceFlag(1);
    // Particle effects are previewed twenty times larger than the rest.
    const float scale =
        effectsFactory()->getEffectClassType(previewType) == kParticleClass ? 2.0f : 0.1f;
    preview->ShadingGroup.scale[0] = preview->ShadingGroup.scale[1] =
        preview->ShadingGroup.scale[2] = scale;
  }
  // The entry is added even when the preview could not be made: the type can still be placed and
  // counts as registered, and Draw skips it. The type placed may differ from the one previewed.
  mCatalogue.push_front({preview, placed});
  if (preview) {
    enEffectParameters speed = speedBlock(1.0f);
    preview->apiAddEffect(EN_EFFECT_TYPE{kPreviewSpeedEffect}, &speed);
  }
  mCurrent = mCatalogue.begin();
}

int enEditor::isEffectRegistered(EN_EFFECT_TYPE type) {
  for (const enEditorEffect& e : mCatalogue)
    if (e.type == type) return 1;
  return 0;
}

EN_EFFECT_TYPE enEditor::currentType() const {
  return mCurrent == mCatalogue.end() ? EN_EFFECT_TYPE{} : mCurrent->type;
}

void enEditor::setNextEffect() {
  if (mCatalogue.empty()) return;
  // With nothing selected the first test succeeds and the iterator is not advanced; otherwise it
  // steps on and wraps from the last entry to the first.
  if (mCurrent == mCatalogue.end() || ++mCurrent == mCatalogue.end()) mCurrent = mCatalogue.begin();
}

void enEditor::setPrevEffect() {
  if (mCatalogue.empty()) return;
  // Moving to the end first makes the step back below land on the last entry, so going back from
  // the first of three entries selects the third.
  if (mCurrent == mCatalogue.begin() || mCurrent == mCatalogue.end()) mCurrent = mCatalogue.end();
  --mCurrent;
}

// Creates the type it is given, whatever the catalogue's selection, since loading uses it too. The
// caller gets a reference it must release, or null when the factory makes nothing.
enEffect* enEditor::PlaceCurrentEffect(EN_EFFECT_TYPE type) {
  enEffectParameters zeros;
  enEffect* e = effectsFactory()->apiAddEffect(type, nullptr, &zeros);
  if (e) feedToWorld(e);
  return e;
}

void enEditor::DeleteEffect() {
  enWorld* w = world();
  enCamera* camera = X3DViewport::camera();
  if (!w || !camera) return;
  D3DXVECTOR3 eye;
  camera->getWorldPosition(&eye);
  const D3DXVECTOR3 direction = view()->mMouseLandPoint - eye;
  enTransform* hit = nullptr;
  // The ray runs from the camera through the land point under the mouse. Only the nearest hit is
  // considered, so an unregistered object in front keeps the effect behind it from being deleted.
  w->findNearestIntersectedTransform(&hit, &eye, &direction, ENCLASS_ANY);
  auto* e = dynamic_cast<enEffect*>(hit);
  if (!e || !isEffectRegistered(e->getType())) return;
  // Leaving the bank and the world gives up references to the effect, and its type is still read
  // in between, so one is held until the end.
  e->AddRef();
  if (e->getType() == kEditorLeftBank) dropFromBank(leftBank, e);
  if (e->getType() == kEditorRightBank) dropFromBank(rightBank, e);
  removeFromWorld(e);
  e->Release();
}

void enEditor::placeAtMouse() {
  // Needs a selected entry; ProcessInput returns early when there is none.
  const EN_EFFECT_TYPE t = mCurrent->type;
  const D3DXVECTOR3 target = view() ? view()->mMouseLandPoint : D3DXVECTOR3(0, 0, 0);
  // At most one effect of this type is placed by mouse: if the world has one already, it is moved
  // to the new point.
  if (t == kEditorSingleType) {
    std::list<enTransform*> found;
    if (enWorldPatch* root = rootPatch()) root->findEffects(&found, t);
    if (!found.empty()) {
      found.front()->setLocalPosition(&target);
      return;
    }
  }
  enEffect* e = PlaceCurrentEffect(t);
  if (!e) return;
  // An effect of this type keeps the position and orientation the factory gave it, so the mouse
  // point is ignored.
  if (t != kEditorFactoryPlaced) {
    e->setLocalPosition(&target);
    const EN_CLASS_ID cls = e->getClassID();
    if (cls == ENCLASS_PARTICLESYSTEM || cls == ENCLASS_DYNAMICGEOMETRY) {
      geometryShapes()->resetLastFrameMotion(e);
    } else {
      const D3DXVECTOR3 ahead(1, 0, 0), up(0, 1, 0);
      e->setLocalOrientationLandRelative(&ahead, &up);
    }
    e->apiUpdate(kFirstUpdate);
    // The effect entered the world tree before it had its position, so it may now belong to
    // another patch.
    e->relocateInWorldTreeIfNeeded();
    if (t == kEditorLeftBank || t == kEditorRightBank) {
      // The bank's own reference, given back by dropFromBank or buildRiver.
      e->AddRef();
      (t == kEditorLeftBank ? leftBank : rightBank).push_back(e);
    }
  }
  e->Release();
}

void enEditor::buildRiver() {
  // Equal marker counts give both curves the same number of points, so they can be paired; two
  // markers a side give five points each. Otherwise the banks are left as they are and the user
  // can add markers.
  if (leftBank.size() != rightBank.size() || leftBank.size() < 2) return;
  const std::vector<D3DXVECTOR3> left = smoothBank(leftBank), right = smoothBank(rightBank);
  if (enEffect* river = geometryShapes()->newGeometryEffect()) {
    geometryShapes()->InitializeAsRiver(river, left, right, kEditorRiverTexture);
    feedToWorld(river);
    river->Release();
  }
  for (std::list<enTransform*>* bank : {&leftBank, &rightBank}) {
    std::list<enTransform*> markers;
    // Swapping empties the bank before its markers are released, so the list never holds a pointer
    // to a marker that is gone.
    markers.swap(*bank);
    for (enTransform* m : markers) {
      removeFromWorld(m);
      m->Release();
    }
  }
}

void enEditor::ProcessInput() {
  enInput* in = input();
  if (!in) return;
  const enKeyboard& k = in->mKeyboard;
  const bool shift = k.down(DIK_LSHIFT);
  // Left shift with 2, 3 or 4. By forestSet's rule, 3 picks set B, 4 picks set C, and 2 falls to
  // set A.
  const int forestKeys[][2] = {{DIK_2, 2}, {DIK_3, 3}, {DIK_4, 4}};
  for (const auto& key : forestKeys)
    if (shift && pressed(k, key[0])) {
      clearForest();
      generateRandomForest(key[1]);
    }
  // Nothing is placed or previewed before the catalogue has an entry.
  if (mCurrent == mCatalogue.end()) return;
  if (pressed(k, DIK_COMMA)) setNextEffect();
  if (pressed(k, DIK_PERIOD)) setPrevEffect();
  if (clicked(in->mMouse, 0)) {
    const bool factoryPlaced = mCurrent->type == kEditorFactoryPlaced;
    placeAtMouse();
    // Ends the input for this frame, so the right button and the river key are not looked at.
    if (factoryPlaced) return;
  }
  if (clicked(in->mMouse, 1)) DeleteEffect();
  if (pressed(k, DIK_R)) buildRiver();
}

void enEditor::Draw() {
  if (mCurrent == mCatalogue.end() || !mCurrent->preview) return;
  enEffect* preview = mCurrent->preview;
  preview->apiUpdate(scaledFrameTime());
  preview->apiRenderEffect();
  enIndexBuffer* indices = preview->ShadingGroup.indexBuffer;
  enCamera* camera = X3DViewport::camera();
  if (!indices || !polys || !camera) return;
  char text[64];
  // Three indices make a triangle, so 300 indices show as 100 polygons.
  std::snprintf(text, sizeof text, "Polygons:%d", static_cast<int>(indices->GetSize() / 3));
  polys->SetText(text);
  const int width = static_cast<int>(camera->viewport().Width);
  const int height = static_cast<int>(camera->viewport().Height);
  // Centred 20 above the bottom edge: a text 100 wide in a viewport 800 wide starts at 350.
  polys->SetPosition((width - static_cast<int>(polys->GetTextWidth())) / 2, height - 20, 10.0f);
  polys->Draw();
}

void enEditor::clearForest() {
  std::list<enTransform*> all;
  if (enWorldPatch* root = rootPatch()) root->getEffects(&all, kAllUsages);
  // Removing a node can drop the world's reference while the list still points to it, so every
  // node is held until the loop is done.
  for (enTransform* n : all) n->AddRef();
  for (enTransform* n : all) {
    auto* e = dynamic_cast<enEffect*>(n);
    if (e && isEffectRegistered(e->getType())) removeFromWorld(e);
  }
  for (enTransform* n : all) n->Release();
}

void enEditor::generateRandomForest(int set) {
  XViewGameScreen* game = XViewGameScreen::theScreen;
  XGameData* data = game ? game->gameData() : nullptr;
  enMap* map = view() ? view()->getMap() : nullptr;
  // Without a game, its logic map and the 3D map there is nothing to plan on, and the call does
  // nothing.
  if (!data || !data->logic_map || !map) return;
  const std::vector<LOGIC_FOREST_REC> plan = planRandomForest(set, *data->logic_map, *map);
  for (const LOGIC_FOREST_REC& tree : plan) {
    enEffect* e = effectsFactory()->apiAddEffect(tree.type, nullptr, nullptr);
    if (!e) continue;
    // The plan holds only x and z, so every tree gets the same starting height.
    const D3DXVECTOR3 at(static_cast<float>(tree.x), 100.0f, static_cast<float>(tree.z));
    e->setLocalPosition(&at);
    constexpr float kUnit = 4.656613e-10f;
    // Scales the draw by 1/2^31 and maps it to a range around zero: a draw of 1,073,741,824 gives
    // 0. Each tree created takes two draws, x before z, so changing their number or order alters
    // the later trees for the same random sequence.
    const float dx = 2.0f * static_cast<float>(sceneRand()) * kUnit - 1.0f;
    const float dz = 2.0f * static_cast<float>(sceneRand()) * kUnit - 1.0f;
    D3DXVECTOR3 d(dx, 0.0f, dz);
    D3DXVec3Normalize(&d, &d);
    // The target lies one unit from the tree in a random horizontal direction, which turns the
    // trees differently.
    const D3DXVECTOR3 target = at + d, up(0, 1, 0);
    e->setLocalOrientationLandRelative(&target, &up);
    feedToWorld(e);
    e->Release();
  }
}

void enEditor::saveVegetation(const char* path) {
  std::list<enTransform*> all;
  if (enWorldPatch* root = rootPatch()) root->getEffects(&all, kAllUsages);
  std::FILE* file = path ? std::fopen(path, "wb") : nullptr;
  if (!file) return;
  for (enTransform* n : all) {
    auto* e = dynamic_cast<enEffect*>(n);
    if (!e || !isEffectRegistered(e->getType())) continue;
    enVegetationRecord r;
    r.type = e->getType();
    e->getWorldPosition(&r.position);
    D3DXMATRIX m;
    e->getWorldTransform(&m);
    // The third row of the world matrix is the node's own z axis in world space.
    r.direction = D3DXVECTOR3(m._31, m._32, m._33);
    // A failed write is logged and the loop carries on with the next effect.
    if (!writeVegetationRecord(file, r)) XSmartLog::WriteError("Editor: cannot write %s", path);
    const auto& saveRiverMesh = installedSceneHooks().riverMeshSaver;
    if (e->getType() == kEditorRiver && saveRiverMesh) saveRiverMesh(e, kEditorRiverMeshFile);
  }
  std::fclose(file);
}

void enEditor::loadVegetation(const char* path) {
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return;
  std::vector<enVegetationRecord> records;
  readVegetationRecords(file, &records);
  std::fclose(file);
  for (const enVegetationRecord& r : records) {
    // Records with an infinite or NaN coordinate are skipped before anything is created. A type
    // the factory cannot make is skipped below, so one bad record does not stop the load.
    if (!std::isfinite(r.position.x) || !std::isfinite(r.position.y) ||
        !std::isfinite(r.position.z))
      continue;
    // Loaded effects join those already in the world; nothing is cleared first.
    enEffect* e = PlaceCurrentEffect(EN_EFFECT_TYPE{r.type});
    if (!e) continue;
    e->setLocalPosition(&r.position);
    if (e->getClassID() == ENCLASS_PARTICLESYSTEM) {
      geometryShapes()->resetLastFrameMotion(e);
    } else {
      // The direction stored in the record is not applied; effects get the same fixed orientation
      // as ones placed by mouse.
      const D3DXVECTOR3 ahead(1, 0, 0), up(0, 1, 0);
      e->setLocalOrientationLandRelative(&ahead, &up);
    }
    e->relocateInWorldTreeIfNeeded();
    e->apiUpdate(kFirstUpdate);
    e->Release();
  }
}

}  // namespace Windows
