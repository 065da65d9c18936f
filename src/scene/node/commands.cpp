// Scene node: starting, queueing, running and ending scene commands, the
// active-command counts and the target references of fire commands.
#include "engine/base/timer.h"
#include "platform/base/logging.h"
#include "scene/node/effect.h"
#include "scene/node/scenehooks.h"
#include "scene/node/transform.h"

namespace Windows {

// Runs a scene node's commands one at a time. apiExecuteCommand starts a command when no script is
// running and queues it otherwise; apiExecuteScriptCommand then steps through the script, pausing
// on waits, and finishCommand moves on to the queue. Starting a command raises the active count on
// the node and its owners, and finishCommand and flushCommandsList lower it along the same chain.
// Fire commands also hold a reference on their target, taken on acceptance rather than on start.
enScriptSet enTransform::ScriptSets[kScriptSetCount];

namespace {
bool validCommandType(int type) {
  return type >= 0 && static_cast<uint32_t>(type) < kCommandTypeCount;
}
bool isFireCommand(int type) {
  return type == 2 || type == 3;
}
}  // namespace

// Yields null for an index outside the table, so callers test the result. They treat index 0 as
// having no scripts and check it first.
enScriptSet* enTransform::scriptSet() const {
  const bool inTable =
      ScriptSetIndex >= 0 && static_cast<uint32_t>(ScriptSetIndex) < kScriptSetCount;
  QN_ASSERT(inTable);
  return inTable ? &ScriptSets[ScriptSetIndex] : nullptr;
}

void enTransform::incActiveCommandsCount(unsigned long n) {
  ActiveCommandsCount += static_cast<uint32_t>(n);
}

void enTransform::decActiveCommandsCount(unsigned long n) {
  if (ActiveCommandsCount < n) QN_assert_failed("ActiveCommandsCount >= decBy", __FILE__, __LINE__);
  ActiveCommandsCount -= static_cast<uint32_t>(n);
  // The count includes commands of nodes further down the owner chain, so going from 2 to 1 leaves
  // IdleSince alone; it is stamped when the last of them ends.
  if (ActiveCommandsCount == 0) IdleSince = enTimer::m_lastFrameTime;
}

// Includes this node itself. Callers that have already counted their own node therefore start at
// TransformOwner, or the node would be counted twice.
void enTransform::incActiveCommandsCountOnTree(unsigned long n) {
  for (enTransform* node = this; node; node = node->TransformOwner) node->incActiveCommandsCount(n);
}

void enTransform::decActiveCommandsCountOnTree(unsigned long n) {
  for (enTransform* node = this; node; node = node->TransformOwner) node->decActiveCommandsCount(n);
}

// The conditions must stay identical to those in releaseOnTarget. If the script set or its
// external names changed while a command was held, the two calls would no longer balance.
void enTransform::addRefOnTarget(enCommandData* cmd) {
  if (!isFireCommand(cmd->Type) || !cmd->Target || ScriptSetIndex == 0) return;
  enScriptSet* set = scriptSet();
  if (set && !set->ExternalNames[cmd->Type]) cmd->Target->AddRef();
}

void enTransform::releaseOnTarget(enCommandData* cmd) {
  if (!isFireCommand(cmd->Type) || !cmd->Target || ScriptSetIndex == 0) return;
  enScriptSet* set = scriptSet();
  if (set && !set->ExternalNames[cmd->Type]) cmd->Target->Release();
}

// Expects CurrentCommand to be filled in already. Type 0 only clears the script and is never
// counted.
void enTransform::startCurrentCommand(enScriptSet* set) {
  if (CurrentCommand.Type == 0) {
    Script = nullptr;
    return;
  }
  if (set->ExternalNames[CurrentCommand.Type]) {
    QN_assert_failed("0 && \"No LUA support yet!\"", __FILE__, __LINE__);
    // Nothing runs, so the node stays idle: a later flush must not count
    // down a command that was never counted.
    CurrentCommand.Type = EN_COMMAND_TYPE{0};
    return;
  }
  // Zero in both makes the next apiExecuteScriptCommand begin at the first instruction instead of
  // polling an old wait.
  WaitValue = 0;
  StepIndex = 0;
  Script = set->Scripts[CurrentCommand.Type];
  incActiveCommandsCount(1);
  if (TransformOwner) TransformOwner->incActiveCommandsCountOnTree(1);
}

// Returns 1 on every path, so the result does not tell whether the command was started, queued or
// refused.
int enTransform::apiExecuteCommand(enCommandData* cmd, int fromQueue) {
  QN_ASSERT(validCommandType(cmd->Type));
  if (ScriptSetIndex == 0 || !validCommandType(cmd->Type)) return 1;
  enScriptSet* set = scriptSet();
  if (!set || (!set->Scripts[cmd->Type] && !set->ExternalNames[cmd->Type])) return 1;
  // A command refused for an external-script name takes no reference
  // (addRefOnTarget skips it), so nothing is released for it later.
  if (!fromQueue) addRefOnTarget(cmd);
  if (!Script) {
    enTransform* self = this;
    CurrentCommand = *cmd;
    // The host starts out as the node itself; bone operations 190 and 191 can move it to a fire
    // spot while the command runs.
    CurrentCommand.EffectHost = self;
    CurrentCommand.TimeStamp = enTimer::m_lastFrameTime;
    startCurrentCommand(set);
  } else {
    CommandQueue.push_back(*cmd);
  }
  return 1;
}

void enTransform::finishCommand() {
  decActiveCommandsCount(1);
  if (TransformOwner) TransformOwner->decActiveCommandsCountOnTree(1);
  // Must come before the next command overwrites CurrentCommand, since the type and target are
  // read from it.
  releaseOnTarget(&CurrentCommand);
  // With Script still set, apiExecuteCommand would put the next command back in the queue instead
  // of starting it.
  Script = nullptr;
  if (!CommandQueue.empty()) {
    // A copy is needed because pop_front destroys the queued record along with its path and text.
    enCommandData next = CommandQueue.front();
    CommandQueue.pop_front();
    // The 1 says the reference was already taken when the command was queued; passing 0 would take
    // a second one.
    apiExecuteCommand(&next, 1);
  } else {
    // The reference on the target is gone: an idle node keeps no pointer
    // to a node that may die before its next command.
    CurrentCommand.Type = EN_COMMAND_TYPE{0};
    CurrentCommand.Target = nullptr;
    CurrentCommand.TimeStamp = enTimer::TimerCommand(TIMER_GETAPPTIME);
    WaitValue = 0;
  }
}

void enTransform::luaScriptFinished() {
  finishCommand();
}

void enTransform::apiExecuteScriptCommand() {
  if (ScriptSetIndex == 0 || !Script) return;
  // A pending wait skips the instructions and is polled below, once per call.
  if (WaitValue == 0) {
    for (;;) {
      enAddResult r = 0;
      if (StepIndex < Script->Count) {
        const enSimpleScriptInstruction& step = Script->Instructions[StepIndex];
        if (step.Type != 0) {
          r = apiAddEffect(step.Type, step.Params);
          // Only a step with Wait equal to 1 turns its effect's result into a wait. Other results
          // are set to 0, so the loop goes straight on to the next step.
          if (step.Wait == 1)
            WaitValue = r;
          else
            WaitValue = r = 0;
        }
        ++StepIndex;
      }
      // A wait on the last step delays the end. With Count 3, the third step leaves StepIndex at 3
      // and returns; once the wait clears, the next call finds no step left and finishes.
      if (StepIndex >= Script->Count && r == 0) {
        finishCommand();
        return;
      }
      if (r != 0) return;
      // The script may have been ended by the step it just ran.
      if (!Script) return;
    }
  }
  // A wait that is met clears WaitValue and returns, so the script resumes on the next call. A
  // value without a case keeps waiting.
  switch (WaitValue) {
    case kWaitChildren:
      if (!IsChildrenProgramsStopped()) return;
      WaitValue = 0;
      return;
    case kWaitTargetIdle:
      // A missing target counts as idle, so the script cannot hang on it.
      if (CurrentCommand.Target && CurrentCommand.Target->ActiveCommandsCount != 0) return;
      WaitValue = 0;
      return;
    case kWaitTargetBullet: {
      if (!CurrentCommand.Target) {
        WaitValue = 0;
        return;
      }
      enEffect* bullet = CurrentCommand.Target->apiFindBulletEffect(nullptr);
      if (!bullet) return;
      WaitValue = 0;
      sceneHooks()->bindToBullet(this, bullet);
      return;
    }
    default:
      return;
  }
}

void enTransform::flushCommandsList() {
  // The copy lets the node drop its target pointer before Release runs on that target.
  enCommandData current = CurrentCommand;
  CurrentCommand.Target = nullptr;
  CurrentCommand.Type = EN_COMMAND_TYPE{0};
  releaseOnTarget(&current);
  // A nonzero type marks a command that was counted when it started.
  if (current.Type != 0) {
    decActiveCommandsCount(1);
    if (TransformOwner) TransformOwner->decActiveCommandsCountOnTree(1);
  }
  while (!CommandQueue.empty()) {
    // Queued commands hold a target reference but were never counted, so only the reference is
    // given back.
    releaseOnTarget(&CommandQueue.front());
    CommandQueue.pop_front();
  }
  Script = nullptr;
}

int enTransform::reSetup(enCommandData* cmd) {
  flushCommandsList();
  removeAllEffects();
  Script = nullptr;
  // Saved because the assignment below overwrites it; a host chosen earlier survives the new
  // setup.
  enTransform* host = CurrentCommand.EffectHost;
  CurrentCommand = *cmd;
  CurrentCommand.EffectHost = host;
  CurrentCommand.TimeStamp = enTimer::TimerCommand(TIMER_GETAPPTIME);
  WaitValue = 0;
  enScriptSet* set = ScriptSetIndex == 0 || !validCommandType(cmd->Type) ? nullptr : scriptSet();
  if (!set || (!set->Scripts[cmd->Type] && !set->ExternalNames[cmd->Type])) {
    // Nothing runs, so the node stays idle: a later flush must not count
    // down a command that was never counted.
    CurrentCommand.Type = EN_COMMAND_TYPE{0};
    return 1;
  }
  // This path bypasses apiExecuteCommand, so it takes the target reference itself, for
  // finishCommand or a flush to release.
  addRefOnTarget(&CurrentCommand);
  startCurrentCommand(set);
  return 1;
}

int enTransform::apiStopScript() {
  CurrentCommand.Type = EN_COMMAND_TYPE{0};
  Script = nullptr;
  enCommandData idle = CurrentCommand;
  apiExecuteCommand(&idle, 0);
  return 0;
}

void enTransform::resetEffectsAndScripts() {
  removeAllEffects();
  flushCommandsList();
}

int enTransform::IsAllProgramsStopped() {
  if (CurrentCommand.Type != 0) return 0;
  return IsChildrenProgramsStopped();
}

// Leaves out the node's own command. The children wait runs inside such a command, so
// IsAllProgramsStopped would never let it end. With no effects the answer is 1.
int enTransform::IsChildrenProgramsStopped() {
  for (enEffect* child : ShadingGroup.effects)
    if (child->IsAllProgramsStopped() != 1) return 0;
  return 1;
}

int enTransform::IsFiringProgramsStopped() {
  // Looks at the current command only; a fire command still in the queue does not count as firing.
  if (isFireCommand(CurrentCommand.Type)) return 0;
  for (enEffect* child : ShadingGroup.effects)
    if (child->IsFiringProgramsStopped() != 1) return 0;
  return 1;
}

void enTransform::lua_registerCommand(EN_SCRIPTSET_TYPE set, EN_COMMAND_TYPE c, const char* name) {
  const bool inTable = set >= 0 && static_cast<uint32_t>(set) < kScriptSetCount;
  QN_ASSERT(inTable);
  if (inTable) ScriptSets[set].setExternalName(c, name);
}

}  // namespace Windows
