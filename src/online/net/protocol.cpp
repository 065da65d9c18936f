// The login packet and the readers of lobby replies.
#include "online/net/protocol.h"

#include <cstdlib>
#include <cstring>

#include "online/base/onlinetime.h"

namespace Windows::Online {

// Packs the login and turns lobby replies into typed values. Fields are packed and taken in a
// fixed order, so the order of the calls is the packet layout and must match the server's. The
// readers return 0 when a field they need cannot be taken, and may then leave their output partly
// filled.
void BuildLogin(XPacket& packet, const char* name, const char* password, int32_t country) {
  packet.PackInt(GetProtocolVersion());
  packet.PackText(name ? name : "");
  packet.PackText(password ? password : "");
  packet.PackInt(country);
}

int Exchange(XStream& stream, XPacket& request, XPacket& reply) {
  if (!request.PackToStream(&stream)) return 0;
  return reply.UnpackFromStream(&stream);
}

int TakeInt(XPacket& packet, int32_t& value) {
  return packet.UnpackInt(&value);
}

int TakeText(XPacket& packet, char* buffer, int size) {
  if (size <= 0) return 0;
  int got = 0;
  const int ok = packet.UnpackData(PT_TEXT, buffer, size, &got);
  // A text that lacks its NUL loses its last byte.
  buffer[ok && got > 0 ? got - 1 : 0] = 0;
  return ok;
}

int TakeData(XPacket& packet, std::vector<BYTE>& data) {
  data.clear();
  void* bytes = nullptr;
  int size = 0;
  if (!packet.Pop(&bytes, &size)) return 0;
  const BYTE* p = static_cast<const BYTE*>(bytes);
  data.assign(p, p + size);
  // Pop hands over the block, so it is freed here once copied.
  std::free(bytes);
  return 1;
}

int ReadLoginReply(XPacket& reply, PLAYER_LOGIN_INFO2& info) {
  BYTE b[PLAYER_LOGIN_INFO2::SIZE] = {};
  int size = 0;
  if (!reply.UnpackData(PT_DATA, b, PLAYER_LOGIN_INFO2::SIZE, &size)) return 0;
  if (size == 0) {
    // An empty block carries no account state: no login.
    reply.SetStatus(-4);
    return 0;
  }
  Decode(b, info);
  return 1;
}

int ReadCreateAccountReply(XPacket& reply, int32_t& result, MESSAGE_RECORD& why) {
  if (!TakeInt(reply, result)) return 0;
  // A refusal without a readable reason still counts as a reply, with why emptied; on result 0 why
  // is left untouched.
  if (result != 0 && !TakeRecord(reply, why)) why = MESSAGE_RECORD{};
  return 1;
}

int ReadTurnHandInReply(XPacket& reply, TurnHandInReply& out) {
  if (!TakeInt(reply, out.result) || !TakeText(reply, out.text, TURN_TEXT_SIZE)) return 0;
  // The record is read only for result 1, and its absence does not fail the reply, so callers must
  // test hasRecord before using it.
  out.hasRecord = out.result == 1 && TakeRecord(reply, out.record);
  return 1;
}

int ReadTurnReply(XPacket& reply, TurnReply& out) {
  if (!TakeInt(reply, out.kind)) return 0;
  switch (out.kind) {
    case KIND_TURN:
      return TakeInt(reply, out.gameId) && TakeData(reply, out.turn) &&
             TakeRecord(reply, out.record);
    case KIND_NEW_GAME:
      return TakeInt(reply, out.gameId) && TakeData(reply, out.countries) &&
             TakeData(reply, out.history) && TakeData(reply, out.turn) &&
             TakeRecord(reply, out.record);
    default:
      // Any other kind succeeds with only kind set; the caller must check it before using the
      // rest.
      return 1;
  }
}

std::string ReplyErrorText(XPacket& reply) {
  std::string text = reply.GetError();
  if (text.size() > 255) text.resize(255);
  return text;
}

}  // namespace Windows::Online
