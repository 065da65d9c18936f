// The toolkit as benchmarks and fuzz targets run it: fixed-width graphics,
// the shared fonts, and the scroll bar's buttons in the button table.
#pragma once

#include "testsupport/fixedgraphics.h"
#include "ui/controls/button.h"
#include "ui/core/hooks.h"
#include "ui/core/xwin.h"

namespace testsupport {

struct FixedToolkit {
  FixedToolkit() {
    Windows::XWin::Init();
    auto& t = Windows::XLocalButton::button_hash_table;
    t.Parse("scroll_up 0 0 20 20 u.tga u.tga u.tga");
    t.Parse("scroll_down 0 0 20 20 d.tga d.tga d.tga");
    t.Parse("slider 0 0 18 30 s.tga s.tga s.tga");
  }
  // The shared fonts Init made are the graphics' own: they go first.
  ~FixedToolkit() { Windows::XWin::Finit(); }
  FixedToolkit(const FixedToolkit&) = delete;
  FixedToolkit& operator=(const FixedToolkit&) = delete;
  FixedGraphics graphics;
  // The graphics go with the toolkit, so no later test draws through them.
  Windows::ScopedUiHooks hooks{{.graphics = Quarn::hookTo<Windows::XUiGraphics>(&graphics)}};
};

}  // namespace testsupport
