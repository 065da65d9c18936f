#include "rules/game/gameseams.h"

namespace Windows {

namespace {
XMapView* gMapView = nullptr;
UnselectAviationHook gUnselectAviation = nullptr;
XClientStorage* gClientStorage = nullptr;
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

void SeamUnselectAviation(bool flag) {
  if (gUnselectAviation) gUnselectAviation(flag);
}

void SetClientStorage(XClientStorage* storage) {
  gClientStorage = storage;
}

XClientStorage* GetClientStorage() {
  return gClientStorage;
}

}  // namespace Windows
