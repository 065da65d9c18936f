// Display queries answered by the test instead of SDL: displays 7, 8, …, each
// offering the same modes and showing the same current mode, installed for
// the life of a scope (header only).
#pragma once

#include <utility>
#include <vector>

#include "dx8/d3d/displays.h"

namespace testsupport {

// What the fake displays answer; ScopedFakeDisplays sets it and clears it.
struct FakeDisplayState {
  std::vector<Quarn::PlatformMode> modes;
  Quarn::PlatformMode current;
  unsigned count = 1;
};

inline FakeDisplayState& fakeDisplays() {
  static FakeDisplayState state;
  return state;
}

class ScopedFakeDisplays {
 public:
  ScopedFakeDisplays(std::vector<Quarn::PlatformMode> modes, Quarn::PlatformMode current) {
    fakeDisplays() = FakeDisplayState{.modes = std::move(modes), .current = current};
    static const Quarn::DisplayQueries queries{
        [](std::vector<Quarn::DisplayID>* out, unsigned maxCount) {
          out->clear();
          for (unsigned i = 0; i < fakeDisplays().count && out->size() < maxCount; ++i)
            out->push_back(7 + i);
          return true;
        },
        [](Quarn::DisplayID, Quarn::PlatformMode* out) {
          *out = fakeDisplays().current;
          return true;
        },
        [](Quarn::DisplayID) { return fakeDisplays().modes; },
    };
    Quarn::setDisplayQueries(&queries);
  }
  ~ScopedFakeDisplays() {
    Quarn::setDisplayQueries(nullptr);
    fakeDisplays() = FakeDisplayState{};
  }
  ScopedFakeDisplays(const ScopedFakeDisplays&) = delete;
  ScopedFakeDisplays& operator=(const ScopedFakeDisplays&) = delete;
};

}  // namespace testsupport
