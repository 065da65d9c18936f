// Writers and converters of the game's container formats, shared by
// tessarch-tool, the tests and the fuzz seed corpus.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tools {

using Bytes = std::vector<uint8_t>;

// Sets *error (when given) to why; returns false, for `return Fail(...)`.
bool Fail(std::string* error, const std::string& why);

// Whole files. Writes go through a temporary file and a rename.
bool ReadFileBytes(const std::string& path, Bytes* out, std::string* error);
bool WriteFileBytes(const std::string& path, const Bytes& bytes, std::string* error);
// Several files that belong together: each is written beside its path first
// and all are renamed at the end, so a failure leaves none of them new.
bool WriteFilesBytes(const std::vector<std::pair<std::string, Bytes>>& files, std::string* error);

// The scrambled container.
Bytes SecureEncode(const Bytes& content);
bool SecureDecode(const Bytes& container, Bytes* content, std::string* error);
bool SecureEncodeFile(const std::string& in, const std::string& out, std::string* error);
bool SecureDecodeFile(const std::string& in, const std::string& out, std::string* error);

// The platform's "scry" files.
bool ScryEncodeFile(const std::string& in, const std::string& out, std::string* error);
bool ScryDecodeFile(const std::string& in, const std::string& out, std::string* error);

// The typed packet's stream form from item specs: "i:<int>", "t:<text>",
// "d:<hex bytes>", and "status:<int>" for the trailing status (default 0).
bool PacketFromSpecs(const std::vector<std::string>& specs, Bytes* out, std::string* error);

}  // namespace Tools
