// The rules' installed hook record and the calls made through it.
#include "rules/data/hooks.h"

#include <utility>

namespace Windows {

// Swaps the rules' record of callbacks and carries the rules' calls through it. Each wrapper looks
// up the installed record when it is called, so a newly installed record takes effect from the
// next call. An empty std::function throws when invoked, so the wrappers test the field first or
// go through findHook with a null fallback. Installing hands back the previous record, which lets
// a scoped user put it back afterwards.
RulesHooks installRulesHooks(RulesHooks hooks) {
  return Quarn::InstalledHooks<RulesHooks>::install(std::move(hooks));
}

const RulesHooks& installedRulesHooks() {
  return Quarn::InstalledHooks<RulesHooks>::get();
}

void listHooks(const RulesHooks& hooks, Quarn::HookList& list) {
  // The count catches a field added to the record without a visit here. It does not check the
  // lines themselves, so raise the number together with a new listHook line.
  static_assert(Quarn::kHookFields<RulesHooks> == 17, "every field is listed below");
  Quarn::listHook(list, "rules.mapView", hooks.mapView);
  Quarn::listHook(list, "rules.makeMapTexture", hooks.makeMapTexture);
  Quarn::listHook(list, "rules.makeMapSprite", hooks.makeMapSprite);
  Quarn::listHook(list, "rules.releaseMapTexture", hooks.releaseMapTexture);
  Quarn::listHook(list, "rules.releaseMapSprite", hooks.releaseMapSprite);
  Quarn::listHook(list, "rules.loadMapPhysic", hooks.loadMapPhysic);
  Quarn::listHook(list, "rules.getString", hooks.getString);
  Quarn::listHook(list, "rules.currentCountryList", hooks.currentCountryList);
  Quarn::listHook(list, "rules.executeCommand", hooks.executeCommand);
  Quarn::listHook(list, "rules.showAI", hooks.showAI);
  Quarn::listHook(list, "rules.borderColorChanged", hooks.borderColorChanged);
  Quarn::listHook(list, "rules.unselectAviation", hooks.unselectAviation);
  Quarn::listHook(list, "rules.computerPlayer", hooks.computerPlayer);
  Quarn::listHook(list, "rules.commandScreen", hooks.commandScreen);
  Quarn::listHook(list, "rules.saveMissionState", hooks.saveMissionState);
  Quarn::listHook(list, "rules.missionSteps", hooks.missionSteps);
  Quarn::listHook(list, "rules.clientStorage", hooks.clientStorage);
}

const char* HookGetString(const char* key) {
  // A reference into the installed record, not a copy, so the record has to stay in place while
  // the hook runs.
  const auto& getString = installedRulesHooks().getString;
  if (!getString || !key) return "";
  const char* text = getString(key);
  // A hook may answer null for an unknown key; turning it into "" lets callers use the result as a
  // string without a test.
  return text ? text : "";
}

XCountryList* HookCurrentCountryList() {
  return Quarn::findHook<XCountryList>(installedRulesHooks().currentCountryList, nullptr);
}

void HookExecuteCommand(COMMAND_DATA* cmd) {
  const auto& executeCommand = installedRulesHooks().executeCommand;
  if (executeCommand && cmd) executeCommand(cmd);
}

bool HookShowAI() {
  const auto& showAI = installedRulesHooks().showAI;
  return showAI ? showAI() : false;
}

void HookBorderColorChanged() {
  const auto& borderColorChanged = installedRulesHooks().borderColorChanged;
  if (borderColorChanged) borderColorChanged();
}

void HookUnselectAviation(bool flag) {
  const auto& unselectAviation = installedRulesHooks().unselectAviation;
  if (unselectAviation) unselectAviation(flag);
}

XMapView* GetMapView() {
  return Quarn::findHook<XMapView>(installedRulesHooks().mapView, nullptr);
}

XAITemplate* GetComputerPlayer() {
  return Quarn::findHook<XAITemplate>(installedRulesHooks().computerPlayer, nullptr);
}

XClientStorage* GetClientStorage() {
  return Quarn::findHook<XClientStorage>(installedRulesHooks().clientStorage, nullptr);
}

// Plain globals outside the hook record: swapping records leaves their values as they are.
int gGodMode = 0;
int gMobOn = 0;

}  // namespace Windows
