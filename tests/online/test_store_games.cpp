// The game folders of the local store: records, packets in and out, the
// history, the country list, the listing of stored games and the hook that
// the rules' online game state uses.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "online/base/onlinetime.h"
#include "online/store/clientstorage.h"
#include "rules/board/country.h"
#include "rules/data/hooks.h"
#include "rules/data/packet.h"
#include "rules/stream_bytes.h"
#include "store_fixture.h"

using namespace Windows;
using Store = Windows::Online::XClientStorage;

namespace {

// Each test drives the store's static functions on game folders on disk, then checks both the
// returned value and the files that result. Data is written by one call and read back by its
// counterpart, and several tests then cut or replace a file with Put to see how the reader
// answers. A game's folder must be made by CreateGame before its files can be stored, so a test
// that skips it expects a refusal. The last test reaches the same folders through the interface
// that provideStoreHooks gives to the rules.
class GameFolders : public onlinetest::StoreTest {};

// The names are copied by strcpy, which checks no length, so they must fit the record's fields.
// The turns1 value of 3 gives the read-back test a number that differs from zero.
GAME_RECORD Record(uint32_t id, const char* p1 = "alice", const char* p2 = "bob") {
  GAME_RECORD g;
  g.game_id = id;
  std::strcpy(g.player1, p1);
  std::strcpy(g.player2, p2);
  std::strcpy(g.scenario, "islands10");
  g.turns1 = 3;
  return g;
}

TEST_F(GameFolders, RecordsAreStoredOnlyInAnExistingFolder) {
  // StoreGR does not make the folder itself: without CreateGame it answers 0 and leaves nothing on
  // disk.
  EXPECT_EQ(Store::StoreGR(7, Record(7)), 0);
  EXPECT_FALSE(Exists(GameDir(7)));
  EXPECT_EQ(Store::isGameExist(7), 0);

  EXPECT_EQ(Store::CreateGame(7), 1);
  EXPECT_EQ(Store::CreateGame(7), 1);  // already there
  // The mask keeps the read, write and execute bits of owner, group and others, so equality means
  // the owner has all three and nobody else has any.
  EXPECT_EQ(std::filesystem::status(GameDir(7)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  ASSERT_EQ(Store::StoreGR(7, Record(7)), 1);
  EXPECT_EQ(Bytes(GameDir(7) + "/info.bin").size(), 284u);
  GAME_RECORD back;
  ASSERT_EQ(Store::RestoreGR(7, back), 1);
  EXPECT_STREQ(back.player2, "bob");
  EXPECT_EQ(back.turns1, 3);
  EXPECT_EQ(Store::isGameExist(7), 1);

  // A short info.bin is no record.
  auto bytes = Bytes(GameDir(7) + "/info.bin");
  // One byte less than the 284 of a whole record.
  bytes.resize(283);
  Put(GameDir(7) + "/info.bin", bytes);
  EXPECT_EQ(Store::RestoreGR(7, back), 0);
  // The folder is still there, so isGameExist goes by a readable record and not by the folder
  // alone.
  EXPECT_EQ(Store::isGameExist(7), 0);
}

TEST_F(GameFolders, OutgoingTurnIsChecksumThenBodyAndNeverOverwritten) {
  Store::CreateGame(5);
  XMemoryStream turn;
  turn.Write("123456789", 9);
  // A null stream only asks whether an outgoing turn is waiting; nothing is copied out.
  EXPECT_EQ(Store::GetOutPack(5, nullptr), 0);
  ASSERT_EQ(Store::PutOutPack(5, &turn), 1);
  EXPECT_EQ(Store::GetOutPack(5, nullptr), 1);

  XMemoryStream out;
  out.Write("ab", 2);  // written at the stream's position
  ASSERT_EQ(Store::GetOutPack(5, &out), 1);
  const auto got = testenv::StreamBytes(out);
  // The 2 bytes already in the stream stay in front, then come 4 bytes of checksum and 9 of body,
  // 15 in all. The checksum therefore starts at offset 2 and the body at offset 6.
  ASSERT_EQ(got.size(), 2u + 4 + 9);
  // This is the well-known CRC-32 check value for the text "123456789", stored low byte first.
  EXPECT_EQ(GetLE<uint32_t>(got.data() + 2), 0xCBF43926u);
  EXPECT_EQ(std::memcmp(got.data() + 6, "123456789", 9), 0);

  XMemoryStream other;
  other.Write("x", 1);
  EXPECT_EQ(Store::PutOutPack(5, &other), 0);
  // 4 + 9 = 13 bytes: the first turn is still in place after the refused second one, which would
  // have made 5.
  EXPECT_EQ(Bytes(GameDir(5) + "/packet.out").size(), 13u);

  EXPECT_EQ(Store::DelOutPack(5), 1);
  EXPECT_EQ(Store::DelOutPack(5), 0);
  XMemoryStream empty;
  ASSERT_EQ(Store::PutOutPack(5, &empty), 1);
  // The CRC-32 of no bytes is 0, so an empty turn is a valid file of four zero bytes.
  EXPECT_EQ(Bytes(GameDir(5) + "/packet.out"), std::vector<unsigned char>(4, 0));
}

TEST_F(GameFolders, OutgoingTurnThatCannotBeWrittenLeavesNoFile) {
  // No folder for the game: the write fails and nothing is left behind.
  XMemoryStream turn;
  turn.Write("abc", 3);
  EXPECT_EQ(Store::PutOutPack(9, &turn), 0);
  EXPECT_EQ(Store::GetOutPack(9, nullptr), 0);
}

TEST_F(GameFolders, IncomingTurnIsOnePacketAndNeverOverwritten) {
  Store::CreateGame(5);
  XPacket packet;
  packet.PackData(PT_DATA, "turn", 4);
  ASSERT_EQ(Store::PutInPack(5, &packet), 1);
  XPacket second;
  second.PackData(PT_DATA, "other", 5);
  // The first packet has not been deleted yet, so the second is refused; the body popped below is
  // still "turn".
  EXPECT_EQ(Store::PutInPack(5, &second), 0);

  EXPECT_EQ(Store::GetInPack(5, nullptr), 1);
  XPacket in;
  ASSERT_EQ(Store::GetInPack(5, &in), 1);
  XMemoryStream body;
  ASSERT_EQ(in.Pop(&body), 1);
  EXPECT_EQ(testenv::StreamBytes(body), (std::vector<unsigned char>{'t', 'u', 'r', 'n'}));

  // A damaged file reads as no packet, and adds nothing.
  auto bytes = Bytes(GameDir(5) + "/packet.in");
  bytes.resize(bytes.size() - 3);
  Put(GameDir(5) + "/packet.in", bytes);
  XPacket damaged;
  EXPECT_EQ(Store::GetInPack(5, &damaged), 0);
  EXPECT_EQ(damaged.GetCount(), 0);

  // Deleting does not depend on the content: the damaged packet goes as well, and the null query
  // then finds none.
  EXPECT_EQ(Store::DelInPack(5), 1);
  EXPECT_EQ(Store::GetInPack(5, nullptr), 0);
}

TEST_F(GameFolders, HistoryIsRewrittenThenAppendedTurnByTurn) {
  Store::CreateGame(3);
  XMemoryStream none;
  // With the folder made but no history written yet, reading answers 0.
  EXPECT_EQ(Store::RestoreHistory(3, &none), 0);
  ASSERT_EQ(Store::RewriteHistory(3, "start", 5), 1);
  for (const char* turn : {"-one", "-two"}) {
    XMemoryStream s;
    s.Write(turn, static_cast<int>(std::strlen(turn)));  // position at the end: copied from 0
    ASSERT_EQ(Store::StoreTurn(3, &s), 1);
  }
  XMemoryStream all;
  ASSERT_EQ(Store::RestoreHistory(3, &all), 1);
  const auto got = testenv::StreamBytes(all);
  EXPECT_EQ(std::string(got.begin(), got.end()), "start-one-two");

  // Rewriting with no data answers 0 but leaves a history.bin behind, and RestoreHistory then
  // answers 0 just as it does for a missing file.
  EXPECT_EQ(Store::RewriteHistory(3, nullptr, 0), 0);
  EXPECT_TRUE(Exists(GameDir(3) + "/history.bin"));
  EXPECT_EQ(Store::RestoreHistory(3, &all), 0);
}

TEST_F(GameFolders, DestroyRemovesTheFiveFilesAndAnEmptyFolder) {
  Store::CreateGame(4);
  Store::StoreGR(4, Record(4));
  Store::RewriteHistory(4, "h", 1);
  XMemoryStream s;
  Store::PutOutPack(4, &s);
  XPacket p;
  Store::PutInPack(4, &p);
  const char country[] = "";
  Store::StoreCountryList(4, country, 0);
  ASSERT_EQ(Store::SetJustInGame(4), 1);
  EXPECT_EQ(Store::isJustInGame(4), 1);

  EXPECT_EQ(Store::Destroy(4), 1);
  // Destroy answers 1 although the folder stays. It removes the record, the history, both packets
  // and the country list, but not the just.in marker, and a folder that still holds something is
  // kept.
  EXPECT_TRUE(Exists(GameDir(4)));
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(GameDir(4)))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"just.in"});
  EXPECT_EQ(Store::ResJustInGame(4), 1);
  EXPECT_EQ(Store::isJustInGame(4), 0);

  // No CreateGame is needed here, because the folder outlived the first Destroy. With the marker
  // gone, the second Destroy empties the folder and so removes it too.
  Store::StoreGR(4, Record(4));
  EXPECT_EQ(Store::Destroy(4), 1);
  EXPECT_FALSE(Exists(GameDir(4)));
  EXPECT_EQ(Store::Destroy(4), 1);  // nothing left to remove
}

TEST_F(GameFolders, ListingFindsFoldersWithWholeRecordsOnly) {
  for (int id : {42, 8}) {
    Store::CreateGame(id);
    Store::StoreGR(static_cast<uint32_t>(id), Record(static_cast<uint32_t>(id)));
  }
  // A folder whose name is no number must be passed over.
  std::filesystem::create_directory(Root() + "abc");
  Put(Root() + "000000043", {1, 2, 3});  // a file, not a folder
  Store::CreateGame(44);
  // 100 bytes are too few for a 284-byte record, so game 44 must not be listed.
  Put(GameDir(44) + "/info.bin", std::vector<unsigned char>(100, 1));
  Store::CreateGame(45);  // no record at all

  // The 99 put in beforehand shows that the listing appends to the caller's list and does not
  // clear it.
  myList<int> games{99};
  ASSERT_EQ(Store::GetAvailGames(games, GAME_STATUS_ALL, false), 1);
  // Directory iteration has no fixed order, so the list is sorted before it is compared.
  games.sort();
  EXPECT_EQ(games, (myList<int>{8, 42, 99}));

  XPacket p;
  Store::PutInPack(42, &p);
  XMemoryStream s;
  Store::PutOutPack(8, &s);
  myList<int> in, out;
  // Game 42 has only an incoming packet and game 8 only an outgoing one, so a mix-up of the two
  // listings would show.
  Store::EnumInPack(in);
  Store::EnumOutPack(out);
  EXPECT_EQ(in, myList<int>{42});
  EXPECT_EQ(out, myList<int>{8});
}

TEST_F(GameFolders, CountryListGoesThroughTheScrambledContainer) {
  XCountryList list;
  auto* country = new XCountry();
  country->id = 3;
  ASSERT_TRUE(list.Set(country));
  XMemoryStream form;
  ASSERT_EQ(list.Store(&form), 1);
  const auto bytes = testenv::StreamBytes(form);

  Store::CreateGame(6);
  XCountryList back;
  EXPECT_EQ(Store::RestoreCountryList(6, back), 0);  // missing
  ASSERT_EQ(Store::StoreCountryList(6, bytes.data(), static_cast<int>(bytes.size())), 1);
  // The stored file must differ from the plain form, while RestoreCountryList still gets country 3
  // back from it.
  EXPECT_NE(Bytes(GameDir(6) + "/cl.bin"), bytes);  // scrambled
  ASSERT_EQ(Store::RestoreCountryList(6, back), 1);
  EXPECT_EQ(back.GetCountryCount(), 1);
  EXPECT_NE(back.Get(3), nullptr);

  // A container that decodes but holds no whole list is a failure, and the
  // list keeps what it had.
  ASSERT_EQ(Store::StoreCountryList(6, bytes.data(), 40), 1);
  EXPECT_EQ(Store::RestoreCountryList(6, back), 0);
  EXPECT_EQ(back.GetCountryCount(), 1);
}

TEST_F(GameFolders, ScriptAndNetPath) {
  char path[260];
  ASSERT_EQ(Store::GetNetPath(path), 1);
  EXPECT_STREQ(path, "./save/alice/net/");
  Store::CreateGame(12);
  // The folder alone is not enough: a path is given only once the script file exists.
  EXPECT_EQ(Store::GetScriptPath(12, path), 0);
  ASSERT_EQ(Store::StoreScript(12, "script", 6), 1);
  ASSERT_EQ(Store::GetScriptPath(12, path), 1);
  EXPECT_EQ(std::string(path), GameDir(12) + "/script.bin");
  EXPECT_EQ(Bytes(path).size(), 6u);
}

TEST_F(GameFolders, AnUnsafeOrMissingPlayerNameReachesNoFile) {
  for (const char* name : {"../bob", "", "a/b"}) {
    Windows::Online::SetCurrentPlayer("x", name);
    // The buffer starts with junk to show that a refused call sets it to an empty string and does
    // not leave old text for the caller to use.
    char path[260] = "junk";
    EXPECT_EQ(Store::GetNetPath(path), 0) << name;
    EXPECT_STREQ(path, "");
    Store::CreateGame(1);
    EXPECT_EQ(Store::StoreGR(1, Record(1)), 0);
    EXPECT_EQ(Store::AddToBroken(1), 0);
  }
  EXPECT_FALSE(Exists("./save/bob"));
}

TEST_F(GameFolders, TheRulesHookReadsNamesAndPassesTurnsThroughTheStore) {
  Windows::RulesHooks rules;
  Windows::Online::provideStoreHooks(rules);
  // The hooks object lives until the end of the test, so all calls through storage run while the
  // store's hooks are installed.
  Windows::ScopedRulesHooks hooks(std::move(rules));
  Windows::XClientStorage* storage = Windows::GetClientStorage();
  ASSERT_NE(storage, nullptr);
  Store::CreateGame(20);
  Store::StoreGR(20, Record(20, "alice", "bob"));
  Store::RewriteHistory(20, "old", 3);

  GAME_RECORD names;
  ASSERT_TRUE(storage->RestoreGR(20, &names));
  // The names that Record wrote as player1 and player2 are read here by index, 0 and 1.
  EXPECT_STREQ(names.names[0], "alice");
  EXPECT_STREQ(names.names[1], "bob");
  EXPECT_FALSE(storage->RestoreGR(21, &names));

  XMemoryStream turn;
  turn.Write("new", 3);
  // One stream serves twice: it is appended to the history, making "oldnew", and then put out as
  // the outgoing turn. A second put is refused, as it is when the store is called directly.
  EXPECT_EQ(storage->StoreTurn(20, &turn), 1);
  EXPECT_EQ(storage->GetOutPack(20, nullptr), 0);
  EXPECT_EQ(storage->PutOutPack(20, &turn), 1);
  EXPECT_EQ(storage->PutOutPack(20, &turn), 0);
  XMemoryStream history;
  ASSERT_EQ(storage->RestoreHistory(20, &history), 1);
  const auto got = testenv::StreamBytes(history);
  EXPECT_EQ(std::string(got.begin(), got.end()), "oldnew");
  EXPECT_EQ(storage->GetInPack(20, nullptr), 0);
  EXPECT_EQ(storage->DelInPack(20), 0);

  // The record goes back through the hook; a game without a folder refuses it.
  GAME_RECORD changed = Record(20, "alice", "carol");
  EXPECT_TRUE(storage->StoreGR(20, &changed));
  ASSERT_TRUE(storage->RestoreGR(20, &names));
  EXPECT_STREQ(names.names[1], "carol");
  EXPECT_FALSE(storage->StoreGR(22, &changed));
  // A null record is refused even though game 20 has a folder.
  EXPECT_FALSE(storage->StoreGR(20, nullptr));

  // A known player gives the text key of the rank; an unknown one nothing.
  PLAYER6_RECORD bob;
  std::strcpy(bob.alias, "bob");
  bob.rank = RANK_MAJOR;
  ASSERT_EQ(Store::StorePlayersList({bob}), 1);
  std::string rank;
  EXPECT_TRUE(storage->GetPlayerInfo("bob", rank));
  EXPECT_EQ(rank, "Major");
  EXPECT_FALSE(storage->GetPlayerInfo("eve", rank));
  EXPECT_FALSE(storage->GetPlayerInfo(nullptr, rank));
}

}  // namespace
