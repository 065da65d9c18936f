// mkscript IN OUT: a plain-text scenario script, checked at every difficulty
// level, written as a scrambled container; mkscript -d IN OUT reads one back.
#include <string>

#include "lib/toolcommand.h"
#include "lib/writers.h"
#include "platform/base/logging.h"
#include "rules/script/scriptparser.h"

namespace {

int RunMkscript(int argc, char** argv);

const Tools::Command kMkscript{"mkscript", "mkscript [-d] IN OUT",
                               "check a plain-text scenario script and write its container "
                               "(-d: container back to text)",
                               RunMkscript};

// Empty when the script parses at every level, else the first failure.
std::string FirstFailure(const std::string& name, const Tools::Bytes& text) {
  for (int level : {Windows::DIFF_EASY, Windows::DIFF_MEDIUM, Windows::DIFF_HARD}) {
    Windows::XScriptParser parser(level);
    parser.OpenText(name.c_str(), reinterpret_cast<const char*>(text.data()),
                    static_cast<int>(text.size()));
    if (parser.Parse()) continue;
    std::string why =
        "line " + std::to_string(parser.ErrorLine()) + " at level " + std::to_string(level) + ": ";
    if (parser.ErrorCode() == 1) return why + "unknown keyword";
    if (parser.ErrorCode() == 3) return why + "too many arguments";
    return why + "bad argument " + std::to_string(parser.BadArgument());
  }
  return {};
}

// The same, told once: a NUL byte is bad text rather than a fault of the
// parser, and the parser's own log lines would tell a failure a second time.
std::string CheckScript(const std::string& name, const Tools::Bytes& text) {
  for (size_t i = 0, line = 1; i < text.size(); ++i) {
    if (text[i] == 0) return "line " + std::to_string(line) + ": a NUL byte";
    line += text[i] == '\n';
  }
  const Quarn::LogSink sink = Quarn::logSink();
  Quarn::setLogSink([](const char*) {});
  const std::string why = FirstFailure(name, text);
  Quarn::setLogSink(sink);
  return why;
}

int RunMkscript(int argc, char** argv) {
  const bool decode = argc == 4 && std::string(argv[1]) == "-d";
  if (argc != 3 && !decode) return Tools::ToolUsage(kMkscript);
  const std::string in = argv[argc - 2];
  const std::string out = argv[argc - 1];
  std::string error;
  if (decode) {
    if (!Tools::SecureDecodeFile(in, out, &error)) return Tools::ToolError("mkscript -d", error);
    return 0;
  }
  Tools::Bytes text;
  if (!Tools::ReadFileBytes(in, &text, &error)) return Tools::ToolError("mkscript", error);
  const std::string bad = CheckScript(in, text);
  if (!bad.empty()) return Tools::ToolError("mkscript " + in, bad);
  if (!Tools::WriteFileBytes(out, Tools::SecureEncode(text), &error))
    return Tools::ToolError("mkscript", error);
  return 0;
}

Tools::CommandRegistrar registerMkscript(kMkscript);

}  // namespace
