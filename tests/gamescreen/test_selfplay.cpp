// Whole games through the real screen: the plain player of the screen
// driver plays the demo scenario's side by clicks and keys against the
// screen's computer opponent, for ten turns, the same for the same seed;
// and hot seat, where each side keeps its own camera.
#include <boost/intrusive_ptr.hpp>
#include <cstring>
#include <vector>

#include "ai/core/airandom.h"
#include "ai/turn/xgamemaker.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen_fixture.h"
#include "lib/gamedump.h"
#include "logcapture.h"
#include "rules/game/phasecmds.h"
#include "scene/camera/camera.h"
#include "screen_driver.h"

namespace gamescreentest {
namespace {

// The autosave is asked for; its writer is not the screen's business here.
class PlayScreen : public XGameMain {
 public:
  int SaveGame(char* name) override {
    saves.emplace_back(name);
    return 1;
  }
  std::vector<std::string> saves;
};

// A camera transform high above the hex field at (x, z), as 16 floats.
std::vector<float> Place(float x, float z) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, 800.0f, z);
  const auto* f = reinterpret_cast<const float*>(&m);
  return {f, f + 16};
}
void LookFrom(enCamera& camera, const std::vector<float>& place) {
  D3DXMATRIX m(place.data());
  camera.setLocalTransform(&m);
}
std::vector<float> CameraNow(enCamera& camera) {
  D3DXMATRIX m;
  camera.getWorldTransform(&m);
  const auto* f = reinterpret_cast<const float*>(&m);
  return {f, f + 16};
}

class GameScreenSelfPlay : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    useFrontEnd(&fe);
    // Every dialog is answered with its default button.
    mEngine->onPass = [this] {
      if (front()) press(KEY_RETURN);
    };
  }
  void TearDown() override {
    if (mPlay) mPlay->Invalidate();
    GameScreenTest::TearDown();
  }

  struct Played {
    int turns = 0;
    int clicks = 0;
    int saves = 0;
    std::string dump;
    std::map<uint32_t, int> orders;  // the orders the clicks gave, by type
  };
  // The demo scenario for the human side, `turns` turns of it.
  Played play(int turns, uint64_t seed) {
    aiRandom::Seed(seed);
    XGameData* person = nullptr;
    XGameData* computer = nullptr;
    XGameMaker::CreateGame(person, computer, GT_SCENARIO, "scenarios/twinisles.scn", HUMANS, true,
                           nullptr);
    EXPECT_TRUE(person && computer);
    Played out;
    if (!person || !computer) return out;
    auto* s = new PlayScreen;
    mPlay = s;
    s->SetupGame(person, computer);
    s->RunGame();
    ScreenDriver driver(s);
    driver.frontEnd = &fe;
    out.turns = driver.PlayTurns(turns);
    EXPECT_EQ(out.turns, turns) << driver.stuck << ", turn " << out.turns;
    out.clicks = driver.clicks;
    out.dump = Tools::DumpGame(*s->pGameData);
    // The start of play keeps the game for the objectives; then an autosave
    // ends every own turn.
    EXPECT_EQ(s->saves.empty() ? "" : s->saves.front(), "objectives.tmp");
    for (const std::string& name : s->saves) out.saves += name == ".\\savegame\\autosave.svg";
    out.orders = driver.ordered;
    s->Invalidate();
    mPlay = nullptr;
    return out;
  }

  DriverFrontEnd fe;
  PlayScreen* mPlay = nullptr;
};

TEST_F(GameScreenSelfPlay, TenTurnsThroughTheScreenRepeatForTheSameSeed) {
  LogCapture log;
  Played first = play(10, 7);
  EXPECT_GT(first.clicks, 10);
  EXPECT_EQ(first.saves, 10);
  // The plain player's orders went through the click rules.
  EXPECT_GT(first.orders[CMD_MOVE], 0);
  EXPECT_GT(first.orders[CMD_FIRE], 0);
  for (const std::string& line : LogCapture::Lines())
    EXPECT_EQ(line.find("[assert]"), std::string::npos) << line;
  const Played second = play(10, 7);
  EXPECT_EQ(second.turns, first.turns);
  EXPECT_EQ(second.dump, first.dump);
}

TEST_F(GameScreenSelfPlay, HotSeatHandsTheScreenToTheOtherSideAndBack) {
  std::strcpy(XGameMain::hotseat_name1, "Ann");
  std::strcpy(XGameMain::hotseat_name2, "Bob");
  XGameData* first = nullptr;
  XGameData* second = nullptr;
  XGameMaker::CreateGame(first, second, GT_HOTSEAT, "scenarios/twinisles.scn", HUMANS, true,
                         nullptr);
  ASSERT_TRUE(first && second);
  auto* s = new PlayScreen;
  mPlay = s;
  s->SetupGame(first, second);
  EXPECT_EQ(s->pAI, nullptr) << "no computer in hot seat";
  s->RunGame();
  ScreenDriver driver(s);
  driver.frontEnd = &fe;
  XGameData* a = s->pGameData;
  XGameData* b = s->mHotSeatOther;
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a->player->color, b->player->color);
  // The engine's camera: the first side looks at one place, the second
  // side's last place is another.
  boost::intrusive_ptr<enCamera> camera{new enCamera, false};
  setEngineCameras(camera.get(), nullptr);
  const std::vector<float> placeA = Place(300, -200), placeB = Place(900, -700);
  LookFrom(*camera, placeA);
  std::memcpy(b->camera_view, placeB.data(), sizeof b->camera_view);
  auto play = [&](XGameData* side) {
    for (int i = 0; i < 5000 && s->pGameData == side && !driver.Over(); ++i)
      if (!driver.Step()) break;
  };
  play(a);
  EXPECT_EQ(s->pGameData, b) << driver.stuck;
  EXPECT_EQ(s->mHotSeatOther, a);
  EXPECT_EQ(CameraNow(*camera), placeB) << "the second side finds its own place";
  const std::vector<float> leftByA(a->camera_view, a->camera_view + 16);
  EXPECT_EQ(leftByA, placeA) << "where the first side left the camera";
  // The second side looks elsewhere before its turn ends.
  const std::vector<float> placeB2 = Place(1500, -300);
  LookFrom(*camera, placeB2);
  play(b);
  EXPECT_EQ(s->pGameData, a) << driver.stuck;
  EXPECT_EQ(s->mHotSeatOther, b);
  EXPECT_EQ(CameraNow(*camera), placeA) << "the first side finds its own place again";
  EXPECT_EQ(std::vector<float>(b->camera_view, b->camera_view + 16), placeB2);
  setEngineCameras(nullptr, nullptr);
  // Each side ended its own turn, and the other's end of turn reached it.
  for (XGameData* side : {a, b}) {
    int own = 0;
    for (XHistory* h : {side->history, side->turn_history})
      for (XBasicCmd* c : h->hlist)
        own += c->GetType() == CMD_END_TURN && c->GetColor() == side->player->color;
    EXPECT_EQ(own, 1) << side->player->color;
  }
  EXPECT_EQ(s->saves.size(), 3u) << "the objectives' save and one autosave a side";
}

}  // namespace
}  // namespace gamescreentest
