// The engine settings: keys and defaults, the automatic choice of a
// performance profile, applying a record and writing it back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dx8/gl/cardsettings.h"
#include "engine/base/timer.h"
#include "engine/render/renderer.h"
#include "engine/sound/soundcontext.h"
#include "engine/sound/soundmanager.h"
#include "engine_settings_env.h"
#include "platform/settings/prefs.h"

namespace {

using enginetest::EngineTest;
using Windows::enEngineParams;
using P = Windows::enVelkorProfile;

// Runs an engine against a test preference store and checks the settings it reads, the performance
// profile it picks and the record it applies and writes back. Most tests seed the store through P,
// read or apply on an engine, then compare its record with the store, the sound context, the
// device and the hooks' recorded calls. Stored keys outlive restart(), which is how a later start
// of the game is played through. Log lines are consumed when taken, so a take just before an
// action throws away older ones. Machine facts, sound context and time scale live outside the
// engine and carry over between engines.
bool logged(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(EngineTest, KeysMissingGiveTheirDefaults) {
  // Detection has to be off here: with it on, the chosen profile would fill the record and the key
  // defaults would not show.
  P::WriteInt("Graphix", "AutoDetectSettings", 0);
  mEngine.mParams.Width = 1;  // anything; the read replaces it
  mEngine.ReadInitializationParameters();
  const enEngineParams& p = mEngine.mParams;
  const enEngineParams defaults;
  EXPECT_EQ(p.CPUSharing, -1);
  EXPECT_EQ(p.Width, 800);
  EXPECT_EQ(p.Height, 600);
  EXPECT_EQ(p.ColorDepth, 16);
  EXPECT_EQ(p.RefreshRate, 60);
  EXPECT_EQ(p.TexturesColorDepth, 16);
  EXPECT_EQ(p.FullScreen, 1);
  EXPECT_EQ(p.SoftwareCursor, 1);
  EXPECT_EQ(p.FixedCamera, 1);
  EXPECT_EQ(p.Quality, 22050);
  EXPECT_EQ(p.Field, 2);
  EXPECT_FLOAT_EQ(p.Gamma, 1.0f);
  EXPECT_FLOAT_EQ(p.timeScale, 1.0f);
  EXPECT_EQ(p.DrawFireArrows, 1);
  EXPECT_EQ(p.DrawHitpoints, 1);
  EXPECT_EQ(p.MusicDeviceVolume, 0);
  // The byte comparison reaches the fields not named above, so a field whose read default drifts
  // from its initialiser in the record fails here.
  EXPECT_EQ(0, std::memcmp(&p, &defaults, sizeof p)) << "a read default differs from the record's";
  // The read reports its cap through the hook exactly once, with 1.0.
  EXPECT_EQ(mHooks.caps, std::vector<float>{1.0f});
  // The fallback of 7 tells a stored 0 from a missing key, which would come back as 7.
  EXPECT_EQ(P::GetInt("Graphix", "AutoDetectSettings", 7), 0);
}

TEST_F(EngineTest, StoredKeysAndTheirChecks) {
  // One stored text and the value the read must make of it. Flags end as 1 when 5, 3 or 7 is
  // stored; a shadow level of 9 or -1 becomes 4, while 2 is kept.
  struct Case {
    const char* key;
    const char* stored;
    int expected;
    // Null for values that are not int members of the record: ShadowsLevel is unsigned there, and
    // SpecialKeys is kept on the engine itself.
    int enEngineParams::*field = nullptr;
  };
  // clang-format off
  const Case cases[] = {
      {.key = "FullScreen", .stored = "5", .expected = 1, .field = &enEngineParams::FullScreen},
      {.key = "UnitsShading", .stored = "3", .expected = 1, .field = &enEngineParams::UnitsShading},
      {.key = "UseHardware", .stored = "7", .expected = 1, .field = &enEngineParams::UseHardware},
      {.key = "CPUSharing", .stored = "10", .expected = 10, .field = &enEngineParams::CPUSharing},
      {.key = "RefreshRate", .stored = "75", .expected = 75, .field = &enEngineParams::RefreshRate},
      {.key = "3DHitPoints", .stored = "1", .expected = 1, .field = &enEngineParams::HitPoints3D},
      {.key = "DrawFireArrows", .stored = "0", .expected = 0, .field = &enEngineParams::DrawFireArrows},
      {.key = "ShadowsLevel", .stored = "9", .expected = 4},
      {.key = "ShadowsLevel", .stored = "-1", .expected = 4},
      {.key = "ShadowsLevel", .stored = "2", .expected = 2},
      {.key = "SpecialKeys", .stored = "1", .expected = 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Keys written by earlier cases stay in the store. That does no harm, because a case checks
    // only its own key and the ShadowsLevel cases overwrite one another.
    restart();
    P::WriteInt("Graphix", "AutoDetectSettings", 0);
    // Of the keys in the table only UseHardware is read from "Sound"; written under "Graphix" it
    // would not be found.
    const char* section = std::strcmp(c.key, "UseHardware") == 0 ? "Sound" : "Graphix";
    P::WriteString(section, c.key, c.stored);
    Windows::enEngine engine;
    engine.ReadInitializationParameters();
    int got = c.field ? engine.mParams.*c.field
              : std::strcmp(c.key, "SpecialKeys") == 0
                  ? engine.mSpecialKeys
                  : static_cast<int>(engine.mParams.ShadowsLevel);
    EXPECT_EQ(got, c.expected) << c.key << "=" << c.stored;
  }
}

// Writes under "graphix" and "sound" land in sections the engine does not read, so Width keeps its
// default of 800 instead of 1024 and FXVolume stays 1.0 instead of 0.5.
TEST_F(EngineTest, SectionNamesAreCaseSensitive) {
  P::WriteInt("Graphix", "AutoDetectSettings", 0);
  P::WriteInt("graphix", "Width", 1024);
  P::WriteFloat("sound", "FXVolume", 0.5f);
  mEngine.ReadInitializationParameters();
  EXPECT_EQ(mEngine.mParams.Width, 800);
  EXPECT_FLOAT_EQ(mEngine.mParams.FXVolume, 1.0f);
}

// Linear volumes from 0 to 1 become DirectSound's hundredths of a decibel, where 0 is full volume
// and -10000 is silence. A music volume of 0.25 gives -1627, which is 16.27 dB down.
TEST_F(EngineTest, SoundSettingsGiveDeviceVolumes) {
  P::WriteFloat("Sound", "MusicVolume", 0.25f);
  P::WriteFloat("Sound", "FXVolume", 0.1f);
  P::WriteFloat("Sound", "GUIVolume", 0.0f);
  mEngine.readSoundSettings();
  EXPECT_EQ(mEngine.mParams.MusicDeviceVolume, -1627);
  EXPECT_EQ(mEngine.mParams.FXDeviceVolume, -2404);
  EXPECT_EQ(mEngine.mParams.GUIDeviceVolume, -10000);
  // The sound buffers read the same values.
  EXPECT_EQ(Windows::soundContext().musicVolume, -1627);
  EXPECT_EQ(Windows::soundContext().effectsVolume, -2404);
  EXPECT_EQ(Windows::soundContext().interfaceVolume, -10000);
}

// The records run from the weakest profile to the strongest: ShadowsLevel falls 4, 3, 1 while
// PSCap rises from 0.1 to 1.0. A smaller level number therefore belongs to the better profile.
TEST_F(EngineTest, PerformanceProfiles) {
  mEngine.initializePerformanceParams();
  const enEngineParams* prof = mEngine.mPerformance;
  EXPECT_EQ(prof[0].DrawShadows, 0);
  EXPECT_EQ(prof[0].ShadowsLevel, 4u);
  EXPECT_FLOAT_EQ(prof[0].PSCap, 0.1f);
  EXPECT_EQ(prof[0].TexturesResolution, 4);
  EXPECT_EQ(prof[0].TexturesColorDepth, 16);
  EXPECT_EQ(prof[1].ShadowsLevel, 3u);
  EXPECT_EQ(prof[1].TexturesResolution, 2);
  EXPECT_EQ(prof[2].ShadowsLevel, 1u);
  EXPECT_FLOAT_EQ(prof[2].PSCap, 1.0f);
  // Values common to the three profiles. The device volumes are those of the linear values 0.25,
  // 1.0 and 0.7. vSync is 1 although its key default is 0, a difference
  // DetectionOnlyOnTheFirstStart relies on.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(prof[i].Quality, 22050);
    EXPECT_EQ(prof[i].MusicDeviceVolume, -1627);
    EXPECT_EQ(prof[i].FXDeviceVolume, 0);
    EXPECT_EQ(prof[i].GUIDeviceVolume, -455);
    EXPECT_EQ(prof[i].RefreshRate, 0);
    EXPECT_EQ(prof[i].vSync, 1);
    EXPECT_FLOAT_EQ(prof[i].CameraMaxHeight, 900.0f);
  }
}

// Each case gives memory, processor speed, processor count and video memory, in that order. Water
// does not follow from the profile alone: the LOW machine with 24 MB of video memory gets it,
// while the MEDIUM one at the lower bounds (380, 730, 25) does not.
TEST_F(EngineTest, AutomaticDetection) {
  struct Case {
    const char* name;
    Windows::enMachineFacts facts;
    const char* profileLine;
    int water;
    int shadows;
    unsigned level;
    // Stored the other way round from the facts' currentSystem, so that only the one unusual case
    // has to mention it.
    bool oldSystem = false;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "1 GB, 2000 MHz, 32 MB video: MEDIUM, shadows off",
       .facts = enginetest::machine(1024, 2000, 1, 32), .profileLine = "MEDIUM performance profile selected",
       .water = 1, .shadows = 0, .level = 4},
      {.name = "more than 64 MB video wins over little memory",
       .facts = enginetest::machine(128, 3000, 1, 65), .profileLine = "HIGH performance profile selected",
       .water = 1, .shadows = 1, .level = 1},
      {.name = "2 GB, 4 x 1300 MHz, 64 MB video: HIGH",
       .facts = enginetest::machine(2048, 1300, 4, 64), .profileLine = "HIGH performance profile selected",
       .water = 1, .shadows = 1, .level = 1},
      {.name = "too little video memory: LOW",
       .facts = enginetest::machine(4096, 3000, 8, 24), .profileLine = "LOW performance profile selected",
       .water = 1, .shadows = 0, .level = 4},
      {.name = "the lower bounds themselves pass: MEDIUM",
       .facts = enginetest::machine(380, 730, 1, 25), .profileLine = "MEDIUM performance profile selected",
       .water = 0, .shadows = 0, .level = 4},
      {.name = "one megabyte short: LOW",
       .facts = enginetest::machine(379, 3000, 1, 60), .profileLine = "LOW performance profile selected",
       .water = 1, .shadows = 0, .level = 4},
      {.name = "an old system: water and shadows off",
       .facts = enginetest::machine(4096, 3000, 4, 128), .profileLine = "HIGH performance profile selected",
       .water = 0, .shadows = 0, .level = 4, .oldSystem = true},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Needed on every pass: the read stores 0 once it has detected, so without this line only the
    // first case would choose a profile.
    P::WriteInt("Graphix", "AutoDetectSettings", 1);
    // The table is const, so the system flag is set on a copy, which stays in scope until the pass
    // has made its checks.
    Windows::enMachineFacts facts = c.facts;
    facts.currentSystem = !c.oldSystem;
    Windows::setMachineFacts(&facts);
    Windows::enEngine engine;
    engine.ReadInitializationParameters();
    // Taken once and kept, since a second take would no longer hold these lines and several checks
    // search them.
    std::vector<std::string> lines = testenv::takeLines();
    EXPECT_TRUE(logged(lines, c.profileLine)) << c.name;
    // Comparing with the flag checks both directions: the line must appear on an old system and
    // must be absent on a current one.
    EXPECT_EQ(logged(lines, "Also selected reflective water, shadows off (OS)"), c.oldSystem)
        << c.name;
    EXPECT_TRUE(
        logged(lines, "Physical memory amount: " + std::to_string(c.facts.memoryMegs) + " Mb"))
        << c.name;
    EXPECT_TRUE(logged(lines, "Processor(s): ")) << c.name;
    EXPECT_TRUE(logged(lines, "Video memory amount: " + std::to_string(c.facts.videoMegs) +
                                  " Mb (testcard's query)"))
        << c.name;
    EXPECT_EQ(engine.mParams.WaterShading, c.water) << c.name;
    EXPECT_EQ(engine.mParams.DrawShadows, c.shadows) << c.name;
    EXPECT_EQ(engine.mParams.ShadowsLevel, c.level) << c.name;
    // With a fallback of 1, a key that was never written would fail, so the 0 must really be in
    // the store.
    EXPECT_EQ(P::GetInt("Graphix", "AutoDetectSettings", 1), 0) << c.name;
  }
}

TEST_F(EngineTest, DetectionOnlyOnTheFirstStart) {
  mEngine.ReadInitializationParameters();  // detects HIGH on the fixture's machine
  EXPECT_EQ(mEngine.mParams.vSync, 1);
  // Drops the first engine's profile line, which would otherwise be found by the search after the
  // second read.
  testenv::takeLines();
  restart();
  Windows::enEngine second;
  second.ReadInitializationParameters();
  EXPECT_FALSE(logged(testenv::takeLines(), "performance profile selected"));
  EXPECT_EQ(second.mParams.vSync, 0);  // nothing was stored yet: the key defaults
}

TEST_F(EngineTest, ApplySettingsWritesBackAndTellsTheServices) {
  startDevice();
  enginetest::writeTestPrefs();
  mEngine.ReadInitializationParameters();
  // Forgets the hook calls made while reading, so the counts below belong to ApplySettings alone.
  mHooks = {};
  // Starting from the engine's own record limits the change to the fields set below. Some requests
  // are not granted: the refresh rate of 85, the texture depth of 16 and HitPoints3D of 0 end as
  // 60, 32 and 1.
  enEngineParams changed = mEngine.mParams;
  changed.Width = 1024;
  changed.Height = 768;
  changed.RefreshRate = 85;
  changed.TexturesColorDepth = 16;
  changed.HitPoints3D = 0;
  changed.HitPointsByNumbers = 1;
  changed.TexturesResolution = 2;
  changed.FixedCamera = 1;
  changed.DrawShadows = 1;
  changed.ShadowsLevel = 2;
  changed.timeScale = 2.0f;
  changed.MusicVolume = 0.5f;
  changed.Field = 5;
  Windows::enSoundManager sound;
  mEngine.mSoundManager = &sound;
  mEngine.mRenderer = new Windows::enRenderer;  // makes no textures: every level fails
  testenv::takeLines();

  EXPECT_EQ(mEngine.ApplySettings(&changed), 0);
  EXPECT_TRUE(
      logged(testenv::takeLines(), "Attempting to reduce to 1 level"));  // shadow level 2 asked
  // The manager is a local while the fixture's engine outlives the test body, so the pointer is
  // cleared before it can dangle.
  mEngine.mSoundManager = nullptr;

  const enEngineParams& p = mEngine.mParams;
  EXPECT_EQ(p.RefreshRate, 60);  // the size changed
  EXPECT_EQ(p.HitPoints3D, 1);
  EXPECT_EQ(p.SoftwareCursor, 0);
  EXPECT_EQ(P::GetInt("Graphix", "TexturesColorDepth", 0), 32);
  EXPECT_EQ(P::GetInt("Graphix", "3DHitPoints", 0), 1);
  EXPECT_EQ(P::GetInt("Graphix", "Width", 0), 1024);
  EXPECT_EQ(P::GetInt("Graphix", "RefreshRate", 0), 60);
  EXPECT_FLOAT_EQ(P::GetFloat("Sound", "MusicVolume", 0), 0.5f);
  EXPECT_EQ(p.MusicDeviceVolume, -865);
  EXPECT_EQ(Windows::soundContext().musicVolume, -865);
  // Field 5 selects the full HRTF algorithm; GUIDs are plain bytes, so memcmp compares them.
  EXPECT_EQ(0, std::memcmp(&Windows::soundContext().algorithm3D, &Windows::DS3DALG_HRTF_FULL,
                           sizeof(Windows::GUID)));
  EXPECT_FLOAT_EQ(Windows::enTimer::TimeScale, 2.0f);
  // TimeScale is static and would keep running later tests at double speed.
  Windows::enTimer::TimeScale = 1.0f;

  EXPECT_EQ(mHooks.hitPoints, std::vector<int>{1});
  EXPECT_EQ(mHooks.reloads, 1);
  // Asserted, because the next line indexes the first entry.
  ASSERT_EQ(mHooks.limits.size(), 1u);
  // The second number, 450, is the maximum camera height that goes with FixedCamera 1; a free
  // camera has 900.
  EXPECT_EQ(mHooks.limits[0], (std::array<float, 4>{100.0f, 450.0f, 0.96f, 1.5f}));
  EXPECT_EQ(mHooks.water, std::vector<int>{0});

  // The device took the new mode.
  EXPECT_EQ(mDevice.params().width, 1024u);
  EXPECT_EQ(mDevice.params().height, 768u);
  EXPECT_EQ(mDevice.params().refreshRate, 60u);
  EXPECT_EQ(mDevice.params().textureResolution, 2u);
  EXPECT_EQ(mDevice.params().softwareCursor, 0u);
}

// An old profile's depth of 16 on a display of 32-bit modes only: the game
// runs at 32, in a window and full screen, and stores and keeps that.
TEST_F(EngineTest, AStoredDepthOfSixteenRunsAndIsStoredAsTheDepthOfTheDisplay) {
  // X8R8G8B8 is a 32-bit format, so a request for 16 bits finds no mode of its own depth in this
  // list.
  mD3D.modes = {{640, 480, Windows::D3DFMT_X8R8G8B8},
                {800, 600, Windows::D3DFMT_X8R8G8B8},
                {1024, 768, Windows::D3DFMT_X8R8G8B8}};
  startDevice();
  for (int fullScreen : {0, 1}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "window");
    // Seeds the store anew for each pass, as the full-screen pass would otherwise start from the
    // 32 stored by the window pass.
    enginetest::writeTestPrefs();
    P::WriteInt("Graphix", "FullScreen", static_cast<unsigned>(fullScreen));
    P::WriteInt("Graphix", "ColorDepth", 16);
    restart();
    mEngine.ReadInitializationParameters();
    // Reading leaves the stored 16 alone, so the change to 32 checked below is the work of
    // ApplySettings.
    ASSERT_EQ(mEngine.mParams.ColorDepth, 16);
    // Only resets made by this pass's ApplySettings may count, otherwise back() could return one
    // from the window pass.
    mRecorder.resets.clear();
    enEngineParams same = mEngine.mParams;
    EXPECT_EQ(mEngine.ApplySettings(&same), 0);
    EXPECT_EQ(mEngine.mParams.ColorDepth, 32);
    EXPECT_EQ(mDevice.params().colourDepth, 32u);
    EXPECT_EQ(mDevice.params().fullScreen, static_cast<Windows::DWORD>(fullScreen));
    ASSERT_FALSE(mRecorder.resets.empty());
    EXPECT_EQ(mRecorder.resets.back().BackBufferFormat, Windows::D3DFMT_X8R8G8B8);
    EXPECT_EQ(P::GetInt("Graphix", "ColorDepth", 0), 32);
    restart();
    // A new engine's record starts at 16, so 32 can only have come from the store.
    Windows::enEngine next;
    next.ReadInitializationParameters();
    EXPECT_EQ(next.mParams.ColorDepth, 32) << "after a restart";
  }
}

TEST_F(EngineTest, ApplySettingsRules) {
  // The defaults describe a plain case: a current system, a card that forbids nothing, an
  // unchanged size and a free camera. An entry names only the input it alters and the result that
  // alters with it.
  struct Case {
    const char* name;
    bool oldSystem = false;
    bool forbidReflections = false;
    bool forbidShadows = false;
    int width = 800;
    int fixedCamera = 0;
    // Expected.
    int refresh = 85;
    int softwareCursor = 0;
    int water = 1;
    int shadows = 1;
    float maxHeight = 900.0f;
  };
  const Case cases[] = {
      {.name = "same size keeps the refresh rate"},
      {.name = "a new width drops it to 60", .width = 1024, .refresh = 60},
      {.name = "an old system keeps the software cursor", .oldSystem = true, .softwareCursor = 1},
      {.name = "the card forbids reflections", .forbidReflections = true, .water = 0},
      {.name = "the card forbids shadows", .forbidShadows = true, .shadows = 0},
      {.name = "fixed camera", .fixedCamera = 1, .maxHeight = 450.0f},
  };
  for (const Case& c : cases) {
    restart();
    // The section of the card in use: "CardSettings#default" until a GL test
    // of the same run gave the shared settings a context.
    const std::string card = Quarn::sharedCardSettings().section();
    // Both keys are written on each pass, "0" included, so that a "-1" from the case before does
    // not go on forbidding the effect.
    Quarn::Prefs::instance()->set(card.c_str(), "reflections", c.forbidReflections ? "-1" : "0");
    Quarn::Prefs::instance()->set(card.c_str(), "shadows", c.forbidShadows ? "-1" : "0");
    Windows::enMachineFacts facts = enginetest::machine(2048, 3000, 4, 256);
    facts.currentSystem = !c.oldSystem;
    Windows::setMachineFacts(&facts);
    // A new engine holds the record's defaults, 800 x 600. A case width of 800 therefore counts as
    // the same size and keeps 85 Hz, while 1024 is a change and gives 60.
    Windows::enEngine engine;
    enEngineParams changed;
    changed.Width = c.width;
    changed.RefreshRate = 85;
    changed.WaterShading = 1;
    changed.DrawShadows = 1;
    changed.FixedCamera = c.fixedCamera;
    engine.ApplySettings(&changed);
    EXPECT_EQ(engine.mParams.RefreshRate, c.refresh) << c.name;
    EXPECT_EQ(engine.mParams.SoftwareCursor, c.softwareCursor) << c.name;
    EXPECT_EQ(engine.mParams.WaterShading, c.water) << c.name;
    EXPECT_EQ(engine.mParams.DrawShadows, c.shadows) << c.name;
    EXPECT_FLOAT_EQ(engine.mParams.CameraMaxHeight, c.maxHeight) << c.name;
  }
}

// ApplySettings takes over only part of the record. The four fields set here differ from the
// engine's values, so copying any of them would show.
TEST_F(EngineTest, UntakenFieldsStay) {
  enEngineParams changed;
  changed.UnitsShading = 0;
  changed.CPUSharing = 25;
  changed.FancyCamera = 1;
  changed.DrawFireArrows = 0;
  mEngine.ApplySettings(&changed);
  EXPECT_EQ(mEngine.mParams.UnitsShading, 1);
  EXPECT_EQ(mEngine.mParams.CPUSharing, -1);
  EXPECT_EQ(mEngine.mParams.FancyCamera, 0);
  EXPECT_EQ(mEngine.mParams.DrawFireArrows, 1);
  EXPECT_EQ(P::GetInt("Graphix", "DrawFireArrows", 7), 7);  // only saveGamePlaySettings writes it
  mEngine.mParams.DrawFireArrows = 0;
  mEngine.saveGamePlaySettings();
  EXPECT_EQ(P::GetInt("Graphix", "DrawFireArrows", 7), 0);
}

TEST_F(EngineTest, ApplyVolumeUnchangedStillWritesAndSelectsTheAlgorithm) {
  Windows::enSoundManager sound;
  mEngine.mSoundManager = &sound;
  // Only Field is changed, so the volumes match the engine's; the algorithm must still be selected
  // and the settings written.
  enEngineParams same = mEngine.mParams;
  same.Field = 5;
  mEngine.applyVolume(&same);
  EXPECT_EQ(0, std::memcmp(&Windows::soundContext().algorithm3D, &Windows::DS3DALG_HRTF_FULL,
                           sizeof(Windows::GUID)));
  EXPECT_EQ(P::GetInt("Sound", "Field", 0), 5);
  EXPECT_EQ(P::GetInt("Graphix", "Width", 0), 800);  // all settings written
  same.Field = 2;
  mEngine.applyVolume(&same);
  EXPECT_EQ(0, std::memcmp(&Windows::soundContext().algorithm3D,
                           &Windows::DS3DALG_NO_VIRTUALIZATION, sizeof(Windows::GUID)));
  // Cleared before the local manager goes out of scope, as the fixture's engine lives longer.
  mEngine.mSoundManager = nullptr;
}

TEST_F(EngineTest, GammaGoesToTheDeviceAndTheStore) {
  startDevice();
  // Starting the device may already have recorded calls; after this the one SetGammaRamp counted
  // is setGamma's own.
  mRecorder.clearCalls();
  mEngine.setGamma(1.4f);
  EXPECT_FLOAT_EQ(mEngine.mParams.Gamma, 1.4f);
  EXPECT_FLOAT_EQ(P::GetFloat("Graphix", "Gamma", 0), 1.4f);
  EXPECT_EQ(mRecorder.count("SetGammaRamp"), 1);
}

TEST_F(EngineTest, ConfigStringIsCutAt254Characters) {
  char out[255];
  // Filled with a non-zero letter, so a missing terminator cannot be hidden by zeros already in
  // the buffer.
  std::memset(out, 'x', sizeof out);
  mEngine.getConfigString(out);
  EXPECT_STREQ(out,
               "{OS: Linux 6.1} {CPU type: testcpu} {CPU rate: 12000.00} {System Memory: 2048} "
               "{Videocard: } "
               "{Video Memory: 256}");
  Windows::enMachineFacts facts = enginetest::machine(2048, 3000, 4, 256);
  // "{OS: " takes 5 characters and the version 250, which makes 255 and passes the limit of 254
  // before any other part is added.
  std::memset(facts.osVersion, 'o', 250);
  facts.osVersion[250] = 0;
  Windows::setMachineFacts(&facts);
  std::memset(out, 'x', sizeof out);
  mEngine.getConfigString(out);
  EXPECT_EQ(std::strlen(out), 254u);
  EXPECT_EQ(std::string(out, 5), "{OS: ");
}

}  // namespace
