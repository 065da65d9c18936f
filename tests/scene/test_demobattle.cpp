// The scripted demo battle: the two scripts as written, the per-frame player
// with its waits and batches, the restart with its statistics, the camera
// steps and the 25-December ramp with an injected date.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "engine/base/timer.h"
#include "rules/board/unit.h"
#include "scene/base/variation.h"
#include "scene/camera/camera.h"
#include "scene/view/demobattle.h"
#include "view_fixture.h"

namespace {

using namespace viewtest;

// The view as the player sees it: the orders of each frame, and switches.
class RecordingDemoView : public enDemoView {
 public:
  int DoCommand(COMMAND_DATA* cmd) override {
    frames.back().push_back(*cmd);
    return 0;
  }
  int isAnyAnimationActive() override { return animating; }
  int isCameraStopped() override { return stopped; }
  void frame() { frames.emplace_back(); }
  std::vector<std::vector<COMMAND_DATA>> frames;
  int animating = 0;
  int stopped = 1;
};

TEST(DemoScripts, MainScriptAsWritten) {
  enPlayer player;
  player.Init1();
  const std::vector<COMMAND_DATA> steps(player.mMaster.begin(), player.mMaster.end());
  ASSERT_EQ(steps.size(), 182u);
  double waits = 0;
  int setups = 0, moves = 0, fires = 0;
  for (const COMMAND_DATA& c : steps) {
    if (c.code == kDemoWait) waits += c.amount;
    setups += c.code == 3;
    moves += c.code == 1;
    fires += c.code == 149 || c.code == 150;
    if (c.code == 3) {
      EXPECT_EQ(c.id2, 1u);
      EXPECT_FLOAT_EQ(c.amount, 1.0f);
      EXPECT_TRUE(c.damage == 7 || c.damage == 4);
      EXPECT_NE(c.kind, 0);
      EXPECT_LE(c.x, 15);
      EXPECT_LE(c.y, 28);
    }
  }
  EXPECT_NEAR(waits, 118.95, 1e-3);
  EXPECT_EQ(steps[0].code, kDemoTimeScale);
  EXPECT_FLOAT_EQ(steps[0].amount, 1.0f);
  EXPECT_EQ(steps[1].code, kDemoPlaceCamera);
  EXPECT_FLOAT_EQ(steps[1].view[12], 900.0f);
  EXPECT_FLOAT_EQ(steps[1].view[13], 335.0f);
  EXPECT_FLOAT_EQ(steps[1].view[14], -990.0f);
  // The last batch removes the units the script placed: 1 to 30, 32, 33, 37
  // and 38.
  std::vector<uint32_t> removed;
  for (size_t i = steps.size() - 34; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].code, 4u);
    removed.push_back(steps[i].id);
  }
  std::vector<uint32_t> expected(30);
  std::iota(expected.begin(), expected.end(), 1u);
  for (uint32_t id : {32u, 33u, 37u, 38u}) expected.push_back(id);
  EXPECT_EQ(removed, expected);
  // A set-up's kind is the model of its unit type; the moves off the map
  // stay as written.
  EXPECT_EQ(steps[3].kind, static_cast<int32_t>(XUnit::Get(static_cast<UNIT_TYPE>(23))->model_id));
  bool offMap = false;
  for (const COMMAND_DATA& c : steps)
    for (const XPOS& p : c.path) offMap |= p.x == -1;
  EXPECT_TRUE(offMap);
  EXPECT_EQ(setups, 37);
  EXPECT_GT(moves, 0);
  EXPECT_GT(fires, 0);
}

TEST(DemoScripts, SecondScriptAsWritten) {
  enPlayer player;
  player.Init1();
  player.Init0();
  ASSERT_EQ(player.mMaster.size(), 85u);
  EXPECT_EQ(player.mMaster.front().code, kDemoPlaceCamera);
  EXPECT_EQ(player.mMaster.back().code, 4u);
  const COMMAND_DATA& ship = *std::next(player.mMaster.begin(), 21);
  EXPECT_EQ(ship.code, 3u);
  EXPECT_EQ(ship.x2, 9);
  EXPECT_EQ(ship.y2, 27);
  EXPECT_EQ(ship.id2, static_cast<uint32_t>(GREEN));
}

TEST(DemoScripts, GammaRampEnds) {
  EXPECT_EQ(demoGammaEntry(0), 0);
  EXPECT_EQ(demoGammaEntry(255), 65535);
  EXPECT_GT(demoGammaEntry(128), 128 * 257);  // brighter than linear
}

class DemoPlayer : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    enPlayer::Clock = [](time_t* out) -> time_t {
      const time_t t = gNow;
      if (out) *out = t;
      return t;
    };
    gNow = dateOf(2026, 6, 1);
  }
  void TearDown() override {
    enPlayer::Clock = &::time;
    ViewTest::TearDown();
  }
  static time_t dateOf(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    return mktime(&t);
  }
  // One frame of the player with its own batch list.
  void step(enPlayer& p, float dt = 0.05f) {
    out.frame();
    p.apiUpdate(dt);
  }
  static inline time_t gNow = 0;
  RecordingDemoView out;
};

TEST_F(DemoPlayer, EmptyScriptLogsStatisticsAndRestarts) {
  enPlayer p(&out);
  LogCapture log;
  step(p);
  EXPECT_TRUE(log.Has("memory statistics"));
  for (const char* line : {"allocations count:", "allocations amount:", "unknown pointers:",
                           "RL[Shared] size:", "RL[Private] size:"})
    EXPECT_TRUE(log.Has(line)) << line;
  EXPECT_EQ(p.mWork.size(), 182u);
  EXPECT_TRUE(out.frames.back().empty());
  // The first update after the restart plays at once: the time scale step.
  enTimer::TimeScale = 3;
  step(p);
  EXPECT_FLOAT_EQ(enTimer::TimeScale, 1.0f);
  EXPECT_EQ(p.mWork.size(), 181u);
}

TEST_F(DemoPlayer, BatchesStopAtPlayerCodes) {
  enPlayer p(&out);
  p.Kill(1);
  p.Kill(2);
  p.PlaySpeed(2.0f);
  p.Kill(3);
  p.Pause(kDemoWait, 0);
  p.Kill(4);
  p.Pause(kDemoWait, 0.1f);
  p.Kill(5);
  p.Reset();
  for (int i = 0; i < 7; ++i) step(p);
  std::vector<std::vector<uint32_t>> ids;
  for (const auto& f : out.frames) {
    ids.emplace_back();
    for (const COMMAND_DATA& c : f) ids.back().push_back(c.id);
  }
  // 1-2 | speed | 3 | wait 0 | 4 | wait 0.1 | (waiting) | ...
  EXPECT_EQ(ids[0], (std::vector<uint32_t>{1, 2}));
  EXPECT_TRUE(ids[1].empty());
  EXPECT_FLOAT_EQ(enTimer::TimeScale, 2.0f);
  EXPECT_EQ(ids[2], (std::vector<uint32_t>{3}));
  EXPECT_TRUE(ids[3].empty());
  EXPECT_EQ(ids[4], (std::vector<uint32_t>{4}));
  EXPECT_TRUE(ids[5].empty());  // the 0.1 s wait is set
  EXPECT_TRUE(ids[6].empty());  // 0.05 s left
  step(p);
  EXPECT_EQ(out.frames.back().size(), 1u);
  enTimer::TimeScale = 1.0f;
}

TEST_F(DemoPlayer, WaitsForTheSceneAndTheCamera) {
  enPlayer p(&out);
  p.Pause(kDemoWaitForScene, 0);
  p.Kill(1);
  p.Pause(kDemoWaitForCamera, 0);
  p.Kill(2);
  p.Reset();
  out.animating = 1;
  step(p);
  step(p);
  EXPECT_EQ(p.mWork.size(), 4u);
  out.animating = 0;
  step(p);  // the wait ends; the next step waits for the next frame
  EXPECT_TRUE(out.frames.back().empty());
  step(p);
  EXPECT_EQ(out.frames.back().size(), 1u);
  out.stopped = 0;
  step(p);
  step(p);
  EXPECT_EQ(p.mWork.size(), 2u);
  out.stopped = 1;
  step(p);
  step(p);
  EXPECT_EQ(out.frames.back().size(), 1u);
  EXPECT_TRUE(p.mWork.empty());
}

TEST_F(DemoPlayer, CameraStepsPlaceAndFly) {
  enPlayer p(&out);
  p.Initialize();
  // Skip to the place step of the first batch.
  step(p);  // time scale
  step(p);  // place
  D3DXMATRIX m;
  camera->getLocalTransform(&m);
  EXPECT_NEAR(m._41, 900.0f, 1e-3);
  EXPECT_NEAR(m._43, -990.0f, 1e-3);

  // A fly step: effect 64 to the position with the Euler angles.
  p.Init0();
  p.Reset();
  p.mWork.pop_front();  // place
  p.mWork.pop_front();  // speed
  while (!p.mWork.empty() && p.mWork.front().code != kDemoFlyCamera) p.mWork.pop_front();
  ASSERT_FALSE(p.mWork.empty());
  D3DXMATRIX pose;
  for (int i = 0; i < 16; ++i) pose.m[i / 4][i % 4] = p.mWork.front().view[i];
  camera->CurrentCommand.Type = EN_COMMAND_TYPE{0};
  p.mWait = 0;
  step(p);
  const enCommandData& c = camera->CurrentCommand;
  ASSERT_EQ(c.Type, 17);
  EXPECT_EQ(c.EffectType, 64);
  EXPECT_FLOAT_EQ(c.Destination.x, 125.684f);
  EXPECT_FLOAT_EQ(c.Destination.y, 407.205f);
  D3DXVECTOR3 angles;
  eulerFromMatrix(&pose, &angles);
  EXPECT_FLOAT_EQ(c.StartPoint.x, angles.x);
  EXPECT_FLOAT_EQ(c.StartPoint.y, angles.y);
  EXPECT_NE(c.Parameters, nullptr);
}

TEST_F(DemoPlayer, ChristmasAddsTheEffectAndTheRampAndTheEndRestoresThem) {
  struct Case {
    int month, day;
    bool treat;
  };
  for (const Case& c : {Case{12, 24, false}, Case{12, 25, true}, Case{1, 25, false}}) {
    SCOPED_TRACE(testing::Message() << c.month << "/" << c.day);
    gNow = dateOf(2026, c.month, c.day);
    factory.calls.clear();
    mRecorder.gamma = D3DGAMMARAMP{};
    mRecorder.gamma.red[255] = 1234;
    camera->mSpecialMode = 3;
    {
      enPlayer p(&out);
      p.Initialize();
      EXPECT_EQ(camera->mSpecialMode, 1);
      const bool added = std::any_of(
          factory.calls.begin(), factory.calls.end(),
          [&](const FakeFactory::Call& k) { return k.type == 411 && k.owner == camera; });
      EXPECT_EQ(added, c.treat);
      EXPECT_EQ(mRecorder.gamma.red[255], c.treat ? 65535 : 1234);
      EXPECT_EQ(mRecorder.gamma.blue[0], 0);
    }
    // The end of the demo gives back what it found.
    EXPECT_EQ(camera->mSpecialMode, 3);
    EXPECT_EQ(mRecorder.gamma.red[255], 1234);
  }
}

}  // namespace
