// The sound manager on the null driver and without a device, and the sound
// controller's effect queue and music playlist on a recording effect layer
// and fake tracks that run on a test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dx8/sound/ds3dlistener.h"
#include "engine/base/hooks.h"
#include "engine/sound/music.h"
#include "engine/sound/soundbuffer.h"
#include "engine/sound/soundcontroller.h"
#include "engine/sound/soundeffects.h"
#include "engine/sound/soundmanager.h"
#include "engine/sound/soundsource.h"
#include "lib/soundwriter.h"
#include "platform/base/logging.h"

namespace {

using Windows::EN_EFFECT_TYPE;
using Windows::enSoundController;

// Effects are written as plain numbers in these tests, and RecordingEffects logs the same numbers:
// fx(600) shows up as "add 600".
EN_EFFECT_TYPE fx(int n) {
  return static_cast<EN_EFFECT_TYPE>(n);
}

TEST(SoundManager, OwnsTheObjectTheBuffersPlayOn) {
  // This must come before Initialize, since OpenAL picks its driver when it is first used. The
  // null driver plays on a timer and needs no hardware.
  setenv("ALSOFT_DRIVERS", "null", 1);
  // The context is shared by the whole process, so each test starts from a fresh one.
  Windows::soundContext() = Windows::enSoundContext{};
  {
    Windows::enSoundManager manager;
    Windows::IDirectSound3DListener* listener = nullptr;
    // Before Initialize both calls report that nothing is set up. A null out pointer gets
    // E_INVALIDARG even then, so the argument is checked before the state.
    EXPECT_EQ(manager.SetPrimaryBufferFormat(2, 22050, 16), Windows::CO_E_NOTINITIALIZED);
    EXPECT_EQ(manager.Get3DListenerInterface(&listener), Windows::CO_E_NOTINITIALIZED);
    EXPECT_EQ(manager.Get3DListenerInterface(nullptr), Windows::E_INVALIDARG);

    ASSERT_EQ(manager.Initialize(nullptr, Windows::DSSCL_PRIORITY, 2, 22050, 16), 0);
    ASSERT_NE(manager.mDirectSound, nullptr);
    EXPECT_EQ(Windows::soundContext().directSound, manager.mDirectSound);
    ASSERT_NE(manager.mListener, nullptr);
    EXPECT_FLOAT_EQ(Quarn::IDirectSound3DListenerImp::shared()->rolloffFactor(), 1.0f);
    // Written through the manager and read back through the context: both must show one value,
    // because the sound buffers look at the context.
    manager.mUseHardware = 1;
    EXPECT_EQ(Windows::soundContext().useHardware, 1);

    Tools::SoundSamples s;
    ASSERT_TRUE(Tools::ParseSoundDescription("tone 440 0.1", &s, nullptr));
    std::string wav = Tools::WavBytes(s);
    std::vector<unsigned char> bytes(wav.begin(), wav.end());
    // CreateFromMemory takes the address of the pointer, hence the separate variable. bytes is
    // declared before buffer and so outlives it, and buffer in turn is destroyed before manager.
    unsigned char* p = bytes.data();
    Windows::enSoundBuffer buffer;
    ASSERT_EQ(buffer.CreateFromMemory(&p, bytes.size(), Windows::EN_SOUND_2D), 0);
    unsigned long handle = 9;
    EXPECT_EQ(buffer.Play(&handle, 0, 0), 0);
    EXPECT_EQ(buffer.IsSoundPlaying(handle), 1);
  }
  // The manager's destructor has run by now and must have cleared the shared pointer, or later
  // buffers would play on an object that is gone.
  EXPECT_EQ(Windows::soundContext().directSound, nullptr);
}

std::vector<std::string> gNoDeviceLines;
// The sink is a plain function, so the lines go to a global. Each line is copied and need not
// outlive the call.
void captureNoDeviceLine(const char* line) {
  gNoDeviceLines.push_back(line);
}

// Runs in a fresh process (OpenAL reads its drivers once per process): the
// driver list names none that exists, so no device opens. Exits 0 when the
// manager said so once, has no object, and the frames' listener updates
// (as the 3D view makes them) and the music log no error and make no
// player; else prints why and exits 1.
[[noreturn]] void playWithoutDevice() {
  setenv("ALSOFT_DRIVERS", "none", 1);
  Quarn::setLogSink(captureNoDeviceLine);
  Windows::soundContext() = Windows::enSoundContext{};
  bool ok = true;
  // The reasons go to standard output, which the death test leaves alone.
  auto fail = [&](const char* why) {
    // A failure is noted and the run goes on, so one run prints every reason. The exit code at the
    // end carries the verdict to the parent process.
    std::printf("%s\n", why);
    ok = false;
  };
  {
    // The block ends the manager and the controller while the sink is still set, so lines logged
    // by their destructors are checked too. std::exit would not destroy these locals.
    Windows::enSoundManager manager;
    if (manager.Initialize(nullptr, Windows::DSSCL_PRIORITY, 2, 22050, 16) != Windows::E_FAIL)
      fail("Initialize did not fail");
    if (manager.mDirectSound || Windows::soundContext().directSound) fail("a sound object is left");
    // Several frames are run because a message or an error repeated on each frame would show up in
    // the counts below.
    for (int frame = 0; frame < 5; ++frame) {
      Windows::IDirectSound3DListener* listener = nullptr;
      // Both outcomes are accepted here, a failed call or a usable listener. What is checked is
      // that neither way logs an error.
      if (manager.Get3DListenerInterface(&listener) >= 0 && listener) {
        listener->SetPosition(100.0f * frame, 0, 0, Windows::DS3D_DEFERRED);
        listener->SetOrientation(0, 0, 1, 0, 1, 0, Windows::DS3D_DEFERRED);
        // Deferred settings take effect together at the commit, so position and orientation change
        // as one step.
        listener->CommitDeferredSettings();
        listener->Release();
      }
    }
    enSoundController controller;
    controller.addPlayListEntry("a.ogg 1 0 0");
    // With a working player this first update would start the track, as the music tests below
    // show. Here mMusic must stay null.
    controller.apiUpdate(0.1f);
    if (controller.mMusic) fail("a music player was made");
  }
  Quarn::setLogSink(nullptr);
  int said = 0;
  for (const std::string& line : gNoDeviceLines) {
    said += line.find("No sound device found") != std::string::npos;
    // rfind with position 0 matches only at the start of the line, so the word inside a message
    // does not count.
    if (line.rfind("ERROR", 0) == 0) fail(line.c_str());
  }
  if (said != 1) fail("not said exactly once that no device was found");
  std::fflush(stdout);
  std::exit(ok ? 0 : 1);
}

TEST(SoundManager, WithoutADeviceSaysSoOnceAndStaysSilent) {
  // The threadsafe style runs the test binary anew for the child, so OpenAL has not yet read its
  // driver list there. A plain fork would inherit what SoundManager tests had already loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The empty pattern accepts any text on standard error, so the exit code alone decides.
  EXPECT_EXIT(playWithoutDevice(), testing::ExitedWithCode(0), "");
}

// ---- the effect layer -------------------------------------------------------

struct FakeEffect {
  EN_EFFECT_TYPE type{};
  std::string file;
  bool playing = true;
};

// Makes effects that play until the test ends them, and records what the
// controller asked for.
struct RecordingEffects : Windows::enSoundEffectHooks {
  // Owns every effect until the recorder goes, even after release. The unique_ptrs keep the
  // addresses fixed while the vector grows, so handles held by the controller stay valid.
  std::vector<std::unique_ptr<FakeEffect>> made;
  std::vector<std::string> calls;
  int live = 0;
  // The highest value live has reached. It stays at 1 only if each effect is released before the
  // next one is made.
  int mostLive = 0;

  // The handle is really a FakeEffect under another pointer type. That works as long as the
  // controller never looks inside it and asks through these hooks instead.
  static FakeEffect* of(Windows::enSoundEffect* e) { return reinterpret_cast<FakeEffect*>(e); }
  Windows::enSoundEffect* make(EN_EFFECT_TYPE type, const char* file) {
    made.push_back(
        std::make_unique<FakeEffect>(FakeEffect{.type = type, .file = file ? file : ""}));
    mostLive = std::max(mostLive, ++live);
    return reinterpret_cast<Windows::enSoundEffect*>(made.back().get());
  }
  Windows::enSoundEffect* addEffect(EN_EFFECT_TYPE type) override {
    calls.push_back("add " + std::to_string(type));
    return make(type, nullptr);
  }
  // Makes no effect, so nothing is handed to the controller and no release is expected for it.
  void playEffect(EN_EFFECT_TYPE type) override { calls.push_back("play " + std::to_string(type)); }
  Windows::enSoundEffect* addFileEffect(EN_EFFECT_TYPE type, const char* file) override {
    calls.push_back("file " + std::to_string(type) + " " + file);
    return make(type, file);
  }
  EN_EFFECT_TYPE effectType(Windows::enSoundEffect* e) override { return of(e)->type; }
  int isPlayed(Windows::enSoundEffect* e) override { return of(e)->playing ? 1 : 0; }
  // Only logs and counts down; the memory stays in made, so the type can still be read here.
  void release(Windows::enSoundEffect* e) override {
    calls.push_back("release " + std::to_string(of(e)->type));
    --live;
  }
  void testOnFirstCamera(EN_EFFECT_TYPE type) override {
    calls.push_back("camera " + std::to_string(type));
  }
};

class SoundControllerEffects : public ::testing::Test {
 protected:
  RecordingEffects effects;
  // Declared after effects, so the hooks are taken out before the recorder they point to is
  // destroyed.
  Windows::ScopedEngineHooks hooks{
      {.soundEffects = Quarn::hookTo<Windows::enSoundEffectHooks>(&effects)}};
};

TEST_F(SoundControllerEffects, QueuedSoundsPlayOneAfterAnother) {
  enSoundController c;
  // Queueing alone must not reach the effect layer: the first call appears only after apiUpdate.
  c.PlaySoundA(fx(600));
  c.PlaySoundA(fx(601));
  c.PlaySoundA(fx(602));
  EXPECT_EQ(c.isEffectPlayedQueued(fx(602)), 1);  // waits behind the others
  EXPECT_EQ(c.isEffectPlayedQueued(fx(603)), 0);
  c.apiUpdate(0.01f);
  c.apiUpdate(0.01f);  // 600 still plays
  EXPECT_EQ(effects.calls, (std::vector<std::string>{"add 600"}));
  EXPECT_EQ(c.isEffectPlayedQueued(fx(600)), 1);
  // made.back() is the current effect, since one is made at a time. The first pass releases 600
  // and adds 601, the second releases 601 and adds 602, and the third releases 602 with nothing
  // left to start.
  for (int i = 0; i < 3; ++i) {
    effects.made.back()->playing = false;
    c.apiUpdate(0.01f);  // found finished: the next starts in the same pass
  }
  EXPECT_EQ(effects.calls, (std::vector<std::string>{"add 600", "release 600", "add 601",
                                                     "release 601", "add 602", "release 602"}));
  EXPECT_EQ(effects.mostLive, 1);
  EXPECT_EQ(c.mCurrentEffect, nullptr);
  EXPECT_EQ(c.isEffectPlayedQueued(fx(602)), 0);
}

TEST_F(SoundControllerEffects, DirectPlaysAndTheCurrentEffect) {
  {
    enSoundController c;
    // Play and Test3DSound go straight to the layer and leave no current effect. playSound also
    // acts at once, but its effect becomes the current one and is logged with type 777.
    c.Play(fx(459));
    c.Test3DSound(fx(471));
    c.playSound("speech_01.wav");
    EXPECT_EQ(c.isEffectPlayedQueued(Windows::kFileSoundEffect), 1);
    c.playSound("speech_02.wav");  // replaces the current one
    c.PlaySoundA(fx(650));
    // Releases the second speech effect only. 650 has not been started yet, so its "add" comes
    // from the next update.
    c.TerminateCurrentSoundEffect();
    EXPECT_EQ(c.isEffectPlayedQueued(fx(650)), 1);  // the queue stays
    c.apiUpdate(0.01f);
  }  // the destructor releases 650
  EXPECT_EQ(effects.calls, (std::vector<std::string>{
                               "play 459", "camera 471", "file 777 speech_01.wav", "release 777",
                               "file 777 speech_02.wav", "release 777", "add 650", "release 650"}));
  // Each effect made has been released, including the one still playing when the controller was
  // destroyed.
  EXPECT_EQ(effects.live, 0);
}

TEST(SoundControllerNoEffects, QueueDrainsWithoutAnEffectLayer) {
  // An empty set of hooks leaves the controller with no layer to make effects. A queued sound must
  // then be dropped, not kept waiting for one.
  Windows::ScopedEngineHooks none({});
  enSoundController c;
  c.PlaySoundA(fx(600));
  c.playSound("x.wav");
  c.apiUpdate(0.01f);
  EXPECT_TRUE(c.mEffectQueue.empty());
  EXPECT_EQ(c.mCurrentEffect, nullptr);
}

// ---- music --------------------------------------------------------------------

float gNow = 0.0f;
// Track lengths in seconds. A name that is not listed gets 0 through operator[], and such a track
// counts as finished from the start.
std::map<std::string, float> gLengths;

// Lives in gTracks and not in the track, so a test can still read it after the controller has
// deleted the player. released stays -1 while the track is alive.
struct TrackLog {
  std::string name;
  float started = 0.0f;
  float released = -1.0f;
  std::vector<std::pair<float, float>> volumes;  // (time, gain)
};
std::vector<TrackLog> gTracks;

// A track that plays gLengths[name] seconds on gNow and restarts without a
// gap; it logs its volumes and its end.
struct FakeTrack : Windows::macMusic {
  FakeTrack(const char* name, unsigned long count)
      : macMusic(name, static_cast<int>(count)),
        mIndex(gTracks.size()),
        mLength(gLengths[name]),
        mSegment(gNow) {
    // mIndex was taken before this push, so it names the new entry. An index stays right when the
    // vector moves its entries; a pointer would not.
    gTracks.push_back({.name = name, .started = gNow, .released = -1.0f, .volumes = {}});
  }
  ~FakeTrack() override { gTracks[mIndex].released = gNow; }
  float now() override { return gNow; }
  float getMovieLength() override { return mLength; }
  float getPosition() override { return std::min(gNow - mSegment, mLength); }
  bool isPlaying() override { return gNow - mSegment < mLength; }
  // Adds the length and does not take gNow, so time lost by a late update is not added to the
  // track. A 10 s track begun at 0.25 has its second pass start at 10.25 whenever this is called.
  void startPlaying() override { mSegment += mLength; }
  void setVolume(float gain) override {
    macMusic::setVolume(gain);
    gTracks[mIndex].volumes.emplace_back(gNow, gain);
  }
  size_t mIndex;
  float mLength;
  // Clock time at which the current pass began.
  float mSegment;
};

// The controller owns the result. Its delete runs ~FakeTrack, which stamps the release time.
Windows::macMusic* makeFakeTrack(const char* name, unsigned long count) {
  return new FakeTrack(name, count);
}

// The last gain a track was given at or before time t.
float gainAt(const TrackLog& t, float time) {
  // Volumes are logged in time order, so the last match wins, also among several at one time. -1
  // means that no gain was set yet.
  float g = -1.0f;
  for (const auto& [at, gain] : t.volumes)
    if (at <= time + 1e-4f) g = gain;
  return g;
}

class SoundControllerMusic : public ::testing::Test {
 protected:
  // Some tests also call this by hand to start over within one test, so it has to reset all shared
  // state.
  void SetUp() override {
    Windows::soundContext() = Windows::enSoundContext{};
    enSoundController::setMusicMaker(makeFakeTrack);
    gNow = 0.0f;
    // No track may be alive here, because ~FakeTrack writes to its entry in gTracks. That is why
    // controllers sit in a block that ends before SetUp is called again.
    gTracks.clear();
    gLengths = {{"a.ogg", 10.0f}, {"b.ogg", 6.0f}};
  }
  void TearDown() override {
    enSoundController::setMusicMaker(nullptr);
    Windows::soundContext() = Windows::enSoundContext{};
  }
  // Updates every quarter second until the clock reaches end.
  static void runUntil(enSoundController& c, float end) {
    while (gNow < end) {
      // The clock moves before the update, so the first track starts at 0.25 and not at 0.
      // Quarters add up exactly in a float.
      gNow += 0.25f;
      c.apiUpdate(0.25f);
    }
  }
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const TrackLog& t : gTracks) out.push_back(t.name);
    return out;
  }
};

TEST_F(SoundControllerMusic, PlaylistCyclesByCounts) {
  struct Case {
    const char* what;
    const char* playlist;
    float runFor;
    std::vector<std::string> tracks;
    // A track ends and its successor starts one update later. For counts 2 and 1: 0.25 + 2 * 10 +
    // 0.25 = 20.5, then 20.5 + 6 + 0.25 = 26.75, then 26.75 + 20 + 0.25 = 47.
    std::vector<float> starts;
  } cases[] = {
      {.what = "counts 2 and 1",
       .playlist = "a.ogg 2 0 0\r\n b.ogg 1 0.5 0.25",
       .runFor = 50.0f,
       .tracks = {"a.ogg", "b.ogg", "a.ogg", "b.ogg"},
       .starts = {0.25f, 20.5f, 26.75f, 47.0f}},
      {.what = "count 1000000 plays for good",
       .playlist = "a.ogg 1000000 0 0",
       .runFor = 100.0f,
       .tracks = {"a.ogg"},
       .starts = {0.25f}},
      {.what = "a name that is not a plain data name is skipped",
       .playlist = "../../etc/a.ogg 1 0 0 b.ogg 1 0 0 /b.ogg 1 0 0",
       .runFor = 12.5f,
       .tracks = {"b.ogg", "b.ogg"},
       .starts = {0.25f, 6.5f}},
  };
  for (const Case& c : cases) {
    SetUp();
    {
      enSoundController controller;
      controller.addPlayListEntry(c.playlist);
      runUntil(controller, c.runFor);
    }
    EXPECT_EQ(names(), c.tracks) << c.what;
    // Both sizes limit the loop, so a wrong number of tracks is reported by the check above and
    // does not read past an end.
    for (size_t i = 0; i < gTracks.size() && i < c.starts.size(); ++i)
      EXPECT_FLOAT_EQ(gTracks[i].started, c.starts[i]) << c.what << " track " << i;
  }
}

TEST_F(SoundControllerMusic, TracksFadeInAndOutAtTheirEnds) {
  enSoundController c;
  c.addPlayListEntry("a.ogg 2 0 0 b.ogg 1 0 0");
  runUntil(c, 21.0f);
  ASSERT_EQ(gTracks.size(), 2u);
  // The reference holds because no update follows that could add to gTracks.
  const TrackLog& a = gTracks[0];
  EXPECT_FLOAT_EQ(a.started, 0.25f);
  EXPECT_FLOAT_EQ(gainAt(a, 0.5f), 0.25f);  // one-second fade-in
  EXPECT_FLOAT_EQ(gainAt(a, 0.75f), 0.5f);
  EXPECT_FLOAT_EQ(gainAt(a, 1.5f), 1.0f);
  EXPECT_FLOAT_EQ(gainAt(a, 16.5f), 1.0f);  // fade-out begins past 16 s of 20
  // The fade starts at the first update past 16 s of play, at 16.5, and lasts four seconds. At
  // 18.5 half is left, and at 20.25 it is 1 - 3.75 / 4 = 0.0625.
  EXPECT_FLOAT_EQ(gainAt(a, 18.5f), 0.5f);
  EXPECT_LT(gainAt(a, 20.25f), 0.07f);
  EXPECT_FLOAT_EQ(a.released, 20.5f);
  EXPECT_FLOAT_EQ(gainAt(gTracks[1], 21.0f), 0.5f);
}

TEST_F(SoundControllerMusic, FlushFadesOutOrCuts) {
  {
    enSoundController c;
    c.addPlayListEntry("a.ogg 1000000 0 0");
    runUntil(c, 5.0f);
    // Begins the same four-second fade at 5.0: the gain is 0.5 at 7.0 and 0 at 9.0. The player is
    // deleted one update after that.
    c.flushPlayList();
    EXPECT_EQ(c.mFadeOutStarted, 1);
    runUntil(c, 7.0f);
    ASSERT_NE(c.mMusic, nullptr);
    EXPECT_FLOAT_EQ(gainAt(gTracks[0], 7.0f), 0.5f);
    runUntil(c, 9.0f);
    EXPECT_NEAR(gainAt(gTracks[0], 9.0f), 0.0f, 1e-5f);
    EXPECT_NE(c.mMusic, nullptr);
    runUntil(c, 9.25f);
    EXPECT_EQ(c.mMusic, nullptr);  // released, nothing follows
    runUntil(c, 30.0f);
  }
  EXPECT_EQ(names(), std::vector<std::string>{"a.ogg"});
  EXPECT_FLOAT_EQ(gTracks[0].released, 9.25f);

  // Without the fade-in flag the track ends at the next update, and a new
  // entry starts at once at full volume.
  SetUp();
  enSoundController c;
  c.addPlayListEntry("a.ogg 1000000 0 0");
  runUntil(c, 5.0f);
  c.mMusicFadeIn = 0;
  EXPECT_EQ(Windows::soundContext().musicFadeIn, 0);  // the buffers see it
  c.flushPlayList();
  c.addPlayListEntry("b.ogg 10000000 0 0");
  // gNow is not advanced, so the old track's release and the new one's start both carry the time
  // 5.0. This shows that one update does both.
  c.apiUpdate(0.00001f);
  c.mMusicFadeIn = 1;
  ASSERT_EQ(names(), (std::vector<std::string>{"a.ogg", "b.ogg"}));
  EXPECT_FLOAT_EQ(gTracks[0].released, 5.0f);
  EXPECT_FLOAT_EQ(gainAt(gTracks[1], 5.0f), 1.0f);
}

TEST_F(SoundControllerMusic, BadTextKeepsThePlaylist) {
  enSoundController c;
  c.addPlayListEntry("a.ogg 2 0 0 b.ogg 1 0 0");
  ASSERT_EQ(c.mPlayList.size(), 2u);
  // Each text yields no complete, valid entry: a word where the count belongs, a missing number, a
  // refused name, or nothing at all.
  const char* bad[] = {"", "   ", "a.ogg two 0 0", "a.ogg 1 0", "../x.ogg 1 0 0", nullptr};
  for (const char* text : bad) {
    c.addPlayListEntry(text);
    EXPECT_EQ(c.mPlayList.size(), 2u) << (text ? text : "null");
  }
  // A name longer than its field stops the reading at the field's end.
  c.addPlayListEntry((std::string(300, 'x') + " 1 0 0").c_str());
  EXPECT_EQ(c.mPlayList.size(), 2u);
  // 255 characters is the longest name that fits. The good entry replaces the two old ones, and
  // the words behind it are dropped without spoiling it.
  c.addPlayListEntry((std::string(255, 'y') + " 3 0 0 trailing words").c_str());
  ASSERT_EQ(c.mPlayList.size(), 1u);
  EXPECT_EQ(std::string(c.mPlayList.front().fileName), std::string(255, 'y'));
  EXPECT_EQ(c.mPlayList.front().count, 3);
  // The position points into the list, so it has to be set anew whenever the list is replaced.
  EXPECT_EQ(c.mPlayListPos, c.mPlayList.begin());
}

TEST_F(SoundControllerMusic, SystemVolumeReachesThePlayer) {
  enSoundController c;
  c.setMusicSystemVolume(-2000.0f);  // no track: nothing to do
  c.addPlayListEntry("a.ogg 1 0 0");
  runUntil(c, 2.0f);
  c.setMusicSystemVolume(-2000.0f);
  // The volume is in hundredths of a decibel: -2000 is -20 dB, and 10^(-20/20) = 0.1. The update
  // at 2.0 logged its gain first, so gainAt returns this later one.
  EXPECT_FLOAT_EQ(gainAt(gTracks[0], 2.0f), 0.1f);
}

}  // namespace
