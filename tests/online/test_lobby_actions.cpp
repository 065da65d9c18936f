// The lobby's actions whose dialogs run modally, driven pass by pass through
// the engine's loop: opening a game onto the game screen (the demo scenario,
// a store made by the store writer), saving a replay the game screen plays
// back, rejecting and replying with the text box, and a question ended by a
// quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "frontend/xgame.h"
#include "gamescreen/replayfile.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/seams/online.h"
#include "gamescreen_fixture.h"
#include "lib/storewriter.h"
#include "lobby_fixture.h"
#include "logcapture.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "online/lobby/battlenetmenu.h"
#include "online/lobby/refresh.h"
#include "online/net/connectiondialog.h"
#include "online/online.h"
#include "online/store/clientstorage.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/firecmds.h"
#include "rules/game/history.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"
#include "rules/script/scriptparser.h"
#include "ui/controls/editctrl.h"
#include "ui/dialogs/filedialog.h"

namespace {

using namespace Windows;
using Store = Online::XClientStorage;
namespace fs = std::filesystem;

constexpr const char* kLobbyKeys[] = {
    "lan_send",        "lan_challenge", "igm_myprofile", "lan_back", "lan_discard",
    "lan_reply",       "lan_accept",    "lan_reject",    "lan_play", "lan_repair",
    "igm_creatreplay", "lan_finish",    "mb_ok",         "mb_cancel"};

class LobbyActions : public gamescreentest::GameScreenTest, public onlinetest::LobbyServerTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    // The game states read the local store, as start-up installs it.
    RulesHooks rules = installedRulesHooks();
    Online::provideStoreHooks(rules);
    installRulesHooks(std::move(rules));
    for (const char* key : kLobbyKeys) addButton(key);
    onlinetest::Texts().clear();
    onlinetest::ConnectionTextsAreTheirKeys();
    for (const char* key : {"ni_030", "ni_031", "ni_050", "warning_080", "Sending Message..."})
      onlinetest::Texts()[key] = key;
    Online::SetCurrentPlayer("alice", "alice");
    Online::SetCurrentPassword("secret1");
    XBattlenetMenu::exchange = [this] {
      ++exchanges;
      return Online::RefreshGameStatus(
          [] { return std::make_unique<Online::XLobbyWaitLink>(false); }, nullptr);
    };
    fs::create_directories("replays");
  }
  void TearDown() override {
    XBattlenetMenu::exchange = nullptr;
    Online::SetCurrentPlayer(nullptr, nullptr);
    Online::SetCurrentPassword(nullptr);
    GameScreenTest::TearDown();
  }

  // The demo scenario's countries as the store keeps them, in a file.
  static void WriteCountries(const char* file) {
    XGameData holder;
    ASSERT_EQ(holder.LoadMap("archipelago.map", nullptr, false), 1);
    XScriptParser parser(DIFF_EASY);
    ASSERT_EQ(parser.OpenScript("./scenarios/net/archipelago.scn"), 1);
    parser.SetupScenarioCountries(holder.country_list);
    XMemoryStream s;
    ASSERT_NE(holder.country_list->Store(&s), 0);
    WriteBytes(file, s);
  }
  // A command stream of no commands, as a game before its first turn keeps.
  static void WriteEmptyHistory(const char* file) {
    XGameData reader;
    XHistory h(&reader);
    XMemoryStream s;
    ASSERT_TRUE(h.Store(&s));
    WriteBytes(file, s);
  }
  static void WriteBytes(const char* file, XMemoryStream& s) {
    std::string bytes(static_cast<size_t>(s.Size()), '\0');
    s.Seek(0, XSEEK_BEGIN);
    s.Read(bytes.data(), static_cast<int>(bytes.size()));
    std::ofstream(file, std::ios::binary) << bytes;
  }
  void MakeStore(const std::string& body) {
    WriteCountries("cl.dat");
    WriteEmptyHistory("history.dat");
    { std::ofstream("broken.dat", std::ios::binary) << "not a command stream"; }
    { std::ofstream("store.txt", std::ios::binary) << "player alice\n" << body; }
    std::string error;
    ASSERT_TRUE(Tools::WriteStore("store.txt", ".", &error)) << error;
  }
  XBattlenetMenu* Open(int state = BMS_CURRENT) {
    auto* lobby = new XBattlenetMenu(0);
    mMain->Add(lobby, false);
    lobby->SetState(state);
    return lobby;
  }
  static void Select(XBattlenetMenu* lobby, int kind, uint32_t id) {
    for (const auto& i : lobby->mList->mItems) {
      auto* item = static_cast<XAvailGameCtrlItem*>(i.get());
      const uint32_t itemId = kind == ITEM_GAME        ? item->game.game_id
                              : kind == ITEM_CHALLENGE ? item->challenge.challenge_id
                                                       : uint32_t(item->message.message_id);
      if (item->kind == kind && itemId == id) {
        lobby->mList->SelectItem(item);
        lobby->onItemSelected(item);
        return;
      }
    }
    ADD_FAILURE() << "entry " << id << " of kind " << kind << " is not listed";
  }
  static size_t StoredMessages() {
    myList<MESSAGE2_RECORD> list;
    Store::RestoreMessageList(list);
    return list.size();
  }
  // Every pass runs the same driver, which answers whatever is in front:
  // the text box (typed text, then OK or Escape), a question (the answer
  // set), a standard dialog (noted, then Escape), the connection dialog
  // (waits for its worker).
  void Drive() {
    steps(std::vector<std::function<void()>>(40, [this] {
      XWin* w = front();
      if (!w) return;
      const std::string kind = w->GetWindowClassName();
      fronts.push_back(kind);
      if (dynamic_cast<XInputBox*>(w)) {
        type(typed);
        okText ? press(KEY_RETURN, KEY_RCONTROL) : press(KEY_ESCAPE);
      } else if (auto* d = dynamic_cast<XConnectionDialog*>(w)) {
        dialogs.insert(d);
        ASSERT_TRUE(d->Connection().WaitForBreakOrEnd(20000));
      } else if (auto* m = dynamic_cast<XMessageBox*>(w)) {
        if (quitInBox) return mEngine->quitRequested();
        m->mResult = boxAnswer;
        m->BreakLoop();
      } else if (kind == "XStdDialog") {
        press(KEY_ESCAPE);
      } else if (auto* f = dynamic_cast<XFileDialog*>(w)) {
        proposed = f->mName->GetText();
        f->mName->SetText(chosen.c_str());
        f->onOk();
      }
    }));
  }

  int exchanges = 0;
  std::vector<std::string> fronts;
  std::set<XWin*> dialogs;  // the connection dialogs met
  std::string typed, proposed, chosen;
  bool okText = true, quitInBox = false;
  int boxAnswer = 1;  // "mt_connectlater"
  onlinetest::ScopedByteTimeout mWait{5000};
  Online::ScopedOnlineHooks mTexts{{.textLookup = &onlinetest::FakeText}};
};

constexpr const char* kGames =
    "game 7 player1=alice player2=bob scenario=archipelago countries=cl.dat history=history.dat\n"
    "game 8 player1=alice player2=bob scenario=archipelago countries=cl.dat "
    "history=broken.dat\n"
    "game 9 player1=alice player2=bob scenario=../maps/archipelago countries=cl.dat\n";

TEST_F(LobbyActions, AGoodGameOpensOnTheGameScreenInPlaceOfTheLobby) {
  MakeStore(kGames);
  dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing"});
  // Without the front end the screen goes where the lobby was; with it, to
  // the front end's root window.
  for (const bool frontEnd : {false, true}) {
    SCOPED_TRACE(frontEnd ? "with the front end's root window" : "without a front end");
    Drive();
    const XPtr<XWin> root(frontEnd ? new XGame(0, nullptr) : nullptr);
    XBattlenetMenu* lobby = Open();
    Select(lobby, ITEM_GAME, 7);
    XPtr<XWin> keep(lobby);
    lobby->onOpenGame();
    XGameMain* screen = XGameMain::theGameMain;
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mParent.get(), frontEnd ? root.get() : mMain);
    EXPECT_FALSE(lobby->mParent) << "the lobby is gone";
    EXPECT_EQ(XWin::focused.get(), screen);
    ASSERT_NE(screen->pGameData, nullptr);
    EXPECT_EQ(screen->pGameData->game_id, 7);
    EXPECT_NE(screen->pGameData->game_type & GT_ONLINE, 0);
    EXPECT_STREQ(screen->pGameData->player->player_name, "alice");
    EXPECT_TRUE(fronts.empty()) << "no warning";
    XPtr<XWin> keepScreen(screen);
    XWin::SetFocus(nullptr);
    screen->Remove();
    screen->Invalidate();
    if (root) root->Invalidate();
  }
}

// A first turn of game 7's side (0 Alice, 1 Bob) that only ends its phases,
// ended through the store as the game screen ends it, after `first` gave
// the side's game state its own commands. The turn's bytes as sent.
std::string EndFirstTurn(int side, const std::function<void(XGameData&)>& first = {}) {
  XCountryList countries;
  EXPECT_EQ(Store::RestoreCountryList(7, countries), 1);
  XGameData game(side, "./scenarios/net/archipelago.scn", GT_ONLINE, 7, PT_HUMAN, &countries, true,
                 true);
  EXPECT_EQ(game.initialized, 1) << "side " << side;
  if (first) first(game);
  const COLOR c = game.player->color;
  for (auto [from, to] :
       {std::pair{GPH_GUERILLA, GPH_COMBAT}, std::pair{GPH_COMBAT, GPH_DEPLOYMENT},
        std::pair{GPH_DEPLOYMENT, GPH_END_TURN}})
    game.turn_history->Add(new XEndPhaseCmd(from, to, c), false, true);
  game.turn_history->Add(new XEndTurnCmd(c), false, true);
  EXPECT_EQ(game.SendTurn(), 1);
  XMemoryStream out;
  EXPECT_EQ(Store::GetOutPack(7, &out), 1);
  Store::DelOutPack(7);
  std::string bytes(static_cast<size_t>(out.Size()), '\0');
  out.Seek(0, XSEEK_BEGIN);
  out.Read(bytes.data(), static_cast<int>(bytes.size()));
  return bytes.substr(Store::OUT_PACKET_CHECK_SIZE);
}

// Game 7's history in the store.
std::string StoredHistory() {
  XMemoryStream h;
  Store::RestoreHistory(7, &h);
  std::string bytes(static_cast<size_t>(h.Size()), '\0');
  h.Seek(0, XSEEK_BEGIN);
  h.Read(bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

// The other player's turn into game 7's packet.in.
void PutTurnIn(const std::string& turn) {
  XMemoryStream content;
  content.Write(turn.data(), static_cast<int>(turn.size()));
  content.Seek(0, XSEEK_BEGIN);
  XPacket packet;
  packet.Push(&content);
  ASSERT_EQ(Store::PutInPack(7, &packet), 1);
}

// The other player's turn waits in packet.in: the game opens showing it.
TEST_F(LobbyActions, AGameOpensWithTheTurnThatWaitsForIt) {
  MakeStore(kGames);
  dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing"});
  // Alice's first turn and Bob's answer; Alice's store keeps her history and
  // Bob's turn.
  EndFirstTurn(0);
  const std::string hers = StoredHistory();
  const std::string bobs = EndFirstTurn(1);
  ASSERT_EQ(Store::RewriteHistory(7, hers.data(), static_cast<int>(hers.size())), 1);
  PutTurnIn(bobs);

  Drive();
  XBattlenetMenu* lobby = Open();
  Select(lobby, ITEM_GAME, 7);
  EXPECT_EQ(lobby->mButtonKeys[1] ? std::string(lobby->mButtonKeys[1]) : "", "lan_play");
  XPtr<XWin> keep(lobby);
  lobby->onOpenGame();
  XGameMain* screen = XGameMain::theGameMain;
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->pGameData, nullptr);
  XPtr<XWin> keepScreen(screen);
  EXPECT_EQ(screen->pGameData->turn_received, 1) << "Bob's turn is shown first";
  int bobsEnd = 0;
  for (const XBasicCmd* cmd : screen->pGameData->turn_history->hlist)
    bobsEnd +=
        cmd->GetType() == CMD_END_TURN && cmd->GetColor() == screen->pGameData->opponent->color;
  EXPECT_EQ(bobsEnd, 1);
  EXPECT_EQ(Store::GetInPack(7, nullptr), 1) << "kept until Alice's next end of turn";
  EXPECT_TRUE(fronts.empty()) << "no warning";
  XWin::SetFocus(nullptr);
  screen->Remove();
  screen->Invalidate();
}

// Bob's turn in packet.in fires one ship twice. Opened through the lobby,
// the game screen (with its info lines) plays the turn frame by frame: the
// second shot is refused, "warning_080" is shown and the game is left for
// the lobby; the frame ends there, without the controls the exit freed.
TEST_F(LobbyActions, ARefusedCommandOfTheShownTurnLeavesTheGameForTheLobby) {
  MakeStore(kGames);
  dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing"});
  const Online::ScopedOnlineHooks keepOnline{Online::installedOnlineHooks()};
  const ScopedGameScreenHooks keepScreen{installedGameScreenHooks()};
  Online::installOnline();
  // Alice's first turn sets a ship of Bob's beside hers (the game's own
  // history is not checked as a received turn is).
  uint32_t hers = 0, his = 0;
  COLOR bob = COLOR_NONE;
  EndFirstTurn(0, [&](XGameData& game) {
    bob = game.opponent->color;
    for (XUnit* u : game.all_units->units)
      if (u->color == game.player->color && !hers &&
          (u->GetType() == U_DESTROYER || u->GetType() == U_DESTROYER_A))
        hers = u->id;
    ASSERT_NE(hers, 0u);
    const XPOS at = game.GetUnit(hers)->GetPos();
    const UNIT_TYPE type = game.opponent->race == ALIENS ? U_DESTROYER_A : U_DESTROYER;
    const uint32_t id = bob == GREEN ? 4300 : 300;
    for (XPOS step :
         {XPOS(1, 1), XPOS(1, -1), XPOS(-1, 1), XPOS(-1, -1), XPOS(2, 0), XPOS(-2, 0)}) {
      const XPOS hex(at.x + step.x, at.y + step.y);
      if (!game.logic_map->IsValid(hex) || game.GetUnit(hex) ||
          game.logic_map->GetTerrain(hex.x, hex.y) != T_SEA)
        continue;
      auto* placed = new XDumbSetupCmd(type, 0, hex.x, hex.y, -1);
      placed->uid = id;
      game.turn_history->Add(placed, false, true);
      break;
    }
    ASSERT_NE(game.GetUnit(id), nullptr);
    ASSERT_TRUE(game.CanOneShootAnother(game.GetUnit(id), game.GetUnit(hers), -1, false));
    his = id;
  });
  ASSERT_NE(his, 0u);
  XMemoryStream turn;
  XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, bob).Store(&turn);
  XFireCmd(hers, his).Store(&turn);
  XFireCmd(hers, his).Store(&turn);
  XEndPhaseCmd(GPH_COMBAT, GPH_END_TURN, bob).Store(&turn);
  XEndTurnCmd(bob).Store(&turn);
  std::string bobs(static_cast<size_t>(turn.Size()), '\0');
  turn.Seek(0, XSEEK_BEGIN);
  turn.Read(bobs.data(), static_cast<int>(bobs.size()));
  PutTurnIn(bobs);
  const std::string history = StoredHistory();

  // The standard dialog is read as drawn and closed.
  std::vector<std::string> drawn;
  steps(std::vector<std::function<void()>>(40, [&] {
    XWin* w = front();
    if (!w) return;
    fronts.push_back(w->GetWindowClassName());
    uitest::drawLog().clear();
    w->onDraw();
    drawn.insert(drawn.end(), uitest::drawLog().begin(), uitest::drawLog().end());
    press(KEY_ESCAPE);
  }));
  XBattlenetMenu* lobby = Open();
  Select(lobby, ITEM_GAME, 7);
  lobby->onOpenGame();
  XGameMain* screen = XGameMain::theGameMain;
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->pGameData, nullptr);
  ASSERT_EQ(screen->pGameData->turn_received, 1) << "Bob's turn is shown";
  ASSERT_TRUE(fronts.empty());

  // The screen's frames, the screen held as a pass over the windows holds it
  // (not its controls, which the exit frees), then the queued calls.
  LogCapture log;
  for (int frame = 0; frame < 20 && !XGameMain::isExitingFromGame; ++frame) {
    const XPtr<XWin> held(screen);
    screen->Run();
    XWin::RunGUIOnce();
  }
  EXPECT_EQ(XGameMain::isExitingFromGame, 1) << "the game is left";
  EXPECT_TRUE(log.Has("the unit has fired this turn"));
  EXPECT_EQ(fronts, std::vector<std::string>{"XStdDialog"});
  const std::string warning = XWin::GetString("warning_080");
  EXPECT_NE(
      std::find_if(drawn.begin(), drawn.end(),
                   [&](const std::string& l) { return l.find(warning) != std::string::npos; }),
      drawn.end())
      << "\"warning_080\" is shown";
  for (int frame = 0; frame < 3; ++frame) XWin::RunGUI();
  EXPECT_EQ(XGameMain::theGameMain, nullptr) << "the game screen is gone";
  int lobbies = 0;
  for (const auto& child : mMain->mChildren)
    lobbies += dynamic_cast<XBattlenetMenu*>(child.get()) != nullptr;
  EXPECT_EQ(lobbies, 1) << "the lobby is back";
  EXPECT_EQ(StoredHistory(), history) << "the stored history is unchanged";
}

// After an online game the game screen opens the lobby through the seam
// start-up installs: a new lobby beside the game screen, in the mode given.
TEST_F(LobbyActions, TheGameScreenOpensTheLobbyThroughTheInstalledSeam) {
  MakeStore(kGames);
  const Online::ScopedOnlineHooks keepOnline{Online::installedOnlineHooks()};
  const ScopedRulesHooks keepRules{installedRulesHooks()};
  const ScopedGameScreenHooks keepScreen{installedGameScreenHooks()};
  Online::installOnline();
  auto* game = new XGameMain;
  mMain->Add(game, false);
  Drive();
  OnlineSeam().OpenLobby(3);
  EXPECT_EQ(fronts, std::vector<std::string>{"XMessageBox"}) << "mode 3 asks first";
  EXPECT_EQ(exchanges, 0) << "\"mt_connectlater\"";
  XBattlenetMenu* lobby = nullptr;
  for (const auto& child : mMain->mChildren)
    if (auto* l = dynamic_cast<XBattlenetMenu*>(child.get())) lobby = l;
  ASSERT_NE(lobby, nullptr) << "the lobby hangs where the game screen does";
  EXPECT_EQ(lobby->mList->Count(), 3);
}

// The local store as the rules see it, whose record read throws, as a
// failed allocation would.
class ThrowingStore final : public Windows::XClientStorage {
 public:
  explicit ThrowingStore(Windows::XClientStorage* real) : mReal(real) {}
  bool RestoreGR(int, GAME_RECORD*) override { throw std::bad_alloc(); }
  int RestoreHistory(int id, XStream* out) override { return mReal->RestoreHistory(id, out); }
  int GetInPack(int id, XPacket* p) override { return mReal->GetInPack(id, p); }
  int DelInPack(int id) override { return mReal->DelInPack(id); }
  int GetOutPack(int id, XStream* out) override { return mReal->GetOutPack(id, out); }
  int PutOutPack(int id, XStream* in) override { return mReal->PutOutPack(id, in); }
  int StoreTurn(int id, XStream* in) override { return mReal->StoreTurn(id, in); }
  bool StoreGR(int id, const GAME_RECORD* r) override { return mReal->StoreGR(id, r); }
  bool GetPlayerInfo(const char* name, std::string& rank) override {
    return mReal->GetPlayerInfo(name, rank);
  }

 private:
  Windows::XClientStorage* mReal;
};

TEST_F(LobbyActions, AnExceptionWhileOpeningIsLoggedAndTheLobbyStays) {
  MakeStore(kGames);
  ThrowingStore failing(GetClientStorage());
  RulesHooks rules = installedRulesHooks();
  rules.clientStorage = Quarn::hookTo<Windows::XClientStorage>(&failing);
  ScopedRulesHooks keepRules(std::move(rules));
  Drive();
  XBattlenetMenu* lobby = Open();
  Select(lobby, ITEM_GAME, 7);
  LogCapture log;
  lobby->onOpenGame();
  EXPECT_TRUE(log.Has("The Game [7] Appear to be broken and should be Repaired!"));
  EXPECT_EQ(fronts, std::vector<std::string>{"XStdDialog"});
  EXPECT_EQ(lobby->mParent.get(), mMain) << "the lobby stays";
  EXPECT_EQ(XGameMain::theGameMain, nullptr) << "no game screen is left";
}

// The refresh of the "lan_send" button: one connection dialog with the
// loopback server; the lobby lists what the server answered.
TEST_F(LobbyActions, TheRefreshRunsThroughTheConnectionDialog) {
  ASSERT_TRUE(Serve({}, "challenge 30 player1=bob player2=alice scenario=archipelago flags=2\n"));
  MakeStore("message id=5 peer=bob text=\"Hello\"\n");
  XBattlenetMenu::exchange = nullptr;
  boxAnswer = 0;
  Drive();
  XBattlenetMenu* lobby = Open();
  ASSERT_EQ(lobby->mList->Count(), 1);
  lobby->onRefresh();
  ASSERT_FALSE(fronts.empty());
  EXPECT_EQ(fronts.front(), "XConnectionDialog");
  EXPECT_EQ(dialogs.size(), 1u) << "the whole exchange goes through one dialog";
  const std::vector<int> sent = mServer.Requests();
  for (int code : {Online::REQ_CHALLENGES, Online::REQ_MESSAGES, Online::REQ_ACCOUNT_STATE})
    EXPECT_NE(std::find(sent.begin(), sent.end(), code), sent.end()) << code;
  EXPECT_EQ(enVelkorProfile::GetInt("network", "was_error", -1), 0);
  bool listed = false;
  for (const auto& i : lobby->mList->mItems) {
    const auto* item = static_cast<XAvailGameCtrlItem*>(i.get());
    listed = listed || (item->kind == ITEM_CHALLENGE && item->challenge.challenge_id == 30);
  }
  EXPECT_TRUE(listed) << "the server's challenge is listed";
  for (const auto& child : mMain->mChildren)
    EXPECT_EQ(dynamic_cast<XConnectionDialog*>(child.get()), nullptr) << "the dialog is gone";
}

TEST_F(LobbyActions, AGameThatCannotBeBuiltShowsTheWarningAndTheLobbyStays) {
  MakeStore(kGames);
  for (uint32_t id : {8u, 9u}) {
    SCOPED_TRACE(id);
    fronts.clear();
    Drive();
    XBattlenetMenu* lobby = Open();
    Select(lobby, ITEM_GAME, id);
    lobby->onOpenGame();
    EXPECT_EQ(fronts, std::vector<std::string>{"XStdDialog"});
    EXPECT_EQ(lobby->mParent.get(), mMain) << "the lobby stays";
    EXPECT_EQ(XGameMain::theGameMain, nullptr) << "no game screen is left";
    lobby->Remove();
  }
}

TEST_F(LobbyActions, AGameWithATurnWaitingToBeSentDoesNotOpen) {
  { std::ofstream("turn.dat", std::ios::binary) << "turn"; }
  MakeStore(std::string(kGames) +
            "game 10 player1=alice player2=bob scenario=archipelago countries=cl.dat "
            "out=turn.dat\n");
  Drive();
  XBattlenetMenu* lobby = Open();
  Select(lobby, ITEM_GAME, 10);
  lobby->onOpenGame();
  EXPECT_EQ(XGameMain::theGameMain, nullptr);
  EXPECT_EQ(lobby->mParent.get(), mMain);
}

TEST_F(LobbyActions, ASavedReplayStaysInTheFolderAndPlaysOnTheGameScreen) {
  MakeStore(std::string(kGames) +
            "game 11 player1=alice player2=bob scenario=archipelago countries=cl.dat "
            "history=history.dat turns1=4 turns2=3 result1=4 result2=2\n");
  chosen = "../outside";
  Drive();
  XBattlenetMenu* lobby = Open(BMS_FINISHED);
  Select(lobby, ITEM_GAME, 11);
  lobby->onCreateReplay();
  EXPECT_EQ(fronts, std::vector<std::string>{"XFileDialog"});
  EXPECT_NE(proposed.find("11-"), std::string::npos) << proposed;
  EXPECT_NE(proposed.find("-alice(L)-bob(W)-4.rep"), std::string::npos) << proposed;
  EXPECT_FALSE(fs::exists("outside.rep"));
  ASSERT_TRUE(fs::exists("replays/outside.rep"));
  EXPECT_EQ(XWin::focused.get(), lobby);

  XGameMain* s = newScreen();
  std::string path = "replays/outside.rep";
  s->ShowReplay(path.data());
  ASSERT_NE(s->pGameData, nullptr) << "the game screen reads the replay";
  EXPECT_NE(s->pGameData->game_type & GT_REPLAY, 0);
  EXPECT_STREQ(s->mReplayName1, "alice");
  EXPECT_STREQ(s->mReplayName2, "bob");
}

TEST_F(LobbyActions, RejectWithOkOrCancelAndAReplySentAtOnce) {
  ASSERT_TRUE(Serve());
  MakeStore(
      "challenge id=30 player1=bob player2=alice scenario=archipelago flags=2\n"
      "challenge id=31 player1=bob player2=alice scenario=archipelago flags=2\n"
      "message id=5 peer=bob text=\"Hello\"\n"
      "message id=6 peer=bob text=\"Again\"\n");
  XBattlenetMenu* lobby = Open();

  // OK: rejected with the reason, then "connect later": no exchange.
  typed = "too busy";
  Drive();
  Select(lobby, ITEM_CHALLENGE, 30);
  lobby->onRejectChallenge();
  EXPECT_EQ(fronts, (std::vector<std::string>{"XInputBox", "XMessageBox"}));
  CHALLENGE3_RECORD c = onlinetest::StoredChallenge(30);
  EXPECT_EQ(c.pending, CHALLENGE3_RECORD::PENDING_CHANGED);
  // The first seat's agreement stays; the player's (second) seat rejects.
  EXPECT_EQ(c.flags, CHALLENGE3_RECORD::FLAG_FIRST_AGREED | CHALLENGE3_RECORD::FLAG_REJECTED);
  EXPECT_STREQ(c.note, "too busy");
  EXPECT_EQ(exchanges, 0);

  // Cancel: unchanged, no question.
  fronts.clear();
  okText = false;
  Drive();
  Select(lobby, ITEM_CHALLENGE, 31);
  lobby->onRejectChallenge();
  EXPECT_EQ(fronts, std::vector<std::string>{"XInputBox"});
  c = onlinetest::StoredChallenge(31);
  EXPECT_EQ(c.pending, 0);
  EXPECT_EQ(c.flags, 2);

  // A reply goes out at once as request 61; the message is discarded.
  mServer.ClearRequests();
  fronts.clear();
  okText = true;
  typed = "see you";
  Drive();
  Select(lobby, ITEM_MESSAGE, 5);
  lobby->onReplyMessage();
  const std::vector<int> sent = mServer.Requests();
  EXPECT_NE(std::find(sent.begin(), sent.end(), Online::REQ_SEND_MESSAGE), sent.end());
  EXPECT_EQ(StoredMessages(), 1u);

  // Cancelling a reply sends nothing and still discards the message.
  mServer.ClearRequests();
  okText = false;
  Drive();
  Select(lobby, ITEM_MESSAGE, 6);
  lobby->onReplyMessage();
  EXPECT_TRUE(mServer.Requests().empty());
  EXPECT_EQ(StoredMessages(), 0u);
  EXPECT_EQ(exchanges, 0);
}

TEST_F(LobbyActions, AQuestionEndedByAQuitStartsNoRefresh) {
  MakeStore("challenge id=30 player1=bob player2=alice scenario=archipelago flags=2\n");
  XBattlenetMenu* lobby = Open();
  typed = "no";
  quitInBox = true;
  Drive();
  Select(lobby, ITEM_CHALLENGE, 30);
  lobby->onRejectChallenge();
  EXPECT_EQ(fronts, (std::vector<std::string>{"XInputBox", "XMessageBox"}));
  EXPECT_EQ(exchanges, 0) << "the quit is no \"connect now\"";
  EXPECT_EQ(onlinetest::StoredChallenge(30).pending, CHALLENGE3_RECORD::PENDING_CHANGED);
}

}  // namespace
