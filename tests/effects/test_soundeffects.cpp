// Sound and music effects on OpenAL Soft's null driver: voices that end the
// effect, the 20-unit follow rule, stopping on destruction only for looped
// or stop-with-effect sounds and only voices the effect still owns, the
// factory's builder, and music without a music manager.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effects/factory/effectsfactory.h"
#include "effects/factory/soundhooks.h"
#include "effects/sound/soundeffect.h"
#include "effects_hooks.h"
#include "engine/base/hooks.h"
#include "engine/base/timer.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"
#include "engine/sound/musicsegment.h"
#include "engine/sound/soundbuffer.h"
#include "engine/sound/soundcontext.h"
#include "engine/sound/soundcontroller.h"
#include "engine/sound/soundeffects.h"
#include "lib/soundwriter.h"
#include "scene_fakes.h"
#include "settings_env.h"

namespace {

using namespace Windows;

// Long enough to play through every test, also under the sanitizers.
constexpr const char* kLongTone = "tone 440 20";

// Turns a text description into the bytes of a WAV file. A bad description is reported with
// EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
std::string wav(const char* description) {
  Tools::SoundSamples s;
  EXPECT_TRUE(Tools::ParseSoundDescription(description, &s, nullptr));
  return Tools::WavBytes(s);
}

// Gives each test a sound device and a clean sound context. The context, scene hooks and timer
// values are global, so SetUp and TearDown both reset them to keep tests independent.
class SoundEffectTest : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    testenv::SettingsTest::SetUp();
    // The driver choice has to be in the environment before the device is created below. The last
    // argument makes it override a value already set outside.
    setenv("ALSOFT_DRIVERS", "null", 1);
    enTimer::resetStatics();
    setSceneHooks(&hooks);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), 0);
    soundContext() = enSoundContext{};
    soundContext().directSound = sound;
  }
  void TearDown() override {
    // Owners are released here and not in the tests, so they outlive the effects that follow them,
    // and they go while the hooks and the device are still in place.
    for (enTransform* n : owners) n->Release();
    setSceneHooks(nullptr);
    // The global context drops its pointer before the device itself is released.
    soundContext() = enSoundContext{};
    if (sound) {
      sound->Release();
      sound->Release();
    }
    enTimer::resetStatics();
    testenv::SettingsTest::TearDown();
  }
  // A buffer with one reference, for an effect to take over.
  static enSoundBuffer* buffer(EN_SOUND_TYPE type, const char* description = kLongTone) {
    const std::string file = wav(description);
    auto* b = new enSoundBuffer;
    // CreateFromMemory takes the address of a non-const byte pointer, so the data is copied into a
    // vector. That vector ends with this function, while the returned buffer lives on.
    std::vector<unsigned char> bytes(file.begin(), file.end());
    unsigned char* p = bytes.data();
    EXPECT_EQ(b->CreateFromMemory(&p, bytes.size(), type), 0);
    return b;
  }
  // Makes a node that an effect can follow. The fixture holds the reference and releases it in
  // TearDown, so a test must not release it.
  enTransform* owner(float x, float y, float z) {
    auto* n = new enDummyEffect;
    n->setLocalPosition(x, y, z);
    owners.push_back(n);
    return n;
  }
  // Reads the position from the voice itself, not from the effect's lastPosition, so a test can
  // compare the two. The effect needs a loaded buffer and a handle to a 3D voice.
  static D3DVECTOR voicePosition(enSoundEffect& e) {
    IDirectSound3DBuffer* three = nullptr;
    DS3DBUFFER block;
    if (e.buffer->Get3DBufferInterface(e.handle, &three) == 0 && three) {
      three->GetAllParameters(&block);
      three->Release();
    }
    return block.vPosition;
  }

  scenetest::FakeHooks hooks;
  IDirectSound8* sound = nullptr;
  std::vector<enTransform*> owners;
};

TEST_F(SoundEffectTest, EndsOnTheFirstUpdateAfterItsVoiceStops) {
  for (EN_SOUND_TYPE type : {EN_SOUND_3D, EN_SOUND_2D}) {
    auto* e = new enSoundEffect;
    e->Initialize(buffer(type), 0, 0);
    ASSERT_EQ(e->playing, 1) << type;
    EXPECT_EQ(e->isPlayed(), 1) << type;
    // Two updates while the voice plays show that the effect does not end by itself before the
    // voice does.
    EXPECT_EQ(e->apiUpdate(0.1f), 0u) << type;
    EXPECT_EQ(e->apiUpdate(0.1f), 0u) << type;
    // Something else stops the voice: the effect ends at its next update.
    e->buffer->Stop(e->handle);
    EXPECT_EQ(e->apiUpdate(0.1f), kDeadResult) << type;
    e->Release();
  }
}

TEST_F(SoundEffectTest, StopEndsTheSoundAndScriptsStopItToo) {
  auto* e = new enSoundEffect;
  // The arguments after the buffer are stopWithEffect and looped. A looped sound does not run out,
  // so the stop below is what ends it.
  e->Initialize(buffer(EN_SOUND_3D), 0, 1);
  // The handle is kept so that the buffer can be asked about this voice after the effect has
  // stopped it.
  const uint32_t voice = e->handle;
  ASSERT_EQ(e->buffer->IsSoundPlaying(voice), 1);
  e->lua_stopSound();
  EXPECT_EQ(e->playing, 0);
  EXPECT_EQ(e->isPlayed(), 0);
  EXPECT_EQ(e->buffer->IsSoundPlaying(voice), 0);
  EXPECT_EQ(e->apiUpdate(0.1f), kDeadResult);
  e->Release();
}

TEST_F(SoundEffectTest, AThreeDVoiceFollowsOnlyMovesOfMoreThanTwentyUnits) {
  // The move is a straight-line distance and must be strictly greater than 20. For the diagonal,
  // 12 * 12 + 16 * 16 = 400, whose root is exactly 20, so the voice stays.
  struct Case {
    const char* what;
    D3DXVECTOR3 move;
    bool follows;
  } cases[] = {
      {.what = "still", .move = {0, 0, 0}, .follows = false},
      {.what = "exactly 20", .move = {20, 0, 0}, .follows = false},
      {.what = "20 on a diagonal", .move = {12, 0, 16}, .follows = false},
      {.what = "just over 20", .move = {0, 20.01f, 0}, .follows = true},
      {.what = "far", .move = {0, 0, -300}, .follows = true},
  };
  for (const Case& c : cases) {
    enTransform* o = owner(100, 5, 200);
    auto* e = new enSoundEffect;
    e->setTransformOwner(o);
    e->Initialize(buffer(EN_SOUND_3D), 0, 1);
    // Initialize already places the voice at the owner, before the first update.
    D3DVECTOR start = voicePosition(*e);
    EXPECT_FLOAT_EQ(start.x, 100) << c.what;
    EXPECT_FLOAT_EQ(start.z, 200) << c.what;
    o->setLocalPosition(100 + c.move.x, 5 + c.move.y, 200 + c.move.z);
    EXPECT_EQ(e->apiUpdate(0.1f), 0u) << c.what;
    const D3DVECTOR now = voicePosition(*e);
    // Without a follow, both the voice and lastPosition keep the starting point (100, 5, 200).
    // With the 20.01 move they become (100, 25.01, 200).
    const D3DXVECTOR3 expected =
        c.follows ? D3DXVECTOR3(100, 5, 200) + c.move : D3DXVECTOR3(100, 5, 200);
    EXPECT_FLOAT_EQ(now.x, expected.x) << c.what;
    EXPECT_FLOAT_EQ(now.y, expected.y) << c.what;
    EXPECT_FLOAT_EQ(now.z, expected.z) << c.what;
    EXPECT_EQ(e->lastPosition, expected) << c.what;
    e->Release();
  }
}

TEST_F(SoundEffectTest, ATwoDSoundOnAMovingOwnerReportsNoThreeDVoiceAndLives) {
  enTransform* o = owner(0, 0, 0);
  auto* e = new enSoundEffect;
  e->setTransformOwner(o);
  e->Initialize(buffer(EN_SOUND_2D), 0, 0);
  o->setLocalPosition(50, 0, 0);
  // The 50-unit move passes the limit, but a 2D buffer has no 3D voice to move. The result says
  // so, and lastPosition is updated all the same.
  EXPECT_EQ(e->apiUpdate(0.1f), kNo3DVoiceResult);
  EXPECT_EQ(e->lastPosition, D3DXVECTOR3(50, 0, 0));
  o->setLocalPosition(60, 0, 0);
  // The distance counts from the updated lastPosition: 50 to 60 is 10 units, below the limit, so
  // nothing is reported. Measured from the start it would be 60, and the result would appear
  // again.
  EXPECT_EQ(e->apiUpdate(0.1f), 0u);
  e->Release();
}

TEST_F(SoundEffectTest, DestructionStopsOnlyLoopedAndStopWithEffectSounds) {
  struct Case {
    const char* what;
    EN_SOUND_TYPE type;
    int stopWithEffect;
    int looped;
    bool stops;
  } cases[] = {
      {.what = "3D looped", .type = EN_SOUND_3D, .stopWithEffect = 0, .looped = 1, .stops = true},
      {.what = "3D stop with effect",
       .type = EN_SOUND_3D,
       .stopWithEffect = 1,
       .looped = 0,
       .stops = true},
      {.what = "3D one-shot",
       .type = EN_SOUND_3D,
       .stopWithEffect = 0,
       .looped = 0,
       .stops = false},
      {.what = "2D looped", .type = EN_SOUND_2D, .stopWithEffect = 0, .looped = 1, .stops = true},
      {.what = "2D one-shot",
       .type = EN_SOUND_2D,
       .stopWithEffect = 0,
       .looped = 0,
       .stops = false},
  };
  for (const Case& c : cases) {
    enSoundBuffer* b = buffer(c.type);
    // Initialize takes over the buffer's first reference. This extra one keeps the buffer alive
    // after the effect is released, so its voice can still be queried.
    b->AddRef();  // the test's own
    auto* e = new enSoundEffect;
    e->Initialize(b, c.stopWithEffect, c.looped);
    // Read now, because the effect is gone after its Release.
    const uint32_t voice = e->handle;
    ASSERT_EQ(b->IsSoundPlaying(voice), 1) << c.what;
    e->Release();
    // A one-shot sound outlives its effect: the tone is long enough that its voice must still be
    // playing here.
    EXPECT_EQ(b->IsSoundPlaying(voice), c.stops ? 0 : 1) << c.what;
    b->Release();
  }
}

TEST_F(SoundEffectTest, AVoiceTakenOverByALaterPlayIsNeitherStoppedNorFollowed) {
  // A 2D buffer has one voice: the second effect's play takes it over.
  enSoundBuffer* b = buffer(EN_SOUND_2D);
  // The buffer is held three times in the end: by the test and by each of the two effects, whose
  // Initialize takes over one reference apiece.
  b->AddRef();
  auto* first = new enSoundEffect;
  first->Initialize(b, 1, 0);
  b->AddRef();
  auto* second = new enSoundEffect;
  second->Initialize(b, 0, 0);
  // Both effects hold the same handle, so the handle alone cannot tell whose sound is playing;
  // ownsVoice makes the difference.
  ASSERT_EQ(first->handle, second->handle);
  EXPECT_EQ(first->ownsVoice(), 0);
  EXPECT_EQ(second->ownsVoice(), 1);
  EXPECT_EQ(first->isPlayed(), 0);
  EXPECT_EQ(first->apiUpdate(0.1f), kDeadResult);
  // The first effect was started with stopWithEffect, so without the ownership check both this
  // Stop and the Release would silence the second effect's sound.
  first->Stop();
  first->Release();
  EXPECT_EQ(b->IsSoundPlaying(second->handle), 1);
  EXPECT_EQ(second->apiUpdate(0.1f), 0u);
  second->Release();
  b->Release();
}

TEST_F(SoundEffectTest, AFailedStartLeavesTheEffectNotPlayingAndEndsIt) {
  // Without a sound device the buffer has no voices and Play fails.
  soundContext().directSound = nullptr;
  enSoundBuffer* silent = buffer(EN_SOUND_3D);
  // The device is put back once the buffer exists. The buffer was created without one and stays
  // without voices.
  soundContext().directSound = sound;
  enTransform* o = owner(1, 2, 3);
  // Covers two ways for a start to fail: a buffer that cannot play and no buffer at all. The cast
  // gives both list entries the same type, which the loop needs.
  for (enSoundBuffer* b : {silent, static_cast<enSoundBuffer*>(nullptr)}) {
    auto* e = new enSoundEffect;
    e->setTransformOwner(o);
    e->Initialize(b, 1, 1);
    EXPECT_EQ(e->playing, 0);
    EXPECT_EQ(e->isPlayed(), 0);
    // The owner's position is recorded even though nothing started.
    EXPECT_EQ(e->lastPosition, D3DXVECTOR3(1, 2, 3));
    // A fade on an effect with no voice, and in the second round no buffer, must not keep it from
    // ending at the next update.
    e->setFadeEffect(0, 1);
    EXPECT_EQ(e->apiUpdate(0.1f), kDeadResult);
    e->Release();
  }
}

TEST_F(SoundEffectTest, AThreeDSoundThatEndedUnstoppedStillCountsAsPlayed) {
  auto* e = new enSoundEffect;
  e->Initialize(buffer(EN_SOUND_3D), 0, 0);
  e->buffer->Stop(e->handle);  // as the voice's own end does
  // The buffer stopped the voice, not the effect, so the effect still reports having been played.
  // After its own lua_stopSound, isPlayed gives 0.
  EXPECT_EQ(e->isPlayed(), 1);
  e->Release();
}

TEST_F(SoundEffectTest, TheFactoryBuildsSoundsFromTheirDescriptions) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tessarch_sound_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "robot_move.wav", std::ios::binary) << wav(kLongTone);
  enFileSystemManager files((dir.string() + "\\*.dat").c_str());
  // The cache is given a pointer to the file manager, so the manager is declared first and
  // outlives it.
  auto cache = std::make_unique<enResourceManager>(&files);
  setEngineResources(cache.get());
  effectstest::EffectsHooks effectsHooks;
  enTableEffectsFactory& factory = *createEffectsFactory();
  enEffectsCreationParameters looping;
  // The description is read, given a file that exists in the folder and written back. The loop and
  // stop-with-effect values checked below therefore come from the factory's own table.
  factory.getEffectDescription(EN_EFFECT_TYPE{464}, &looping);
  looping.resourceName = "robot_move.wav";
  factory.setEffectDescription(EN_EFFECT_TYPE{464}, &looping);

  enTransform* o = owner(0, 0, 0);
  // The cast yields null if the factory built another kind of effect, which the ASSERT below
  // catches.
  auto* e = dynamic_cast<enSoundEffect*>(factory.CreateEffect(EN_EFFECT_TYPE{464}, o, nullptr));
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->buffer, nullptr);
  EXPECT_EQ(e->buffer->mType, EN_SOUND_3D);
  EXPECT_EQ(e->getType(), EN_EFFECT_TYPE{464});
  EXPECT_EQ(e->mId, kSoundEffectUniqueId);
  EXPECT_EQ(e->getTransformOwner(), o);
  EXPECT_EQ(e->looped, 1);
  EXPECT_EQ(e->stopWithEffect, 1);
  EXPECT_EQ(e->isPlayed(), 1);
  e->Release();

  // A file the folder lacks gives an effect without a buffer that ends at once.
  auto* missing =
      dynamic_cast<enSoundEffect*>(factory.CreateEffect(EN_EFFECT_TYPE{458}, o, nullptr));
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->buffer, nullptr);
  EXPECT_EQ(missing->apiUpdate(0.1f), kDeadResult);
  missing->Release();

  // The factory goes first, then the engine's pointer to the cache is cleared, and only then is
  // the cache destroyed, so the global pointer does not outlive its object.
  deleteEffectsFactory();
  setEngineResources(nullptr);
  cache.reset();
  std::filesystem::remove_all(dir);
}

// The sound controller through the effects' engine hook: a queued effect
// (a dialog's or the game screen's sound), one played at once, a file
// effect, and an effect type that is no sound.
TEST_F(SoundEffectTest, TheSoundControllerPlaysThroughTheEffectsFactory) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("tessarch_soundhooks_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "help_annihilate_them.wav", std::ios::binary) << wav(kLongTone);
  std::ofstream(dir / "spoken.wav", std::ios::binary) << wav(kLongTone);
  enFileSystemManager files((dir.string() + "\\*.dat").c_str());
  auto cache = std::make_unique<enResourceManager>(&files);
  setEngineResources(cache.get());
  effectstest::EffectsHooks effectsHooks;

  EngineHooks engine;
  provideEffectsHooks(engine);
  // Installs the hooks for the rest of this scope; soundEffectHooks needs them and also a factory.
  ScopedEngineHooks scoped(std::move(engine));
  EXPECT_EQ(soundEffectHooks(), nullptr);  // no factory yet
  createEffectsFactory();
  enSoundEffectHooks* effects = soundEffectHooks();
  ASSERT_NE(effects, nullptr);

  {
    // The controller lives in a block of its own, so it is gone before the factory is deleted.
    enSoundController controller;
    // This call queues the type; the update that follows starts it.
    controller.PlaySoundA(EN_EFFECT_TYPE{595});
    controller.apiUpdate(0.1f);
    controller.apiUpdate(0.1f);  // still playing: kept as the current effect
    EXPECT_EQ(controller.isEffectPlayedQueued(EN_EFFECT_TYPE{595}), 1);

    // A sound played by file name has no effect type of its own and is reported as
    // kFileSoundEffect.
    controller.playSound("spoken.wav");
    controller.apiUpdate(0.1f);
    EXPECT_EQ(controller.isEffectPlayedQueued(kFileSoundEffect), 1);
    controller.playSound("absent.wav");  // no buffer: dropped on the next update
    controller.apiUpdate(0.1f);
    // The long tone of spoken.wav no longer counts either: the request for the absent file has
    // replaced it.
    EXPECT_EQ(controller.isEffectPlayedQueued(kFileSoundEffect), 0);
  }

  // The caller gets this effect to hold and hands it back through release, unlike playEffect
  // below, which keeps its effects itself.
  enSoundEffect* direct = effects->addEffect(EN_EFFECT_TYPE{595});
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(effects->effectType(direct), EN_EFFECT_TYPE{595});
  EXPECT_EQ(effects->isPlayed(direct), 1);
  ASSERT_NE(direct->buffer, nullptr);
  effects->release(direct);
  // A type that is no sound (a light) gives nothing.
  EXPECT_EQ(effects->addEffect(EN_EFFECT_TYPE{1}), nullptr);

  // keptCount and sweep are called on the concrete class, so the interface pointer is cast to it.
  auto* kept = dynamic_cast<enFactorySoundEffects*>(effects);
  ASSERT_NE(kept, nullptr);
  effects->playEffect(EN_EFFECT_TYPE{595});
  EXPECT_EQ(kept->keptCount(), 1u);
  kept->sweep();
  EXPECT_EQ(kept->keptCount(), 1u);          // still playing
  effects->playEffect(EN_EFFECT_TYPE{458});  // a missing file ends at once
  EXPECT_EQ(kept->keptCount(), 2u);
  // The sweep drops effects that have ended: 458 has no buffer and goes, while 595 is still
  // playing and stays.
  kept->sweep();
  EXPECT_EQ(kept->keptCount(), 1u);

  deleteEffectsFactory();  // the kept sound goes with the factory
  EXPECT_EQ(kept->keptCount(), 0u);
  // The hook is there only while a factory exists, so it is null again, as it was before
  // createEffectsFactory.
  EXPECT_EQ(soundEffectHooks(), nullptr);
  setEngineResources(nullptr);
  cache.reset();
  std::filesystem::remove_all(dir);
}

TEST_F(SoundEffectTest, MusicWithoutAManagerStartsNothingAndIsSafe) {
  auto* withSegment = new enMusicEffect;
  EXPECT_EQ(withSegment->Initialize(new enMusicSegment(nullptr, nullptr)), CO_E_NOTINITIALIZED);
  // Unlike a sound effect, a music effect that failed to start does not end itself: the update
  // gives 0, not kDeadResult.
  EXPECT_EQ(withSegment->apiUpdate(0.1f), 0u);
  withSegment->Release();

  auto* empty = new enMusicEffect;
  // No manager is set here either, yet the result is E_INVALIDARG, so the missing segment is
  // noticed before the missing manager.
  EXPECT_EQ(empty->Initialize(nullptr), E_INVALIDARG);
  EXPECT_EQ(empty->apiUpdate(0.1f), 0u);
  empty->Release();

  enMusicManager manager;  // never initialised: no performance, no path
  enMusicEffect::MusicManager = &manager;
  auto* managed = new enMusicEffect;
  // Failing HRESULT values are negative, so the check accepts any error code.
  EXPECT_LT(managed->Initialize(new enMusicSegment(nullptr, nullptr)), 0);
  EXPECT_EQ(managed->apiUpdate(0.1f), 0u);
  managed->Release();
  // The static pointer refers to a local manager and has to be cleared before that object ends
  // with the test.
  enMusicEffect::MusicManager = nullptr;
}

}  // namespace
