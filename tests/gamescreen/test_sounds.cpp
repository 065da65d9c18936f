// The game screen's spoken phrases: variants that never repeat at once,
// announcements silenced while the opponent's turn is shown and in
// replays, unknown effects and effect 755 silent; the planet music's key
// and entry; the hot-seat greeting.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/sound/soundcontroller.h"
#include "gamescreen/sounds.h"
#include "gamescreen_fixture.h"
#include "logcapture.h"
#include "platform/settings/prefs.h"

namespace {

using namespace Windows;
using gamescreentest::GameScreenTest;

int zero() {
  return 0;
}
int seven() {
  return 7;
}

TEST(SpeechPhrases, VariantsNeverRepeatAtOnce) {
  XSpeechPhrases phrases;
  struct Case {
    int effect;
    int (*random)();
    int played;
  };
  const Case cases[] = {
      // One variant always plays the same effect.
      {754, zero, 754},
      {754, seven, 754},
      // Two variants alternate even when the draw repeats.
      {748, zero, 749},  // the last variant starts at 0: 0 repeats, so 1
      {748, zero, 748},
      {748, zero, 749},
      // Fourteen: 7 drawn, then 7 again moves on to 8.
      {595, seven, 602},
      {595, seven, 603},
      // No variants, or not in the table: no sound.
      {755, zero, 755},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<int>(phrases.Pick(EN_EFFECT_TYPE{c.effect}, c.random)), c.played)
        << c.effect;
  LogCapture log;
  EXPECT_EQ(phrases.Pick(EN_EFFECT_TYPE{100}, zero), kNoSound);
  EXPECT_TRUE(log.Has("bFound"));
  // The table's variants: 27 phrases, 755 the only one without.
  int silent = 0;
  for (const SpeechPhrase& p : kSpeechPhrases) silent += p.variants == 0 ? 1 : 0;
  EXPECT_EQ(silent, 1);
}

TEST(PlanetMusic, KeyIsTheMapNameWithoutItsExtensionAndBounded) {
  struct Case {
    const char* map;
    unsigned int size;
    const char* key;
  };
  const Case cases[] = {
      {"twinisles.map", 64, "twinisles"},
      {"noextension", 64, "noextension"},  // not cut by four
      {"abc", 64, "abc"},
      {".map", 64, ".map"},
      {"averylongplanetname.map", 8, "averylo"},
  };
  for (const Case& c : cases) {
    char key[64];
    PlanetMusicKey(c.map, key, c.size);
    EXPECT_STREQ(key, c.key) << c.map;
  }
}

// The planet's entry of the music list by the map's name, the default entry
// without one, and nothing queued for a track whose file is missing.
TEST_F(GameScreenTest, PlanetMusicQueuesTheMapsEntryOrTheDefaultWhenItsTrackExists) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    const char* entry;   // the map's entry written to the list; null: none
    const char* track;   // written under data/, null: none
    const char* queued;  // null: nothing
    int count = 0;
  };
  // clang-format off
  const Case cases[] = {
      {"default",         nullptr,             "duzozirizir.ogg", "duzozirizir.ogg", 1000000},
      {"missing default", nullptr,             nullptr,           nullptr},
      {"the map's entry", "islands.ogg 3 0 0", "islands.ogg",     "islands.ogg",     3},
      {"missing track",   "absent.ogg 3 0 0",  nullptr,           nullptr},
  };
  // clang-format on
  newScreen();
  screen->pGameData = twoLands(GPH_COMBAT).release();
  std::strcpy(screen->pGameData->map_name, "twinisles.map");
  enSoundController* sounds = enEngine::theEngine->mSoundController;
  ASSERT_NE(sounds, nullptr);
  const auto removeTracks = [] {
    for (const char* t : {"duzozirizir.ogg", "islands.ogg"}) fs::remove(fs::path("data") / t);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    removeTracks();
    fs::create_directories("data");
    if (c.entry) WritePrivateProfileStringA("music", "twinisles", c.entry, "./music.ini");
    if (c.track) std::ofstream(fs::path("data") / c.track) << "OggS";
    sounds->flushPlayList();
    LogCapture log;
    screen->PlayMusicForThisPlanet();
    if (!c.queued) {
      EXPECT_TRUE(sounds->mPlayList.empty());
      EXPECT_TRUE(log.Has("not queued")) << "the missing track is logged";
      continue;
    }
    ASSERT_EQ(sounds->mPlayList.size(), 1u);
    EXPECT_STREQ(sounds->mPlayList.front().fileName, c.queued);
    EXPECT_EQ(sounds->mPlayList.front().count, c.count);
  }
  removeTracks();
  sounds->flushPlayList();
}

TEST_F(GameScreenTest, MakeSoundQueuesTheVariantAndSilencesAnnouncementsOfTheShownTurn) {
  newScreen();
  screen->pGameData = twoLands(GPH_COMBAT).release();
  enSoundController* sounds = enEngine::theEngine->mSoundController;
  ASSERT_NE(sounds, nullptr);
  const EN_EFFECT_TYPE played = screen->XGameMain::MakeSound(EN_EFFECT_TYPE{595});
  EXPECT_GE(static_cast<int>(played), 595);
  EXPECT_LT(static_cast<int>(played), 595 + 14);
  EXPECT_EQ(sounds->isEffectPlayedQueued(played), 1);
  const int combat = static_cast<int>(screen->XGameMain::MakeSound(EN_EFFECT_TYPE{734}));
  EXPECT_TRUE(combat >= 734 && combat < 734 + 4) << combat;  // heard in the own turn

  screen->pGameData->game_phase = GPH_SHOW_MOVEMENT;
  EXPECT_EQ(screen->XGameMain::MakeSound(EN_EFFECT_TYPE{738}), kNoSound);
  EXPECT_EQ(sounds->isEffectPlayedQueued(EN_EFFECT_TYPE{738}), 0);
  EXPECT_NE(screen->XGameMain::MakeSound(EN_EFFECT_TYPE{621}), kNoSound);  // not an announcement
  screen->pGameData->game_phase = GPH_COMBAT;
  screen->pGameData->game_type = static_cast<GAME_TYPE>(GT_REPLAY);
  EXPECT_EQ(screen->XGameMain::MakeSound(EN_EFFECT_TYPE{750}), kNoSound);
}

}  // namespace

namespace {

using namespace Windows;
using gamescreentest::GameScreenTest;

TEST_F(GameScreenTest, TheHotSeatGreetingIsShownOnlyInAHotSeatGame) {
  int shown = 0;
  mEngine->onPass = [this, &shown] {
    if (front()) {
      ++shown;
      press(KEY_RETURN);
    }
  };
  newScreen();
  screen->pGameData = twoLands(GPH_COMBAT, HUMANS, GT_SCENARIO).release();
  screen->ShowHotSeatWellcome();
  EXPECT_EQ(shown, 0);
  screen->pGameData->game_type = GT_HOTSEAT;
  screen->ShowHotSeatWellcome();
  EXPECT_EQ(shown, 1);
}

}  // namespace
