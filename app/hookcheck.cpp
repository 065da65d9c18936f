// The game's hook table and its start-up check.
#include "hookcheck.h"

#include "platform/base/logging.h"

namespace Windows {

namespace {

Quarn::Logging sLog("code", Quarn::sourceFileBaseName(__FILE__), 2);

using enum Quarn::HookNeed;

constexpr const char* kGamePanels = "game panels";

constexpr Quarn::HookRule kGameHooks[] = {
    {"platform.winMain", Needed},
    {"platform.engineQuitRequested", Needed},
    {"platform.gameWindowProc", Needed},
    {"platform.createWindowObject", Needed},
    {"platform.mouseInGameWindow", Needed},
    {"platform.systemInits", Unused},
    {"platform.systemCleanup", Unused},
    {"platform.suspendedRender", Unused},

    {"ui.graphics", Needed},

    {"scene.effectsFactory", Needed},
    {"scene.boxGeometry", Needed},
    {"scene.geometryShapes", Needed},
    {"scene.mapCollisionProbe", Needed},
    {"scene.riverMeshSaver", Waiting, kGamePanels},
};

}  // namespace

bool checkGameHooks(const Quarn::HookList& hooks) {
  const Quarn::HookReport report = Quarn::checkHooks(hooks, kGameHooks);
  for (const Quarn::HookRule& rule : report.waiting)
    sLog.info("hook-check waiting %s (%s)", rule.name, rule.waitsFor);
  for (const Quarn::HookFault& fault : report.faults)
    sLog.error("hook-check %s %s", Quarn::hookFaultText(fault.kind), fault.name.c_str());
  if (!report.ok()) {
    sLog.error("hook-check failed: %zu", report.faults.size());
    return false;
  }
  sLog.info("hook-check ok: %d installed, %zu waiting, %d unused", report.installed,
            report.waiting.size(), report.unused);
  return true;
}

}  // namespace Windows
