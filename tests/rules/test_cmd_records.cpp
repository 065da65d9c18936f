// Command records and the history's stream format, without a game: every
// type stores and restores, the header, the payload limit, unknown and
// renamed types, the display command stack.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rules/data/stream.h"
#include "rules/game/commandstack.h"
#include "rules/game/firecmds.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"
#include "rules/stream_bytes.h"
#include "test_unit_support.h"

using namespace Windows;

namespace {

// Checks the bytes of command records and how strictly a history reads them back. A record is
// three little-endian words, for type, header word and payload size, followed by the payload. The
// tests either store real commands or write such words by hand, rewind the stream, and pass it to
// Restore, RestoreSaved or RestoreReceived, which differ in what they refuse. The last tests cover
// the queue of display orders, which shares nothing with the records.
void Words(XMemoryStream& s, std::initializer_list<uint32_t> words) {
  for (uint32_t w : words) WriteLE<uint32_t>(&s, w);
}

// Reads one word at a byte offset without checking the length, so callers first make sure that the
// buffer is long enough. In a record, offset 0 is the type, 4 the header word, 8 the payload size
// and 12 the first payload byte.
uint32_t WordAt(const std::vector<uint8_t>& b, size_t offset) {
  return GetLE<uint32_t>(b.data() + offset);
}

// One stored record of each command type, filled with distinct values.
struct RecordCase {
  const char* name;
  uint32_t type;
  // Counts the payload alone; the 12 header bytes are added where the size is checked.
  int payload;  // bytes
  // Makes a new command on each call, and the caller has to delete it.
  std::function<XBasicCmd*()> make;
};

// A new command type needs an entry here to be covered by the round trip. Payload sizes are
// written as sums where the length varies: a move takes 28 bytes plus 12 per path step, so two
// steps give 52. A message takes 24 bytes, a length word and its text with the closing zero, so
// "hello" gives 24 + 4 + 6 = 34.
std::vector<RecordCase> AllTypes() {
  return {
      {.name = "move",
       .type = CMD_MOVE,
       .payload = 28 + 2 * 12,
       .make =
           [] {
             auto* c = new XMoveCmd(7, XPOS(2, 2), XPOS(6, 2));
             c->path.push_back(PandR(XPOS(4, 2), 10));
             c->path.push_back(PandR(XPOS(6, 2), 20));
             // The step count is kept apart from the path and must match the two steps pushed
             // above.
             c->nHexListSize = 2;
             c->path_cost = 20;
             return c;
           }},
      {.name = "fire",
       .type = CMD_FIRE,
       .payload = 8,
       .make = [] { return new XFireCmd(4100, 3); }},
      {.name = "setup",
       .type = CMD_SETUP,
       .payload = 32,
       .make = [] { return new XSetupCmd(U_TANK_A, 5, 4, 6, 5, -1); }},
      {.name = "capital colour",
       .type = CMD_CHANGE_CAP_COLOR,
       .payload = 8,
       .make = [] { return new XChangeCapColorCmd(9, GREEN); }},
      {.name = "bomb",
       .type = CMD_BOMB,
       .payload = 12,
       .make = [] { return new XBombCmd(13000 + 256 * 3, 2, 4101); }},
      {.name = "transfer",
       .type = CMD_TRANSFER,
       .payload = 20,
       .make = [] { return new XTransferCmd(13768, 55, 1, 3, RED); }},
      {.name = "load", .type = CMD_LOAD, .payload = 8, .make = [] { return new XLoadCmd(8, 9); }},
      {.name = "unload",
       .type = CMD_UNLOAD,
       .payload = 16,
       .make = [] { return new XUnloadCmd(8, 9, XPOS(3, 5)); }},
      {.name = "message",
       .type = CMD_MESSAGE,
       .payload = 24 + 4 + 6,
       .make =
           [] {
             auto* c = new XMessageCmd;
             c->SetText("hello");
             c->block1[1] = 11;
             c->block2[2] = -3;
             return c;
           }},
      {.name = "reload",
       .type = CMD_RELOAD,
       .payload = 12,
       .make = [] { return new XReloadCmd(21, 22, 23); }},
      {.name = "disclose",
       .type = CMD_DISCLOSE_COUNTRY,
       .payload = 8,
       .make = [] { return new XDiscloseCountryCmd(12, RED); }},
      {.name = "guerilla plane",
       .type = CMD_SETUP_GUERILLA,
       .payload = 24,
       .make = [] { return new XSetupGuerillaCmd(U_FIGHTER, 4, 8, 8, 1); }},
      {.name = "end phase",
       .type = CMD_END_PHASE,
       .payload = 12,
       .make = [] { return new XEndPhaseCmd(2, 5, GREEN); }},
      {.name = "end turn",
       .type = CMD_END_TURN,
       .payload = 4,
       .make = [] { return new XEndTurnCmd(RED); }},
      {.name = "scenario setup",
       .type = CMD_DUMB_SETUP,
       .payload = 28,
       .make = [] { return new XDumbSetupCmd(U_FIGHTER_A, 6, 10, 12, 2, 8200); }},
      {.name = "money",
       .type = CMD_MONEY,
       .payload = 12,
       .make = [] { return new XMoneyCmd(3, MT_BANK, 700); }},
      {.name = "victory",
       .type = CMD_VICTORY,
       .payload = 8,
       .make =
           [] {
             auto* c = new XVictoryCmd;
             c->word1 = 1;
             // A value with its top bit set shows that the whole word survives the round trip.
             c->word2 = 0xDEADBEEF;
             return c;
           }},
      {.name = "chat",
       .type = CMD_MESSAGE2,
       .payload = 64 + 4 + 3,
       .make =
           [] {
             auto* c = new XMessageCmd2;
             c->SetText("gg");
             c->view[12] = 1.5f;
             // The last of the 16 floats, which fill the first 64 bytes of the chat payload.
             c->view[15] = -2.0f;
             return c;
           }},
  };
}

// Stores each command, restores it and stores the copy again. Equal bytes prove that every stored
// field came back, without naming the fields of each type. The checks on size and header come
// first, so a wrong layout is reported before the comparison.
TEST(CommandRecord, EveryTypeStoresAndRestoresToTheSameBytes) {
  for (const RecordCase& rc : AllTypes()) {
    SCOPED_TRACE(rc.name);
    std::unique_ptr<XBasicCmd> cmd(rc.make());
    XMemoryStream out;
    ASSERT_TRUE(cmd->Store(&out));
    const std::vector<uint8_t> first = testenv::StreamBytes(out);
    // Stops the test if the size is wrong, because the WordAt calls below rely on it.
    ASSERT_EQ(first.size(), static_cast<size_t>(kRecordHeaderSize + rc.payload));
    EXPECT_EQ(WordAt(first, 0), rc.type);
    EXPECT_EQ(WordAt(first, 4), XBasicCmd::HEADER_WORD);
    EXPECT_EQ(WordAt(first, 8), static_cast<uint32_t>(rc.payload));

    XHistory history;
    out.Seek(0, XSEEK_BEGIN);
    ASSERT_TRUE(history.Restore(&out));
    ASSERT_EQ(history.hlist.size(), 1u);
    XBasicCmd* back = history.hlist.front();
    EXPECT_EQ(back->GetType(), rc.type);
    EXPECT_EQ(back->GetActiveUnit(), cmd->GetActiveUnit());
    EXPECT_EQ(back->GetPassiveUnit(), cmd->GetPassiveUnit());
    XMemoryStream again;
    ASSERT_TRUE(back->Store(&again));
    EXPECT_EQ(testenv::StreamBytes(again), first);
  }
}

// Some constructors take their arguments in another order than active, passive. A shot names the
// victim first, so XFireCmd(40, 3) has 3 as active and 40 as passive. A transfer has the moved
// unit 55 as active and the city as passive. Commands without a unit give 0, except that the end
// of a phase gives 0xFFFFFFFF as active.
TEST(CommandRecord, ActiveAndPassiveUnits) {
  struct Case {
    std::function<XBasicCmd*()> make;
    uint32_t active;
    uint32_t passive;
  };
  // clang-format off
  const Case cases[] = {
      {.make = [] { return new XMoveCmd(7, XPOS(0, 0), XPOS(2, 0)); }, .active = 7, .passive = 0},
      {.make = [] { return new XFireCmd(40, 3); }, .active = 3, .passive = 40},
      {.make = [] { return new XBombCmd(13256, 1, 40); }, .active = 13256, .passive = 40},
      {.make = [] { return new XTransferCmd(13256, 55, 0, 1, RED); }, .active = 55, .passive = 13256},
      {.make = [] { return new XLoadCmd(8, 9); }, .active = 8, .passive = 9},
      {.make = [] { return new XUnloadCmd(8, 9, XPOS(1, 1)); }, .active = 8, .passive = 9},
      {.make = [] { return new XReloadCmd(21, 22, 23); }, .active = 21, .passive = 22},
      {.make = [] { return new XEndPhaseCmd(1, 2, RED); }, .active = 0xFFFFFFFFu, .passive = 0},
      {.make = [] { return new XEndTurnCmd(RED); }, .active = 0, .passive = 0},
      {.make = [] { return new XMoneyCmd(1, 0, 0); }, .active = 0, .passive = 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::unique_ptr<XBasicCmd> cmd(c.make());
    SCOPED_TRACE(cmd->GetType());
    EXPECT_EQ(cmd->GetActiveUnit(), c.active);
    EXPECT_EQ(cmd->GetPassiveUnit(), c.passive);
  }
}

// The text "abc" takes 4 bytes with its closing zero, so the payload is 24 + 4 + 4 = 32. The
// length word sits at offset 36 and counts the zero as well. The text fills the last 4 bytes of
// the record.
TEST(CommandRecord, MessagePayloadLayout) {
  XMessageCmd msg;
  msg.SetText("abc");
  XMemoryStream out;
  ASSERT_TRUE(msg.Store(&out));
  const std::vector<uint8_t> b = testenv::StreamBytes(out);
  ASSERT_EQ(WordAt(b, 8), 32u);
  EXPECT_EQ(WordAt(b, 12 + 24), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + b.size() - 4, 4),
            std::string("abc\0", 4));
}

// A tank's record holds the strip as its sixth word, at offset 12 + 20 = 32, but reading the
// record back leaves the strip at -1. The bytes would therefore differ on a second store, which is
// why the round trip above uses a fighter for this type.
TEST(CommandRecord, GuerillaTankHasSixWordsAndItsStripIsNotReadBack) {
  XSetupGuerillaCmd tank(U_TANK, 4, 6, 6, 2);
  XMemoryStream out;
  ASSERT_TRUE(tank.Store(&out));
  const std::vector<uint8_t> b = testenv::StreamBytes(out);
  ASSERT_EQ(WordAt(b, 8), 24u);
  EXPECT_EQ(WordAt(b, 12 + 20), 2u);

  XHistory history;
  out.Seek(0, XSEEK_BEGIN);
  ASSERT_TRUE(history.Restore(&out));
  auto* back = dynamic_cast<XSetupGuerillaCmd*>(history.hlist.front());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->nStrip, -1);
  EXPECT_EQ(back->x, 6);
}

// Store with a second stream writes the header and then that stream's content. With an empty one,
// the size word is 0 and nothing follows the header.
TEST(CommandRecord, EmptyPayloadWritesATwelveByteHeader) {
  XBasicCmd cmd(CMD_VICTORY);
  XMemoryStream payload;
  XMemoryStream out;
  ASSERT_TRUE(cmd.Store(&out, &payload));
  const std::vector<uint8_t> b = testenv::StreamBytes(out);
  ASSERT_EQ(b.size(), 12u);
  EXPECT_EQ(WordAt(b, 8), 0u);
}

// A record under the old chat number becomes an ordinary chat command, and storing it writes the
// new number. The header word 7 from the stream is dropped for the default one, so it cannot
// change how the command behaves later.
TEST(History, RestoreKeepsTheDefaultHeaderWordAndReadsType161As162) {
  XMemoryStream in;
  Words(in, {CMD_MESSAGE2_OLD, 7, 64 + 4 + 2});
  for (int i = 0; i < 16; ++i) WriteLE<float>(&in, 0.0f);
  Words(in, {2});
  // Two bytes for a text of one letter: the length includes the closing zero, which the literal
  // supplies.
  in.Write("x", 2);
  in.Seek(0, XSEEK_BEGIN);

  XHistory history;
  ASSERT_TRUE(history.Restore(&in));
  ASSERT_EQ(history.hlist.size(), 1u);
  XBasicCmd* cmd = history.hlist.front();
  EXPECT_EQ(cmd->GetType(), CMD_MESSAGE2);
  EXPECT_EQ(cmd->header, XBasicCmd::HEADER_WORD);
  EXPECT_STREQ(static_cast<XMessageCmd2*>(cmd)->text, "x");

  XMemoryStream out;
  history.Store(&out);
  EXPECT_EQ(WordAt(testenv::StreamBytes(out), 0), static_cast<uint32_t>(CMD_MESSAGE2));
}

// The size word lets the reader step over a record whose type it does not know. Type 5 has 8
// payload bytes, so the move begins at byte 20 and is read as usual.
TEST(History, UnknownTypeIsSkippedWithOneError) {
  unittest::LogCapture log;
  XMemoryStream in;
  Words(in, {5, 2, 8, 1, 2});
  XMoveCmd move(3, XPOS(0, 0), XPOS(2, 0));
  move.Store(&in);
  in.Seek(0, XSEEK_BEGIN);

  XHistory history;
  ASSERT_TRUE(history.Restore(&in));
  ASSERT_EQ(history.hlist.size(), 1u);
  EXPECT_EQ(history.hlist.front()->GetType(), CMD_MOVE);
  int errors = 0;
  // Counts the lines instead of only searching for one, so that a repeated error would fail the
  // test.
  for (const std::string& line : log.Lines())
    if (line.find("History Recieved unknown command!") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1);
}

// The history of a saved game or a replay: a record our own history skips or
// reads in part is damage there, and the whole stream is refused.
TEST(History, ASavedStreamTakesOnlyWholeRecordsOfKnownTypes) {
  // Each case supplies the middle record of three. The move before it and the end of turn after it
  // are valid, so the result depends on that one record.
  struct Case {
    const char* name;
    std::function<void(XMemoryStream&)> record;
    bool taken;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "chat", .record = [](XMemoryStream& s) { XMessageCmd2().Store(&s); }, .taken = true},
      {.name = "unknown type 5", .record = [](XMemoryStream& s) { Words(s, {5, 2, 8, 1, 2}); },
       .taken = false},
      {.name = "message longer than its room",
       .record =
           [](XMemoryStream& s) {
             // Three header words, six zero words and the length 300; the text follows without a
             // closing zero. The size 24 + 4 + 300 agrees with what is written, so the record is
             // whole and only its text is too long.
             Words(s, {CMD_MESSAGE, 2, 24 + 4 + 300, 0, 0, 0, 0, 0, 0, 300});
             const std::vector<uint8_t> text(300, 'a');
             s.Write(text.data(), 300);
           },
       .taken = false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XMemoryStream in;
    XMoveCmd(3, XPOS(0, 0), XPOS(2, 0)).Store(&in);
    c.record(in);
    XEndTurnCmd(RED).Store(&in);
    in.Seek(0, XSEEK_BEGIN);
    XHistory history;
    // One command is already there, so a taken stream leaves 1 + 3 = 4 and a refused one leaves
    // that single command.
    history.Add(new XVictoryCmd, false, false);
    EXPECT_EQ(history.RestoreSaved(&in), c.taken);
    EXPECT_EQ(history.hlist.size(), c.taken ? 4u : 1u) << "a refused stream appends nothing";
    // Our own history keeps what it can read.
    in.Seek(0, XSEEK_BEGIN);
    XHistory own;
    EXPECT_TRUE(own.Restore(&in));
  }
}

// A victory record padded to the given payload size.
void PaddedRecord(XMemoryStream& s, uint32_t size) {
  Words(s, {CMD_VICTORY, 2, size});
  std::vector<uint8_t> pad(size, 0);
  // A size of 0 gives a record of the header alone; an empty vector may have no data to point to.
  if (size) s.Write(pad.data(), static_cast<int>(size));
}

// The limit itself is still allowed, and one byte more fails the whole restore. The outcome also
// shows in result, which is 1 after success and 0 after failure.
TEST(History, PayloadOf2000IsTakenAnd2001IsAFailedRestore) {
  {
    XMemoryStream in;
    PaddedRecord(in, kMaxPayload);
    in.Seek(0, XSEEK_BEGIN);
    XHistory history;
    EXPECT_TRUE(history.Restore(&in));
    EXPECT_EQ(history.hlist.size(), 1u);
    EXPECT_EQ(history.result, 1);
  }
  {
    unittest::LogCapture log;
    XMemoryStream in;
    // A good record goes first to show that restoring is all or nothing: it is read before the
    // failure, yet it is not added to the list.
    PaddedRecord(in, 8);
    PaddedRecord(in, kMaxPayload + 1);
    in.Seek(0, XSEEK_BEGIN);
    XHistory history;
    history.Add(new XVictoryCmd, false, false);
    EXPECT_FALSE(history.Restore(&in));
    EXPECT_EQ(history.hlist.size(), 1u) << "a failed restore appends nothing";
    EXPECT_EQ(history.result, 0);
    EXPECT_TRUE(log.Contains("COMMAND READ FAILED: SIZE TOO LARGE!"));
  }
}

// The second record promises 8 bytes and the stream ends after 4. This fails the restore, unlike
// an unknown type, and the whole record in front of it is lost too.
TEST(History, RecordCutShortIsAFailedRestore) {
  XMemoryStream in;
  PaddedRecord(in, 8);
  Words(in, {CMD_FIRE, 2, 8, 1});  // four payload bytes missing
  in.Seek(0, XSEEK_BEGIN);
  XHistory history;
  EXPECT_FALSE(history.Restore(&in));
  EXPECT_TRUE(history.hlist.empty());
}

// A null stream is an expected input: the call logs it and returns false.
TEST(History, RestoreWithoutAStreamFails) {
  unittest::LogCapture log;
  XHistory history;
  EXPECT_FALSE(history.Restore(nullptr));
  EXPECT_TRUE(log.Contains("Restoring history failed. No history"));
}

// The same bytes are read twice under different rules. Restore keeps the message but leaves its
// text empty, while RestoreReceived refuses the stream and adds nothing.
TEST(History, MessageLongerThanItsRoomIsRefused) {
  XMemoryStream in;
  Words(in, {CMD_MESSAGE, 2, 24 + 4 + 300});
  for (int i = 0; i < 6; ++i) Words(in, {0});
  Words(in, {300});
  std::vector<uint8_t> text(300, 'a');
  in.Write(text.data(), 300);
  in.Seek(0, XSEEK_BEGIN);

  XHistory history;
  ASSERT_TRUE(history.Restore(&in));  // our own history keeps what it could read
  auto* msg = static_cast<XMessageCmd*>(history.hlist.front());
  EXPECT_STREQ(msg->text, "");

  in.Seek(0, XSEEK_BEGIN);
  XHistory received;
  EXPECT_FALSE(received.RestoreReceived(&in));
  EXPECT_TRUE(received.hlist.empty());
}

// RestoreReceived accepts only some command types. Commands that set money, place scenario units,
// change a capital's colour or declare victory are refused although their records are well formed.
// Chat is taken, but the other message type is not.
TEST(History, ReceivedStreamTakesOnlyPlayerTypes) {
  struct Case {
    const char* name;
    std::function<XBasicCmd*()> make;
    bool taken;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "move", .make = [] { return new XMoveCmd(1, XPOS(0, 0), XPOS(2, 0)); }, .taken = true},
      {.name = "chat", .make = [] { return new XMessageCmd2; }, .taken = true},
      {.name = "end turn", .make = [] { return new XEndTurnCmd(RED); }, .taken = true},
      {.name = "money", .make = [] { return new XMoneyCmd(1, MT_BANK, 9999); }, .taken = false},
      {.name = "scenario setup",
       .make = [] { return new XDumbSetupCmd(U_TANK, 1, 2, 2, -1); }, .taken = false},
      {.name = "capital colour",
       .make = [] { return new XChangeCapColorCmd(1, RED); }, .taken = false},
      {.name = "message", .make = [] { return new XMessageCmd; }, .taken = false},
      {.name = "victory", .make = [] { return new XVictoryCmd; }, .taken = false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XMemoryStream in;
    // A valid phase end goes first. A taken stream gives 2 commands, and a refused one gives 0, so
    // the good record is dropped along with the bad.
    XEndPhaseCmd(1, 2, RED).Store(&in);
    // The temporary pointer deletes the command at the end of this statement; only its bytes are
    // needed.
    std::unique_ptr<XBasicCmd>(c.make())->Store(&in);
    in.Seek(0, XSEEK_BEGIN);
    XHistory history;
    EXPECT_EQ(history.RestoreReceived(&in), c.taken);
    EXPECT_EQ(history.hlist.size(), c.taken ? 2u : 0u);
  }
}

// ---- Display command stack -------------------------------------------------

COMMAND_DATA Order(uint32_t code) {
  COMMAND_DATA o;
  o.code = code;
  return o;
}

// Despite its name the stack is a queue: codes 1, 4 and 6 come out in the order they went in. Pop
// returns 1 when it delivers an order and 0 when nothing is left, and GetTop then gives null.
TEST(CommandStack, FirstInFirstOut) {
  XCommandStack stack;
  for (uint32_t code : {1u, 4u, 6u}) {
    // The record lives for one pass of the loop, so Push has to keep a copy and not the address.
    COMMAND_DATA o = Order(code);
    stack.Push(&o);
  }
  COMMAND_DATA got;
  for (uint32_t code : {1u, 4u, 6u}) {
    ASSERT_EQ(stack.Pop(&got), 1);
    EXPECT_EQ(got.code, code);
  }
  EXPECT_EQ(stack.Pop(&got), 0);
  EXPECT_EQ(stack.GetTop(), nullptr);
}

// While disabled, Push drops its order and Pop returns 1 without touching the caller's record or
// the queue. A result of 1 therefore does not prove that the record was filled, and a loop that
// waits for 0 would not end. Enabling again brings back what was queued before.
TEST(CommandStack, DisabledKeepsNothingAndLeavesTheCallersRecord) {
  XCommandStack stack;
  COMMAND_DATA a = Order(1);
  stack.Push(&a);
  stack.Enable(false);
  COMMAND_DATA b = Order(4);
  stack.Push(&b);
  COMMAND_DATA got = Order(99);
  EXPECT_EQ(stack.Pop(&got), 1);
  // The preset 99 is still there, which tells an untouched record from a delivered one.
  EXPECT_EQ(got.code, 99u);
  ASSERT_NE(stack.GetTop(), nullptr);
  EXPECT_EQ(stack.GetTop()->code, 1u);
  stack.Enable(true);
  ASSERT_EQ(stack.Pop(&got), 1);
  EXPECT_EQ(got.code, 1u);
  // The order with code 4 was pushed while disabled and does not turn up later.
  EXPECT_EQ(stack.Pop(&got), 0);
}

// The path is copied along with the order. Clearing the caller's list after Push does not reach
// the queued one, and the popped record holds all three hexes.
TEST(CommandStack, PoppedPathBelongsToTheCaller) {
  XCommandStack stack;
  COMMAND_DATA o = Order(1);
  o.path = {XPOS(1, 1), XPOS(2, 2), XPOS(3, 3)};
  stack.Push(&o);
  o.path.clear();
  COMMAND_DATA got;
  ASSERT_EQ(stack.Pop(&got), 1);
  EXPECT_EQ(got.path, (std::list<XPOS>{XPOS(1, 1), XPOS(2, 2), XPOS(3, 3)}));
}

// The fake behaves like a disabled queue: Push keeps nothing, and Pop reports 1 but leaves the
// record at 7. Callers can run against it unchanged if they do not rely on Pop to fill the record.
TEST(CommandStack, FakeKeepsNothing) {
  XFakeCommandStack stack;
  COMMAND_DATA o = Order(1);
  stack.Push(&o);
  EXPECT_EQ(stack.GetTop(), nullptr);
  COMMAND_DATA got = Order(7);
  EXPECT_EQ(stack.Pop(&got), 1);
  EXPECT_EQ(got.code, 7u);
}

}  // namespace
