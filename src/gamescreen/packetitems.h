// Checked reading of a typed packet's items, front first, for the game
// screen's file readers; and the bytes of a memory stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/wintypes.h"
#include "rules/data/packet.h"

namespace Windows {

class XMemoryStream;

// Takes the front item off the packet. True, with its bytes, when it is of
// the type and at most `limit` bytes (0: any size); else the reason names
// `what`.
bool TakeItem(XPacket& p, PACKET_TYPES type, int limit, std::vector<BYTE>& out, const char* what,
              std::string* error);
// An integer item of 4 bytes.
bool TakeInt(XPacket& p, int32_t& out, const char* what, std::string* error);
// A text item of at most `limit` bytes with its single final zero.
bool TakeText(XPacket& p, int limit, std::string& out, const char* what, std::string* error);
// A little-endian u32 at b.
uint32_t WordAt(const BYTE* b);
// The whole content of a memory stream, and a stream over bytes (rewound).
std::vector<BYTE> BytesOf(XMemoryStream& s);
void StreamOf(const std::vector<BYTE>& bytes, XMemoryStream& s);
// The packet's stream form read from the stream, which must end with it: a
// file of one packet holds nothing after it. False, with the reason naming
// the file as `kind` ("a saved game", "a replay").
bool ReadWholePacket(XStream* stream, XPacket& packet, const char* kind, std::string* error);
// The packet's stream form written through a temporary file and a rename.
bool WritePacketFile(const char* file, XPacket& packet, std::string* error);

}  // namespace Windows
