// The phase machine and the hand-over of the turn: a whole turn against a
// recording computer player, the end handlers' refusals, the disclose
// phase's re-entry, and the online hand-over the store refuses.
#include <algorithm>
#include <functional>

#include "gamescreen_fixture.h"
#include "logcapture.h"
#include "rules/game/phasecmds.h"
#include "screen_driver.h"

namespace gamescreentest {
namespace {

// The take-backs and the save are later work: here their calls are kept.
class TurnScreen : public XGameMain {
 public:
  EN_EFFECT_TYPE MakeSound(EN_EFFECT_TYPE effect) override {
    sounds.push_back(static_cast<int>(effect));
    return effect;
  }
  using XGameMain::MakeSound;
  int SaveGame(char* name) override {
    saves.emplace_back(name);
    return 1;
  }
  std::vector<int> sounds;
  std::vector<std::string> saves;
};

// A computer player that ends its turn at once (end of phase 2 -> 6, end of
// turn) and runs a hook on the screen's game before.
class RecordingAI : public XAITemplate {
 public:
  explicit RecordingAI(XGameData* own) : mOwn(own) {}
  void MakeMove() override {
    ++moves;
    if (before) before();
    XHistory turn(mOwn);
    turn.Add(new XEndPhaseCmd(GPH_COMBAT, GPH_END_TURN, mOwn->player->color), false, true);
    turn.Add(new XEndTurnCmd(mOwn->player->color), false, true);
    XGameData::pBuffer->Clear();
    XGameData::pBuffer->Seek(0, XSEEK_BEGIN);
    turn.Store(XGameData::pBuffer);
    XGameData::bTurnMade = 1;
  }
  int moves = 0;
  std::function<void()> before;

 private:
  XGameData* mOwn;
};

struct Recorded {
  uint32_t type;
  int from, to;
  bool operator==(const Recorded&) const = default;
};

std::vector<Recorded> commandsOf(const XHistory& h) {
  std::vector<Recorded> out;
  for (XBasicCmd* c : h.hlist) {
    if (auto* p = dynamic_cast<XEndPhaseCmd*>(c))
      out.push_back({c->GetType(), p->ended_phase, p->new_phase});
    else
      out.push_back({c->GetType(), 0, 0});
  }
  return out;
}

class GameScreenTurn : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing"});
    // Every dialog still shown is answered with its default button.
    mEngine->onPass = [this] {
      if (front()) {
        ++answered;
        press(KEY_RETURN);
      }
      if (answered > 200) mEngine->quitRequested();
    };
  }
  void TearDown() override {
    if (turnScreen) turnScreen->Invalidate();
    turnScreen = nullptr;
    GameScreenTest::TearDown();
  }
  TurnScreen* newTurnScreen(std::unique_ptr<XGameData> game) {
    turnScreen = new TurnScreen;
    turnScreen->pGameData = game.release();
    return turnScreen;
  }
  // Borduria (id 2) attacked by GREEN with guerrilla money: RED must set up
  // guerrillas there.
  static void attackBorduria(XGameData& game) {
    XCountry* b = game.GetCountry(2u);
    b->colAttackedBy = GREEN;
    b->am.amGuerilla = 40;
  }
  // Frames until the shown turn has been played back.
  void playBack() {
    for (int i = 0; i < 50 && turnScreen->pGameData->game_phase == GPH_SHOW_MOVEMENT; ++i)
      turnScreen->Run();
  }

  // What the right panel's end button does: the end handler of the phase.
  static int endPhase(XGameMain& s) { return DriverFrontEnd::EndPhase(s); }

  TurnScreen* turnScreen = nullptr;
  int answered = 0;
};

TEST_F(GameScreenTurn, AWholeTurnAgainstTheComputerComesBackToGuerrilla) {
  auto game = twoLands(GPH_GUERILLA);
  attackBorduria(*game);
  // A tank of each side: combat is played, and asks about the tank that
  // can still fire (its default answer is not to fire).
  ASSERT_NE(Tools::PlaceUnit(*game, U_TANK_A, {2, 4}), nullptr);
  ASSERT_NE(Tools::PlaceUnit(*game, U_TANK, {6, 4}), nullptr);
  // Borduria is a hidden ally: the disclose phase is played.
  game->GetCountry(2u)->colSecretAlly = RED;
  game->GetCountry(2u)->am.amContribution = 50;
  auto other = twoLands(GPH_END_TURN, HUMANS);
  RecordingAI ai(other.get());
  TurnScreen* s = newTurnScreen(std::move(game));
  s->pAI = &ai;
  XGameData* gd = s->pGameData;
  ai.before = [&] {
    // The computer plays after this side's turn left this turn's history.
    EXPECT_TRUE(gd->turn_history->hlist.empty());
    attackBorduria(*gd);
  };

  s->onBeginGuerilla();
  ASSERT_EQ(gd->game_phase, GPH_GUERILLA);
  std::vector<int> phases = {gd->game_phase};
  for (int i = 0; i < 8 && gd->game_phase != GPH_SHOW_MOVEMENT; ++i) {
    if (gd->game_phase == GPH_DISCLOSE) {
      // The scenario wants an ally disclosed: the end is refused until the
      // player clicks the hidden ally and confirms.
      EXPECT_EQ(endPhase(*s), 0);
      EXPECT_EQ(gd->game_phase, GPH_DISCLOSE);
      s->HandlePhase_Disclose(6, 2, 0);
      EXPECT_TRUE(gd->GetCountry(2u)->isDisclosed());
      gd->GetCountry(2u)->am.amDisclosure = 0;  // nothing left to place there
    }
    ASSERT_EQ(endPhase(*s), 1) << "phase " << gd->game_phase;
    phases.push_back(gd->game_phase);
  }
  EXPECT_EQ(phases, (std::vector<int>{1, 2, 4, 7}))
      << "no revenue to spend: deployment ends by itself";
  EXPECT_EQ(s->sounds, (std::vector<int>{750, 734, 738, 593}));  // the last: the disclosure
  EXPECT_EQ(ai.moves, 1);
  EXPECT_EQ(s->saves, std::vector<std::string>{".\\savegame\\autosave.svg"});
  // Own turn in the game's history; the entry into guerrilla from the saved
  // phase 1 is recorded as 1 -> 1.
  EXPECT_EQ(commandsOf(*gd->history), (std::vector<Recorded>{{CMD_END_PHASE, 1, 1},
                                                             {CMD_END_PHASE, 1, 2},
                                                             {CMD_END_PHASE, 2, 5},
                                                             {CMD_END_PHASE, 5, 4},
                                                             {CMD_DISCLOSE_COUNTRY, 0, 0},
                                                             {CMD_END_PHASE, 4, 6},
                                                             {CMD_END_TURN, 0, 0}}));
  // This turn's history: the second end of phase recorded after the
  // hand-over, then the computer's turn, shown from its start.
  EXPECT_EQ(
      commandsOf(*gd->turn_history),
      (std::vector<Recorded>{{CMD_END_PHASE, 4, 6}, {CMD_END_PHASE, 2, 6}, {CMD_END_TURN, 0, 0}}));
  EXPECT_TRUE(gd->turn_history->IsAtBegin());

  playBack();
  EXPECT_EQ(gd->game_phase, GPH_GUERILLA);
  EXPECT_EQ(commandsOf(*gd->turn_history), (std::vector<Recorded>{{CMD_END_PHASE, 7, 1}}));
  EXPECT_EQ(commandsOf(*gd->history).size(), 10u);  // the own turn, then the shown one
  s->pAI = nullptr;
}

TEST_F(GameScreenTurn, TheSidesOwnCountryEventsAreShownBeforeTheOtherSidesTurn) {
  // The last orders of the turn queued their events, and the end was asked
  // before a frame showed them: Arcadia freed of its last enemy, and
  // Borduria, GREEN's hidden ally, attacked by RED.
  LogCapture log;
  auto game = twoLands(GPH_DEPLOYMENT);
  // A tank a side: the next own turn waits in its combat phase.
  ASSERT_NE(Tools::PlaceUnit(*game, U_TANK_A, {2, 4}), nullptr);
  ASSERT_NE(Tools::PlaceUnit(*game, U_TANK, {6, 4}), nullptr);
  XCountry* b = game->GetCountry(2u);
  b->colSecretAlly = GREEN;
  b->colAttackedBy = RED;
  auto other = twoLands(GPH_END_TURN, HUMANS);
  RecordingAI ai(other.get());
  TurnScreen* s = newTurnScreen(std::move(game));
  s->pAI = &ai;
  XGameData* gd = s->pGameData;
  s->UpdateCountry({.event = CE_LIBERATED, .cid = 1});
  s->UpdateCountry({.event = CE_ATTACKED, .cid = 2});

  ASSERT_EQ(s->onBeginEndTurn(), 1);
  EXPECT_EQ(gd->game_phase, GPH_SHOW_MOVEMENT);
  EXPECT_TRUE(s->mCountryEvents.empty()) << "shown in the side's own turn";
  // Freed: its sound; attacked by this side: nothing to tell.
  EXPECT_EQ(s->sounds, std::vector<int>{666});
  playBack();
  EXPECT_EQ(gd->game_phase, GPH_COMBAT);
  EXPECT_EQ(std::count(s->sounds.begin(), s->sounds.end(), 673), 0)
      << "nothing read as the other side's";
  for (const std::string& line : LogCapture::Lines())
    EXPECT_EQ(line.find("[assert]"), std::string::npos) << line;
  s->pAI = nullptr;
}
}  // namespace
}  // namespace gamescreentest

namespace gamescreentest {
namespace {

TEST_F(GameScreenTurn, ARefusedOnlineHandOverKeepsThePhaseAndRecordsNothingTwice) {
  // No local store of online games: SendTurn fails.
  auto game = twoLands(GPH_DISCLOSE, ALIENS, GT_ONLINE);
  TurnScreen* s = newTurnScreen(std::move(game));
  XGameData* gd = s->pGameData;
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    answered = 0;
    EXPECT_EQ(s->onBeginEndTurn(), 0);
    EXPECT_EQ(gd->game_phase, GPH_DISCLOSE);
    EXPECT_EQ(answered, 1) << "the failure is shown";
    EXPECT_EQ(commandsOf(*gd->turn_history),
              (std::vector<Recorded>{{CMD_END_PHASE, 4, 6}, {CMD_END_TURN, 0, 0}}));
    EXPECT_TRUE(s->saves.empty()) << "no autosave online";
    EXPECT_EQ(XGameMain::isExitingFromGame, 0);
  }
}

}  // namespace
}  // namespace gamescreentest
