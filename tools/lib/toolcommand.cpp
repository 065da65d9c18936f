// The tool's subcommand registry and the parsing and error helpers the subcommands share.
#include "lib/toolcommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Tools {

namespace {
// Holds the list of subcommands and the argument checks and messages they share. Registrars in
// other files fill the list before main, in an order C++ does not fix between files, so it is a
// local static, made at its first use. Commands hands out a sorted copy, while FindCommand points
// into the list itself.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}
// A whole number written only with digits, at most hi.
bool ParseUnsigned(const char* s, uint64_t hi, uint64_t* out) {
  if (!s || !*s) return false;
  uint64_t v = 0;
  for (const char* c = s; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(*c - '0');
    // Tests before multiplying, so v never passes hi or wraps. With hi 60 and v 6, digit 0 passes
    // as 6 <= 60 / 10, but digit 1 fails as 6 > 59 / 10. Testing digit > hi first keeps hi - digit
    // from wrapping.
    if (digit > hi || v > (hi - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *out = v;
  return true;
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

// The pointer holds only until the next RegisterCommand, which may move the list's elements.
const Command* FindCommand(const std::string& name) {
  for (const Command& c : Registry())
    if (name == c.name) return &c;
  return nullptr;
}

// Neither lo nor hi may be negative, as both are cast to unsigned.
bool ParseNumber(const char* s, long lo, long hi, long* out) {
  uint64_t v = 0;
  if (!ParseUnsigned(s, static_cast<uint64_t>(hi), &v) || v < static_cast<uint64_t>(lo))
    return false;
  *out = static_cast<long>(v);
  return true;
}

int ParseMapGenOption(int argc, char** argv, int* i, MapGenParams* params, std::string* error) {
  const std::string a = argv[*i];
  if (a != "--seed" && a != "--size" && a != "--countries" && a != "--land") return 0;
  if (*i + 1 >= argc) return 0;
  // *i moves on before the value is checked, so it has moved after a -1 too.
  const char* value = argv[++*i];
  long v = 0;
  if (a == "--seed") {
    uint64_t seed = 0;
    if (!ParseUnsigned(value, UINT64_MAX, &seed)) {
      *error = "--seed takes a whole number from 0 to 2^64-1";
      return -1;
    }
    params->seed = seed;
  } else if (a == "--size") {
    const std::string s = value;
    const size_t x = s.find('x');
    long w = 0, h = 0;
    // Both sides are parsed before either is stored, so a bad height leaves the width in params
    // unchanged.
    if (x == std::string::npos || !ParseNumber(s.substr(0, x).c_str(), 16, 512, &w) ||
        !ParseNumber(s.substr(x + 1).c_str(), 16, 512, &h)) {
      *error = "--size takes WxH, 16 to 512 each";
      return -1;
    }
    params->width = static_cast<int>(w);
    params->height = static_cast<int>(h);
  } else if (a == "--countries") {
    if (!ParseNumber(value, 2, 60, &v)) {
      *error = "--countries takes 2 to 60";
      return -1;
    }
    params->countries = static_cast<int>(v);
  } else {
    if (!ParseNumber(value, 10, 90, &v)) {
      *error = "--land takes 10 to 90";
      return -1;
    }
    params->landPercent = static_cast<int>(v);
  }
  return 1;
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
