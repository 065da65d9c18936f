// Online games: a game state built from the local store of online games (its
// player names, stored history and a pending incoming turn), and turns sent
// into the store. The store is a recording fake over a temporary folder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "rules/data/packet.h"
#include "turn_fixture.h"

using namespace turntest;

namespace {

namespace fs = std::filesystem;

// One player's local store: "<root>/<game id>/" holding "record" (the two
// names, one a line), "history.bin", "packet.in" (a packet's stream form)
// and "packet.out" (a CRC-32 of the content, then the content).
class FolderStore : public XClientStorage {
 public:
  explicit FolderStore(std::string root) : mRoot(std::move(root)) {}

  std::string File(int id, const char* name) const {
    char game[16];
    std::snprintf(game, sizeof game, "%09d", id);
    return mRoot + "/" + game + "/" + name;
  }
  void AddGame(int id, const char* side0, const char* side1) {
    fs::create_directories(fs::path(File(id, "record")).parent_path());
    std::ofstream(File(id, "record")) << side0 << "\n" << side1 << "\n";
  }
  // The incoming packet as the lobby writes it: one data item.
  void PutInPack(int id, const std::vector<unsigned char>& turn) {
    XMemoryStream content;
    content.Write(turn.data(), static_cast<int>(turn.size()));
    content.Seek(0, XSEEK_BEGIN);
    XPacket packet;
    packet.Push(&content);
    XMemoryStream form;
    packet.PackToStream(&form);
    ScratchDir::WriteAll(File(id, "packet.in"), Bytes(&form));
  }
  // The outgoing packet's content, after its CRC; empty when there is none
  // or the CRC is wrong.
  std::vector<unsigned char> OutContent(int id) const {
    auto all = ScratchDir::ReadAll(File(id, "packet.out"));
    if (all.size() < 4) return {};
    std::vector<unsigned char> content(all.begin() + 4, all.end());
    const uLong crc = crc32(0, content.data(), static_cast<uInt>(content.size()));
    const uint32_t stored = all[0] | all[1] << 8 | all[2] << 16 | uint32_t{all[3]} << 24;
    return stored == crc ? content : std::vector<unsigned char>{};
  }
  std::vector<unsigned char> History(int id) const {
    return ScratchDir::ReadAll(File(id, "history.bin"));
  }
  bool Has(int id, const char* name) const { return fs::exists(File(id, name)); }

  static std::vector<unsigned char> Bytes(XStream* s) {
    std::vector<unsigned char> out(static_cast<size_t>(s->Size()));
    s->Seek(0, XSEEK_BEGIN);
    if (!out.empty()) s->Read(out.data(), static_cast<int>(out.size()));
    return out;
  }

  bool RestoreGR(int id, GAME_RECORD* record) override {
    std::ifstream in(File(id, "record"));
    std::string names[2];
    if (!std::getline(in, names[0]) || !std::getline(in, names[1])) return false;
    for (int i = 0; i < 2; ++i) names[i].copy(record->names[i], GAME_RECORD::NAME_SIZE);
    return true;
  }
  int RestoreHistory(int id, XStream* out) override {
    if (!Has(id, "history.bin")) return 0;
    const auto bytes = History(id);
    out->Write(bytes.data(), static_cast<int>(bytes.size()));
    return 1;
  }
  int GetInPack(int id, XPacket* packet) override {
    if (!Has(id, "packet.in")) return 0;
    if (!packet) return 1;
    const auto bytes = ScratchDir::ReadAll(File(id, "packet.in"));
    XMemoryStream form;
    form.Write(bytes.data(), static_cast<int>(bytes.size()));
    form.Seek(0, XSEEK_BEGIN);
    return packet->UnpackFromStream(&form);
  }
  int DelInPack(int id) override { return fs::remove(File(id, "packet.in")) ? 1 : 0; }
  int GetOutPack(int id, XStream* out) override {
    if (!Has(id, "packet.out")) return 0;
    if (out) {
      const auto content = OutContent(id);
      out->Write(content.data(), static_cast<int>(content.size()));
    }
    return 1;
  }
  int PutOutPack(int id, XStream* content) override {
    calls += "out ";
    if (Has(id, "packet.out") || failOut) return 0;
    const auto bytes = Bytes(content);
    const uLong crc = crc32(0, bytes.data(), static_cast<uInt>(bytes.size()));
    std::vector<unsigned char> file = {
        static_cast<unsigned char>(crc), static_cast<unsigned char>(crc >> 8),
        static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 24)};
    file.insert(file.end(), bytes.begin(), bytes.end());
    ScratchDir::WriteAll(File(id, "packet.out"), file);
    return 1;
  }
  int StoreTurn(int id, XStream* content) override {
    calls += "store ";
    if (failStore) return 0;
    const auto bytes = Bytes(content);
    std::ofstream(File(id, "history.bin"), std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return bytes.empty() ? 0 : 1;
  }
  // The game record and the players are not what these tests read.
  bool StoreGR(int, const GAME_RECORD*) override { return false; }
  bool GetPlayerInfo(const char*, std::string&) override { return false; }

  std::string calls;
  bool failStore = false;
  bool failOut = false;

 private:
  std::string mRoot;
};

// The stored history as a list of commands.
std::unique_ptr<XHistory> Parse(const std::vector<unsigned char>& bytes) {
  XMemoryStream s;
  s.Write(bytes.data(), static_cast<int>(bytes.size()));
  s.Seek(0, XSEEK_BEGIN);
  auto h = std::make_unique<XHistory>();
  EXPECT_TRUE(h->Restore(&s));
  return h;
}

constexpr int kGame = 42;
// The duel script's set-up commands, at the head of every game's history.
constexpr size_t kScriptCommands = 8;

// Two players' machines: RED's store and GREEN's, and the server in between
// (the test copies outgoing packets to the other side's incoming).
class Online : public ::testing::Test {
 protected:
  void SetUp() override {
    script = res.Script("duel.scn", DuelScript());
    countries = std::make_unique<ScenarioCountries>(script.c_str());
    red.AddGame(kGame, "alice", "bob");
    green.AddGame(kGame, "alice", "bob");
  }

  // The side's game state, built on its store.
  std::unique_ptr<XGameData> Open(FolderStore& store, int side) {
    storage = &store;
    return FromScript(script.c_str(), side, GT_ONLINE, PT_HUMAN, countries->get(), kGame);
  }
  // The server hands the sender's outgoing packet to the receiver.
  void Relay(FolderStore& from, FolderStore& to) {
    const auto turn = from.OutContent(kGame);
    ASSERT_FALSE(turn.empty());
    to.PutInPack(kGame, turn);
    fs::remove(from.File(kGame, "packet.out"));
  }
  // RED's first turn sent; GREEN's answer waiting in RED's store.
  void FirstRound() {
    auto r = Open(red, 0);
    ASSERT_EQ(r->initialized, 1);
    PlayTurn(*r);
    ASSERT_EQ(r->SendTurn(), 1);
    // GREEN's first history is RED's turn, written by its lobby on arrival.
    std::filesystem::copy_file(red.File(kGame, "history.bin"), green.File(kGame, "history.bin"));
    fs::remove(red.File(kGame, "packet.out"));
    auto g = Open(green, 1);
    ASSERT_EQ(g->initialized, 1);
    EXPECT_EQ(g->game_phase, GPH_GUERILLA) << "RED's end of turn is the last";
    PlayTurn(*g);
    ASSERT_EQ(g->SendTurn(), 1);
    Relay(green, red);
  }

  XClientStorage* storage = nullptr;  // the store the rules see
  ScopedRulesHooks hooks{{.clientStorage = [this] { return storage; }}};
  ResourcesDir res;
  std::string script;
  std::unique_ptr<ScenarioCountries> countries;
  FolderStore red{res.dir().file("red")};
  FolderStore green{res.dir().file("green")};
};

TEST_F(Online, ANewGameTakesTheNamesAndTheScriptsPhase) {
  red.AddGame(7, "alice", "aI");
  auto r = [&] {
    storage = &red;
    return FromScript(script.c_str(), 0, GT_ONLINE, PT_HUMAN, countries->get(), 7);
  }();
  ASSERT_EQ(r->initialized, 1);
  EXPECT_EQ(r->game_id, 7);
  EXPECT_STREQ(r->player->player_name, "alice");
  EXPECT_STREQ(r->opponent->player_name, "\"AI\"") << "never taken for the computer";
  EXPECT_EQ(r->game_phase, GPH_COMBAT) << "no stored history: the script's phase";
  EXPECT_EQ(r->turn_received, 0);
  // No record, or no store at all: not initialized.
  storage = &red;
  EXPECT_EQ(FromScript(script.c_str(), 0, GT_ONLINE, PT_HUMAN, nullptr, 8)->initialized, 0);
  storage = nullptr;
  EXPECT_EQ(FromScript(script.c_str(), 0, GT_ONLINE, PT_HUMAN, nullptr, 7)->initialized, 0);
}

TEST_F(Online, ATurnGoesToTheStoreOnceAndWaits) {
  auto r = Open(red, 0);
  ASSERT_EQ(r->initialized, 1);
  PlayTurn(*r);
  const size_t commands = r->turn_history->hlist.size();
  ASSERT_EQ(r->SendTurn(), 1);
  EXPECT_EQ(r->turn_history->hlist.size(), commands) << "online leaves the histories";
  const auto stored = red.History(kGame);
  EXPECT_EQ(Parse(stored)->hlist.size(), commands);
  EXPECT_EQ(red.OutContent(kGame), stored);
  // An outgoing packet still waits: nothing more is stored.
  EXPECT_EQ(r->SendTurn(), 0);
  EXPECT_EQ(red.History(kGame), stored);

  // Built again, RED ends on its own end of turn and waits.
  auto again = Open(red, 0);
  ASSERT_EQ(again->initialized, 1);
  EXPECT_EQ(again->game_phase, GPH_END_TURN);
  EXPECT_EQ(again->history->hlist.size(), r->history->hlist.size() + commands);
}

TEST_F(Online, AReceivedTurnIsStoredBeforeItsPacketGoes) {
  FirstRound();
  auto r = Open(red, 0);
  ASSERT_EQ(r->initialized, 1);
  ASSERT_EQ(r->turn_received, 1);
  EXPECT_EQ(r->game_phase, GPH_SHOW_MOVEMENT);
  EXPECT_TRUE(r->turn_history->IsAtBegin());
  ASSERT_TRUE(ShowReceived(*r));
  PlayTurn(*r);

  // The store refuses the received turn: the packet stays, nothing is sent.
  const auto before = red.History(kGame);
  red.failStore = true;
  EXPECT_EQ(r->SendTurn(), 0);
  EXPECT_TRUE(red.Has(kGame, "packet.in"));
  EXPECT_FALSE(red.Has(kGame, "packet.out"));
  EXPECT_EQ(red.History(kGame), before);

  // Then the outgoing packet cannot be written: the turns are stored once,
  // and the retry only writes the packet.
  red.failStore = false;
  red.failOut = true;
  red.calls.clear();
  EXPECT_EQ(r->SendTurn(), 0);
  EXPECT_FALSE(red.Has(kGame, "packet.in"));
  red.failOut = false;
  EXPECT_EQ(r->SendTurn(), 1);
  EXPECT_EQ(red.calls, "store store out out ");
  const auto history = Parse(red.History(kGame));
  EXPECT_EQ(CountType(*history, CMD_END_TURN, RED), 2);
  EXPECT_EQ(CountType(*history, CMD_END_TURN, GREEN), 1);
  // RED's first turn, GREEN's, then RED's second, each once.
  EXPECT_EQ(history->hlist.size(),
            r->history->hlist.size() - kScriptCommands + r->turn_history->hlist.size());
}

TEST_F(Online, AnIncomingPacketNotTakenIsKept) {
  FirstRound();
  auto r = Open(red, 0);
  ASSERT_EQ(r->turn_received, 1);
  // As if built just before the packet came: the state has not taken it.
  r->turn_received = 0;
  r->turn_history->Clear();
  PlayTurn(*r);
  EXPECT_EQ(r->SendTurn(), 1);
  EXPECT_TRUE(red.Has(kGame, "packet.in")) << "never deleted unread";
  EXPECT_EQ(CountType(*Parse(red.History(kGame)), CMD_END_TURN, GREEN), 0);
}

TEST_F(Online, AStoredHistoryThatCannotBeAppliedFails) {
  const uint32_t record[3] = {CMD_MOVE, 2, 5000};  // payload above the limit
  std::vector<unsigned char> bad(sizeof record);
  std::memcpy(bad.data(), record, sizeof record);
  ScratchDir::WriteAll(red.File(kGame, "history.bin"), bad);
  auto r = Open(red, 0);
  EXPECT_EQ(r->initialized, 0);

  // A damaged incoming packet is kept and the side waits for a good one.
  XMemoryStream own;
  XEndTurnCmd(RED).Store(&own);
  ScratchDir::WriteAll(red.File(kGame, "history.bin"), FolderStore::Bytes(&own));
  ScratchDir::WriteAll(red.File(kGame, "packet.in"), {1, 2, 3});
  auto waiting = Open(red, 0);
  ASSERT_EQ(waiting->initialized, 1);
  EXPECT_EQ(waiting->turn_received, 0);
  EXPECT_EQ(waiting->game_phase, GPH_END_TURN);
  EXPECT_TRUE(red.Has(kGame, "packet.in"));
}

}  // namespace
