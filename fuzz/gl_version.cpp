// The version number and the renderer word read from GL_VERSION and
// GL_RENDERER texts, which come from the OpenGL driver.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dx8/gl/cardsettings.h"
#include "platform/window/ourcontext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // stops at a zero byte
  const float version = Quarn::parseGLVersionNumber(text.c_str());
  if (!std::isfinite(version) || version < 0) std::abort();
  const std::string word = Quarn::rendererWord(text.c_str());
  if (word.size() > text.size()) std::abort();
  for (char c : word)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) std::abort();
  return 0;
}
