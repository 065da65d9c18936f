// The typed multi-part message: an ordered list of integers, texts and data
// blocks with one status code. Saved games, replays, online turns and the
// lobby protocol are carried in it.
//
// Stream form (little-endian): count N; N times type, size, data (absent when
// the size is 0); status.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "platform/win32/wintypes.h"
#include "rules/data/stream.h"

namespace Windows {

enum PACKET_TYPES : int32_t {
  PT_INT = 0,   // 4 bytes, the value little-endian
  PT_TEXT = 1,  // the characters and the terminating zero
  PT_DATA = 2,  // any bytes
};

class XPacket {
 public:
  struct PACKET_RECORD {
    PACKET_TYPES type = PT_INT;
    std::vector<BYTE> data;
    int size() const { return static_cast<int>(data.size()); }
  };

  // Limits on what UnpackFromStream accepts from outside data.
  static constexpr int MAX_ITEMS = 65536;
  static constexpr int MAX_ITEM_SIZE = 64 * 1024 * 1024;
  static constexpr int64_t MAX_TOTAL_SIZE = 256LL * 1024 * 1024;

  XPacket() = default;
  ~XPacket() = default;
  XPacket(const XPacket&) = delete;
  XPacket& operator=(const XPacket&) = delete;

  // Appends an item with a copy of size bytes. The status is not changed.
  void PackData(PACKET_TYPES type, const void* data, int size);
  // Takes the front item out (always, when there is one). 1 when its type
  // matches and it fits into bufferSize; outSize gets its size.
  int UnpackData(PACKET_TYPES type, void* buffer, int bufferSize, int* outSize);
  // The front item's type; the item stays.
  int GetTopDataType(PACKET_TYPES* type);

  // Packs the whole stream as one data block; the stream is left at its end.
  void Push(XStream* stream);
  // Takes the front data block into a buffer allocated with malloc (the
  // caller frees it with free).
  int Pop(void** data, int* size);
  // Takes the front data block and writes it to the stream.
  int Pop(XStream* stream);

  // Writes the stream form; the items stay. Status 0 after, -5 on a failed
  // write.
  int PackToStream(XStream* stream);
  // Reads the stream form and appends its items; result 1 when the received
  // status is 0. Damaged, truncated or oversized input appends nothing and
  // leaves status -6.
  int UnpackFromStream(XStream* stream);
  // Appends copies of all items of other (through the stream form).
  int Add(XPacket* other);

  // Frees every item; the status is not changed.
  void Clear() { mItems.clear(); }
  // The text of the status (the peer's message for -1).
  const char* GetError();

  int GetStatus() const { return mStatus; }
  void SetStatus(int status) { mStatus = status; }
  int GetCount() const { return static_cast<int>(mItems.size()); }
  const std::list<PACKET_RECORD>& Items() const { return mItems; }

  // Typed shortcuts over PackData/UnpackData for the common items.
  void PackInt(int32_t value);
  int UnpackInt(int32_t* value);
  void PackText(const char* text);

 private:
  std::list<PACKET_RECORD> mItems;
  LONG mStatus = 0;
  std::string mErrorText;
};

}  // namespace Windows
