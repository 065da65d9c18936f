// mkmap: builds a ".map" file from a plain-text description, or generates one.
#include <cstdint>
#include <cstring>
#include <string>

#include "lib/mapgen.h"
#include "lib/mapwriter.h"
#include "lib/toolcommand.h"

namespace {

int RunMkmap(int argc, char** argv);

const Tools::Command kMkmap{
    "mkmap",
    "mkmap IN.txt OUT.map | mkmap --generate [--seed N] [--size WxH] [--countries N] "
    "[--land PERCENT] [--text OUT.txt] OUT.map",
    "build a map file from a text description, or generate one", RunMkmap};

// A whole number written only with digits (no sign, blank or other base),
// at most hi; false for anything else, also past 64 bits.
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

int RunGenerate(int argc, char** argv) {
  Tools::MapGenParams params;
  std::string textOut;
  std::string mapOut;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    long v = 0;
    if (a == "--seed" && hasValue) {
      uint64_t seed = 0;
      if (!ParseUnsigned(argv[++i], UINT64_MAX, &seed))
        return Tools::ToolError("mkmap", "--seed takes a whole number from 0 to 2^64-1");
      params.seed = seed;
    } else if (a == "--size" && hasValue) {
      const std::string s = argv[++i];
      const size_t x = s.find('x');
      long w = 0, h = 0;
      if (x == std::string::npos || !ParseNumber(s.substr(0, x).c_str(), 16, 512, &w) ||
          !ParseNumber(s.substr(x + 1).c_str(), 16, 512, &h))
        return Tools::ToolError("mkmap", "--size takes WxH, 16 to 512 each");
      params.width = static_cast<int>(w);
      params.height = static_cast<int>(h);
    } else if (a == "--countries" && hasValue) {
      if (!ParseNumber(argv[++i], 2, 60, &v))
        return Tools::ToolError("mkmap", "--countries takes 2 to 60");
      params.countries = static_cast<int>(v);
    } else if (a == "--land" && hasValue) {
      if (!ParseNumber(argv[++i], 10, 90, &v))
        return Tools::ToolError("mkmap", "--land takes 10 to 90");
      params.landPercent = static_cast<int>(v);
    } else if (a == "--text" && hasValue) {
      textOut = argv[++i];
    } else if (mapOut.empty() && a.rfind("--", 0) != 0) {
      mapOut = a;
    } else {
      return Tools::ToolUsage(kMkmap);
    }
  }
  if (mapOut.empty()) return Tools::ToolUsage(kMkmap);

  Tools::MapDesc desc;
  std::string error;
  if (!Tools::GenerateMap(params, &desc, &error)) return Tools::ToolError("mkmap", error);
  if (!textOut.empty()) {
    std::string text;
    if (!Tools::FormatMapText(desc, &text, &error) ||
        !Tools::WriteFileBytes(textOut, Tools::Bytes(text.begin(), text.end()), &error))
      return Tools::ToolError("mkmap", error);
  }
  if (!Tools::WriteMapFile(desc, mapOut, &error)) return Tools::ToolError("mkmap", error);
  return 0;
}

int RunMkmap(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--generate") == 0) return RunGenerate(argc, argv);
  if (argc != 3) return Tools::ToolUsage(kMkmap);
  std::string error;
  if (!Tools::MakeMapFromTextFile(argv[1], argv[2], &error))
    return Tools::ToolError("mkmap", error);
  return 0;
}

Tools::CommandRegistrar registerMkmap(kMkmap);

}  // namespace
