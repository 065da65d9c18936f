#include "lib/toolcommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Tools {

namespace {
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}
}  // namespace

void RegisterCommand(const Command& command) {
  Registry().push_back(command);
}

std::vector<Command> Commands() {
  std::vector<Command> all = Registry();
  std::sort(all.begin(), all.end(),
            [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
  return all;
}

const Command* FindCommand(const std::string& name) {
  for (const Command& c : Registry())
    if (name == c.name) return &c;
  return nullptr;
}

bool ParseUnsigned(const char* s, uint64_t hi, uint64_t* out) {
  if (!s || !*s) return false;
  uint64_t v = 0;
  for (const char* c = s; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(*c - '0');
    if (v > (hi - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *out = v;
  return true;
}

bool ParseNumber(const char* s, long lo, long hi, long* out) {
  uint64_t v = 0;
  if (!ParseUnsigned(s, static_cast<uint64_t>(hi), &v) || v < static_cast<uint64_t>(lo))
    return false;
  *out = static_cast<long>(v);
  return true;
}

bool ParseSize(const std::string& s, long lo, long hi, int* width, int* height) {
  const size_t x = s.find('x');
  long w = 0, h = 0;
  if (x == std::string::npos || !ParseNumber(s.substr(0, x).c_str(), lo, hi, &w) ||
      !ParseNumber(s.substr(x + 1).c_str(), lo, hi, &h))
    return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

int ToolError(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "tessarch-tool: %s: %s\n", what.c_str(), why.c_str());
  return 1;
}

int ToolUsage(const Command& command) {
  std::fprintf(stderr, "usage: tessarch-tool %s\n", command.usage);
  return 2;
}

}  // namespace Tools
