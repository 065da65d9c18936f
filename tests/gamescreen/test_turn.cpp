// The phase machine and the hand-over of the turn: a whole turn against a
// recording computer player, the end handlers' refusals, the disclose
// phase's help line against what its end does, and the online hand-over the
// store refuses.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gamescreen/textformat.h"
#include "gamescreen_fixture.h"
#include "logcapture.h"
#include "rules/board/country.h"
#include "rules/game/phasecmds.h"
#include "rules/game/scenario.h"
#include "screen_driver.h"
#include "ui/dialogs/stddialog.h"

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

// The disclose phase on kTwoLands for RED, with a purchase control whose
// chosen country the driver's front end keeps, and the standard dialogs
// shown recorded by type (each answered with its default button).
class GameScreenDisclose : public GameScreenTurn {
 protected:
  void SetUp() override {
    GameScreenTurn::SetUp();
    useFrontEnd(&fe);
    mEngine->onPass = [this] {
      if (auto* d = dynamic_cast<XStdDialog*>(front())) {
        dialogs.push_back(d->mInfo->type);
        mores.push_back(d->mMore ? d->mMore : "");
        texts.push_back(dialogText(d));
      }
      if (front()) press(KEY_RETURN);
    };
  }
  TurnScreen* discloseScreen(std::unique_ptr<XGameData> game) {
    TurnScreen* s = newTurnScreen(std::move(game));
    s->mPurchase = new XWin;
    return s;
  }

  DriverFrontEnd fe;
  std::vector<int> dialogs;
  std::vector<std::string> mores;
  std::vector<std::string> texts;
};

TEST_F(GameScreenDisclose, TheHelpLineTellsWhatTheEndOfThePhaseDoes) {
  struct Case {
    const char* name;
    int hidden = 0;          // hidden allies of the side: Borduria, then Arcadia
    int revealed = -1;       // Arcadia revealed this turn, with this money left
    int quota = 1;           // allies the turn allows to reveal
    bool obligatory = true;  // the first turn asks for them
    bool later = false;      // a turn after the side's first
    unsigned chosen = 0;     // the country chosen in the purchase control
    std::vector<std::string> keys = {};
    bool ends = false;
    int dialog = -1;                      // the standard dialog the end shows (-1: none)
    const char* text = "";                // its text's key, when the caller gives it
    unsigned holder = 0;                  // the country chosen after a refused end
    std::vector<std::string> after = {};  // the line after it, when not keys
    UNIT_TYPE type = U_EMPTY;             // the purchase control's unit type (U_EMPTY: none)
    UNIT_TYPE offered = U_EMPTY;          // its type after a refused end, when it changes
  };
  const Case cases[] = {
      {.name = "first turn, the ally still to reveal",
       .hidden = 1,
       .keys = {"bhelp_016"},
       .dialog = 10},
      {.name = "first turn, two allies still to reveal",
       .hidden = 2,
       .quota = 2,
       .keys = {"bhelp_017"},
       .dialog = 11},
      // The turn asks for two, but the side has one secret ally left: the
      // end asks for the one.
      {.name = "first turn, fewer allies than the quota",
       .hidden = 1,
       .quota = 2,
       .keys = {"bhelp_016"},
       .dialog = 10},
      {.name = "first turn, revealing is not asked for",
       .hidden = 1,
       .obligatory = false,
       .keys = {"bhelp_016"},
       .ends = true},
      {.name = "first turn, the ally revealed and its money spent",
       .revealed = 0,
       .keys = {"bhelp_019"},
       .ends = true},
      // The revealed ally with money left is chosen (the game chooses it
      // wherever the state changes): the line tells to spend its money, and
      // the refused end says so too.
      {.name = "first turn, the revealed ally still has money",
       .revealed = 5,
       .chosen = 1,
       .keys = {"bhelp_012", "bhelp_015"},
       .dialog = 11,
       .text = "warning_063",
       .holder = 1},
      {.name = "later turn, the revealed ally still has money",
       .revealed = 5,
       .later = true,
       .chosen = 1,
       .keys = {"bhelp_012", "bhelp_015"},
       .dialog = 11,
       .text = "warning_063",
       .holder = 1},
      // The control's heavy bot costs more than the two coins left: the
      // refused end offers the cheapest type the money buys.
      {.name = "first turn, the chosen type costs more than the money left",
       .revealed = 2,
       .chosen = 1,
       .keys = {"bhelp_012", "bhelp_015"},
       .dialog = 11,
       .text = "warning_063",
       .holder = 1,
       .type = U_HBOT_A,
       .offered = U_LBOT_A},
      {.name = "later turn, the chosen type costs more than the money left",
       .revealed = 2,
       .later = true,
       .chosen = 1,
       .keys = {"bhelp_012", "bhelp_015"},
       .dialog = 11,
       .text = "warning_063",
       .holder = 1,
       .type = U_HBOT_A,
       .offered = U_LBOT_A},
      // Another ally is still to reveal: its money first, then the next.
      {.name = "first turn, one ally revealed with money left and one to reveal",
       .hidden = 1,
       .revealed = 5,
       .quota = 2,
       .chosen = 1,
       .keys = {"bhelp_012", "bhelp_015", "bhelp_030"},
       .dialog = 11,
       .text = "warning_062",
       .holder = 1},
      {.name = "first turn, one ally revealed and spent, one to reveal",
       .hidden = 1,
       .revealed = 0,
       .quota = 2,
       .keys = {"bhelp_016"},
       .dialog = 11,
       .text = "warning_014"},
      // Not chosen (as no play leaves it): the end chooses it.
      {.name = "the end chooses the revealed ally with money left",
       .revealed = 5,
       .dialog = 11,
       .text = "warning_063",
       .holder = 1,
       .after = {"bhelp_012", "bhelp_015"}},
      {.name = "later turn, a secret ally left",
       .hidden = 1,
       .later = true,
       .keys = {"bhelp_018"},
       .ends = true},
      {.name = "nothing to reveal", .keys = {"bhelp_019"}, .ends = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto game = twoLands(GPH_DISCLOSE);
    const COLOR mine = game->player->color;
    if (c.later) {
      game->turn_history->Add(new XEndTurnCmd(mine), false, true);
      game->history->TakeAll(*game->turn_history);
    }
    ASSERT_EQ(game->GetTurnNumber(), c.later ? 1 : 0);
    for (int i = 0; i < c.hidden; ++i) {
      XCountry* ally = game->GetCountry(2u - static_cast<unsigned>(i));
      ally->colSecretAlly = mine;
      ally->bDisclosed = 0;
    }
    if (c.revealed >= 0) {
      XCountry* a = game->GetCountry(1u);
      a->colSecretAlly = mine;
      a->bDisclosed = a->bDisclosedThisTurn = 1;
      a->am.amDisclosure = c.revealed;
      game->disclosed_this_turn = 1;
    }
    game->scenario->nDiscloseFirst = game->scenario->nDiscloseFurther = c.quota;
    game->scenario->bDiscloseObligatory = c.obligatory;
    auto other = twoLands(GPH_END_TURN, HUMANS);
    RecordingAI ai(other.get());
    TurnScreen* s = discloseScreen(std::move(game));
    s->pAI = &ai;
    XGameData* gd = s->pGameData;
    fe.country = c.chosen;
    fe.unit = c.type == U_EMPTY ? nullptr : &_units_data[c.type];
    dialogs.clear();
    texts.clear();

    s->UpdateHelpMessage();
    if (c.after.empty()) EXPECT_EQ(shownHelp(*s), helpTexts(c.keys));
    EXPECT_EQ(endPhase(*s), c.ends ? 1 : 0);
    EXPECT_EQ(gd->game_phase != GPH_DISCLOSE, c.ends);
    EXPECT_EQ(dialogs, c.dialog < 0 ? std::vector<int>{} : std::vector<int>{c.dialog});
    const std::string name = gd->GetCountry(1u)->GetName();
    if (std::string(c.text) == "warning_014")
      EXPECT_EQ(texts, (std::vector<std::string>{FormatText(c.text, "dd", 2, 1)}));
    else if (*c.text)
      EXPECT_EQ(texts, (std::vector<std::string>{FormatText(c.text, "s", name.c_str())}));
    if (!c.ends) {
      EXPECT_EQ(fe.country, c.holder);
      if (c.offered != U_EMPTY) EXPECT_EQ(fe.unit, &_units_data[c.offered]);
      // The line after the refusal still tells what the phase waits for.
      EXPECT_EQ(shownHelp(*s), helpTexts(c.after.empty() ? c.keys : c.after));
    }
    // A line that offers Space to end the phase is kept by the end.
    const auto offersEnd = [&c] {
      for (const std::string& k : c.keys)
        if (k == "bhelp_018" || k == "bhelp_019") return true;
      return false;
    };
    if (offersEnd()) {
      EXPECT_TRUE(c.ends);
    }
    s->pAI = nullptr;
    s->Invalidate();
    turnScreen = nullptr;
  }
}

TEST_F(GameScreenDisclose, ThePhaseEnteredFromDeploymentShowsItsOwnLine) {
  // The purchases of the deployment were in Arcadia; Borduria is RED's
  // secret ally, and the phase's dialogs are off.
  auto game = twoLands(GPH_DEPLOYMENT);
  game->GetCountry(2u)->colSecretAlly = game->player->color;
  game->GetCountry(2u)->bDisclosed = 0;
  TurnScreen* s = discloseScreen(std::move(game));
  fe.country = 1;
  ASSERT_EQ(s->onEndDeployment(), 1);
  ASSERT_EQ(s->pGameData->game_phase, GPH_DISCLOSE);
  EXPECT_EQ(fe.country, 0u);
  EXPECT_EQ(shownHelp(*s), helpTexts({"bhelp_016"}));
}

// The first disclose phase's question tells how many allies the turn asks
// for or allows (the scenario's count, at most the hidden allies left); one
// ally has words of its own.
TEST_F(GameScreenDisclose, TheFirstQuestionCountsTheAlliesTheTurnMayDisclose) {
  struct Case {
    int hidden;       // the side's secret allies: Borduria, then Arcadia
    bool obligatory;  // the first turn asks for them
    const char* more;
  };
  for (const Case& c : {
           Case{1, true,
                "Reveal one secret ally this turn: click it on the map. The disclose phase cannot "
                "end before it is revealed. Show allies points the camera at each secret ally you "
                "have."},
           Case{2, true,
                "Reveal 2 secret allies this turn: click each on the map. The disclose phase "
                "cannot end before they are revealed. Show allies points the camera at each of "
                "them."},
           Case{1, false,
                "You may reveal one secret ally this turn: click it on the map, or end the "
                "disclose phase. Show allies points the camera at each secret ally you have."},
           Case{2, false,
                "You may reveal up to 2 secret allies this turn: click one on the map, or end "
                "the disclose phase. Show allies points the camera at each of them."},
       }) {
    SCOPED_TRACE(std::to_string(c.hidden) + (c.obligatory ? " asked for" : " allowed"));
    auto game = twoLands(GPH_DEPLOYMENT);
    for (int i = 0; i < c.hidden; ++i) {
      XCountry* ally = game->GetCountry(2u - static_cast<unsigned>(i));
      ally->colSecretAlly = game->player->color;
      ally->bDisclosed = 0;
    }
    ASSERT_NE(game->scenario, nullptr);
    game->scenario->nDiscloseFirst = 3;
    game->scenario->bDiscloseObligatory = c.obligatory;
    ASSERT_EQ(game->GetTurnNumber(), 0);
    TurnScreen* s = discloseScreen(std::move(game));
    enVelkorProfile::WriteInt("dialogs", "ShowPhase", 1);
    dialogs.clear();
    mores.clear();
    s->onBeginDisclose();
    EXPECT_EQ(dialogs, std::vector<int>{25});
    EXPECT_EQ(mores, std::vector<std::string>{c.more});
    s->Invalidate();
    turnScreen = nullptr;
  }
}

TEST_F(GameScreenTurn, ARefusedOnlineHandOverKeepsThePhaseAndRecordsNothingTwice) {
  // No local store of online games: SendTurn fails.
  auto game = twoLands(GPH_DISCLOSE, ALIENS, GT_ONLINE);
  TurnScreen* s = newTurnScreen(std::move(game));
  XGameData* gd = s->pGameData;
  std::vector<std::string> texts;
  mEngine->onPass = [&] {
    if (!front()) return;
    texts.push_back(dialogText(front()));
    press(KEY_RETURN);
  };
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    texts.clear();
    EXPECT_EQ(s->onBeginEndTurn(), 0);
    EXPECT_EQ(gd->game_phase, GPH_DISCLOSE);
    EXPECT_EQ(texts, std::vector<std::string>{XWin::GetString("warning_082")})
        << "the failure is shown";
    EXPECT_EQ(commandsOf(*gd->turn_history),
              (std::vector<Recorded>{{CMD_END_PHASE, 4, 6}, {CMD_END_TURN, 0, 0}}));
    EXPECT_TRUE(s->saves.empty()) << "no autosave online";
    EXPECT_EQ(XGameMain::isExitingFromGame, 0);
  }
  mEngine->onPass = nullptr;
}

}  // namespace
}  // namespace gamescreentest
