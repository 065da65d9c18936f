// A keyed table of records: 157 buckets of records found by the
// case-insensitive hash of a short text key (vGetHash). Keys keep at most 31
// characters; longer keys are cut, on storing and on lookup alike.
//
// Restore fills the table from a scrambled text file, line by line, through
// Parse, which each record type defines for itself:
//   template <> int Windows::XQuickHash<MY_REC>::Parse(const char* line) {...}
#pragma once

#include <strings.h>

#include <cstring>
#include <memory>

#include "platform/base/logging.h"
#include "platform/win32/wintypes.h"
#include "rules/data/helpers.h"
#include "rules/data/securefile.h"
#include "rules/data/stream.h"
#include "rules/data/text.h"

namespace Windows {

template <class T>
class XQuickHash {
 public:
  static constexpr int BUCKETS = 157;
  static constexpr int KEY_SIZE = 32;
  static constexpr int LINE_SIZE = 32768;

  struct HASH_REC {
    DWORD hash = 0;
    char key[KEY_SIZE] = {};
    T value{};
  };
  using iterator = typename myList<HASH_REC>::iterator;

  // Fills the table from one scrambled file: 1 when it was read, 0 when it
  // could not be opened or decoded (nothing is logged then). Lines starting
  // with ";" and lines of two bytes or fewer are skipped; a line Parse
  // refuses logs "parsing '<file>' line [<n>]." and reading goes on.
  int Restore(const char* file) {
    XMemoryStream stream;
    if (!XSecureFile::Decode(&stream, file)) return 0;
    stream.Seek(0, XSEEK_BEGIN);
    std::unique_ptr<char[]> line(new char[LINE_SIZE]);
    int number = 0;
    while (UniGets(line.get(), LINE_SIZE, &stream)) {
      ++number;
      if (line[0] == ';' || std::strlen(line.get()) <= 2) continue;
      if (!Parse(line.get())) XSmartLog::WriteWarning("parsing '%s' line [%d].", file, number);
    }
    return 1;
  }

  // Reads one line into the table; 0 for a malformed line. Defined per
  // record type.
  int Parse(const char* line);

  // 1 with it at the record of the key, else 0.
  int FindHR(const char* key, iterator& it) {
    char cut[KEY_SIZE];
    CutKey(key, cut);
    const DWORD h = vGetHash(cut);
    auto& bucket = mBuckets[h % BUCKETS];
    for (auto i = bucket.begin(); i != bucket.end(); ++i) {
      if (i->hash == h && strcasecmp(i->key, cut) == 0) {
        it = i;
        return 1;
      }
    }
    return 0;
  }

  // Adds the record, or replaces the key's spelling and value when the key
  // is already there.
  void AddPair(const char* key, const T& value) {
    iterator it;
    if (FindHR(key, it)) {
      CutKey(key, it->key);
      it->value = value;
      return;
    }
    HASH_REC rec;
    CutKey(key, rec.key);
    rec.hash = vGetHash(rec.key);
    rec.value = value;
    mBuckets[rec.hash % BUCKETS].push_back(rec);
  }

  void Clear() {
    for (auto& b : mBuckets) b.clear();
  }
  int GetCount() const {
    int n = 0;
    for (const auto& b : mBuckets) n += static_cast<int>(b.size());
    return n;
  }

  static int UniGets(char* buffer, int size, XStream* stream) {
    return ::UniGets(buffer, size, stream);
  }

 private:
  static void CutKey(const char* key, char out[KEY_SIZE]) {
    // The first KEY_SIZE - 1 bytes of the key, the rest of out zero.
    const size_t n = key ? strnlen(key, KEY_SIZE - 1) : 0;
    std::memset(out, 0, KEY_SIZE);
    if (n > 0) std::memcpy(out, key, n);
  }

  myList<HASH_REC> mBuckets[BUCKETS];
};

}  // namespace Windows
