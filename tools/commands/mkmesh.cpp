// mkmesh DESCRIPTION.txt OUTDIR: the mesh files a plain-text model description
// names (".smd", ".fmd" or ".rmd"), each with its descriptor "<name>.ini";
// lib/meshwriter.h lists the instructions.
#include <string>
#include <utility>
#include <vector>

#include "lib/meshwriter.h"
#include "lib/toolcommand.h"
#include "lib/writers.h"

namespace {

// Reads a model description, builds its mesh data once and pairs each listed name with a copy of
// that data and a descriptor. All pairs are gathered in memory and handed over in a single write,
// so an error in the description or in a name stops the command before it writes.
int RunMkmesh(int argc, char** argv);

const Tools::Command kMkmesh{"mkmesh", "mkmesh DESCRIPTION.txt OUTDIR",
                             "write the mesh files (SM01, FM00, RM00) and descriptors a model "
                             "description names",
                             RunMkmesh};

int RunMkmesh(int argc, char** argv) {
  if (argc != 3) return Tools::ToolUsage(kMkmesh);
  std::string error;
  Tools::MeshDescription d;
  if (!Tools::ReadMeshDescription(argv[1], &d, &error)) return Tools::ToolError("mkmesh", error);
  if (d.names.empty()) return Tools::ToolError("mkmesh", std::string(argv[1]) + ": no names");
  std::string chunk;
  if (!Tools::MeshChunk(d, &chunk, &error)) return Tools::ToolError("mkmesh", error);
  const std::string dir = argv[2];
  std::vector<std::pair<std::string, Tools::Bytes>> files;
  for (const std::string& name : d.names) {
    // Keeps the outputs directly in OUTDIR. The test looks for two dots anywhere, so "a..b" is
    // refused as well.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
      return Tools::ToolError("mkmesh", "bad file name " + name);
    files.emplace_back(dir + "/" + name, Tools::Bytes(chunk.begin(), chunk.end()));
    const std::string descriptor = Tools::MeshDescriptor(d, Tools::IsAlienMeshName(name));
    // The suffix is added to the full name: "tank.smd" gets "tank.smd.ini". The descriptor is made
    // per name because it depends on IsAlienMeshName.
    files.emplace_back(dir + "/" + name + ".ini",
                       Tools::Bytes(descriptor.begin(), descriptor.end()));
  }
  if (!Tools::WriteFilesBytes(files, &error)) return Tools::ToolError("mkmesh", error);
  return 0;
}

Tools::CommandRegistrar registerMkmesh(kMkmesh);

}  // namespace
