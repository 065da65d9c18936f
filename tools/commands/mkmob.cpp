// mkmob IN OUT: a plain-text tutorial or objectives script, checked with the
// game's reader, written as a scrambled container; mkmob -d IN OUT reads one
// back.
#include <cstdint>
#include <list>
#include <string>

#include "frontend/tutorial/mobscript.h"
#include "lib/toolcommand.h"
#include "lib/writers.h"
#include "rules/data/stream.h"

namespace {

// Converts a script between plain text and its container. Encoding runs CheckScript first and
// writes only if that returns an empty string, so a faulty script leaves OUT untouched; decoding
// goes straight to the library. CheckScript works in two passes, first over the raw bytes and then
// line by line through the game's own reader.
int RunMkmob(int argc, char** argv);

const Tools::Command kMkmob{"mkmob", "mkmob [-d] IN OUT",
                            "check a plain-text tutorial script and write its container "
                            "(-d: container back to text)",
                            RunMkmob};

// Empty when every line reads as the game reads it, else the first fault.
std::string CheckScript(const Tools::Bytes& text) {
  size_t number = 1, length = 0;
  for (uint8_t c : text) {
    if (c == 0) return "line " + std::to_string(number) + ": a NUL byte";
    if (c == '\r') continue;
    if (c != '\n') {
      // A line of exactly MOB_LINE_SIZE characters passes and one more is refused; carriage
      // returns are not counted.
      if (++length > static_cast<size_t>(Windows::MOB_LINE_SIZE))
        return "line " + std::to_string(number) + ": longer than " +
               std::to_string(Windows::MOB_LINE_SIZE) + " characters";
      continue;
    }
    ++number;
    length = 0;
  }
  // An empty script passes this test, but text after the last line feed does not.
  if (!text.empty() && text.back() != '\n') return "the last line has no line feed";
  Windows::XMemoryStream stream;
  stream.Write(text.data(), static_cast<int>(text.size()));
  // Writing leaves the position at the end, so without the rewind the reader would find no lines.
  stream.Seek(0, Windows::XSEEK_BEGIN);
  // One byte more than the line size leaves room for the terminator.
  std::string line(Windows::MOB_LINE_SIZE + 1, '\0');
  std::list<Windows::MOB_CMD> commands;
  for (int n = 1; Windows::MOBGets(line.data(), Windows::MOB_LINE_SIZE, &stream); ++n)
    if (!Windows::ParseMOBLine(line.c_str(), commands))
      return "line " + std::to_string(n) + ": unknown command or missing argument";
  return {};
}

int RunMkmob(int argc, char** argv) {
  const bool decode = argc == 4 && std::string(argv[1]) == "-d";
  if (argc != 3 && !decode) return Tools::ToolUsage(kMkmob);
  // Counting from the end serves both forms: IN is argv[1] without "-d" and argv[2] with it.
  const std::string in = argv[argc - 2];
  const std::string out = argv[argc - 1];
  std::string error;
  if (decode) {
    if (!Tools::SecureDecodeFile(in, out, &error)) return Tools::ToolError("mkmob -d", error);
    return 0;
  }
  Tools::Bytes text;
  if (!Tools::ReadFileBytes(in, &text, &error)) return Tools::ToolError("mkmob", error);
  const std::string bad = CheckScript(text);
  if (!bad.empty()) return Tools::ToolError("mkmob " + in, bad);
  if (!Tools::WriteFileBytes(out, Tools::SecureEncode(text), &error))
    return Tools::ToolError("mkmob", error);
  return 0;
}

Tools::CommandRegistrar registerMkmob(kMkmob);

}  // namespace
