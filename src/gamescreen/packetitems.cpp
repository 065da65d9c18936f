// Checked packet items and the atomic packet file.
#include "gamescreen/packetitems.h"

#include <cstring>

#include "platform/base/files.h"
#include "rules/data/stream.h"

namespace Windows {

// An item that fails the checks is still taken off the packet, so the next call sees the item
// after it. `out` is written just on success. An empty packet is reported without touching it.
bool TakeItem(XPacket& p, PACKET_TYPES type, int limit, std::vector<BYTE>& out, const char* what,
              std::string* error) {
  if (p.GetCount() == 0) {
    if (error) *error = std::string("the file ends before ") + what;
    return false;
  }
  const XPacket::PACKET_RECORD& front = p.Items().front();
  const bool ok = front.type == type && (limit == 0 || front.size() <= limit);
  // Copied before UnpackData takes the item away, as `front` refers into the packet.
  if (ok) out = front.data;
  // One byte more than the item, so that an empty item still has a buffer.
  std::vector<BYTE> scratch(static_cast<size_t>(front.size()) + 1);
  int size = 0;
  p.UnpackData(front.type, scratch.data(), static_cast<int>(scratch.size()), &size);
  if (!ok && error) *error = std::string("bad item: ") + what;
  return ok;
}

uint32_t WordAt(const BYTE* b) {
  // The top byte is widened to unsigned first: from 128 up, a shift by 24 would reach the sign bit
  // of an int. Bytes 78 56 34 12 (hex) give 0x12345678.
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

bool TakeInt(XPacket& p, int32_t& out, const char* what, std::string* error) {
  std::vector<BYTE> b;
  if (!TakeItem(p, PT_INT, 4, b, what, error)) return false;
  // The limit of 4 stops longer items only. A 2-byte item gets this far and must be refused before
  // WordAt reads four bytes.
  if (b.size() != 4) {
    if (error) *error = std::string("bad item: ") + what;
    return false;
  }
  out = static_cast<int32_t>(WordAt(b.data()));
  return true;
}

bool TakeText(XPacket& p, int limit, std::string& out, const char* what, std::string* error) {
  std::vector<BYTE> b;
  if (!TakeItem(p, PT_TEXT, limit, b, what, error)) return false;
  // The first zero must be the last byte: "ab" with one final zero passes, while text with no zero
  // or with one inside fails.
  if (b.empty() || std::memchr(b.data(), 0, b.size()) != &b.back()) {
    if (error) *error = std::string("bad text: ") + what;
    return false;
  }
  out.assign(reinterpret_cast<const char*>(b.data()));
  return true;
}

std::vector<BYTE> BytesOf(XMemoryStream& s) {
  std::vector<BYTE> out(static_cast<size_t>(s.Size()));
  // Reads from the front wherever the stream stood, and leaves it at its end.
  s.Seek(0, XSEEK_BEGIN);
  if (!out.empty()) s.Read(out.data(), static_cast<int>(out.size()));
  return out;
}

void StreamOf(const std::vector<BYTE>& bytes, XMemoryStream& s) {
  if (!bytes.empty()) s.Write(bytes.data(), static_cast<int>(bytes.size()));
  s.Seek(0, XSEEK_BEGIN);
}

bool ReadWholePacket(XStream* stream, XPacket& packet, const char* kind, std::string* error) {
  if (!stream || !packet.UnpackFromStream(stream)) {
    if (error) *error = std::string("not ") + kind + " (damaged or truncated)";
    return false;
  }
  BYTE more = 0;
  // A byte that can still be read means the file goes on after the packet.
  if (stream->Read(&more, 1)) {
    if (error) *error = std::string("not ") + kind + " (damaged: bytes after its end)";
    return false;
  }
  return true;
}

bool WritePacketFile(const char* file, XPacket& packet, std::string* error) {
  XMemoryStream bytes;
  // Packed in memory first, so a failure here leaves the file on disk untouched.
  if (!packet.PackToStream(&bytes)) {
    if (error) *error = "the packet could not be written";
    return false;
  }
  const std::vector<BYTE> content = BytesOf(bytes);
  return Quarn::writeFileAtomically(file, content.data(), content.size(), 0644, error);
}

}  // namespace Windows
