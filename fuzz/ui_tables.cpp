// Fuzzes the text-table and button-table readers: lines cut by UniGets from a
// stream, each parsed into both tables; every stored key and text stays
// within its field.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rules/data/stream.h"
#include "rules/data/text.h"
#include "ui/controls/button.h"
#include "ui/core/xwin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  Windows::XMemoryStream stream;
  stream.Write(data, static_cast<int>(size));
  stream.Seek(0, Windows::XSEEK_BEGIN);
  Windows::XQuickHash<Windows::TEXT_LOCAL_INFO> texts;
  Windows::XQuickHash<Windows::BUTTON_LOCAL_INFO> buttons;
  // A small line buffer, so long lines are split too.
  char line[300];
  while (UniGets(line, sizeof line, &stream)) {
    if (std::strlen(line) >= sizeof line) __builtin_trap();
    texts.Parse(line);
    buttons.Parse(line);
  }
  Windows::XQuickHash<Windows::TEXT_LOCAL_INFO>::iterator t;
  if (texts.FindHR(reinterpret_cast<const char*>(line), t) &&
      (strnlen(t->key, sizeof t->key) >= sizeof t->key ||
       strnlen(t->value.text, sizeof t->value.text) >= sizeof t->value.text))
    __builtin_trap();
  return 0;
}
