// Settings file format and the file helpers the settings store writes with.
//
// Both the user's store and "defaults.plist" use the same text format: a
// small subset of the XML property list.
//
//   <?xml version="1.0" encoding="UTF-8"?>          optional
//   <!DOCTYPE ...>  <!-- comment -->                optional, skipped
//   <plist version="1.0">                           attributes are ignored
//     VALUE
//   </plist>
//
//   VALUE := <dict> (<key>TEXT</key> VALUE)* </dict> | <dict/>
//          | <array> VALUE* </array> | <array/>
//          | <string>TEXT</string> | <string/>
//          | <integer>[+-]DIGITS</integer>          64-bit signed
//          | <data>BASE64</data>                   whitespace inside is ignored
//          | <true/> | <false/>                    read as the integers 1 and 0
//
// TEXT is UTF-8 with the entities &lt; &gt; &amp; &quot; &apos; &#N; &#xH;.
// Texts of the program are 8-bit, converted as ISO-8859-1: characters above
// U+00FF read as '?', bytes that are not valid UTF-8 are taken as they are.
// No CDATA, no processing instructions after the prolog, no other elements.
// The writer escapes & < > and control characters, so what it writes reads
// back unchanged. Within a dict a repeated key keeps its last value.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quarn {

struct PrefValue {
  enum class Kind { String, Integer, Data, Dict, Array };

  Kind kind = Kind::String;
  std::string text;
  int64_t number = 0;
  std::vector<uint8_t> bytes;
  std::map<std::string, PrefValue> dict;
  std::vector<PrefValue> array;

  static PrefValue makeString(std::string s);
  static PrefValue makeInteger(int64_t n);
  static PrefValue makeData(std::vector<uint8_t> b);
  static PrefValue makeDict();
  static PrefValue makeArray();

  bool isDict() const { return kind == Kind::Dict; }
  bool operator==(const PrefValue& other) const;
};

using PrefDict = std::map<std::string, PrefValue>;

// Limits of the reader: bigger or deeper input is refused.
constexpr size_t kPlistMaxBytes = 4u << 20;
constexpr int kPlistMaxDepth = 64;
constexpr size_t kPlistMaxNodes = 200000;

// Parses a whole document. On failure returns false, leaves *out alone and
// puts a short reason with the byte offset in *error.
bool parsePlist(const char* data, size_t size, PrefValue* out, std::string* error);

// Writes a whole document.
std::string writePlist(const PrefValue& root);

enum class FileReadResult { Ok, Missing, Failed };

// Reads a regular file of at most maxBytes. Missing means the file does not
// exist; Failed fills *error.
FileReadResult readWholeFile(const std::string& path, size_t maxBytes, std::string* out,
                             std::string* error);

}  // namespace Quarn
