// The built-in list of resources loaded at start-up, and the hook through
// which the loading reports its progress to the progress bar.
#pragma once

namespace Windows {

constexpr int kPrecacheNameSlot = 50;

// Names in slots of kPrecacheNameSlot characters; the first empty slot ends
// the list.
extern const char precache_names[][kPrecacheNameSlot];

// Receives the progress value (0 to 89) after each name; the window toolkit
// installs its progress bar here. Null (the default) shows nothing.
using PrecacheProgressHook = void (*)(int progress);
void setPrecacheProgressHook(PrecacheProgressHook hook);
PrecacheProgressHook precacheProgressHook();

}  // namespace Windows
