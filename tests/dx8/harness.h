// The dx8 tests' names for the shared GL test window and frame helpers.
#pragma once

#include "testsupport/glharness.h"

namespace dx8test {
using testsupport::readPixel;
using testsupport::saveFrame;
using testsupport::WindowHarness;
}  // namespace dx8test
