// What travels between the game and the lobby server: request codes, the
// login packet, and readers of the replies. Every reader takes items from
// the front of the reply, checks each item's type and size and every count
// against the items present, and returns 0 (leaving its outputs partly
// filled, never past their bounds) when the reply is not of its form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/records/records.h"
#include "rules/data/packet.h"

namespace Windows::Online {

// Port of the lobby server unless the "network" setting "battlenet_port"
// says otherwise.
constexpr int LOBBY_PORT = 6005;

enum LOBBY_REQUEST : int32_t {
  REQ_CREATE_ACCOUNT = 12,
  REQ_DELETE_ACCOUNT = 33,
  REQ_SEND_TURN = 42,
  REQ_FETCH_TURNS = 43,
  REQ_CHALLENGES = 45,
  REQ_SET_ACCOUNT = 53,
  REQ_GET_ACCOUNT = 54,
  REQ_PLAYERS = 55,
  REQ_RESTORE_PROFILE = 56,
  REQ_BROKEN_GAMES = 57,
  REQ_FINISHED_GAMES = 58,
  REQ_PLAYER_DETAILS = 60,
  REQ_SEND_MESSAGE = 61,
  REQ_MESSAGES = 62,
  REQ_ACCOUNT_STATE = 63,
};

// Kinds of a reply in the request 43 conversation; any other ends it.
enum TURN_REPLY_KIND : int32_t { KIND_TURN = 1, KIND_NEW_GAME = 2 };

// The server's refusals the client knows by their text.
inline constexpr const char* USER_NOT_FOUND = "User not found.";
inline constexpr const char* INVALID_PASSWORD = "Invalid password.";
// Room for the text of a request 42 reply, its NUL included.
constexpr int TURN_TEXT_SIZE = 255;
// Most records one counted reply may announce (far above any real list).
constexpr int MAX_LIST_RECORDS = 100000;

// The first packet of every connection: version, name, password, country.
void BuildLogin(XPacket& packet, const char* name, const char* password, int32_t country);

// Writes the request, then reads one reply into `reply`; 1 when both
// moved whole and the reply's status is 0.
int Exchange(XStream& stream, XPacket& request, XPacket& reply);

// A record as one data item, its words little-endian.
template <class R>
void PackRecord(XPacket& packet, const R& record) {
  BYTE b[R::SIZE];
  Encode(record, b);
  packet.PackData(PT_DATA, b, R::SIZE);
}

// The front item as an int.
int TakeInt(XPacket& packet, int32_t& value);
// The front item as a string of at most size bytes with its NUL; the text
// always ends with a NUL in buffer.
int TakeText(XPacket& packet, char* buffer, int size);
// The front item as a data block, whatever its size.
int TakeData(XPacket& packet, std::vector<BYTE>& data);
// The front item as a record: a data block of exactly R::SIZE bytes.
template <class R>
int TakeRecord(XPacket& packet, R& record) {
  BYTE b[R::SIZE];
  int size = 0;
  if (!packet.UnpackData(PT_DATA, b, R::SIZE, &size) || size != R::SIZE) return 0;
  Decode(b, record);
  return 1;
}

// The login reply: a data block of 1 to 72 bytes (missing words 0); an
// empty one fails ("Trying POP on empty packet.").
int ReadLoginReply(XPacket& reply, PLAYER_LOGIN_INFO2& info);

// A count, then that many records (replies to 45, 55 and 62). A count below
// 0 or above the items present fails before anything is read.
template <class R>
int ReadRecordList(XPacket& reply, std::vector<R>& records) {
  int32_t count = 0;
  if (!TakeInt(reply, count)) return 0;
  if (count < 0 || count > reply.GetCount() || count > MAX_LIST_RECORDS) return 0;
  records.clear();
  records.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    R r;
    if (!TakeRecord(reply, r)) return 0;
    records.push_back(r);
  }
  return 1;
}

// The reply to request 12: the result, and when it is not 0 the server's
// explanation (left zero-filled when the reply carries none that can be
// read). 0 when the reply does not begin with an int.
int ReadCreateAccountReply(XPacket& reply, int32_t& result, MESSAGE_RECORD& why);

// A count, then at most that many records, stopping at the first that cannot
// be read (the player list of request 55): the records read are appended;
// 0 when there is no count.
template <class R, class List>
int ReadReadableRecords(XPacket& reply, List& records) {
  int32_t count = 0;
  if (!TakeInt(reply, count)) return 0;
  for (int32_t i = 0; i < count && i < MAX_LIST_RECORDS; ++i) {
    R r;
    if (!TakeRecord(reply, r)) break;
    records.push_back(r);
  }
  return 1;
}

// The reply to request 42.
struct TurnHandInReply {
  int32_t result = 0;
  char text[TURN_TEXT_SIZE] = {};
  bool hasRecord = false;
  GAME_RECORD record;
};
// Result and text are needed; the record is taken when the result is 1.
int ReadTurnHandInReply(XPacket& reply, TurnHandInReply& out);

// One reply of the request 43 conversation.
struct TurnReply {
  int32_t kind = 0;
  int32_t gameId = 0;
  std::vector<BYTE> turn;       // kinds 1 and 2, may be empty
  std::vector<BYTE> countries;  // kind 2
  std::vector<BYTE> history;    // kind 2, may be empty
  GAME_RECORD record;           // kinds 1 and 2
};
// A whole reply of kind 1 or 2, or just the kind of any other.
int ReadTurnReply(XPacket& reply, TurnReply& out);

// The server's error text of a failed reply, cut to fit 255 characters.
std::string ReplyErrorText(XPacket& reply);

}  // namespace Windows::Online
