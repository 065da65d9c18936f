// The game state's hooks into the higher subsystems, held until they are installed.
#include "rules/game/gameseams.h"

namespace Windows {

namespace {
// Keeps one plain pointer per subsystem, null until its setter runs; a setter replaces the pointer
// without deleting the old object, so ownership stays outside.
XMapView* gMapView = nullptr;
UnselectAviationHook gUnselectAviation = nullptr;
XClientStorage* gClientStorage = nullptr;
XAITemplate* gComputerPlayer = nullptr;
}  // namespace

void SetMapView(XMapView* view) {
  gMapView = view;
}

XMapView* GetMapView() {
  return gMapView;
}

void SetUnselectAviationHook(UnselectAviationHook hook) {
  gUnselectAviation = hook;
}

// Tests for null here, unlike the getters, which return the bare pointer: with no hook installed
// the flag is dropped.
void SeamUnselectAviation(bool flag) {
  if (gUnselectAviation) gUnselectAviation(flag);
}

void SetComputerPlayer(XAITemplate* player) {
  gComputerPlayer = player;
}

XAITemplate* GetComputerPlayer() {
  return gComputerPlayer;
}

void SetClientStorage(XClientStorage* storage) {
  gClientStorage = storage;
}

XClientStorage* GetClientStorage() {
  return gClientStorage;
}

}  // namespace Windows
