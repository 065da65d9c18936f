// The installed light-source list of the 3D view's world.
#include "scene/world/lightsources.h"

#include <algorithm>

namespace Windows {

namespace {
// Holds the process-wide pointer to the installed list and forwards registrations to it. A source
// registered while no list is installed is not remembered for one installed later.
enLightSourceList* gLightSources = nullptr;
}  // namespace

void enLightSourceList::add(enViewLight* source) {
  if (!source || std::find(mSources.begin(), mSources.end(), source) != mSources.end()) return;
  mSources.push_front(source);
}

void enLightSourceList::remove(enViewLight* source) {
  // Removing a source that is not in the list changes nothing.
  mSources.remove(source);
}

enLightSourceList* lightSources() {
  return gLightSources;
}
void setLightSources(enLightSourceList* list) {
  gLightSources = list;
}

void registerLightSource(enViewLight* source) {
  if (gLightSources) gLightSources->add(source);
}

void unregisterLightSource(enViewLight* source) {
  if (gLightSources) gLightSources->remove(source);
}

}  // namespace Windows
