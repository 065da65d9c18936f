// The store writer of tessarch-tool: a description becomes a store that the
// store's own readers read back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "lib/storewriter.h"
#include "online/base/session.h"
#include "online/store/clientstorage.h"
#include "rules/data/packet.h"
#include "rules/scratch_dir.h"

using namespace Windows;
using Store = Windows::Online::XClientStorage;

namespace {

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before WriteStore opens it. Binary mode writes the bytes unchanged, which the size checks below
// depend on.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(MkStore, DescriptionBecomesAStoreTheReadersAccept) {
  ScratchDir dir;
  WriteText(dir.file("turn.bin"), "TURN");
  WriteText(dir.file("hist.bin"), "HISTORY");
  // The description names its data files without a folder, while the working directory is still
  // the caller's, so they have to be found beside the description. It lists game 42 before game 7.
  WriteText(dir.file("store.txt"),
            "# a demo store\n"
            "player \"Al Ice\" alice\n"
            "game 42 player1=\"Al Ice\" player2=bob scenario=islands10 turns1=1 limit=3 "
            "last1=20040101090507 history=hist.bin in=turn.bin justin=1\n"
            "game 7 player1=bob player2=\"Al Ice\" out=turn.bin result1=2 result2=4\n"
            "challenge id=5 player1=bob player2=admin player2_open=1 note=\"come # play\"\n"
            "message id=3 peer=bob text=\"hello there\"\n"
            "listed alias=bob wins=12 rank=7 country=Norway\n"
            "broken 9 10\n"
            "finish 11\n"
            "info wins=4 score=120 rank=3\n"
            "offset 30\n");
  const std::string out = dir.file("out");
  std::string error;
  ASSERT_TRUE(Tools::WriteStore(dir.file("store.txt"), out, &error)) << error;
  EXPECT_STREQ(Windows::Online::LoggedPlayerName(), "");  // the caller's state is back

  // The readers take no path or player: they work from the current directory and the current
  // player. So the test enters the written folder and logs in with the name and alias of the
  // "player" line. Both settings are process-wide and are put back at the end.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(out);
  Windows::Online::SetCurrentPlayer("Al Ice", "alice");
  myList<int> games;
  Store::GetAvailGames(games, GAME_STATUS_ALL, false);
  // Only the set of games is checked, not the order in which the store lists them.
  games.sort();
  EXPECT_EQ(games, (myList<int>{7, 42}));
  GAME_RECORD g;
  ASSERT_EQ(Store::RestoreGR(42, g), 1);
  EXPECT_STREQ(g.player1, "Al Ice");
  EXPECT_EQ(g.turn_limit.day, 3);
  // The hour is the ninth and tenth digits of last1: 20040101 09 0507 gives 9.
  EXPECT_EQ(g.last_turn1.hour, 9);
  EXPECT_EQ(Store::isJustInGame(42), 1);
  XPacket in;
  ASSERT_EQ(Store::GetInPack(42, &in), 1);
  // The incoming turn reads back as a packet whose first item holds the 4 bytes of "TURN". The
  // outgoing one below is read as a raw stream and measures 8 bytes for the same file, so it is
  // not a bare copy.
  EXPECT_EQ(in.Items().front().size(), 4);
  XMemoryStream history;
  EXPECT_EQ(Store::RestoreHistory(42, &history), 1);
  EXPECT_EQ(history.Size(), 7);
  XMemoryStream outPack;
  ASSERT_EQ(Store::GetOutPack(7, &outPack), 1);
  EXPECT_EQ(outPack.Size(), 8);

  myList<CHALLENGE3_RECORD> challenges;
  ASSERT_EQ(Store::RestoreChallengeList(challenges), 1);
  // A # inside quotes is text, though the line that starts with one is a comment.
  EXPECT_STREQ(challenges.front().note, "come # play");
  myList<MESSAGE2_RECORD> messages;
  ASSERT_EQ(Store::RestoreMessageList(messages), 1);
  EXPECT_STREQ(messages.front().text, "hello there");
  PLAYER6_RECORD bob;
  ASSERT_EQ(Store::GetPlayerInfo("bob", bob), 1);
  EXPECT_STREQ(bob.country, "Norway");
  myList<int> broken, finished;
  Store::GetBrokenList(broken);
  Store::GetFinishList(finished);
  EXPECT_EQ(broken, (myList<int>{9, 10}));
  EXPECT_EQ(finished, myList<int>{11});
  PLAYER_LOGIN_INFO2 info;
  ASSERT_EQ(Store::RestorePlayeInfo(info), 1);
  EXPECT_EQ(info.score, 120);
  // Starting from 0 shows that the 30 came from the store.
  int32_t offset = 0;
  Store::GetServerTime(offset);
  EXPECT_EQ(offset, 30);
  Windows::Online::SetCurrentPlayer(nullptr, nullptr);
  std::filesystem::current_path(cwd);
}

TEST(MkStore, BadDescriptionsNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"game 1\n", "store.txt:1: the description begins with: player ALIAS"},
      {"player a\ngame 0\n", "store.txt:2: a game number is greater than 0"},
      {"player a\ngame 1 colour=red\n", "store.txt:2: unknown key 'colour'"},
      {"player a\ngame 1 turns1=x\n", "store.txt:2: 'x' is not a number"},
      {"player a\ngame 1 last1=2004\n", "is not a time stamp"},
      {"player a\ngame 1 in=missing.bin\n", "missing.bin"},
      {"player ../a\n", "'../a' cannot be a folder name"},
      {"player a\nmessage text=\"open\n", "a quoted text is not closed"},
      {"player a\nlisted alias=0123456789012345678901234567890123\n", "is longer than 31"},
      {"player a\nfly away\n", "unknown statement 'fly'"},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps anything written before one failure from affecting the
    // next.
    ScratchDir dir;
    WriteText(dir.file("store.txt"), c.text);
    std::string error;
    EXPECT_FALSE(Tools::WriteStore(dir.file("store.txt"), dir.file("out"), &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  // A description that cannot be opened has no line to name, so the error must carry its path.
  EXPECT_FALSE(Tools::WriteStore("/nonexistent/store.txt", "/tmp", &error));
  EXPECT_NE(error.find("/nonexistent/store.txt"), std::string::npos);
}

}  // namespace
