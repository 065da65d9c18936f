// The rules' installed hook record and the calls made through it.
#include "rules/data/hooks.h"

#include <utility>

namespace Windows {

namespace {
RulesHooks gRulesHooks;
}  // namespace

RulesHooks installRulesHooks(RulesHooks hooks) {
  std::swap(gRulesHooks, hooks);
  return hooks;
}

const RulesHooks& installedRulesHooks() {
  return gRulesHooks;
}

void listHooks(const RulesHooks& hooks, Quarn::HookList& list) {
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
  if (!gRulesHooks.getString || !key) return "";
  const char* text = gRulesHooks.getString(key);
  return text ? text : "";
}

XCountryList* HookCurrentCountryList() {
  return gRulesHooks.currentCountryList ? gRulesHooks.currentCountryList() : nullptr;
}

void HookExecuteCommand(COMMAND_DATA* cmd) {
  if (gRulesHooks.executeCommand && cmd) gRulesHooks.executeCommand(cmd);
}

bool HookShowAI() {
  return gRulesHooks.showAI ? gRulesHooks.showAI() : false;
}

void HookBorderColorChanged() {
  if (gRulesHooks.borderColorChanged) gRulesHooks.borderColorChanged();
}

void HookUnselectAviation(bool flag) {
  if (gRulesHooks.unselectAviation) gRulesHooks.unselectAviation(flag);
}

XMapView* GetMapView() {
  return gRulesHooks.mapView ? gRulesHooks.mapView() : nullptr;
}

XAITemplate* GetComputerPlayer() {
  return gRulesHooks.computerPlayer ? gRulesHooks.computerPlayer() : nullptr;
}

XClientStorage* GetClientStorage() {
  return gRulesHooks.clientStorage ? gRulesHooks.clientStorage() : nullptr;
}

int gGodMode = 0;
int gMobOn = 0;

}  // namespace Windows
