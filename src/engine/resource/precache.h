// The built-in list of resources loaded at start-up; the loading reports its
// progress through EngineHooks::precacheProgress.
#pragma once

namespace Windows {

constexpr int kPrecacheNameSlot = 50;

// Names in slots of kPrecacheNameSlot characters; the first empty slot ends
// the list.
extern const char precache_names[][kPrecacheNameSlot];

}  // namespace Windows
