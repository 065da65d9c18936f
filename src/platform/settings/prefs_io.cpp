// The settings file format (a subset of the XML property list) and its reading and writing.
#include "platform/settings/prefs_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Quarn {

// Converts PrefValue trees to property-list text and back, and reads files whole within a size
// limit. parsePlist runs a Reader, which walks a borrowed buffer once: parseDocument handles the
// wrapper, parseValue calls itself for nested dictionaries and lists, and the first failure is
// kept with its byte position while false travels up. writePlist walks the tree the other way
// through writeValue. Strings are held as one byte per character, ISO-8859-1, but are UTF-8 in the
// file, so decodeUtf8 and writeText must stay each other's inverse.
PrefValue PrefValue::makeString(std::string s) {
  PrefValue v;
  v.kind = Kind::String;
  v.text = std::move(s);
  return v;
}

PrefValue PrefValue::makeInteger(int64_t n) {
  PrefValue v;
  v.kind = Kind::Integer;
  v.number = n;
  return v;
}

PrefValue PrefValue::makeData(std::vector<uint8_t> b) {
  PrefValue v;
  v.kind = Kind::Data;
  v.bytes = std::move(b);
  return v;
}

PrefValue PrefValue::makeDict() {
  PrefValue v;
  v.kind = Kind::Dict;
  return v;
}

PrefValue PrefValue::makeArray() {
  PrefValue v;
  v.kind = Kind::Array;
  return v;
}

// Compares just the member that the kind selects; the others are ignored. Dictionaries and lists
// compare their items through this operator again.
bool PrefValue::operator==(const PrefValue& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::String:
      return text == other.text;
    case Kind::Integer:
      return number == other.number;
    case Kind::Data:
      return bytes == other.bytes;
    case Kind::Dict:
      return dict == other.dict;
    case Kind::Array:
      return array == other.array;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Reader

namespace {

// The writer's digit table; base64Value() is its inverse, and the two must agree.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for anything outside the alphabet, '=' and whitespace included; parseBase64() deals
// with those two first.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Appends code point cp as one ISO-8859-1 byte.
void appendLatin1(std::string* out, uint32_t cp) {
  // One byte cannot hold code points above 0xFF, so U+20AC becomes '?' while U+00E9 becomes the
  // byte E9. Zero is replaced too, which keeps NUL out of the text.
  out->push_back(cp != 0 && cp <= 0xFF ? static_cast<char>(static_cast<unsigned char>(cp)) : '?');
}

// Borrows the buffer, which must outlive it. Between calls mPos stays within the buffer or at
// mEnd, and it moves forward only.
class Reader {
 public:
  Reader(const char* data, size_t size) : mPos(data), mEnd(data + size), mBegin(data) {}

  bool parseDocument(PrefValue* out) {
    if (static_cast<size_t>(mEnd - mPos) > kPlistMaxBytes) return fail("file too large");
    // A UTF-8 byte order mark is allowed.
    if (mEnd - mPos >= 3 && std::memcmp(mPos, "\xEF\xBB\xBF", 3) == 0) mPos += 3;
    if (!skipMisc()) return false;
    if (!startsWith("<plist")) return fail("expected <plist>");
    mPos += 6;
    // Rejects longer tag names such as "<plists>"; attributes after a space are skipped unread.
    if (mPos < mEnd && *mPos != '>' && !isSpace(*mPos)) return fail("expected <plist>");
    while (mPos < mEnd && *mPos != '>') ++mPos;
    if (mPos >= mEnd) return fail("unterminated <plist>");
    ++mPos;
    // Parsed into a local value, so *out changes only when the whole document is good.
    PrefValue root;
    if (!skipMisc()) return false;
    if (!parseValue(&root, 0)) return false;
    if (!skipMisc()) return false;
    if (!expectTag("</plist>")) return false;
    if (!skipMisc()) return false;
    if (mPos != mEnd) return fail("text after </plist>");
    *out = std::move(root);
    return true;
  }

  const std::string& error() const { return mError; }

 private:
  bool fail(const char* why) {
    // The first message wins, since it comes from the spot where parsing stopped. Returning false
    // lets callers write "return fail(...)".
    if (mError.empty()) {
      mError = why;
      mError += " at byte " + std::to_string(mPos - mBegin);
    }
    return false;
  }

  bool startsWith(const char* s) const {
    size_t n = std::strlen(s);
    // The length is compared first so that memcmp does not read past the end of the buffer.
    return static_cast<size_t>(mEnd - mPos) >= n && std::memcmp(mPos, s, n) == 0;
  }

  // Skips whitespace, comments, the XML declaration and a DOCTYPE.
  bool skipMisc() {
    for (;;) {
      while (mPos < mEnd && isSpace(*mPos)) ++mPos;
      if (startsWith("<!--")) {
        // The search starts after the opening four characters, so the dashes of "<!-->" are not
        // taken for the closing ones.
        const char* close = findText(mPos + 4, "-->");
        if (!close) return fail("unterminated comment");
        mPos = close + 3;
      } else if (startsWith("<?")) {
        const char* close = findText(mPos + 2, "?>");
        if (!close) return fail("unterminated declaration");
        mPos = close + 2;
      } else if (startsWith("<!DOCTYPE")) {
        // Ends at the first '>', so a DOCTYPE whose internal subset contains a '>' of its own
        // makes the document fail.
        const char* close = findText(mPos, ">");
        if (!close) return fail("unterminated DOCTYPE");
        mPos = close + 1;
      } else {
        return true;
      }
    }
  }

  const char* findText(const char* from, const char* what) const {
    size_t n = std::strlen(what);
    for (const char* q = from; q + n <= mEnd; ++q) {
      if (std::memcmp(q, what, n) == 0) return q;
    }
    return nullptr;
  }

  bool expectTag(const char* tag) {
    // The temporary string lives until fail() has returned, and fail() copies the text.
    if (!startsWith(tag)) return fail((std::string("expected ") + tag).c_str());
    mPos += std::strlen(tag);
    return true;
  }

  bool countNode() {
    // Counts values over the whole document, at all depths, which bounds the memory a small but
    // dense file can claim.
    if (++mNodes > kPlistMaxNodes) return fail("too many values");
    return true;
  }

  bool parseValue(PrefValue* out, int depth) {
    // Checked before any recursion, so deep nesting ends in an error instead of using up the
    // stack. The root has depth 0.
    if (depth >= kPlistMaxDepth) return fail("nested too deeply");
    if (!countNode()) return false;
    // Tags are matched to the letter: "<dict />" or a tag with attributes ends in "expected a
    // value".
    if (startsWith("<dict/>")) {
      mPos += 7;
      *out = PrefValue::makeDict();
      return true;
    }
    if (startsWith("<dict>")) {
      mPos += 6;
      *out = PrefValue::makeDict();
      for (;;) {
        if (!skipMisc()) return false;
        if (startsWith("</dict>")) {
          mPos += 7;
          return true;
        }
        if (!expectTag("<key>")) return false;
        std::string key;
        if (!parseText(&key)) return false;
        if (!expectTag("</key>")) return false;
        if (!skipMisc()) return false;
        PrefValue item;
        if (!parseValue(&item, depth + 1)) return false;
        // A repeated key overwrites the earlier one, so the last in the file wins.
        out->dict[key] = std::move(item);
      }
    }
    if (startsWith("<array/>")) {
      mPos += 8;
      *out = PrefValue::makeArray();
      return true;
    }
    if (startsWith("<array>")) {
      mPos += 7;
      *out = PrefValue::makeArray();
      for (;;) {
        if (!skipMisc()) return false;
        if (startsWith("</array>")) {
          mPos += 8;
          return true;
        }
        PrefValue item;
        if (!parseValue(&item, depth + 1)) return false;
        out->array.push_back(std::move(item));
      }
    }
    if (startsWith("<string/>")) {
      mPos += 9;
      *out = PrefValue::makeString("");
      return true;
    }
    if (startsWith("<string>")) {
      mPos += 8;
      std::string text;
      // Whitespace is not skipped around the text, so leading and trailing blanks belong to the
      // value.
      if (!parseText(&text)) return false;
      if (!expectTag("</string>")) return false;
      *out = PrefValue::makeString(std::move(text));
      return true;
    }
    if (startsWith("<integer>")) {
      mPos += 9;
      std::string text;
      if (!parseText(&text)) return false;
      if (!expectTag("</integer>")) return false;
      int64_t n = 0;
      if (!parseInteger(text, &n)) return fail("bad integer");
      *out = PrefValue::makeInteger(n);
      return true;
    }
    if (startsWith("<data>")) {
      mPos += 6;
      std::vector<uint8_t> bytes;
      if (!parseBase64(&bytes)) return false;
      if (!expectTag("</data>")) return false;
      *out = PrefValue::makeData(std::move(bytes));
      return true;
    }
    if (startsWith("<data/>")) {
      mPos += 7;
      *out = PrefValue::makeData({});
      return true;
    }
    // Booleans have no kind of their own: they become the integers 1 and 0 and are written back as
    // <integer>.
    if (startsWith("<true/>")) {
      mPos += 7;
      *out = PrefValue::makeInteger(1);
      return true;
    }
    if (startsWith("<false/>")) {
      mPos += 8;
      *out = PrefValue::makeInteger(0);
      return true;
    }
    return fail("expected a value");
  }

  static bool parseInteger(const std::string& s, int64_t* out) {
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    size_t digitsStart = i;
    uint64_t value = 0;
    // The largest magnitude allowed: 2^63 for negative numbers and 2^63 - 1 for others, matching
    // the int64_t range.
    const uint64_t limit = negative ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      uint64_t d = static_cast<uint64_t>(s[i] - '0');
      // Tests for overflow before multiplying. For 9223372036854775808 the last step has value
      // 922337203685477580 and d 8; without a sign (limit - 8) / 10 is 922337203685477579, so it
      // fails, while with a minus it is 922337203685477580 and passes.
      if (value > (limit - d) / 10) return false;
      value = value * 10 + d;
    }
    // Refuses empty text and a lone sign.
    if (i == digitsStart) return false;
    while (i < s.size() && isSpace(s[i])) ++i;
    if (i != s.size()) return false;
    // The magnitude 2^63 does not fit in int64_t, so it cannot be converted and then negated like
    // the rest.
    if (negative) {
      *out = value == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(value);
    } else {
      *out = static_cast<int64_t>(value);
    }
    return true;
  }

  // Collects six bits per character and emits a byte whenever eight are ready. For "TWE=" the
  // values 19, 22 and 4 give 77 and 97, the bytes of "Ma", and the two bits left over are dropped.
  bool parseBase64(std::vector<uint8_t>* out) {
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    while (mPos < mEnd && *mPos != '<') {
      char c = *mPos++;
      if (isSpace(c)) continue;
      if (c == '=') {
        padding = true;
        continue;
      }
      int v = base64Value(c);
      // Once an '=' has been seen, only more '=' or whitespace may follow; their number is not
      // checked.
      if (v < 0 || padding) return fail("bad base64 data");
      // Old bits may be shifted out at the top; at most 12 low bits are still wanted at any time.
      acc = (acc << 6) | static_cast<uint32_t>(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out->push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
      }
    }
    return true;
  }

  // Reads character data up to the next '<', decoding entities and UTF-8.
  bool parseText(std::string* out) {
    while (mPos < mEnd && *mPos != '<') {
      unsigned char c = static_cast<unsigned char>(*mPos);
      if (c == '&') {
        if (!parseEntity(out)) return false;
      } else if (c == 0) {
        // Refused so that stored text can be handed out as a C string without being cut short.
        return fail("NUL in text");
      } else if (c < 0x80) {
        out->push_back(static_cast<char>(c));
        ++mPos;
      } else {
        decodeUtf8(out);
      }
    }
    // Text has to be followed by a tag, so reaching the end here means the closing tag is missing.
    // The '<' itself is left for the caller.
    if (mPos >= mEnd) return fail("unexpected end of file");
    return true;
  }

  void decodeUtf8(std::string* out) {
    unsigned char c = static_cast<unsigned char>(*mPos);
    int extra = 0;
    uint32_t cp = 0;
    // The high bits of the first byte tell how many continuation bytes follow: 110 one, 1110 two,
    // 11110 three.
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      out->push_back(static_cast<char>(c));  // not UTF-8: keep the byte
      ++mPos;
      return;
    }
    // The sequence would run past the end of the buffer, so the first byte is kept alone.
    if (mEnd - mPos <= extra) {
      out->push_back(static_cast<char>(c));
      ++mPos;
      return;
    }
    for (int i = 1; i <= extra; ++i) {
      unsigned char d = static_cast<unsigned char>(mPos[i]);
      // Not a continuation byte, so the first byte is kept as ISO-8859-1 and mPos moves on by one
      // only, letting the next bytes be examined afresh. The bytes E9 74 therefore read as E9 and
      // 't'.
      if ((d & 0xC0) != 0x80) {
        out->push_back(static_cast<char>(c));
        ++mPos;
        return;
      }
      cp = (cp << 6) | (d & 0x3F);
    }
    mPos += extra + 1;
    // For the bytes C3 A9, cp is (3 << 6) | 0x29 = 0xE9, stored as that single byte.
    appendLatin1(out, cp);
  }

  bool parseEntity(std::string* out) {
    // mPos is at the '&'. The search gives up 12 characters on, so a stray '&' does not scan the
    // rest of the file; names can have up to 11 characters.
    const char* semi = mPos;
    while (semi < mEnd && semi - mPos < 12 && *semi != ';') ++semi;
    if (semi >= mEnd || *semi != ';') return fail("bad entity");
    std::string name(mPos + 1, semi);
    mPos = semi + 1;
    if (name == "lt") {
      out->push_back('<');
    } else if (name == "gt") {
      out->push_back('>');
    } else if (name == "amp") {
      out->push_back('&');
    } else if (name == "quot") {
      out->push_back('"');
    } else if (name == "apos") {
      out->push_back('\'');
    } else if (name.size() >= 2 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      size_t i = hex ? 2 : 1;
      // "&#x;" has no digits after the prefix.
      if (i >= name.size()) return fail("bad entity");
      uint32_t cp = 0;
      for (; i < name.size(); ++i) {
        char c = name[i];
        int d;
        if (c >= '0' && c <= '9') {
          d = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
          d = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
          d = c - 'A' + 10;
        } else {
          return fail("bad entity");
        }
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        // Checked after each digit, which also keeps cp from wrapping: the largest accepted value
        // times 16 plus 15 still fits in 32 bits.
        if (cp > 0x10FFFF) return fail("bad entity");
      }
      if (cp == 0) return fail("bad entity");
      appendLatin1(out, cp);
    } else {
      return fail("unknown entity");
    }
    return true;
  }

  const char* mPos;
  const char* mEnd;
  const char* mBegin;
  size_t mNodes = 0;
  std::string mError;
};

// ---------------------------------------------------------------------------
// Writer

void writeText(std::string* out, const std::string& text) {
  // The loop variable is unsigned so that bytes from 0x80 up compare as large values and not as
  // negative ones.
  for (unsigned char c : text) {
    switch (c) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      default:
        // Control characters go out as numeric references, a carriage return as "&#13;", because
        // XML readers turn a raw one into a line feed. Tab and line feed stay as they are.
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "&#%u;", static_cast<unsigned>(c));
          *out += buf;
        } else if (c >= 0x80) {
          // Two bytes cover 0x80 to 0xFF: E9 becomes C3 A9. Bytes are encoded one by one, so a
          // string that already holds UTF-8 grows in the file but reads back byte for byte.
          out->push_back(static_cast<char>(0xC0 | (c >> 6)));
          out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
          out->push_back(static_cast<char>(c));
        }
    }
  }
}

// The tabs and line breaks between tags are dropped again by skipMisc(). None may be added inside
// <string> or <key>, where the reader would take them as part of the text.
void writeValue(std::string* out, const PrefValue& v, int indent) {
  std::string pad(static_cast<size_t>(indent), '\t');
  switch (v.kind) {
    case PrefValue::Kind::String:
      *out += pad + "<string>";
      writeText(out, v.text);
      *out += "</string>\n";
      break;
    case PrefValue::Kind::Integer:
      *out += pad + "<integer>" + std::to_string(v.number) + "</integer>\n";
      break;
    case PrefValue::Kind::Data: {
      *out += pad + "<data>";
      size_t i = 0;
      const auto& b = v.bytes;
      // Three bytes make four digits; the one or two bytes left over are handled below with
      // padding.
      for (; i + 3 <= b.size(); i += 3) {
        uint32_t n = (uint32_t{b[i]} << 16) | (uint32_t{b[i + 1]} << 8) | b[i + 2];
        out->push_back(kBase64[(n >> 18) & 63]);
        out->push_back(kBase64[(n >> 12) & 63]);
        out->push_back(kBase64[(n >> 6) & 63]);
        out->push_back(kBase64[n & 63]);
      }
      if (b.size() - i == 1) {
        // A single byte fills two digits, the second padded with zero bits: 4D gives 19 and 16,
        // written as "TQ==".
        uint32_t n = uint32_t{b[i]} << 16;
        out->push_back(kBase64[(n >> 18) & 63]);
        out->push_back(kBase64[(n >> 12) & 63]);
        *out += "==";
      } else if (b.size() - i == 2) {
        uint32_t n = (uint32_t{b[i]} << 16) | (uint32_t{b[i + 1]} << 8);
        out->push_back(kBase64[(n >> 18) & 63]);
        out->push_back(kBase64[(n >> 12) & 63]);
        out->push_back(kBase64[(n >> 6) & 63]);
        *out += "=";
      }
      *out += "</data>\n";
      break;
    }
    case PrefValue::Kind::Dict:
      if (v.dict.empty()) {
        *out += pad + "<dict/>\n";
        break;
      }
      *out += pad + "<dict>\n";
      for (const auto& [key, item] : v.dict) {
        *out += pad + "\t<key>";
        writeText(out, key);
        *out += "</key>\n";
        writeValue(out, item, indent + 1);
      }
      *out += pad + "</dict>\n";
      break;
    case PrefValue::Kind::Array:
      if (v.array.empty()) {
        *out += pad + "<array/>\n";
        break;
      }
      *out += pad + "<array>\n";
      for (const auto& item : v.array) writeValue(out, item, indent + 1);
      *out += pad + "</array>\n";
      break;
  }
}

// Takes the error number as an argument, so it is read before the string building here can change
// errno.
std::string errnoText(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + std::strerror(err);
}

}  // namespace

bool parsePlist(const char* data, size_t size, PrefValue* out, std::string* error) {
  if (!data && size) {
    if (error) *error = "no data";
    return false;
  }
  // Null with size 0 is accepted and parsed as an empty document, which fails for want of <plist>.
  // The "" gives the reader a valid pointer to work from.
  Reader reader(data ? data : "", size);
  if (!reader.parseDocument(out)) {
    if (error) *error = reader.error();
    return false;
  }
  return true;
}

// The two header lines are ones that parseDocument() skips or accepts, so the result can be read
// back by parsePlist().
std::string writePlist(const PrefValue& root) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<plist version=\"1.0\">\n";
  writeValue(&out, root, 0);
  out += "</plist>\n";
  return out;
}

// ---------------------------------------------------------------------------
// Files

FileReadResult readWholeFile(const std::string& path, size_t maxBytes, std::string* out,
                             std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only a file that does not exist counts as Missing; one that exists but may not be opened is
    // Failed, so callers can report it.
    if (errno == ENOENT) return FileReadResult::Missing;
    if (error) *error = errnoText("cannot open", path, errno);
    return FileReadResult::Failed;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // The message is built before the close, which could change errno.
    if (error) *error = errnoText("cannot stat", path, errno);
    ::close(fd);
    return FileReadResult::Failed;
  }
  // Directories and devices are refused, as their st_size says nothing useful about how much there
  // is to read.
  if (!S_ISREG(st.st_mode)) {
    if (error) *error = path + " is not a regular file";
    ::close(fd);
    return FileReadResult::Failed;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    if (error) *error = path + " is too large";
    ::close(fd);
    return FileReadResult::Failed;
  }
  // Gathered here first, so *out is left alone on failure.
  std::string data;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the read before any data arrived; try again.
      if (errno == EINTR) continue;
      if (error) *error = errnoText("cannot read", path, errno);
      ::close(fd);
      return FileReadResult::Failed;
    }
    if (n == 0) break;
    // Checked again while reading, because the file may have grown since fstat.
    if (data.size() + static_cast<size_t>(n) > maxBytes) {
      if (error) *error = path + " is too large";
      ::close(fd);
      return FileReadResult::Failed;
    }
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  *out = std::move(data);
  return FileReadResult::Ok;
}

}  // namespace Quarn
