// Byte layouts of the online records, text termination, whose turn it is,
// the finish action and the scenario paths of a game.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "online/records/records.h"
#include "rules/data/hooks.h"

using namespace Windows;

namespace {

using Range = std::pair<int, int>;  // offset, size

// One row per record type. The function pointer hides the type, so a single loop can drive structs
// that share no base. The offsets in texts count from the start of the encoded record: {4, 32}
// covers bytes 4 to 35 and its terminator belongs in byte 35.
struct LayoutCase {
  const char* name;
  int size;
  std::vector<Range> texts;  // NUL-terminated text fields
  std::vector<BYTE> (*roundTrip)(const std::vector<BYTE>&);
};

// Decodes the bytes into a fresh R and encodes that again, so a field that either direction skips
// or misplaces shows up as a changed byte. Decode gets a bare pointer, so the input must hold at
// least R::SIZE bytes.
template <class R>
std::vector<BYTE> RoundTrip(const std::vector<BYTE>& in) {
  R r;
  Decode(in.data(), r);
  std::vector<BYTE> out(R::SIZE + 8, 0xEE);  // guard bytes after the record
  Encode(r, out.data());
  return out;
}

// clang-format off
const LayoutCase kLayouts[] = {
    {.name = "GAME_RECORD", .size = 284, .texts = {{4, 32}, {36, 32}, {68, 32}},
     .roundTrip = RoundTrip<GAME_RECORD>},
    {.name = "CHALLENGE3_RECORD", .size = 440, .texts = {{4, 32}, {40, 32}, {92, 32}, {184, 256}},
     .roundTrip = RoundTrip<CHALLENGE3_RECORD>},
    {.name = "MESSAGE2_RECORD", .size = 556, .texts = {{12, 32}, {44, 512}},
     .roundTrip = RoundTrip<MESSAGE2_RECORD>},
    {.name = "MESSAGE_RECORD", .size = 520, .texts = {{8, 256}, {264, 256}},
     .roundTrip = RoundTrip<MESSAGE_RECORD>},
    {.name = "PLAYER6_RECORD", .size = 112, .texts = {{0, 32}, {56, 32}},
     .roundTrip = RoundTrip<PLAYER6_RECORD>},
    {.name = "PLAYER_LOGIN_INFO2", .size = 72, .texts = {}, .roundTrip = RoundTrip<PLAYER_LOGIN_INFO2>},
    {.name = "ACCOUNT_RECORD", .size = 400, .texts = {{16, 32}, {48, 64}, {112, 256}, {368, 32}},
     .roundTrip = RoundTrip<ACCOUNT_RECORD>},
    {.name = "PLAYER_DETAILS_RECORD", .size = 652,
     .texts = {{0, 32}, {32, 32}, {64, 256}, {320, 32}, {396, 256}},
     .roundTrip = RoundTrip<PLAYER_DETAILS_RECORD>},
};
// clang-format on

TEST(OnlineRecords, EveryRecordRoundTripsItsBytesAndCutsFullWidthTexts) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes(static_cast<size_t>(c.size));
    // Setting the lowest bit keeps a byte from being zero: 0x40 becomes 0x41. A stray zero inside
    // a text would end it early and blur what the test compares.
    for (BYTE& b : bytes) b = static_cast<BYTE>(rng() | 1);  // no NULs anywhere
    // Only the last byte of a text field is zeroed, which makes the longest text that still fits:
    // 31 characters in a field of 32.
    for (auto [at, n] : c.texts) bytes[static_cast<size_t>(at + n - 1)] = 0;

    std::vector<BYTE> out = c.roundTrip(bytes);
    EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + c.size), bytes);
    // The bytes past the record must still hold the 0xEE that RoundTrip put there; any other value
    // means Encode wrote beyond SIZE.
    for (size_t i = static_cast<size_t>(c.size); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);

    // A text that fills its field comes back one byte shorter.
    for (auto [at, n] : c.texts) bytes[static_cast<size_t>(at + n - 1)] = 'x';
    out = c.roundTrip(bytes);
    for (int i = 0; i < c.size; ++i) {
      bool lastOfText = false;
      // For {4, 32} this is true at byte 35 alone. That byte went in as 'x' and must come out as
      // 0, while its neighbours stay as they were. A record without texts, such as
      // PLAYER_LOGIN_INFO2, has to come back unchanged.
      for (auto [at, n] : c.texts) lastOfText |= i == at + n - 1;
      EXPECT_EQ(out[i], lastOfText ? 0 : bytes[i]) << "byte " << i;
    }
  }
}

// Each integer field lands little-endian at its offset.
TEST(OnlineRecords, IntegerFieldsSitAtTheirOffsetsLittleEndian) {
  GAME_RECORD g;
  // Four different bytes make the byte order visible: the lowest one, 0x04, has to come first.
  g.game_id = 0x01020304;
  std::strcpy(g.player1, "first");
  std::strcpy(g.player2, "second");
  std::strcpy(g.scenario, "islands10");
  g.extra1 = 11;
  g.result1 = 2;
  g.result2 = 4;
  g.extra_text[0] = 'q';
  g.turns1 = 5;
  g.turns2 = 6;
  g.last_turn1.year = 2004;
  // Times are six 32-bit words, 24 bytes each. last_turn1 starts at 184, so last_turn2 starts at
  // 208 and its seconds, the sixth word, lie at 208 + 20 = 228. In the same way the 7 in
  // turn_limit is the third word after 232, at 240.
  g.last_turn2.second = 59;
  g.turn_limit = XTIME{2000, 0, 7, 0, 0, 0};
  g.issue_date.minute = 33;
  g.extra2 = -2;
  BYTE b[GAME_RECORD::SIZE];
  Encode(g, b);
  const std::pair<int, int32_t> words[] = {{0, 0x01020304}, {100, 11}, {104, 2},    {108, 4},
                                           {176, 5},        {180, 6},  {184, 2004}, {228, 59},
                                           {232, 2000},     {240, 7},  {272, 33},   {280, -2}};
  for (auto [at, v] : words) EXPECT_EQ(GetLE<int32_t>(b + at), v) << "offset " << at;
  EXPECT_EQ(b[0], 0x04);
  EXPECT_STREQ(reinterpret_cast<char*>(b + 4), "first");
  EXPECT_STREQ(reinterpret_cast<char*>(b + 36), "second");
  EXPECT_STREQ(reinterpret_cast<char*>(b + 68), "islands10");
  // extra_text is not among the terminated texts that kLayouts lists for this record, so it is
  // checked as a plain byte and not as a string.
  EXPECT_EQ(b[112], 'q');

  CHALLENGE3_RECORD c;
  c.challenge_id = 9;
  c.player1_open = 1;
  c.min_rank = 3;
  c.option = 1;
  c.flags = CHALLENGE3_RECORD::FLAG_SECOND_AGREED;
  c.issue_date.year = 2005;
  c.pending = CHALLENGE3_RECORD::PENDING_NEW;
  std::strcpy(c.note, "come");
  BYTE cb[CHALLENGE3_RECORD::SIZE];
  Encode(c, cb);
  // The expected 4 at 128 and 2 at 180 also pin the values of FLAG_SECOND_AGREED and PENDING_NEW,
  // which travel as numbers. The 10 at 80 is set nowhere above: it is a default that a new record
  // brings along.
  const std::pair<int, int32_t> cwords[] = {{0, 9},  {36, 1},  {76, 3},     {80, 10},
                                            {88, 1}, {128, 4}, {156, 2005}, {180, 2}};
  for (auto [at, v] : cwords) EXPECT_EQ(GetLE<int32_t>(cb + at), v) << "offset " << at;
  EXPECT_STREQ(reinterpret_cast<char*>(cb + 184), "come");

  PLAYER6_RECORD p;
  p.wins = 12;
  p.rank = 7;
  p.last_login.year = 2003;
  BYTE pb[PLAYER6_RECORD::SIZE];
  Encode(p, pb);
  EXPECT_EQ(GetLE<int32_t>(pb + 32), 12);
  EXPECT_EQ(GetLE<int32_t>(pb + 52), 7);
  EXPECT_EQ(GetLE<int32_t>(pb + 88), 2003);

  PLAYER_LOGIN_INFO2 li;
  li.position = 40;
  li.server_time.year = 2006;
  // The last word of the record: server_time takes bytes 20 to 43, extra starts at 44, and element
  // 6 lies at 44 + 24 = 68, four bytes before the end at 72.
  li.extra[6] = 77;
  BYTE lb[PLAYER_LOGIN_INFO2::SIZE];
  Encode(li, lb);
  EXPECT_EQ(GetLE<int32_t>(lb + 16), 40);
  EXPECT_EQ(GetLE<int32_t>(lb + 20), 2006);
  EXPECT_EQ(GetLE<int32_t>(lb + 68), 77);
}

// The names are written through player1 and player2 and read through names[], so the two views
// must stay on the same text, in the same order.
TEST(OnlineRecords, TheRulesSeeThePlayerFieldsAsTheTwoNames) {
  GAME_RECORD g;
  std::strcpy(g.player1, "red one");
  std::strcpy(g.player2, "green two");
  EXPECT_STREQ(g.names[0], "red one");
  EXPECT_STREQ(g.names[1], "green two");
}

// Equal counters mean the first player moves, unequal ones the second; at 0/0 both predicates
// hold. FinishGame gives 6 to the side whose turn it is and 2 to the other: 4/3 is the second
// player's turn, so result1 becomes 2 and result2 becomes 6. At 0/0 it decides as for the first
// player.
TEST(OnlineRecords, TurnCountersTellWhoseTurnAndFinishDecidesOnThem) {
  struct Case {
    int32_t turns1 = 0, turns2 = 0;
    bool first = false, second = false;
    int32_t result1 = 0, result2 = 0;  // after the finish action
  };
  const Case cases[] = {
      {.turns1 = 0, .turns2 = 0, .first = true, .second = true, .result1 = 6, .result2 = 2},
      {.turns1 = 1, .turns2 = 0, .first = false, .second = true, .result1 = 2, .result2 = 6},
      {.turns1 = 1, .turns2 = 1, .first = true, .second = false, .result1 = 6, .result2 = 2},
      {.turns1 = 4, .turns2 = 3, .first = false, .second = true, .result1 = 2, .result2 = 6},
  };
  for (const Case& c : cases) {
    GAME_RECORD g;
    g.turns1 = c.turns1;
    g.turns2 = c.turns2;
    // Both results start as playing because FinishGame overwrites them in the record itself; the
    // turn predicates and the unfinished state are therefore checked before the call.
    g.result1 = g.result2 = RESULT_PLAYING;
    EXPECT_EQ(IsFirstPlayerTurn(g), c.first) << c.turns1 << "/" << c.turns2;
    EXPECT_EQ(IsSecondPlayerTurn(g), c.second) << c.turns1 << "/" << c.turns2;
    EXPECT_FALSE(IsFinished(g));
    FinishGame(g);
    EXPECT_EQ(g.result1, c.result1);
    EXPECT_EQ(g.result2, c.result2);
    EXPECT_TRUE(IsFinished(g));
  }
}

TEST(OnlineRecords, ScenarioNamesThatAreNoSafePathComponentAreRefused) {
  struct Case {
    const char* name;
    bool ok;
  };
  // Refused are the empty name, "..", either kind of slash and a control character. A space inside
  // a name is allowed.
  const Case cases[] = {{"islands10", true},  {"", false},        {"../etc", false},
                        {"a/b", false},       {"a\\b", false},    {"..", false},
                        {"bad\nname", false}, {"two words", true}};
  for (const Case& c : cases) {
    GAME_RECORD g;
    std::strcpy(g.scenario, c.name);
    // The "x" shows that a refusal really empties both buffers: had they been left alone, the
    // comparison with "" would fail. A single size is passed for the two, so they must be equally
    // long.
    char script[128] = "x", map[128] = "x";
    EXPECT_EQ(GetScenarioPaths(g, script, map, sizeof(script)), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(std::string(script), std::string("./scenarios/net/") + c.name + ".scn");
      EXPECT_EQ(std::string(map), std::string("./maps/") + c.name + ".map");
    } else {
      EXPECT_STREQ(script, "");
      EXPECT_STREQ(map, "");
    }
  }
  // A name that fills its field without a terminator is read as 32 bytes.
  GAME_RECORD full;
  // Overwrites the terminator as well, so the reader has to stop at the field's width. The longer
  // path, the script's, needs 16 + 32 + 4 = 52 characters and fits in 128.
  std::memset(full.scenario, 'a', sizeof(full.scenario));
  char script[128], map[128];
  ASSERT_TRUE(GetScenarioPaths(full, script, map, sizeof(script)));
  EXPECT_EQ(std::string(map), "./maps/" + std::string(32, 'a') + ".map");
}

TEST(OnlineRecords, RankNamesCoverTwoToTenAndConscriptOtherwise) {
  const char* names[] = {"Private", "Corporal", "Sergeant", "Lieutenant", "Captain",
                         "Major",   "Colonel",  "General",  "Marshal"};
  // The table starts at rank 2, hence r - 2: rank 2 is "Private" and rank 10 is "Marshal".
  for (int r = 2; r <= 10; ++r)
    EXPECT_STREQ(PLAYER_RANK_REC::GetRank(static_cast<PLAYER_RANK>(r)), names[r - 2]);
  // The neighbours of both ends, 1 and 11, along with zero and a negative number, must not index
  // the table.
  for (int r : {1, 0, 11, -3})
    EXPECT_STREQ(PLAYER_RANK_REC::GetRank(static_cast<PLAYER_RANK>(r)), "Conscript");
  // Ties the constant to the number 7, the one rank whose name is "Major".
  EXPECT_STREQ(PLAYER_RANK_REC::GetRank(RANK_MAJOR), "Major");
}

}  // namespace
