// The typed multi-part message: packing, unpacking and its stream form.
#include "rules/data/packet.h"

#include <cstdlib>
#include <cstring>

#include "platform/base/logging.h"

namespace Windows {

namespace {

QN_FILE_LOGGER(packetLog);

// Bytes left to read in a stream whose position we can learn, else -1.
int64_t Remaining(XStream* stream) {
  if (auto* m = dynamic_cast<XMemoryStream*>(stream)) return m->Size() - m->Position();
  if (auto* f = dynamic_cast<XFileStream*>(stream)) {
    // A negative position means Tell failed; the length then counts as unknown.
    const long pos = f->Tell();
    if (pos >= 0) return static_cast<int64_t>(f->Size()) - pos;
  }
  return -1;
}

// Reads size bytes into out. Streams of unknown length are read in pieces, so
// a forged size costs no more memory than the bytes that really arrive.
bool ReadBlock(XStream* stream, int size, std::vector<BYTE>* out) {
  // With a size of 150000 the pieces are 65536, 65536 and 18928 bytes. After a failed read the
  // vector still holds a partial block, which callers must discard.
  constexpr int kPiece = 65536;
  out->clear();
  int done = 0;
  while (done < size) {
    const int piece = size - done < kPiece ? size - done : kPiece;
    out->resize(static_cast<size_t>(done + piece));
    if (!stream->Read(out->data() + done, piece)) return false;
    done += piece;
  }
  return true;
}

}  // namespace

// Copies the bytes, so the caller's buffer may go away afterwards. An empty item may come with a
// null pointer; a bad one is dropped and mStatus stays unchanged.
void XPacket::PackData(PACKET_TYPES type, const void* data, int size) {
  if (size < 0 || (size > 0 && !data)) {
    QN_assert_failed("size >= 0 && (size == 0 || data) && \"XPacket: bad item\"", __FILE__,
                     __LINE__);
    return;
  }
  PACKET_RECORD rec;
  rec.type = type;
  const BYTE* p = static_cast<const BYTE*>(data);
  if (size > 0) rec.data.assign(p, p + size);
  mItems.push_back(std::move(rec));
}

int XPacket::UnpackData(PACKET_TYPES type, void* buffer, int bufferSize, int* outSize) {
  if (mItems.empty()) {
    mStatus = -4;
    return 0;
  }
  // The item leaves the queue before its type and size are checked, so a failed unpack uses it up
  // too. Call GetTopDataType first to look without removing.
  PACKET_RECORD rec = std::move(mItems.front());
  mItems.pop_front();
  if (rec.type != type) {
    mStatus = -2;
    return 0;
  }
  if (rec.size() > bufferSize || (rec.size() > 0 && !buffer)) {
    mStatus = -3;
    return 0;
  }
  if (rec.size() > 0) std::memcpy(buffer, rec.data.data(), rec.data.size());
  if (outSize) *outSize = rec.size();
  mStatus = 0;
  return 1;
}

int XPacket::GetTopDataType(PACKET_TYPES* type) {
  if (mItems.empty()) {
    mStatus = -4;
    return 0;
  }
  if (type) *type = mItems.front().type;
  mStatus = 0;
  return 1;
}

// Packs the whole stream whatever its current position, as one PT_DATA item; an empty stream still
// adds an empty item.
void XPacket::Push(XStream* stream) {
  const int size = stream->Size();
  stream->Seek(0, XSEEK_BEGIN);
  std::vector<BYTE> bytes;
  if (size > 0 && !ReadBlock(stream, size, &bytes)) {
    // A block that cannot be read whole is not packed half.
    packetLog.error("Push: could not read %d bytes from the stream", size);
    mStatus = -5;
    return;
  }
  PACKET_RECORD rec;
  rec.type = PT_DATA;
  rec.data = std::move(bytes);
  mItems.push_back(std::move(rec));
}

int XPacket::Pop(void** data, int* size) {
  if (mItems.empty()) {
    mStatus = -4;
    return 0;
  }
  // The buffer is sized from the front item itself, so UnpackData can only fail here on a type
  // other than PT_DATA. On success the caller gets the buffer and must release it with std::free.
  const int itemSize = mItems.front().size();
  // At least one byte, so that a null result always means failure.
  void* buffer = std::malloc(itemSize > 0 ? static_cast<size_t>(itemSize) : 1);
  if (!buffer) {
    mStatus = -3;
    return 0;
  }
  if (!UnpackData(PT_DATA, buffer, itemSize, size)) {
    std::free(buffer);
    return 0;
  }
  if (data)
    *data = buffer;
  else
    std::free(buffer);
  return 1;
}

int XPacket::Pop(XStream* stream) {
  void* data = nullptr;
  int size = 0;
  if (!Pop(&data, &size)) return 0;
  // One Write also for an empty block: a memory stream then ends at its
  // position, as after any other write.
  stream->Write(data, size);
  std::free(data);
  return 1;
}

// Writes the item count, then type, size and bytes for each item, then the status, with every
// number as four little-endian bytes. A packet holding one PackInt value takes 4 + 12 + 4 = 20
// bytes. The items stay queued; a failure can leave a partial packet in the stream.
int XPacket::PackToStream(XStream* stream) {
  BYTE word[4];
  auto put = [&](int32_t v) {
    PutLE(word, v);
    return stream->Write(word, 4);
  };
  if (!put(static_cast<int32_t>(mItems.size()))) {
    mStatus = -5;
    return 0;
  }
  for (const PACKET_RECORD& rec : mItems) {
    if (!put(rec.type) || !put(rec.size()) ||
        (rec.size() > 0 && !stream->Write(rec.data.data(), rec.size()))) {
      mStatus = -5;
      return 0;
    }
  }
  // The status from before this call travels with the packet, so it may be reset only after this
  // write.
  if (!put(mStatus)) {
    mStatus = -5;
    return 0;
  }
  mStatus = 0;
  return 1;
}

int XPacket::UnpackFromStream(XStream* stream) {
  auto fail = [&](const char* why) {
    packetLog.error("UnpackFromStream: %s", why);
    mStatus = -6;
    return 0;
  };
  int32_t count = 0;
  if (!ReadLE(stream, &count)) return fail("stream ends before the item count");
  if (count > MAX_ITEMS) return fail("too many items");
  // Everything is read aside first: a damaged packet adds nothing.
  std::list<PACKET_RECORD> items;
  // 64 bits wide, so that adding a size cannot overflow before the limit is tested.
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t type = 0;
    int32_t size = 0;
    if (!ReadLE(stream, &type) || !ReadLE(stream, &size))
      return fail("stream ends inside an item header");
    if (size < 0) return fail("negative item size");
    if (size > MAX_ITEM_SIZE) return fail("item too large");
    total += size;
    if (total > MAX_TOTAL_SIZE) return fail("packet too large");
    // -1 means the length is unknown; the check is then skipped and ReadBlock finds a short stream
    // while reading.
    const int64_t left = Remaining(stream);
    if (left >= 0 && size > left) return fail("item larger than the bytes left in the stream");
    PACKET_RECORD rec;
    rec.type = static_cast<PACKET_TYPES>(type);
    if (size > 0 && !ReadBlock(stream, size, &rec.data)) return fail("stream ends inside an item");
    items.push_back(std::move(rec));
  }
  int32_t status = 0;
  if (!ReadLE(stream, &status)) return fail("stream ends before the status");
  // Moves the nodes without copying their bytes and puts them behind items already queued.
  mItems.splice(mItems.end(), items);
  mStatus = status;
  // A non-zero status from the sender gives 0 even though the items were added; mStatus then holds
  // the sender's code, not -6.
  return status == 0 ? 1 : 0;
}

// Copies through the stream form, so the limits of UnpackFromStream apply here too. The other
// packet keeps its items, but its status moves here and is reset to 0 there.
int XPacket::Add(XPacket* other) {
  XMemoryStream temp;
  if (!other->PackToStream(&temp)) return 0;
  // Writing left the position at the end; reading has to start at the item count.
  temp.Seek(0, XSEEK_BEGIN);
  return UnpackFromStream(&temp);
}

const char* XPacket::GetError() {
  switch (mStatus) {
    case 0:
      return "Ok.";
    case -1:
      // The text is read in place and stays queued. The returned pointer refers to mErrorText, so
      // it holds only until that string is next changed or the packet is destroyed.
      if (!mItems.empty() && mItems.front().type == PT_TEXT) {
        // The peer's text; it may lack its terminator.
        const auto& d = mItems.front().data;
        const void* end = d.empty() ? nullptr : std::memchr(d.data(), 0, d.size());
        const size_t len =
            end ? static_cast<size_t>(static_cast<const BYTE*>(end) - d.data()) : d.size();
        mErrorText.assign(reinterpret_cast<const char*>(d.data()), len);
        return mErrorText.c_str();
      }
      // Remembering -7 makes later calls give the same answer even if a text item reaches the
      // front meanwhile.
      mStatus = -7;
      return "Unknown error occured.";
    case -2:
      return "Incorrect POP type.";
    case -3:
      return "Buffer too small.";
    case -4:
      return "Trying POP on empty packet.";
    case -5:
      return "Failed to pack packet.";
    case -6:
      return "Failed to unpack packet.";
    case -7:
      return "Unknown error occured.";
    default:
      return "Resolving of unknown error.";
  }
}

void XPacket::PackInt(int32_t value) {
  BYTE b[4];
  PutLE(b, value);
  PackData(PT_INT, b, 4);
}

int XPacket::UnpackInt(int32_t* value) {
  BYTE b[4];
  int size = 0;
  if (!UnpackData(PT_INT, b, 4, &size)) return 0;
  // UnpackData rejects only items larger than the buffer. A shorter one would leave part of b
  // unset, so the exact size is checked before decoding.
  if (size != 4) {
    mStatus = -3;
    return 0;
  }
  *value = GetLE<int32_t>(b);
  return 1;
}

void XPacket::PackText(const char* text) {
  // The terminator is packed as well: "abc" becomes 4 bytes. The text must not be null, since
  // strlen reads it first.
  PackData(PT_TEXT, text, static_cast<int>(std::strlen(text)) + 1);
}

}  // namespace Windows
