// Feeds the multi-line input random characters, keys, frames and clicks:
// the caret stays inside the text, the text within the limit, and the laid
// out text always fits the box. The first three bytes choose the box's
// width, height and limit; then each pair of bytes is one step.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "testsupport/fixedgraphics.h"
#include "ui/controls/editctrl.h"
#include "ui/core/hooks.h"
#include "ui/core/xwin.h"

namespace {

class FuzzEngine : public Windows::enEngine {
 public:
  void osSleep(Windows::DWORD) override {}
  void osGiveTime(long) override {}
};

struct Toolkit {
  Toolkit() {
    Windows::XWin::Init();
    engine.mInput = new Windows::enInput;
    Windows::enTimer::TimeScale = 1.0f;
    Windows::enTimer::m_lastFrameDelta = 0.3f;  // every frame repeats
  }
  testsupport::FixedGraphics graphics;
  Windows::ScopedUiHooks hooks{{.graphics = Quarn::hookTo<Windows::XUiGraphics>(&graphics)}};
  FuzzEngine engine;
};

constexpr int kKeys[] = {Windows::KEY_DELETE,     Windows::KEY_LEFT_ARROW, Windows::KEY_RIGHT_ARROW,
                         Windows::KEY_HOME,       Windows::KEY_END,        Windows::KEY_UP_ARROW,
                         Windows::KEY_DOWN_ARROW, Windows::KEY_INSERT,     Windows::KEY_V};

void Check(const Windows::XMultiTextInputCtrl* box) {
  const int len = static_cast<int>(std::strlen(box->GetText()));
  if (len > box->mLimit || box->mCaretIndex < 0 || box->mCaretIndex > len || !box->Fits())
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Toolkit toolkit;
  if (size < 3 || size > 4096) return 0;
  XRect r{0, 0, 40 + data[0], 16 + data[1]};
  auto* box = new Windows::XMultiTextInputCtrl(&r, data[2]);
  Windows::XWin::focused = box;
  Windows::BYTE* keys = toolkit.engine.mInput->mKeyboard.mKeys;
  Check(box);
  for (size_t i = 3; i + 1 < size; i += 2) {
    const uint8_t op = data[i], arg = data[i + 1];
    switch (op % 4) {
      case 0:
        box->onChar(arg);
        break;
      case 1: {
        const int key = kKeys[arg % (sizeof kKeys / sizeof kKeys[0])];
        keys[key] = 0x80;
        box->onAnyKeyDown();
        keys[key] = 0;
        break;
      }
      case 2: {
        const int key = kKeys[arg % 3];
        keys[key] = 0x80;
        box->Run();
        keys[key] = 0;
        break;
      }
      default: {
        XPoint p{arg % (r.right + 8), (op / 4) % (r.bottom + 8)};
        box->onLeftButtonDown(&p);
        break;
      }
    }
    Check(box);
  }
  Windows::XWin::focused.reset();
  box->Invalidate();
  return 0;
}
