// Fuzzes the text block's word and character wrap: no character other than
// blanks and control characters is lost, every line fits the block, and the
// caret lies inside the block's lines. The first two bytes choose the width
// and the caret.
#include <cstddef>
#include <cstdint>
#include <string>

#include "testsupport/fixedgraphics.h"
#include "ui/controls/textctrl.h"
#include "ui/core/hooks.h"
#include "ui/core/xwin.h"

namespace {

struct Toolkit {
  Toolkit() { Windows::XWin::Init(); }
  testsupport::FixedGraphics graphics;
  Windows::ScopedUiHooks hooks{{.graphics = Quarn::hookTo<Windows::XUiGraphics>(&graphics)}};
};

std::string Visible(const std::string& s) {
  std::string out;
  for (unsigned char c : s)
    if (c > ' ') out += static_cast<char>(c);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Toolkit toolkit;
  if (size < 2 || size > 4096) return 0;
  const int width = 8 + data[0];
  const int caret = data[1] % 64 == 63 ? -1 : data[1];
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  text = text.substr(0, text.find('\0'));
  auto* block = new Windows::XTextCtrlEx("", 0, width, 200, Windows::XWin::font13, 0);
  for (int words = 0; words < 2; ++words) {
    const XPoint at =
        words ? block->SetText(text.c_str(), 0, caret) : block->SetText2(text.c_str(), 0, caret);
    std::string shown;
    for (auto& r : block->mLines) {
      if (r.label->width() > width) __builtin_trap();
      shown += r.label->GetText();
    }
    std::string expected = text;
    if (caret < 0)
      for (size_t k; (k = expected.find("[br]")) != std::string::npos;)
        expected.replace(k, 4, "\n");
    // A character wider than the whole block is the one loss allowed.
    if (width >= testsupport::FixedGraphics::kCharWidth && Visible(shown) != Visible(expected))
      __builtin_trap();
    if (at.x < 0 || at.x > width || at.y < 0 || at.y > block->GetTextHeight()) __builtin_trap();
  }
  block->Invalidate();
  return 0;
}
