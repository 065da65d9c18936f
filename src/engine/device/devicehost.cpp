// The device host's defaults that reach the platform.
#include "engine/device/devicehost.h"

#include "platform/base/timestuff.h"
#include "platform/shell/windowcore.h"

namespace Windows {

void enDeviceHost::messageBox(const char* text, const char* caption, UINT style) {
  MessageBoxA(nullptr, text, caption, style);
}

void enDeviceHost::sleep(DWORD milliseconds) { Sleep(milliseconds); }

}  // namespace Windows

namespace Windows {

namespace {
enLightSourceQuery* gLightQuery = nullptr;
}  // namespace

enLightSourceQuery* lightSourceQuery() { return gLightQuery; }
void setLightSourceQuery(enLightSourceQuery* query) { gLightQuery = query; }

bool enDeviceHost::nearestLight(const float position[3], enNearestLight* out) {
  return gLightQuery && gLightQuery->nearestLight(position, out);
}

}  // namespace Windows
