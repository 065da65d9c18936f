// Display orders of the 3D view: each game order becomes one scene command
// for a unit model or the camera; and the questions the game screen asks
// while the scene plays them.
#include "scene/view/x3dviewport.h"

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "platform/base/logging.h"
#include "rules/game/gamedata.h"
#include "scene/camera/camera.h"
#include "scene/map/map.h"
#include "scene/node/boundingbox.h"
#include "scene/node/effect.h"
#include "scene/node/effectsfactory.h"
#include "scene/units/meshinstance.h"
#include "scene/view/viewgamescreen.h"
#include "scene/world/world.h"

namespace Windows {

namespace {

constexpr const char* kSource = "Original_Source/cpp/X3DViewport";

// Scene command types.
constexpr EN_COMMAND_TYPE kCmdMove{1};
constexpr EN_COMMAND_TYPE kCmdFire{2};
constexpr EN_COMMAND_TYPE kCmdFireAlt{3};
constexpr EN_COMMAND_TYPE kCmdState16{4};
constexpr EN_COMMAND_TYPE kCmdState17{5};
constexpr EN_COMMAND_TYPE kCmdSelect0{6};
constexpr EN_COMMAND_TYPE kCmdSelect1{10};
constexpr EN_COMMAND_TYPE kCmdSetup{11};
constexpr EN_COMMAND_TYPE kCmdTakeOff{12};
constexpr EN_COMMAND_TYPE kCmdTransfer{13};
constexpr EN_COMMAND_TYPE kCmdCapital{15};
constexpr EN_COMMAND_TYPE kCmdAddEffect{17};
constexpr EN_COMMAND_TYPE kCmdSelectOther{18};
constexpr EN_COMMAND_TYPE kCmdReSetup{19};

// Effect types the orders name.
constexpr int32_t kFxNone = 0;
constexpr int32_t kFxRemoveChild = 30;
constexpr int32_t kFxDestroyed = 38;
constexpr int32_t kFxLabel = 75;
constexpr int32_t kFxFireArrow = 106;
constexpr int32_t kFxShip91 = 91;
constexpr int32_t kFxAlienPlane = 145;
// Model types that code 3 leaves with their own shading even when the unit shaders are available.
constexpr int32_t kFxPickAtMouse[] = {148, 417, 418};
constexpr int32_t kFxHumanPlane = 158;
constexpr int32_t kFxAlienPlaneModel = 159;
constexpr int32_t kFxCapitalFlag = 172;
constexpr int32_t kFxSellPlane = 180;
constexpr int32_t kFxCityMoney = 227;
constexpr int32_t kFxCityMoneyText = 228;
constexpr int32_t kFxNation = 229;
constexpr int32_t kFxMoneyAmount = 280;
constexpr int32_t kFxSelection = 301;
constexpr int32_t kFxBuyPlane = 372;
constexpr int32_t kFxRange = 374;
constexpr int32_t kFxResetup = 380;
constexpr EN_CLASS_ID kUnitModelClass = 2;
// Unit model shading when the settings and the device allow it.
constexpr EN_MATERIAL_TYPE kUnitShadedMaterial = 40;
constexpr EN_VERTEXSHADER_TYPE kUnitVertexShader = 15;
constexpr EN_VERTEXSHADER_TYPE kUnitPixelShader = 18;
constexpr uint32_t kLabelYellow = 0xFFFF00;
constexpr uint32_t kLabelGreen = 0x00FF00;
// Starting distance of the search in getNearestSource, and the distance it reports when no light
// qualifies.
constexpr float kNoSource = 1e10f;

// dynamic_cast gives null both for a null node and for a node that is not an effect, so -1 covers
// both cases and equals none of the effect types above.
int32_t effectTypeOf(enTransform* node) {
  auto* e = dynamic_cast<enEffect*>(node);
  return e ? static_cast<int32_t>(e->getType()) : -1;
}

// A fresh all-zero block whose target effect type is t.
enEffectParameters targetBlock(int32_t t) {
  enEffectParameters p{};
  p.targetEffectType = t;
  return p;
}

// The setting is tested before the device is touched, and a missing engine or device counts as no.
// The capabilities are read again on each call that gets that far, so nothing here has to be
// refreshed when the device or the setting changes.
bool unitShadersAvailable() {
  enEngine* engine = enEngine::theEngine;
  if (!engine || !engine->mParams.UnitsShading) return false;
  enDevice* device = engineDevice();
  IDirect3DDevice8* d3d = device ? device->device() : nullptr;
  if (!d3d) return false;
  D3DCAPS8 caps{};
  d3d->GetDeviceCaps(&caps);
  return caps.VertexShaderVersion >= D3DVS_VERSION(1, 1);
}

}  // namespace

// Fills one enCommandData from the order, logs it, then lets the second switch adapt it. Cases
// that want the command played set play, and the common ending hands it to c.Executor; cases that
// finish their work on the spot leave play false. The result is 0 on every path, so a caller
// cannot tell from it whether the unit was found.
int X3DViewport::DoCommand(COMMAND_DATA* cmd) {
  if (!cmd) return 0;
  enCamera* cam = camera();
  enWorldPatch* root = mWorld ? mWorld->root() : nullptr;
  // Id 0 stands for no unit, and without a world root every lookup gives null, so a case that
  // calls through executor or target has to test the pointer first.
  const auto find = [root](uint32_t id) -> enTransform* {
    return root && id ? root->findTransform(id) : nullptr;
  };

  // 1. Fancy camera, the two models, the prepared command.
  const XViewGameScreen* screen = XViewGameScreen::theScreen;
  const XGameData* game = screen ? XViewGameScreen::theScreen->gameData() : nullptr;
  // The camera gets a shot of its own only while it is idle, so a running camera program is not
  // cut off. With a game screen present the phase must also be the showing of movement; without a
  // screen the phase is not asked. cam is tested before it is called.
  const bool fancy = enEngine::theEngine && enEngine::theEngine->mParams.FancyCamera &&
                     (!screen || (game && game->game_phase == GPH_SHOW_MOVEMENT)) && cam &&
                     cam->IsAllProgramsStopped();
  enTransform* executor = find(cmd->id);
  enTransform* target = find(cmd->id2);
  // Not a map position for every code: orders 18 and 19 log x as a number of units, and the
  // take-off form of 19 reads x as a bone index. The world position computed below has no use in
  // those cases.
  const XPOS hex(static_cast<int32_t>(cmd->x), static_cast<int32_t>(cmd->y));
  enCommandData c;
  if (mMap) mMap->LogicToWorld(c.Destination, hex);
  c.Value = cmd->amount;
  c.Target = target;
  c.Number = cmd->damage;
  c.Executor = executor;
  c.HexX = hex.x;
  c.HexY = hex.y;

  // 2. The log line of the code.
  const auto nameOf = [](enTransform* n) -> const char* {
    // The result goes to a %s in the log formats, so a missing node or name becomes an empty
    // string and not a null pointer.
    const char* s = n ? n->getResFileName(0) : nullptr;
    return s ? s : "";
  };
  // Takes the hex from where the model stands now, not from the order. Without a node or a map the
  // default XPOS comes back.
  const auto hexOf = [this](enTransform* n) {
    XPOS h;
    if (n && mMap) {
      D3DXVECTOR3 p;
      n->getWorldPosition(&p);
      mMap->WorldToLogic(h, p);
    }
    return h;
  };
  const int activeId = static_cast<int>(cmd->id);
  const int passiveId = static_cast<int>(cmd->id2);
  // This switch only logs. It changes neither the command nor the scene, and the second switch
  // below repeats its own tests, so a code can be added to one without the other.
  switch (cmd->code) {
    case 1:
      if (executor) {
        const XPOS from = hexOf(executor);
        const XPOS to = cmd->path.empty() ? XPOS() : cmd->path.back();
        XSmartLog::WriteDebug(
            "-------------MOVE :%s(%d)    From:(%d,%d)    To:(%d,%d) points number:(%d)",
            nameOf(executor), activeId, from.x, from.y, to.x, to.y,
            static_cast<int>(cmd->path.size()));
      } else {
        XSmartLog::WriteError("-------------MOVE :unit not found");
      }
      break;
    case 3:
      if (executor)
        XSmartLog::WriteDebug("-------------SETUP :already exists :%d(%d)", cmd->kind, activeId);
      else
        XSmartLog::WriteDebug("-------------SETUP :%d(%d)    Position:(%d,%d)", cmd->kind, activeId,
                              hex.x, hex.y);
      break;
    case 4:
      if (executor) {
        const XPOS at = hexOf(executor);
        XSmartLog::WriteDebug("-------------REMOVE :%s(%d)    Position:(%d,%d)", nameOf(executor),
                              static_cast<int>(executor->mId), at.x, at.y);
      } else {
        XSmartLog::WriteError("-------------REMOVE :executor not found");
      }
      break;
    case 149:
    case 150:
      if (!executor) {
        XSmartLog::WriteError("-------------FIRE :executor not found");
      } else if (!target) {
        XSmartLog::WriteError("-------------FIRE :target not found");
      } else {
        const XPOS from = hexOf(executor), to = hexOf(target);
        XSmartLog::WriteDebug(
            "-------------FIRE :%s(%d)(From:(%d,%d))    Target:%s(%d)(To:(%d,%d))",
            nameOf(executor), activeId, from.x, from.y, nameOf(target), passiveId, to.x, to.y);
      }
      break;
    case 163:
      if (executor) {
        const XPOS at = hexOf(executor);
        XSmartLog::WriteDebug(
            "-------------CHANGE_STATE :%s(%d)    Position:(%d,%d)\tLife:(%2.2f) MaxLife:(%d)",
            nameOf(executor), static_cast<int>(executor->mId), at.x, at.y,
            static_cast<double>(cmd->amount), cmd->damage);
      } else {
        XSmartLog::WriteError("-------------CHANGE_STATE :executor not found");
      }
      break;
    case 18:
      if (!executor) {
        XSmartLog::WriteError("-------------CHANGE_BASE :executor not found");
      } else if (!target) {
        XSmartLog::WriteError("-------------CHANGE_BASE :target not found");
      } else {
        // For this order x and y carry the two numbers, which is why hex.x and hex.y are printed
        // as Number and the positions come from the models.
        const XPOS from = hexOf(executor), to = hexOf(target);
        XSmartLog::WriteDebug(
            "-------------CHANGE_BASE :%s(%d)(From:(%d,%d))(Number:%d)    "
            "Target:%s(%d)(To:(%d,%d))(Number:%d)",
            nameOf(executor), activeId, from.x, from.y, hex.x, nameOf(target), passiveId, to.x,
            to.y, hex.y);
      }
      break;
    case 19:
      if (executor) {
        const XPOS at = hexOf(executor);
        // A nonzero kind is logged as a sale. For kind 0 the id2 field tells the two purchases
        // apart: nonzero is human, zero is alien.
        const char* format =
            cmd->kind != 0 ? "-------------SELL_PLANE :%s(%d)    Position:(%d,%d) Number:(%d)"
            : cmd->id2     ? "-------------BUY_PLANE(human) :%s(%d)    Position:(%d,%d) Number:(%d)"
                       : "-------------BUY_PLANE(alien) :%s(%d)    Position:(%d,%d) Number:(%d)";
        XSmartLog::WriteDebug(format, nameOf(executor), static_cast<int>(executor->mId), at.x, at.y,
                              hex.x);
      } else {
        XSmartLog::WriteError("-------------BUY_PLANE :executor not found");
      }
      break;
    default:
      break;
  }

  // 3. Act by code.
  bool play = false;
  // Sets the model the view follows and normally forgets the second one, which a fire order may
  // have left behind. Selection passes false to keep it.
  const auto follow = [this](enTransform* first, bool clearSecond = true) {
    mFollowed = first;
    if (clearSecond) mFollowed2 = nullptr;
  };
  // Turns the prepared command into an order to add an effect of the given type. It writes to c
  // itself, so copies of c that need the earlier type must be made before it is called.
  const auto addEffect = [&c](int32_t type) {
    c.Type = kCmdAddEffect;
    c.EffectType = EN_EFFECT_TYPE{type};
  };
  switch (cmd->code) {
    case 1: {
      if (!executor) break;
      follow(executor);
      std::vector<D3DXVECTOR3> points;
      // Every path hex becomes a world point in path order. Without a map the points stay at the
      // origin, but their number is kept.
      for (const XPOS& p : cmd->path) {
        D3DXVECTOR3 w(0, 0, 0);
        if (mMap) mMap->LogicToWorld(w, p);
        points.push_back(w);
      }
      if (!points.empty()) {
        c.setPoints(points.data(), nullptr, static_cast<uint32_t>(points.size()));
        // The first path point replaces the destination computed from x and y, and is also the
        // start point. With an empty path the earlier destination stands.
        c.Destination = c.StartPoint = points.front();
      }
      c.Type = kCmdMove;
      if (fancy) {
        // The camera gets a copy with the moving unit as its target, so the type and target of c
        // stay as the unit needs them.
        enCommandData shot = c;
        shot.Type = kCmdSelect0;
        shot.Target = executor;
        cam->apiExecuteCommand(&shot, 0);
      }
      play = true;
      break;
    }
    case 3: {
      D3DXVECTOR3 a(0, 0, 0), b(0, 0, 0);
      if (mMap) {
        // a is the hex from x2 and y2, b the one from x and y. A new model is placed at b and
        // oriented with a; an existing one, other than type 91, gets a as start and b as
        // destination.
        mMap->LogicToWorld(a, XPOS(cmd->x2, cmd->y2));
        mMap->LogicToWorld(b, hex);
      }
      c.Type = kCmdSetup;
      // An unknown id means the unit has no model yet, so one is made. If the factory gives none,
      // the order ends here without playing.
      if (!executor) {
        enEffect* model =
            effectsFactory()->apiAddEffect(EN_EFFECT_TYPE{cmd->kind}, nullptr, nullptr);
        if (!model) break;
        // The model takes the id of the order, and later orders find it under this id through the
        // world root.
        model->mId = static_cast<int32_t>(cmd->id);
        model->setLocalPosition(&b);
        const D3DXVECTOR3 up(0, 1, 0);
        model->setLocalOrientationLandRelative(&a, &up);
        const int32_t type = static_cast<int32_t>(model->getType());
        // The unit shaders replace the model's own shading unless its RenderType is 1 or its type
        // is one of those excepted above.
        if (unitShadersAvailable() && model->RenderType != 1 &&
            std::find(std::begin(kFxPickAtMouse), std::end(kFxPickAtMouse), type) ==
                std::end(kFxPickAtMouse)) {
          model->ShadingGroup.materialType = kUnitShadedMaterial;
          model->ShadingGroup.vertexShaderType = kUnitVertexShader;
          model->ShadingGroup.pixelShaderType = kUnitPixelShader;
        }
        follow(model);
        // Must come before the Release below: the common ending still calls the model through
        // c.Executor, and by then the world's hold keeps it alive.
        feedToWorld(model);
        // The lookup found no executor, so without this line the common ending would skip the
        // setup command.
        c.Executor = model;
        play = true;
        // The world holds the model now.
        model->Release();
        break;
      }
      // A second setup while the first is still the current command is dropped, and play stays
      // false.
      if (executor->CurrentCommand.Type == kCmdSetup) {
        XSmartLog::WriteDebug("Double setup - skipping");
        break;
      }
      // An amount of zero or less means the unit is gone: it gets the destroyed effect, without a
      // target, in place of a new setup.
      if (cmd->amount <= 0) {
        c.Target = nullptr;
        addEffect(kFxDestroyed);
      } else {
        // reSetup gets its own copy with type 19 at once. The command played afterwards is c,
        // which the lines below turn into an added effect.
        enCommandData again = c;
        again.Type = kCmdReSetup;
        executor->reSetup(&again);
        // Type 91 gets effect 0 and keeps the target and destination set at the top. The other
        // types get the re-setup effect running from a to b, with the target cleared.
        if (effectTypeOf(executor) != kFxShip91) {
          c.StartPoint = a;
          c.Destination = b;
          addEffect(kFxResetup);
          c.Target = nullptr;
        } else {
          addEffect(kFxNone);
        }
      }
      play = true;
      break;
    }
    case 4:
      if (!executor) break;
      // The followed pointers are cleared while the node still exists, since they would dangle
      // once it is removed. play stays false for the same reason: the executor must not be called
      // after removal.
      if (mFollowed == executor) mFollowed = nullptr;
      if (mFollowed2 == executor) mFollowed2 = nullptr;
      executor->flushCommandsList();
      if (root) root->removeTransform(cmd->id);
      break;
    case 6:
      addEffect(kFxFireArrow);
      play = true;
      break;
    case 7:
      removeFireArrows();
      break;
    case 9:
      if (auto* model = dynamic_cast<enMeshInstance*>(executor)) {
        model->Nationality = static_cast<EN_TEXTURESKIN_NATIONALITY>(cmd->kind);
        model->fetchSkinTextures();
      }
      break;
    case 10:
      // Nothing happens when the executor already carries a nation effect. Otherwise the flag is
      // added first and the nation effect is looked up again, because only after the add can there
      // be one whose skin takes the nationality in kind.
      if (executor && !executor->apiFindEffect(EN_EFFECT_TYPE{kFxNation}, 0)) {
        executor->apiAddEffect(EN_EFFECT_TYPE{kFxCapitalFlag}, nullptr);
        if (auto* skin = dynamic_cast<enMeshInstance*>(
                executor->apiFindEffect(EN_EFFECT_TYPE{kFxNation}, 0))) {
          skin->Nationality = static_cast<EN_TEXTURESKIN_NATIONALITY>(cmd->kind);
          skin->fetchSkinTextures();
        }
      }
      break;
    case 11: {
      follow(executor);
      addEffect(kFxRemoveChild);
      // The removal is itself an effect played on the executor; the block names the type of child
      // to take away, here 229. Code 167 works the same way for 227.
      const enEffectParameters p = targetBlock(kFxNation);
      c.setParameters(&p);
      play = true;
      break;
    }
    case 16:
      c.Type = kCmdState16;
      play = true;
      break;
    case 17:
      c.Type = kCmdState17;
      play = true;
      break;
    case 18:
      follow(executor);
      c.Type = kCmdTransfer;
      play = true;
      break;
    case 19:
      follow(executor);
      // kind selects the operation: 0 buys a plane, 2 lets one take off, and any other value sells
      // one.
      if (cmd->kind == 0) {
        addEffect(kFxBuyPlane);
        enEffectParameters p{};
        // The plane model to show follows id2: 158 when it is nonzero, 159 when it is zero.
        p.spotEffectType = cmd->id2 ? kFxHumanPlane : kFxAlienPlaneModel;
        c.setParameters(&p);
        c.HexX = hex.x;
        play = true;
      } else if (cmd->kind == 2) {
        // x is the index of the fire spot bone that holds the plane. The plane found there becomes
        // the executor and plays the take-off, while the view goes on following its base. A
        // missing bone or plane ends the order without a command.
        auto* base = dynamic_cast<enMeshInstance*>(executor);
        enBoneTransform* bone =
            base ? base->apiGetBone(kBoneFireSpot, static_cast<unsigned long>(cmd->x)) : nullptr;
        unsigned long n = 0;
        enEffect* plane = bone ? bone->apiFindBulletEffect(&n) : nullptr;
        if (!plane) break;
        c.Type = kCmdTakeOff;
        c.Executor = plane;
        play = true;
      } else {
        addEffect(kFxSellPlane);
        play = true;
      }
      break;
    case 128:
      follow(executor, false);
      // kind 0 gives command 6, kind 1 gives 10, and anything else gives 18.
      c.Type = cmd->kind == 0 ? kCmdSelect0 : cmd->kind == 1 ? kCmdSelect1 : kCmdSelectOther;
      play = true;
      break;
    case 129:
      // Cleared before the executor is tested, so the view stops following even when the unit no
      // longer exists.
      mFollowed = nullptr;
      if (!executor) break;
      executor->apiRemoveEffect(EN_EFFECT_TYPE{kFxSelection}, 0);
      executor->apiRemoveEffect(EN_EFFECT_TYPE{kFxRange}, 0);
      c.Type = EN_COMMAND_TYPE{7};
      if (effectTypeOf(executor) == kFxAlienPlane)
        QN_assert_failed("((enMeshInstance *)executor)->getType() != ENET_UNIT_AIR_ALIEN", kSource,
                         __LINE__);
      play = true;
      break;
    case 144:
      follow(executor);
      c.Type = kCmdCapital;
      play = true;
      break;
    case 149:
    case 150:
      // 149 becomes command 2 and 150 becomes command 3. The rest of the case is shared, and both
      // ends of the shot are followed.
      c.Type = cmd->code == 149 ? kCmdFire : kCmdFireAlt;
      mFollowed = executor;
      mFollowed2 = target;
      if (fancy && executor) {
        enCommandData shot = c;
        // For the camera the roles are swapped: the firing unit is its target and the unit fired
        // at its executor. The type is kCmdFire for both codes, so the camera does not tell them
        // apart.
        shot.Type = kCmdFire;
        shot.Target = executor;
        shot.Executor = target;
        cam->apiExecuteCommand(&shot, 0);
      }
      play = true;
      break;
    case 164:
      if (executor) {
        if (enEffect* label = executor->apiFindEffect(EN_EFFECT_TYPE{kFxLabel}, 0)) {
          label->SetText(cmd->text);
          // id2 of zero gives a yellow label, any other value a green one. The emissive colour
          // repeats the choice as floats: 1, 1, 0 for yellow and 0, 1, 0 for green.
          const bool yellow = cmd->id2 == 0;
          label->SetColor(yellow ? kLabelYellow : kLabelGreen);
          label->ShadingGroup.material.Emissive =
              D3DCOLORVALUE{yellow ? 1.0f : 0.0f, 1.0f, 0.0f, 0.0f};
        }
      }
      break;
    case 165:
      if (executor && cam) {
        // A fresh command, since this order is for the camera alone. It gets the unit's present
        // world position, and play stays false so the unit itself receives nothing.
        enCommandData move;
        move.Type = kCmdMove;
        move.Target = executor;
        executor->getWorldPosition(&move.Destination);
        cam->apiExecuteCommand(&move, 0);
      } else {
        QN_assert_failed("0 && \"No executor...\"", kSource, __LINE__);
        XSmartLog::WriteError("Move camera failed.");
      }
      break;
    case 166:
      addEffect(kFxCityMoney);
      play = true;
      break;
    case 167: {
      addEffect(kFxRemoveChild);
      const enEffectParameters p = targetBlock(kFxCityMoney);
      c.setParameters(&p);
      play = true;
      break;
    }
    case 168: {
      addEffect(kFxMoneyAmount);
      const enEffectParameters p = targetBlock(kFxCityMoneyText);
      c.setParameters(&p);
      c.HexX = hex.x;
      play = true;
      break;
    }
    case 170:
      // The hold time can only be raised here: with 2 seconds held, an order for 1 changes nothing
      // and one for 3 makes it 3. While it is above zero, isAnyAnimationActive answers 1.
      if (mHoldTime < cmd->amount) mHoldTime = cmd->amount;
      break;
    case 256:
      if (executor) {
        // Narrower than code 7, which clears every fire arrow: this passes the executor as parent
        // and id2 to limit the removal.
        if (root)
          root->removeTargettingEffectOfParent(EN_EFFECT_TYPE{kFxFireArrow}, executor, cmd->id2);
      } else {
        QN_assert_failed("executor", kSource, __LINE__);
      }
      break;
    default:
      QN_assert_failed("0 && \"Unknown unit command!!!\"", kSource, __LINE__);
      break;
  }

  // The common ending: the command becomes the current one and plays.
  if (play && c.Executor) {
    // The member gets the copy and its address is passed on, because c ends with this function
    // while mCurrentCommand lives as long as the viewport.
    mCurrentCommand = c;
    c.Executor->apiExecuteCommand(&mCurrentCommand, 0);
  }
  // 4. The local command frees what it owns as it goes.
  return 0;
}

// Plays the stored command again on its executor, then marks it as no command. Only the type is
// reset; the other fields keep their values until DoCommand stores the next command.
void X3DViewport::ExecuteCommand() {
  if (mCurrentCommand.Executor) mCurrentCommand.Executor->apiExecuteCommand(&mCurrentCommand, 0);
  mCurrentCommand.Type = kNoViewCommand;
}

// A paused engine counts as active, and so does a hold time still above zero, even if no effect is
// running in the world.
int X3DViewport::isAnyAnimationActive() {
  if (enEngine::theEngine && enEngine::theEngine->isPaused()) return 1;
  if (mHoldTime > 0) return 1;
  return mWorld && mWorld->isAnyEffectActive() ? 1 : 0;
}

// Command type 0 means the camera has nothing to do. A missing camera also answers 1, so a caller
// waiting for it is not held up.
int X3DViewport::isCameraStopped() {
  enCamera* cam = camera();
  return !cam || static_cast<int32_t>(cam->CurrentCommand.Type) == 0 ? 1 : 0;
}

// Ids are pushed to the front of the caller's list, which is not emptied first: active units 5 and
// 9 arrive as 9, 5, ahead of what was there. Active nodes of other classes are left out.
void X3DViewport::getActiveUnitsList(std::list<int>* out) {
  if (!mWorld || !mWorld->root() || !out) return;
  std::list<enTransform*> active;
  mWorld->root()->getActiveEffects(&active);
  for (enTransform* n : active)
    if (n && n->getClassID() == kUnitModelClass) out->push_front(n->mId);
}

void X3DViewport::removeEffect(unsigned long id) {
  if (mWorld && mWorld->root()) mWorld->root()->removeTransform(id);
}

void X3DViewport::removeFireArrows() {
  if (mWorld) mWorld->removeAllEffectsOfType(EN_EFFECT_TYPE{kFxFireArrow});
}

// Judged by the node's world position alone, so a model whose origin is out of view counts as
// hidden even if part of it shows. An unknown id gives 0.
int X3DViewport::isTransformVisible(unsigned long id) {
  enTransform* node = mWorld && mWorld->root() ? mWorld->root()->findTransform(id) : nullptr;
  if (!node) return 0;
  D3DXVECTOR3 p;
  node->getWorldPosition(&p);
  return IsPointVisible(&p);
}

int X3DViewport::IsPointVisible(D3DXVECTOR3* p) {
  enCamera* cam = camera();
  if (!cam || !p || !mVisibilityBox) return 0;
  D3DXMATRIX m;
  // View comes before projection because D3DX multiplies row vectors from the left.
  // D3DXVec3TransformCoord also divides by w, so the box is tested in projected coordinates, not
  // in world units.
  D3DXMatrixMultiply(&m, &cam->viewMatrix(), &cam->projectionMatrix());
  D3DXVECTOR3 projected;
  D3DXVec3TransformCoord(&projected, p, &m);
  return mVisibilityBox->IsPointInside_Box(&projected) ? 1 : 0;
}

enEffect* X3DViewport::getNearestSource(D3DXVECTOR3* p, float* distance) {
  enEffect* best = nullptr;
  float bestDistance = kNoSource;
  for (enViewLight* s : mLightSources.sources()) {
    enEffect* e = s->lightEffect();
    if (!e || !p) continue;
    D3DXVECTOR3 at;
    e->getWorldPosition(&at);
    const D3DXVECTOR3 d = at - *p;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A light counts only within its own range, and must be strictly nearer than the best so far,
    // so the first of two equal ones wins. A light 30 away with range 20 loses to one 50 away with
    // range 80. A null p rejects them all.
    if (length < s->lightRange() && length < bestDistance) {
      best = e;
      bestDistance = length;
    }
  }
  if (distance) *distance = bestDistance;
  return best;
}

}  // namespace Windows
