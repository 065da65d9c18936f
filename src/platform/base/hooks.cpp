// The check of installed hooks against a program's table, and the
// platform's own record.
#include "platform/base/hooks.h"

#include <algorithm>
#include <mutex>

namespace Quarn {

// Every rule is looked up by exact name, so a rule listed twice is judged twice: two Needed rows
// for one installed hook add 2 to installed. A rule's name must not be null, since it is compared
// with and copied into a std::string.
HookReport checkHooks(const HookList& hooks, std::span<const HookRule> rules) {
  HookReport report;
  auto fault = [&](HookFaultKind kind, std::string name) {
    report.faults.push_back(HookFault{kind, std::move(name)});
  };
  for (const HookRule& rule : rules) {
    auto hook = std::find_if(hooks.begin(), hooks.end(),
                             [&](const HookState& h) { return h.name == rule.name; });
    // The switch below dereferences hook, so a rule without a match has to leave the loop here.
    if (hook == hooks.end()) {
      fault(HookFaultKind::NoSuchHook, rule.name);
      continue;
    }
    switch (rule.need) {
      case HookNeed::Needed:
        if (hook->installed)
          ++report.installed;
        else
          fault(HookFaultKind::Missing, rule.name);
        break;
      case HookNeed::Waiting:
        // An empty waiting hook is no fault: its whole rule is kept, with waitsFor, and ok() can
        // still be true.
        if (hook->installed)
          fault(HookFaultKind::WaitingButSet, rule.name);
        else
          report.waiting.push_back(rule);
        break;
      case HookNeed::Unused:
        if (hook->installed)
          fault(HookFaultKind::UnusedButSet, rule.name);
        else
          ++report.unused;
        break;
    }
  }
  // The reverse check. With hooks a and b and a rule for a alone, b is reported, whether it is
  // installed or empty.
  for (const HookState& hook : hooks) {
    const bool listed = std::any_of(rules.begin(), rules.end(),
                                    [&](const HookRule& r) { return hook.name == r.name; });
    if (!listed) fault(HookFaultKind::NotInTable, hook.name);
  }
  return report;
}

const char* hookFaultText(HookFaultKind kind) {
  switch (kind) {
    case HookFaultKind::Missing:
      return "missing";
    case HookFaultKind::WaitingButSet:
      return "installed but listed as waiting";
    case HookFaultKind::UnusedButSet:
      return "installed but listed as unused";
    case HookFaultKind::NotInTable:
      return "not in the table";
    case HookFaultKind::NoSuchHook:
      return "names no hook";
  }
  return "";
}

namespace {

// Guards gPlatform: copying its std::function fields while another thread swaps them would be a
// data race.
std::mutex gPlatformLock;
PlatformHooks gPlatform;

}  // namespace

PlatformHooks installPlatformHooks(PlatformHooks hooks) {
  std::lock_guard<std::mutex> lock(gPlatformLock);
  // After the swap the parameter holds the replaced record, which goes back to the caller.
  std::swap(gPlatform, hooks);
  return hooks;
}

PlatformHooks installedPlatformHooks() {
  // Held only for the copy, so a hook called through it may install or read records without
  // deadlock.
  std::lock_guard<std::mutex> lock(gPlatformLock);
  return gPlatform;
}

void listHooks(const PlatformHooks& hooks, HookList& list) {
  static_assert(kHookFields<PlatformHooks> == 8, "every field is listed below");
  listHook(list, "platform.winMain", hooks.winMain);
  listHook(list, "platform.engineQuitRequested", hooks.engineQuitRequested);
  listHook(list, "platform.gameWindowProc", hooks.gameWindowProc);
  listHook(list, "platform.createWindowObject", hooks.createWindowObject);
  listHook(list, "platform.mouseInGameWindow", hooks.mouseInGameWindow);
  listHook(list, "platform.systemInits", hooks.systemInits);
  listHook(list, "platform.systemCleanup", hooks.systemCleanup);
  listHook(list, "platform.suspendedRender", hooks.suspendedRender);
}

}  // namespace Quarn
