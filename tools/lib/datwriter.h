// Writer of the engine's ".dat" archives, built on the archive manager's own
// CreateFileA and AddResource.
#pragma once

#include <string>
#include <vector>

namespace Tools {

// Every regular file under folder, as paths relative to it ("/" separators),
// sorted.
std::vector<std::string> FilesUnder(const std::string& folder, std::string* error);

// A new empty archive; it must not exist yet.
bool CreateDat(const std::string& archive, std::string* error);

// Creates archive (which must not exist yet) and adds the files named, each
// a path relative to folder stored under exactly that name; ids count from 1.
// With no names, every file under folder. false with the reason on failure.
bool PackDat(const std::string& archive, const std::string& folder,
             const std::vector<std::string>& names, std::string* error);

// Adds files to an existing archive, as PackDat does.
bool AddToDat(const std::string& archive, const std::string& folder,
              const std::vector<std::string>& names, std::string* error);

struct DatEntry {
  unsigned id = 0;
  unsigned offset = 0;
  unsigned size = 0;
  std::string name;
};

// The used records of one archive in directory order.
bool ListDat(const std::string& archive, std::vector<DatEntry>* entries, std::string* error);
// The bytes of one stored name (any letter case).
bool ExtractDat(const std::string& archive, const std::string& name, std::string* bytes,
                std::string* error);

}  // namespace Tools
