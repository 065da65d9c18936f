// The fixture of the story, credits and statistics tests: the toolkit's
// dialog fixture (recording graphics, fake clocks, the real sound controller
// with its effect queue) with a music maker that records the tracks the
// controller starts and the fade-in flag each started under, and a settable
// frame time.
#pragma once

#include <string>
#include <vector>

#include "dialog_env.h"
#include "engine/base/timer.h"
#include "engine/sound/music.h"
#include "engine/sound/soundcontroller.h"

namespace storytest {

struct StartedTrack {
  std::string name;
  unsigned long count = 0;
  int fadeIn = -1;  // the fade-in flag when the track was made
};

inline std::vector<StartedTrack>& startedTracks() {
  static std::vector<StartedTrack> tracks;
  return tracks;
}

// A track of no length that never plays: the controller keeps it until the
// playlist changes.
struct SilentTrack : Windows::macMusic {
  SilentTrack(const char* name, unsigned long count) : macMusic(name, static_cast<int>(count)) {}
  float getMovieLength() override { return 1000.0f; }
  float getPosition() override { return 0.0f; }
  bool isPlaying() override { return true; }
  void startPlaying() override {}
};

inline Windows::macMusic* recordTrack(const char* name, unsigned long count) {
  startedTracks().push_back(
      {.name = name, .count = count, .fadeIn = Windows::soundContext().musicFadeIn});
  return new SilentTrack(name, count);
}

// Adds the recording music maker and the frame time to a toolkit fixture.
template <class Base>
class WithMusic : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    startedTracks().clear();
    Windows::enSoundController::setMusicMaker(recordTrack);
    frameStep(0.0f);
  }
  void TearDown() override {
    this->mEngine->mSoundController->flushPlayList();
    this->mEngine->mSoundController->mMusicFadeIn = 0;
    this->mEngine->mSoundController->apiUpdate(0.0f);
    Windows::enSoundController::setMusicMaker(nullptr);
    Windows::soundContext() = Windows::enSoundContext{};
    Windows::enTimer::m_lastFrameDelta = 0.0f;
    Base::TearDown();
  }
  // The duration of the frames drawn next, at time scale 1.
  static void frameStep(float seconds) {
    Windows::enTimer::m_lastFrameDelta = seconds;
    Windows::enTimer::TimeScale = 1.0f;
  }
  // The playlist's entries as "name count".
  std::vector<std::string> playList() const {
    std::vector<std::string> out;
    for (const auto& e : this->mEngine->mSoundController->mPlayList)
      out.push_back(std::string(e.fileName) + " " + std::to_string(e.count));
    return out;
  }
  // The music was swapped to the one track: started at once (fade-in flag
  // cleared meanwhile), the flag set again, the playlist holding only it.
  void expectMusic(const std::string& name, int repeat) {
    ASSERT_FALSE(startedTracks().empty());
    EXPECT_EQ(startedTracks().back().name, name);
    EXPECT_EQ(startedTracks().back().count, static_cast<unsigned long>(repeat));
    EXPECT_EQ(startedTracks().back().fadeIn, 0);
    EXPECT_EQ(this->mEngine->mSoundController->mMusicFadeIn, 1);
    EXPECT_EQ(playList(), std::vector<std::string>{name + " " + std::to_string(repeat)});
  }
  // The music was released and the playlist is empty.
  void expectSilence() {
    EXPECT_EQ(this->mEngine->mSoundController->mMusic, nullptr);
    EXPECT_TRUE(playList().empty());
    EXPECT_EQ(this->mEngine->mSoundController->mMusicFadeIn, 1);
  }
  // The texts drawn since the log was last cleared, with their positions.
  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& l : uitest::drawLog())
      if (l.rfind("text ", 0) == 0) out.push_back(l.substr(5));
    return out;
  }
};

using StoryTest = WithMusic<dialogtest::DialogTest>;

}  // namespace storytest
