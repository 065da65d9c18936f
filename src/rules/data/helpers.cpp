// The helpers' report line, written as a debug string.
#include "rules/data/helpers.h"

#include <string>

#include "platform/base/stubs.h"

namespace Windows {

void report(const char* text) {
  std::string line(text ? text : "");
  line += "\n";
  OutputDebugStringA(line.c_str());
}

}  // namespace Windows
