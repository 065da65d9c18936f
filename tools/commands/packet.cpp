// packet OUT ITEM...: a typed packet in its stream form, for test data and
// fuzz seeds.
#include <string>
#include <vector>

#include "lib/toolcommand.h"
#include "lib/writers.h"

namespace {

int RunPacket(int argc, char** argv);

const Tools::Command kPacket{"packet", "packet OUT [i:INT|t:TEXT|d:HEX|status:INT]...",
                             "write a typed packet's stream form", RunPacket};

int RunPacket(int argc, char** argv) {
  if (argc < 2) return Tools::ToolUsage(kPacket);
  std::vector<std::string> specs(argv + 2, argv + argc);
  Tools::Bytes bytes;
  std::string error;
  if (!Tools::PacketFromSpecs(specs, &bytes, &error)) return Tools::ToolError("packet", error);
  if (!Tools::WriteFileBytes(argv[1], bytes, &error)) return Tools::ToolError("packet", error);
  return 0;
}

Tools::CommandRegistrar registerPacket(kPacket);

}  // namespace
