// Descriptor parsing and lookup.
#include "engine/resource/iniparser.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/textcase.h"

namespace Windows {

namespace {

// Cuts descriptor text into lines and tokens, and looks values up by section, key and position.
// The parser turns each line into an enIniString, whose tokens lie one after another in a single
// buffer. setSection stores the chosen header's line and depth, findKey searches from the line
// after it, and the getters pick a value by token number. That choice is shared state: sections
// are entered one depth at a time, and returning to the top means setting mCurrentDepth to -1.
bool isSeparator(char c) {
  return c == ' ' || c == '=';
}

}  // namespace

enIniString::enIniString(const char* line) {
  const size_t n = std::strlen(line);
  if (n == 0) return;  // an empty line has no tokens
  mBuffer.reset(new char[n + 2]);
  size_t out = 0;
  for (size_t i = 0; i < n;) {
    if (isSeparator(line[i])) {
      // A run of separators becomes one zero: "Size = 10 20" is stored as size, 10 and 20. A
      // leading separator gives an empty first token.
      mBuffer[out++] = '\0';
      while (i < n && isSeparator(line[i])) ++i;
    } else {
      mBuffer[out++] = Quarn::foldCase(line[i++]);
    }
  }
  mBuffer[out++] = '\0';
  mLength = static_cast<uint32_t>(out);
}

const char* enIniString::getValueAsChar(unsigned long index) const {
  if (index == 0xFFFFFFFFul) index = 0;
  uint32_t pos = 0;
  for (unsigned long k = 0; pos < mLength; ++k) {
    if (k == index) return mBuffer.get() + pos;
    // Steps over the token and its zero: size, 10 and 20 start at 0, 5 and 8, and the walk ends at
    // mLength, 11.
    pos += static_cast<uint32_t>(std::strlen(mBuffer.get() + pos)) + 1;
  }
  return nullptr;
}

int enIniString::getValueAsInt(unsigned long index) const {
  const char* token = getValueAsChar(index);
  return token ? std::atoi(token) : 0;
}

int enIniString::headerDepth() const {
  // An empty line has no buffer, so its length must be tested first.
  if (mLength == 0 || mBuffer[0] != '[') return -1;
  int n = 0;
  while (mBuffer[n] == '[') ++n;
  return n - 1;
}

enIniFileParser::enIniFileParser(const unsigned char* bytes, unsigned long count) {
  mKind = EN_RESOURCE_INIFILE;
  std::string line;
  for (unsigned long i = 0; i < count; ++i) {
    const char c = static_cast<char>(bytes[i]);
    // A line is stored only when its carriage return is reached.
    if (c == '\r') {
      mLines.emplace_back(line.c_str());
      line.clear();
      ++i;  // the byte after the CR, when there is one, is skipped unread
    } else {
      line += c;
    }
  }
}

HRESULT enIniFileParser::setSection(const char* name, unsigned long depth) {
  if (!name || depth > static_cast<unsigned long>(EN_INI_MAX_DEPTH) ||
      static_cast<long>(depth) != mCurrentDepth + 1)
    return E_FAIL;
  // Name "Body" at depth 1 gives "[[body]]", compared with the whole first token.
  std::string header(depth + 1, '[');
  header += Quarn::foldedCase(name);
  header.append(depth + 1, ']');

  const size_t start = mCurrentDepth < 0 ? 0 : static_cast<size_t>(mSectionLine[mCurrentDepth]) + 1;
  for (size_t i = start; i < mLines.size(); ++i) {
    const int d = mLines[i].headerDepth();
    if (d < 0) continue;
    // A header as shallow as the current section ends it; at depth -1 the whole file is searched.
    if (d <= mCurrentDepth) return E_FAIL;
    if (d == static_cast<int>(depth) && header == mLines[i].getValueAsChar(0)) {
      mSectionLine[depth] = static_cast<int>(i);
      mCurrentDepth = static_cast<int>(depth);
      return S_OK;
    }
  }
  return E_FAIL;
}

const enIniString* enIniFileParser::findKey(const char* key, int occurrence,
                                            bool acrossSections) const {
  if (!key) return nullptr;
  const std::string lowered = Quarn::foldedCase(key);
  const size_t start = mCurrentDepth < 0 ? 0 : static_cast<size_t>(mSectionLine[mCurrentDepth]) + 1;
  for (size_t i = start; i < mLines.size(); ++i) {
    const enIniString& line = mLines[i];
    const int d = line.headerDepth();
    if (d >= 0) {
      if (!acrossSections || d != mCurrentDepth) return nullptr;
      continue;
    }
    const char* first = line.getValueAsChar(0);
    if (!first || lowered != first) continue;
    // Counts matches down: occurrence 1 passes the first match and returns the second.
    if (occurrence-- > 0) continue;
    return &line;
  }
  return nullptr;
}

HRESULT enIniFileParser::getInt(int* out, const char* key, int occurrence, int index) {
  const enIniString* line = findKey(key, occurrence, false);
  // Token 0 is the key, so value 0 is token 1. Index -1 would yield the key itself, hence the test
  // below.
  const char* value = line ? line->getValueAsChar(static_cast<unsigned long>(index) + 1) : nullptr;
  if (!value || index < 0) return E_FAIL;
  *out = std::atoi(value);
  return S_OK;
}

HRESULT enIniFileParser::getDWORD(unsigned long* out, const char* key, int occurrence, int index) {
  const enIniString* line = findKey(key, occurrence, true);
  const char* value = line ? line->getValueAsChar(static_cast<unsigned long>(index) + 1) : nullptr;
  if (!value || index < 0) return E_FAIL;
  *out = static_cast<unsigned long>(std::atoi(value));
  return S_OK;
}

// The string belongs to the parser's buffer: the caller must not free it or outlive the parser
// with it.
HRESULT enIniFileParser::getString(char** out, const char* key, int occurrence, int index) {
  const enIniString* line = findKey(key, occurrence, true);
  if (!line) return E_FAIL;
  *out = index < 0 ? nullptr
                   : const_cast<char*>(line->getValueAsChar(static_cast<unsigned long>(index) + 1));
  return S_OK;
}

}  // namespace Windows
