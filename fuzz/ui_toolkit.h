// The toolkit set up once for a fuzz target: the shared fonts and fixed-size
// graphics (every character the same width).
#pragma once

#include "testsupport/fixedgraphics.h"
#include "ui/core/hooks.h"
#include "ui/core/xwin.h"

namespace fuzzui {

struct Toolkit {
  Toolkit() { Windows::XWin::Init(); }
  testsupport::FixedGraphics graphics;
  Windows::ScopedUiHooks hooks{{.graphics = Quarn::hookTo<Windows::XUiGraphics>(&graphics)}};
};

}  // namespace fuzzui
