// The game's hook table and its start-up check.
#include "hookcheck.h"

#include "platform/base/logging.h"

namespace Windows {

namespace {

// Compares the list of installed hooks with a fixed table of what the running game expects, and
// logs the outcome. The caller collects the list after installation; the check itself changes no
// hook. Waiting hooks are logged first, then faults, then one closing line with the totals, and
// the result goes back as a bool.
Quarn::Logging sHookCheckLog("code", Quarn::sourceFileBaseName(__FILE__), 2);

using enum Quarn::HookNeed;

// Rows are matched by name, written as record, dot, field, so a renamed field needs its row
// renamed too. Needed marks a hook the game must have; Unused marks one it leaves out. For
// example, installGameHooks installs an empty AI record, and so ai.gameEnded is Unused. No row is
// marked as waiting at present.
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

    {"engine.services", Needed},
    {"engine.toolkit", Needed},
    {"engine.renderer", Needed},
    {"engine.landLighting", Needed},
    {"engine.smallMap", Needed},
    {"engine.view", Needed},
    {"engine.lightSource", Needed},
    {"engine.segmentTriangleTest", Needed},
    {"engine.precacheProgress", Needed},
    {"engine.soundEffects", Needed},

    {"scene.effectsFactory", Needed},
    {"scene.boxGeometry", Needed},
    {"scene.geometryShapes", Needed},
    {"scene.mapCollisionProbe", Needed},
    {"scene.riverMeshSaver", Needed},

    {"rules.mapView", Needed},
    {"rules.makeMapTexture", Needed},
    {"rules.makeMapSprite", Needed},
    {"rules.releaseMapTexture", Needed},
    {"rules.releaseMapSprite", Needed},
    {"rules.loadMapPhysic", Needed},
    {"rules.getString", Needed},
    {"rules.currentCountryList", Needed},
    {"rules.executeCommand", Needed},
    {"rules.showAI", Needed},
    {"rules.borderColorChanged", Needed},
    {"rules.unselectAviation", Needed},
    {"rules.computerPlayer", Needed},
    {"rules.commandScreen", Needed},
    {"rules.saveMissionState", Needed},
    {"rules.missionSteps", Needed},
    {"rules.clientStorage", Needed},

    {"ai2.progressBar", Needed},
    {"ai2.skipFirstGenerationBlock", Needed},

    {"ai.gameEnded", Unused},

    {"online.textLookup", Needed},
    {"online.newTurnNotice", Needed},
    {"online.openLobby", Needed},

    {"gamescreen.frontEnd", Needed},
    {"gamescreen.online", Needed},
};

}  // namespace

bool checkGameHooks(const Quarn::HookList& hooks) {
  const Quarn::HookReport report = Quarn::checkHooks(hooks, kGameHooks);
  for (const Quarn::HookRule& rule : report.waiting)
    sHookCheckLog.info("hook-check waiting %s (%s)", rule.name, rule.waitsFor);
  // Each fault gets its own line before the verdict, so the log names every faulty hook and not
  // just the first.
  for (const Quarn::HookFault& fault : report.faults)
    sHookCheckLog.error("hook-check %s %s", Quarn::hookFaultText(fault.kind), fault.name.c_str());
  // The closing error gives only the number of faults, since their names are already logged. The
  // caller decides what a false result means; main ignores it and starts the game.
  if (!report.ok()) {
    sHookCheckLog.error("hook-check failed: %zu", report.faults.size());
    return false;
  }
  sHookCheckLog.info("hook-check ok: %d installed, %zu waiting, %d unused", report.installed,
                     report.waiting.size(), report.unused);
  return true;
}

}  // namespace Windows
