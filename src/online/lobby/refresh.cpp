// The lobby refresh.
#include "online/lobby/refresh.h"

#include <cstring>
#include <vector>

#include "online/base/session.h"
#include "online/net/protocol.h"
#include "online/store/clientstorage.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"

namespace Windows::Online {

namespace {

// Plain search instead of printf, so a table text with unexpected conversions does no harm. Only
// the first placeholder is replaced, and a text without it comes back unchanged. The placeholder
// must be two characters long.
std::string Replace(const char* key, const char* placeholder, const std::string& value) {
  std::string text = LookupText(key);
  const size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// The current player's seat in a game: 1, 2, or 0 for neither.
int Seat(const GAME_RECORD& r) {
  const char* alias = CurrentAlias();
  if (!alias[0]) return 0;
  if (std::strncmp(r.player1, alias, GAME_RECORD::NAME_SIZE) == 0) return 1;
  if (std::strncmp(r.player2, alias, GAME_RECORD::NAME_SIZE) == 0) return 2;
  return 0;
}

// Overwrites the caller's packet and returns it, so the call can stand inside a Send; the packet
// must outlive that exchange.
XPacket* Ints(XPacket& p, std::initializer_list<int32_t> values) {
  p.Clear();
  for (int32_t v : values) p.PackInt(v);
  return &p;
}

// Stores a received turn as the game's incoming packet.
void PutTurn(int32_t gameId, const std::vector<BYTE>& turn) {
  // An empty turn leaves a packet already stored for the game untouched.
  if (turn.empty()) return;
  XPacket in;
  in.PackData(PT_DATA, turn.data(), static_cast<int>(turn.size()));
  XClientStorage::PutInPack(gameId, &in);
}

// One object serves one run. Its steps share the link that Challenges opens, so Challenges must
// come first, and each step returns false to end the run. The factory is held by reference and
// must outlive the object.
class Refresh {
 public:
  explicit Refresh(const LobbyLinkFactory& open) : mOpen(open) {}
  int Run(std::string* notice);

 private:
  bool Send(XPacket* request, XPacket& reply, const std::string& text) {
    // The reply is emptied before each exchange, so a reused packet cannot hand old data to the
    // reader. Without a link the call simply fails.
    reply.Clear();
    return mLink && mLink->SentPacket(request, &reply, text.c_str());
  }
  bool Challenges();
  bool Report(int code, const char* key, bool broken);
  bool Turns();
  bool Conversation();
  bool Messages();
  bool AccountState();

  const LobbyLinkFactory& mOpen;
  std::unique_ptr<XLobbyLink> mLink;
};

bool Refresh::Challenges() {
  myList<CHALLENGE3_RECORD> stored;
  XClientStorage::RestoreChallengeList(stored);
  // These pointers refer into `stored`, which must not change until the records are packed below.
  std::vector<const CHALLENGE3_RECORD*> changed;
  for (const CHALLENGE3_RECORD& c : stored)
    if (c.pending != CHALLENGE3_RECORD::PENDING_NONE) changed.push_back(&c);
  XPacket request, reply;
  request.PackInt(REQ_CHALLENGES);
  request.PackInt(static_cast<int32_t>(changed.size()));
  for (const CHALLENGE3_RECORD* c : changed) PackRecord(request, *c);
  // The link is opened only after the request is complete.
  mLink = mOpen();
  if (!mLink || !mLink->Result()) return false;
  std::vector<CHALLENGE3_RECORD> received;
  if (!Send(&request, reply, LookupText("nc_005")) || !ReadRecordList(reply, received))
    return false;
  // The server's list replaces the stored one as a whole, and only after the reply was read in
  // full. A failure before this point keeps the pending changes for the next refresh.
  myList<CHALLENGE3_RECORD> list;
  for (CHALLENGE3_RECORD& c : received) {
    // Whatever the server sent here, a received challenge starts with no local change to send.
    c.pending = CHALLENGE3_RECORD::PENDING_NONE;
    list.push_back(c);
  }
  XClientStorage::StoreChallengeList(list);
  return true;
}

bool Refresh::Report(int code, const char* key, bool broken) {
  myList<int> ids;
  broken ? XClientStorage::GetBrokenList(ids) : XClientStorage::GetFinishList(ids);
  // Nothing to report counts as success and costs no exchange.
  if (ids.empty()) return true;
  XPacket request, reply;
  request.PackInt(code);
  request.PackInt(static_cast<int32_t>(ids.size()));
  for (int id : ids) request.PackInt(id);
  if (!Send(&request, reply, LookupText(key))) return false;
  // The list is dropped only after the exchange succeeded; otherwise the same ids are reported
  // again next time. The reply's content is not read.
  broken ? XClientStorage::RemoveBrokenList() : XClientStorage::RemoveFinishList();
  return true;
}

bool Refresh::Turns() {
  myList<int> games;
  XClientStorage::EnumOutPack(games);
  for (int id : games) {
    GAME_RECORD record;
    // A game without a readable record is skipped and its packet stays stored.
    if (!XClientStorage::RestoreGR(static_cast<uint32_t>(id), record)) continue;
    XMemoryStream packet;
    std::vector<BYTE> bytes;
    if (XClientStorage::GetOutPack(id, &packet)) {
      bytes.resize(static_cast<size_t>(packet.Size()));
      // Rewinds before reading, so the copy does not depend on where GetOutPack left the stream.
      packet.Seek(0, XSEEK_BEGIN);
      if (!bytes.empty()) packet.Read(bytes.data(), static_cast<int>(bytes.size()));
    } else {
      // An unreadable turn goes out empty only when the game has ended here.
      const int seat = Seat(record);
      if (!(seat == 1 && record.result1 > 1) && !(seat == 2 && record.result2 > 1)) continue;
    }
    XPacket request, reply;
    request.PackInt(REQ_SEND_TURN);
    request.PackInt(id);
    request.PackData(PT_DATA, bytes.data(), static_cast<int>(bytes.size()));
    request.PackInt(record.result1);
    request.PackInt(record.result2);
    TurnHandInReply answer;
    // An answer without its result and text keeps the turn for the next
    // refresh.
    if (!Send(&request, reply, FormatText("ni_lan_msg02", id)) ||
        !ReadTurnHandInReply(reply, answer))
      return false;
    if (answer.hasRecord) XClientStorage::StoreGR(static_cast<uint32_t>(id), answer.record);
    // Deleted one by one after each answer: if the link breaks at the third of five turns, the
    // first two are gone and the other three are sent by the next refresh.
    XClientStorage::DelOutPack(id);
    mLink->AddMessage(answer.text);
  }
  return true;
}

bool Refresh::Conversation() {
  XPacket request, reply;
  // The server sets the pace: after this request, each further request only carries the
  // acknowledgement of the item before it, and the loop ends at a reply that is neither a turn nor
  // a new game. The text shown during an exchange names the item just received.
  Ints(request, {REQ_FETCH_TURNS});
  std::string text = LookupText("ni_lan_msg03");
  for (int replies = 0;; ++replies) {
    // Bounds the loop, which otherwise ends only when the server says so; items handled before the
    // limit stay stored.
    if (replies == MAX_FETCH_REPLIES) {
      XSmartLog::WriteError("online: the lobby sent more than %d turns and games in one refresh",
                            MAX_FETCH_REPLIES);
      return false;
    }
    TurnReply t;
    if (!Send(&request, reply, text) || !ReadTurnReply(reply, t)) return false;
    int32_t ack = 1;
    if (t.kind == KIND_TURN) {
      PutTurn(t.gameId, t.turn);
      GAME_RECORD old;  // all zero when the game has no record here
      // Must be read before StoreGR below overwrites it, since both the result rule and justIn
      // compare with the old record.
      XClientStorage::RestoreGR(static_cast<uint32_t>(t.gameId), old);
      GAME_RECORD& now = t.record;
      const int seat = Seat(now);
      // The local game decides its end for its own side.
      if (seat == 1 && old.result1 == RESULT_PLAYING) now.result1 = RESULT_PLAYING;
      if (seat == 2 && old.result2 == RESULT_PLAYING) now.result2 = RESULT_PLAYING;
      XClientStorage::StoreGR(static_cast<uint32_t>(t.gameId), now);
      // A turn is new only when the opponent's counter rose by exactly one. For the first player,
      // turns2 from 4 to 5 marks the game and acknowledges 1; the same turn again, 5 to 5,
      // acknowledges 0.
      const bool justIn = (seat == 1 && now.turns2 == old.turns2 + 1) ||
                          (seat == 2 && now.turns1 == old.turns1 + 1);
      if (justIn) XClientStorage::SetJustInGame(t.gameId);
      ack = justIn ? 1 : 0;
      text = justIn ? FormatText("ni_lan_msg04", t.gameId) : LookupText("ni_lan_msg03");
    } else if (t.kind == KIND_NEW_GAME) {
      // Leftovers of a game with the same id are removed first, and the game is created before its
      // files are stored.
      XClientStorage::Destroy(t.gameId);
      XClientStorage::CreateGame(t.gameId);
      XClientStorage::StoreCountryList(t.gameId, t.countries.data(),
                                       static_cast<int>(t.countries.size()));
      if (!t.history.empty())
        XClientStorage::RewriteHistory(t.gameId, t.history.data(),
                                       static_cast<int>(t.history.size()));
      PutTurn(t.gameId, t.turn);
      XClientStorage::StoreGR(static_cast<uint32_t>(t.gameId), t.record);
      text = FormatText("ni_lan_msg05", t.gameId);
    } else {
      // The closing reply is not acknowledged.
      return true;
    }
    Ints(request, {ack});
  }
}

bool Refresh::Messages() {
  XPacket request, reply;
  if (!Send(Ints(request, {REQ_MESSAGES}), reply, LookupText("ni_lan_msg07"))) return false;
  int32_t count = 0;
  if (!TakeInt(reply, count)) return false;
  myList<MESSAGE2_RECORD> list;
  // New messages are appended to the stored ones, unlike the challenges, which are replaced.
  XClientStorage::RestoreMessageList(list);
  // Stops when the packet runs out, so a count larger than the content does not keep the loop
  // running.
  for (int32_t i = 0; i < count && reply.GetCount() > 0; ++i) {
    MESSAGE2_RECORD m;
    if (TakeRecord(reply, m)) list.push_back(m);
  }
  XClientStorage::StoreMessageList(list);
  // The acknowledgement goes out only after the messages are stored, so a break before it loses
  // none that the server believes delivered. If it fails, the whole refresh fails.
  return Send(Ints(request, {1}), reply, LookupText("ni_lan_msg08"));
}

bool Refresh::AccountState() {
  XPacket request, reply;
  if (!Send(Ints(request, {REQ_ACCOUNT_STATE}), reply, LookupText("ni_lan_msg06"))) return false;
  PLAYER_LOGIN_INFO2 state;
  // A reply without a readable state keeps the stored one and still counts as success.
  if (TakeRecord(reply, state)) XClientStorage::StorePlayeInfo(state);
  return true;
}

int Refresh::Run(std::string* notice) {
  notice->clear();
  PLAYER_LOGIN_INFO2 before;
  XClientStorage::RestorePlayeInfo(before);
  if (enVelkorProfile::GetInt("network", "was_error", 0) == 1)
    XSmartLog::WriteError("%s", "Last Connection Error Detected!");
  // Set before the first exchange and cleared only after the last step. A run that fails or is cut
  // off leaves 1 behind, which the next run logs.
  enVelkorProfile::WriteInt("network", "was_error", 1);
  // Short-circuiting stops at the first failed step; results stored by earlier steps remain, and
  // the notice stays empty.
  if (!Challenges() || !Report(REQ_BROKEN_GAMES, "ni_lan_msg00", true) ||
      !Report(REQ_FINISHED_GAMES, "ni_lan_msg01", false) || !Turns() || !Conversation() ||
      !Messages() || !AccountState())
    return 0;
  mLink.reset();
  enVelkorProfile::WriteInt("network", "was_error", 0);

  PLAYER_LOGIN_INFO2 after;
  XClientStorage::RestorePlayeInfo(after);
  // Compares the stored state from before and after the run. A score going from 1200 to 1185 adds
  // "ne_011" with -15; an unchanged rank adds nothing.
  if (after.score != before.score || after.rank != before.rank) {
    *notice = LookupText("ne_010");
    if (after.score != before.score) *notice += FormatText("ne_011", after.score - before.score);
    if (after.rank != before.rank)
      *notice += FormatText(
          "ne_012", LookupText(PLAYER_RANK_REC::GetRank(static_cast<PLAYER_RANK>(after.rank))));
  }
  return 1;
}

}  // namespace

std::string FormatText(const char* key, int number) {
  return Replace(key, "%d", std::to_string(number));
}

std::string FormatText(const char* key, const char* text) {
  return Replace(key, "%s", text ? text : "");
}

int RefreshGameStatus(const LobbyLinkFactory& open, std::string* notice) {
  std::string ignored;
  // Run writes through the pointer unconditionally, so a caller without interest in the notice
  // gets a local string instead of null.
  return Refresh(open).Run(notice ? notice : &ignored);
}

}  // namespace Windows::Online
