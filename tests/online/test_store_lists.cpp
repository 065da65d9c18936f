// The files in the root of the local store: numbers lists, the player,
// message, challenge and games lists, the clock offset, the account summary
// and replay files.
#include <gtest/gtest.h>

#include <cstring>

#include "online/base/onlinetime.h"
#include "online/store/clientstorage.h"
#include "store_fixture.h"

using namespace Windows;
using Store = Windows::Online::XClientStorage;

namespace {

// The tests write the store's lists through its own calls or as raw bytes, read them back, and pin
// down how each reader treats missing, short or odd-sized files. Those answers differ from list to
// list: a partial record at the end spoils the player list, while the message list and the numbers
// lists just drop it. Lists passed in are often filled beforehand, which shows whether a call
// appends, replaces, clears or leaves them alone. Tests that depend on time move onlinetest::gNow
// and do not wait.
class StoreLists : public onlinetest::StoreTest {};

PLAYER6_RECORD Player(const char* alias, int32_t rank = 2) {
  PLAYER6_RECORD p;
  std::strcpy(p.alias, alias);
  p.rank = rank;
  return p;
}

// Lays the words out as 4-byte little-endian values, followed by extra zero bytes. Words({1, 2},
// 2) gives 10 bytes: two whole words and a tail of 2.
std::vector<unsigned char> Words(std::initializer_list<int32_t> words, size_t extra = 0) {
  std::vector<unsigned char> b(words.size() * 4 + extra, 0);
  size_t at = 0;
  for (int32_t w : words) PutLE(&b[at], w), at += 4;
  return b;
}

TEST_F(StoreLists, NumbersListsAppendReadWholeWordsAndGo) {
  myList<int> list{5};
  // Unlike the record lists below, a missing numbers list counts as a success with nothing in it.
  EXPECT_EQ(Store::GetBrokenList(list), 1);  // missing: nothing added
  EXPECT_EQ(list, myList<int>{5});
  ASSERT_EQ(Store::AddToBroken(17), 1);
  ASSERT_EQ(Store::AddToBroken(-3), 1);
  Store::GetBrokenList(list);
  EXPECT_EQ(list, (myList<int>{5, 17, -3}));

  Put(Root() + "broken.bin", Words({1, 2}, 2));  // 10 bytes
  myList<int> two;
  Store::GetBrokenList(two);
  // Only 10 / 4 = 2 whole words are read; the last 2 bytes are ignored.
  EXPECT_EQ(two, (myList<int>{1, 2}));
  EXPECT_EQ(Store::RemoveBrokenList(), 1);
  EXPECT_EQ(Store::RemoveBrokenList(), 0);

  ASSERT_EQ(Store::AddToFinishList(9), 1);
  myList<int> finished;
  Store::GetFinishList(finished);
  EXPECT_EQ(finished, myList<int>{9});
  EXPECT_EQ(Store::RemoveFinishList(), 1);
  EXPECT_FALSE(Exists(Root() + "finish.bin"));
}

TEST_F(StoreLists, PlayerListIsWholeRecordsOrNothing) {
  myList<PLAYER6_RECORD> list{Player("keep")};
  EXPECT_EQ(Store::RestorePlayersList(list), 0);  // missing: unchanged
  EXPECT_EQ(list.size(), 1u);
  // With no stamp the update is due, yet the age reads 0. An age of 0 alone therefore does not
  // mean that the list is fresh.
  EXPECT_EQ(Store::IsShouldUpdatePlayerList(), 1);
  EXPECT_EQ(Store::GetLastPlayerListUpdate(), 0);

  ASSERT_EQ(Store::StorePlayersList({Player("Zed", 3), Player("amy", 9)}), 1);
  // Two records of 112 bytes each, with no header.
  EXPECT_EQ(Bytes(Root() + "pll.bin").size(), 224u);
  EXPECT_EQ(Store::IsShouldUpdatePlayerList(), 0);  // stamped now
  ASSERT_EQ(Store::RestorePlayersList(list), 1);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_STREQ(list.front().alias, "Zed");

  PLAYER6_RECORD found;
  ASSERT_EQ(Store::GetPlayerInfo("amy", found), 1);
  EXPECT_EQ(found.rank, 9);
  EXPECT_EQ(Store::GetPlayerInfo("Amy", found), 0);  // exact case only
  EXPECT_EQ(Store::GetPlayerInfo("nobody", found), 0);

  auto bytes = Bytes(Root() + "pll.bin");
  // One whole record and 1 byte more. The size is no multiple of 112, so the file is refused and
  // the caller's list is emptied, whereas a missing file left it unchanged.
  bytes.resize(113);
  Put(Root() + "pll.bin", bytes);
  EXPECT_EQ(Store::RestorePlayersList(list), 0);
  EXPECT_TRUE(list.empty());
  // Zed's own record is still whole in the first 112 bytes, but the lookup refuses the file as
  // well.
  EXPECT_EQ(Store::GetPlayerInfo("Zed", found), 0);

  ASSERT_EQ(Store::StorePlayersList({}), 1);
  EXPECT_EQ(Bytes(Root() + "pll.bin").size(), 0u);
  // A file of 0 bytes is a valid list of no players, not a failure.
  EXPECT_EQ(Store::RestorePlayersList(list), 1);
}

TEST_F(StoreLists, PlayerListThatCannotBeWrittenIsNotStamped) {
  std::filesystem::create_directory(Root() + "pll.bin");  // in the way of the rename
  EXPECT_EQ(Store::StorePlayersList({Player("a")}), 0);
  // The time stamp is written only once the list itself is in place. Otherwise a failed write
  // would look like a fresh list and hold back the next update.
  EXPECT_FALSE(Exists(Root() + "pllt.bin"));
  EXPECT_EQ(Store::IsShouldUpdatePlayerList(), 1);
}

TEST_F(StoreLists, PlayerListAgeCountsWholeDays) {
  struct Case {
    int64_t ago;
    int should;
    int days;
  };
  // Part days are dropped, so 6 days and 23 hours count as 6 and no update is due. The update
  // falls due at exactly 7 days. A stamp that lies ahead of the clock gives a negative age and is
  // not due either.
  const Case cases[] = {{.ago = 6 * 86400 + 23 * 3600, .should = 0, .days = 6},
                        {.ago = 7 * 86400, .should = 1, .days = 7},
                        {.ago = 0, .should = 0, .days = 0},
                        {.ago = -3 * 86400, .should = 0, .days = -3}};  // from the future
  for (const Case& c : cases) {
    // The clock is set back for each case, so the shifts do not add up.
    onlinetest::gNow = 1'700'000'000;
    ASSERT_EQ(Store::UpdateLastRefreshTime(), 1);
    onlinetest::gNow += c.ago;
    EXPECT_EQ(Store::IsShouldUpdatePlayerList(), c.should) << c.ago;
    EXPECT_EQ(Store::GetLastPlayerListUpdate(), c.days) << c.ago;
  }
  Put(Root() + "pllt.bin", {1, 2});  // short
  // A stamp of 2 bytes is treated like a missing one: due, with an age of 0.
  EXPECT_EQ(Store::IsShouldUpdatePlayerList(), 1);
  EXPECT_EQ(Store::GetLastPlayerListUpdate(), 0);
}

TEST_F(StoreLists, ChallengeListCarriesItsRecordSizeAsHeader) {
  myList<CHALLENGE3_RECORD> list(1);
  EXPECT_EQ(Store::RestoreChallengeList(list), 0);
  EXPECT_EQ(list.size(), 1u);

  CHALLENGE3_RECORD c;
  c.challenge_id = 77;
  std::strcpy(c.note, "hello");
  ASSERT_EQ(Store::StoreChallengeList({c, c}), 1);
  const auto bytes = Bytes(Root() + "chl2.bin");
  // A header of 4 bytes and two records of 440 bytes, 884 in all.
  ASSERT_EQ(bytes.size(), 4u + 880);
  EXPECT_EQ(GetLE<int32_t>(bytes.data()), 440);
  ASSERT_EQ(Store::RestoreChallengeList(list), 1);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.back().challenge_id, 77u);
  EXPECT_STREQ(list.back().note, "hello");

  struct Case {
    std::vector<unsigned char> file;
    int result;
  };
  // In order: a header naming another record size, a right header with no records after it, a
  // header cut to 2 bytes (0xB8, 0x01 is how 440 begins, low byte first), and an empty file. Only
  // the second is a valid list. The caller's list ends up empty in all four.
  const Case cases[] = {{.file = Words({284}, 440), .result = 0},
                        {.file = Words({440}), .result = 1},
                        {.file = {0xB8, 0x01}, .result = 0},
                        {.file = {}, .result = 0}};
  for (const Case& k : cases) {
    Put(Root() + "chl2.bin", k.file);
    myList<CHALLENGE3_RECORD> got(2);
    EXPECT_EQ(Store::RestoreChallengeList(got), k.result) << k.file.size();
    EXPECT_TRUE(got.empty());
  }
}

TEST_F(StoreLists, MessageListLosesOnlyATrailingPartialRecord) {
  MESSAGE2_RECORD m;
  std::strcpy(m.peer, "bob");
  std::strcpy(m.text, "hi");
  ASSERT_EQ(Store::StoreMessageList({m, m}), 1);
  auto bytes = Bytes(Root() + "msgl.bin");
  ASSERT_EQ(bytes.size(), 1112u);
  // A message takes 1112 / 2 = 556 bytes, so 1000 bytes hold one whole record and 444 bytes of the
  // next, which is dropped.
  bytes.resize(1000);
  Put(Root() + "msgl.bin", bytes);
  myList<MESSAGE2_RECORD> list(3);
  ASSERT_EQ(Store::RestoreMessageList(list), 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list.front().text, "hi");

  ASSERT_EQ(Store::StoreGamesList({GAME_RECORD{}}), 1);
  // This test wrote no challenge list, and the call still answers 1.
  EXPECT_EQ(Store::DestroyLocalLists(), 1);
  for (const char* f : {"gml.bin", "chl2.bin", "msgl.bin"}) EXPECT_FALSE(Exists(Root() + f)) << f;
  EXPECT_EQ(Store::RestoreMessageList(list), 0);
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(StoreLists, GamesListComesFromTheGameFoldersNotFromItsFile) {
  for (uint32_t id : {31u, 32u}) {
    Store::CreateGame(static_cast<int>(id));
    GAME_RECORD g;
    g.game_id = id;
    Store::StoreGR(id, g);
  }
  GAME_RECORD junk;
  junk.game_id = 999;
  // These three records go into the list's file; if RestoreGamesList read it, id 999 would turn up
  // below.
  Store::StoreGamesList({junk, junk, junk});
  myList<GAME_RECORD> list(1);
  ASSERT_EQ(Store::RestoreGamesList(list), 1);
  std::vector<uint32_t> ids;
  for (auto& g : list) ids.push_back(g.game_id);
  std::sort(ids.begin(), ids.end());
  // The 0 is the default record the list started with; 31 and 32 come from the folders.
  EXPECT_EQ(ids, (std::vector<uint32_t>{0, 31, 32}));  // appended to what was there
}

TEST_F(StoreLists, ServerClockOffsetAndAccountSummary) {
  int32_t offset = 5;
  Store::GetServerTime(offset);
  // With nothing stored the offset is set to 0, so the earlier 5 does not survive.
  EXPECT_EQ(offset, 0);
  const int64_t server = onlinetest::gNow - 30;
  ASSERT_EQ(Store::SetServerTime(&server), 1);
  Store::GetServerTime(offset);
  // The offset is the local time minus the server's: a server 30 seconds behind gives 30, and one
  // 120 seconds ahead gives -120 further down.
  EXPECT_EQ(offset, 30);

  PLAYER_LOGIN_INFO2 info;
  EXPECT_EQ(Store::RestorePlayeInfo(info), 0);
  info.score = 1234;
  info.rank = 5;
  const XTime serverNow(onlinetest::gNow + 120);  // the server runs 2 minutes ahead
  info.server_time = serverNow.ToXTIME();
  // Storing the summary also renews the clock offset from its server_time.
  ASSERT_EQ(Store::StorePlayeInfo(info), 1);
  Store::GetServerTime(offset);
  EXPECT_EQ(offset, -120);
  PLAYER_LOGIN_INFO2 back;
  back.wins = 99;
  ASSERT_EQ(Store::RestorePlayeInfo(back), 1);
  EXPECT_EQ(back.score, 1234);
  // The 99 set beforehand is overwritten, so the whole record is replaced and not only the fields
  // that were filled.
  EXPECT_EQ(back.wins, 0);
  EXPECT_EQ(back.server_time, info.server_time);

  Put(Root() + "pi.bin", std::vector<unsigned char>(71, 1));
  EXPECT_EQ(Store::RestorePlayeInfo(back), 0);
}

TEST_F(StoreLists, ReplayRoundTripsAndRefusesSizesPastTheEnd) {
  REPLAY_DATA replay;
  for (int i = 0; i < REPLAY_DATA::HEADER_SIZE; ++i) replay.header[i] = static_cast<BYTE>(i);
  replay.stream1.Write("first", 5);
  ASSERT_EQ(Store::CreateReplay("game.rep", replay), 1);
  auto bytes = Bytes("game.rep");
  // 32 bytes of header, the first stream's size and its 5 bytes, then the second size, which is 0:
  // 45 bytes.
  ASSERT_EQ(bytes.size(), 32u + 4 + 5 + 4);

  REPLAY_DATA back;
  ASSERT_EQ(Store::RestoreReplay("game.rep", back), 1);
  EXPECT_EQ(std::memcmp(back.header, replay.header, 32), 0);
  EXPECT_EQ(back.stream1.Size(), 5);
  // The stream is handed back at its start, ready for reading.
  EXPECT_EQ(back.stream1.Position(), 0);
  EXPECT_EQ(back.stream2.Size(), 0);

  struct Case {
    size_t cut;
    int32_t firstSize;
  };
  // The first case leaves 25 bytes, less than the header. The next two claim a first stream far
  // longer than the file and one of negative length. The last leaves 43 bytes, so only 2 of the 4
  // bytes of the second size remain.
  const Case cases[] = {{.cut = 20, .firstSize = 5},
                        {.cut = 0, .firstSize = 0x7FFFFFFF},
                        {.cut = 0, .firstSize = -1},
                        {.cut = 2, .firstSize = 5}};
  for (const Case& c : cases) {
    auto bad = bytes;
    // The size is patched before the cut: with 20 bytes gone, offset 32 would lie past the end of
    // the buffer.
    PutLE(&bad[32], c.firstSize);
    bad.resize(bad.size() - c.cut);
    Put("bad.rep", bad);
    REPLAY_DATA r;
    EXPECT_EQ(Store::RestoreReplay("bad.rep", r), 0) << c.cut << " " << c.firstSize;
  }
  REPLAY_DATA r;
  EXPECT_EQ(Store::RestoreReplay("missing.rep", r), 0);
}

}  // namespace
