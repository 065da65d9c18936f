/*
 * Passes text plus a newline to OutputDebugStringA; null gives an empty line.
 */
#include "rules/helpers.h"

#include <string>

#include "platform/stubs.h"

namespace Windows {

void report(const char* text) {
  std::string line(text ? text : "");
  line += "\n";
  OutputDebugStringA(line.c_str());
}

}  // namespace Windows
