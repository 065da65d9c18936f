// The device host's defaults that reach the platform.
#include "engine/device/devicehost.h"

#include "engine/base/hooks.h"
#include "platform/base/timestuff.h"
#include "platform/shell/windowcore.h"

namespace Windows {

// Forwards three host calls to their default services: message boxes and waits go to the Windows
// API, and light lookups go to the query installed in the engine hooks, if there is one.
void enDeviceHost::messageBox(const char* text, const char* caption, UINT style) {
  MessageBoxA(nullptr, text, caption, style);
}

void enDeviceHost::sleep(DWORD milliseconds) {
  Sleep(milliseconds);
}

}  // namespace Windows

namespace Windows {

enLightSourceQuery* lightSourceQuery() {
  return Quarn::findHook<enLightSourceQuery>(installedEngineHooks().lightSource, nullptr);
}

// Without an installed query the answer is false and out keeps its contents.
bool enDeviceHost::nearestLight(const float position[3], enNearestLight* out) {
  enLightSourceQuery* query = lightSourceQuery();
  return query && query->nearestLight(position, out);
}

}  // namespace Windows
