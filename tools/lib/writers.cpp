// The container writers and converters: byte files, the scrambled container, scry files, packets.
#include "lib/writers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/base/files.h"
#include "platform/base/streams.h"
#include "rules/data/packet.h"
#include "rules/data/securefile.h"
#include "rules/data/stream.h"

namespace Tools {

namespace {

// Moves data between byte vectors, files and the encoders of the container formats. The in-memory
// codecs load a stream with ToStream, run the encoder or decoder and collect the result with
// FromStream; the file versions add reading and writing around that, or hand both paths to the
// platform layer. PacketFromSpecs builds its packet from text items and ends in the same
// FromStream step. A function that can fail returns false, its message set through Fail or by the
// function it called.
void ToStream(const Bytes& bytes, Windows::XMemoryStream* s) {
  if (!bytes.empty()) s->Write(bytes.data(), static_cast<int>(bytes.size()));
  s->Seek(0, Windows::XSEEK_BEGIN);
}

// Rewinds first, since writing leaves the position at the end of the stream and a read from there
// would get nothing.
Bytes FromStream(Windows::XMemoryStream* s) {
  Bytes out(static_cast<size_t>(s->Size()));
  s->Seek(0, Windows::XSEEK_BEGIN);
  if (!out.empty()) s->Read(out.data(), s->Size());
  return out;
}

// A 32-bit value written as a C integer (decimal, 0x hex or 0 octal, "-" for
// a negative one); the word's bits for values from 2^31 to 2^32-1.
bool ParseInt(const std::string& text, int32_t* value) {
  // strtoll would skip leading blanks and take a "+"; checking the first character turns both
  // away, and empty text too.
  if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  // A character left over at *end rejects text such as "12x" or a lone "-", and errno catches
  // values too big even for long long. The range joins the signed and unsigned ones: 4294967295
  // passes and becomes the word 0xFFFFFFFF, which is -1, the same as "-1" gives.
  if (errno || *end || v < INT32_MIN || v > UINT32_MAX) return false;
  *value = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

}  // namespace

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool ReadFileBytes(const std::string& path, Bytes* out, std::string* error) {
  if (!Quarn::checkReadableFile(path.c_str(), error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + path + ": " + std::strerror(errno));
  out->assign(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return Fail(error, "cannot read " + path);
  return true;
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes, std::string* error) {
  return Quarn::writeFileAtomically(path.c_str(), bytes.data(), bytes.size(), 0644, error);
}

bool WriteFilesBytes(const std::vector<std::pair<std::string, Bytes>>& files, std::string* error) {
  // A staged name has the shape of an atomic write's temporary, so a killed
  // run's leftovers go with the next write of the file.
  std::vector<std::string> staged;
  // Removes whatever staged names are in the list at the time of the call, so the list must hold
  // just the files still waiting for their rename.
  auto unstage = [&] {
    for (const std::string& name : staged) std::remove(name.c_str());
  };
  for (const auto& [path, bytes] : files) {
    std::string why;
    if (!WriteFileBytes(path + ".tmp-staged", bytes, &why)) {
      unstage();
      // Keeps just the tail of the message from its last ": " on, so that the caller reads the
      // path it asked for and not the staged name. A message without ": " adds no reason.
      const size_t reason = why.rfind(": ");
      return Fail(error,
                  "cannot write " + path + (reason == std::string::npos ? "" : why.substr(reason)));
    }
    staged.push_back(path + ".tmp-staged");
  }
  // Renaming starts once every file is completely written, so a failed write, such as on a full
  // disk, leaves all the old files in place.
  for (size_t i = 0; i < files.size(); ++i) {
    if (std::rename(staged[i].c_str(), files[i].first.c_str()) != 0) {
      // The message is built before unstage runs, because std::remove may change errno.
      Fail(error, "cannot write " + files[i].first + ": " + std::strerror(errno));
      // Names before i have already been renamed away. If the third of four files fails, i is 2
      // and the last two staged files are removed.
      staged.erase(staged.begin(), staged.begin() + static_cast<long>(i));
      unstage();
      return false;
    }
  }
  return true;
}

Bytes SecureEncode(const Bytes& content) {
  Windows::XMemoryStream src, out;
  ToStream(content, &src);
  Windows::XSecureFile::Encode(&src, &out);
  return FromStream(&out);
}

bool SecureDecode(const Bytes& container, Bytes* content, std::string* error) {
  Windows::XMemoryStream src, out;
  ToStream(container, &src);
  // On failure *content keeps its old value.
  if (!Windows::XSecureFile::Decode(&out, &src, error)) return false;
  *content = FromStream(&out);
  return true;
}

bool SecureEncodeFile(const std::string& in, const std::string& out, std::string* error) {
  Bytes content;
  if (!ReadFileBytes(in, &content, error)) return false;
  return WriteFileBytes(out, SecureEncode(content), error);
}

bool SecureDecodeFile(const std::string& in, const std::string& out, std::string* error) {
  Windows::XMemoryStream content;
  std::string why;
  // This check writes its own message to error; a decoding failure comes back in why and gets the
  // path put in front.
  if (!Quarn::checkReadableFile(in.c_str(), error)) return false;
  if (!Windows::XSecureFile::Decode(&content, in.c_str(), &why))
    return Fail(error, in + ": " + why);
  return WriteFileBytes(out, FromStream(&content), error);
}

bool ScryEncodeFile(const std::string& in, const std::string& out, std::string* error) {
  return Quarn::scryEncodeFile(in.c_str(), out.c_str(), error);
}

bool ScryDecodeFile(const std::string& in, const std::string& out, std::string* error) {
  return Quarn::scryDecodeFile(in.c_str(), out.c_str(), error);
}

bool PacketFromSpecs(const std::vector<std::string>& specs, Bytes* out, std::string* error) {
  Windows::XPacket packet;
  int32_t status = 0;
  for (const std::string& spec : specs) {
    // Splits at the first colon, so a text may hold more of them: "t:a:b" packs "a:b".
    const size_t colon = spec.find(':');
    if (colon == std::string::npos) return Fail(error, "item '" + spec + "' has no kind");
    const std::string kind = spec.substr(0, colon);
    const std::string value = spec.substr(colon + 1);
    if (kind == "i") {
      int32_t v = 0;
      if (!ParseInt(value, &v)) return Fail(error, "'" + value + "' is not a 32-bit integer");
      packet.PackInt(v);
    } else if (kind == "t") {
      packet.PackText(value.c_str());
    } else if (kind == "d") {
      // An even length also guarantees that each substr below yields two characters.
      if (value.size() % 2) return Fail(error, "hex data '" + value + "' has an odd length");
      Bytes data;
      for (size_t i = 0; i < value.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = value.substr(i, 2);
        const long b = std::strtol(pair.c_str(), &end, 16);
        // strtol takes a sign or a blank before a single digit, so "+5" would pass as a byte
        // without these tests. "1f" gives 31.
        if (*end || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ')
          return Fail(error, "'" + value + "' is not hex data");
        data.push_back(static_cast<uint8_t>(b));
      }
      packet.PackData(Windows::PT_DATA, data.data(), static_cast<int>(data.size()));
    } else if (kind == "status") {
      // Kept aside until the loop ends, so a status item may stand anywhere among the specs; with
      // several, the last one counts.
      if (!ParseInt(value, &status)) return Fail(error, "'" + value + "' is not a 32-bit integer");
    } else {
      return Fail(error, "unknown item kind '" + kind + "' (i, t, d or status)");
    }
  }
  packet.SetStatus(status);
  Windows::XMemoryStream s;
  if (!packet.PackToStream(&s)) return Fail(error, "cannot pack");
  *out = FromStream(&s);
  return true;
}

}  // namespace Tools
