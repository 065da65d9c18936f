// Descriptor files: small text files of sections and key lines that give
// resources their parameters. Lines end with CR LF; each line is cut into
// lower-cased tokens at runs of spaces and equals signs. "[name]" opens a
// depth-0 section, "[[name]]" depth 1, "[[[name]]]" depth 2.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/resource.h"

namespace Windows {

constexpr int EN_INI_MAX_DEPTH = 2;

class enIniString {
 public:
  // Tokenises one line.
  explicit enIniString(const char* line);
  virtual ~enIniString() = default;
  enIniString(enIniString&&) = default;
  enIniString& operator=(enIniString&&) = default;

  // Token number index (0 the first, 0xFFFFFFFF also the first), or null when
  // the line has fewer tokens.
  const char* getValueAsChar(unsigned long index) const;
  // atoi of the token; 0 when it is missing.
  int getValueAsInt(unsigned long index) const;

  // The number of "[" before a header's name minus one, or -1 for a key line.
  int headerDepth() const;

  std::unique_ptr<char[]> mBuffer;  // the tokens, each followed by a zero byte
  uint32_t mLength = 0;             // bytes in mBuffer, the last zero included
};

class enIniFileParser : public enResource {
 public:
  // Copies and parses the text; the caller keeps its bytes.
  enIniFileParser(const unsigned char* bytes, unsigned long count);

  // Chooses the section of that name at that depth inside the section chosen
  // one level up. E_FAIL, changing nothing, when depth is not the current
  // depth plus one or no such section is there.
  HRESULT setSection(const char* name, unsigned long depth);
  // The key line number occurrence of key in the current section, and its
  // value number index. E_FAIL, output unchanged, when there is no such line.
  // getInt stops at the next header; getDWORD and getString go on through
  // the following sections of the same depth. getString gives S_OK and null
  // for a value index past the last value; getInt and getDWORD give E_FAIL.
  HRESULT getInt(int* out, const char* key, int occurrence, int index);
  HRESULT getDWORD(unsigned long* out, const char* key, int occurrence, int index);
  HRESULT getString(char** out, const char* key, int occurrence, int index);

  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int) override { return S_OK; }
  HRESULT grCreateDeviceObjects(int) override { return S_OK; }
  HRESULT grReleaseDeviceObjects() override { return S_OK; }
  HRESULT grRestoreDeviceObjects() override { return S_OK; }

  std::vector<enIniString> mLines;
  int mSectionLine[EN_INI_MAX_DEPTH + 1] = {-1, -1, -1};  // header line index per depth
  int mCurrentDepth = -1;

 private:
  const enIniString* findKey(const char* key, int occurrence, bool acrossSections) const;
};

}  // namespace Windows
