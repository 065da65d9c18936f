// The sound controller: the effect queue and the music playlist.
#include "engine/sound/soundcontroller.h"

#include <cstdio>
#include <exception>

#include "dx8/sound/dsoundbuffer.h"
#include "engine/sound/music.h"
#include "engine/sound/soundeffects.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"

namespace Windows {

namespace {

// No player without a sound object: the music of a game without a sound
// device is silent, and its streaming makes no OpenAL calls.
macMusic* makeMusic(const char* fileName, unsigned long count) {
  if (!soundContext().directSound) return nullptr;
  return new macMusic(fileName, static_cast<int>(count));
}

// One maker for the whole process, shared by all controllers. A change takes effect at the next
// playMusic; a player that already exists keeps running.
enSoundController::MusicMaker gMusicMaker = makeMusic;

// A track end below any stream time: the next update ends the track.
constexpr float kTrackEndNow = -1.0f;

}  // namespace

void enSoundController::setMusicMaker(MusicMaker maker) {
  gMusicMaker = maker ? maker : makeMusic;
}

// mMusicFadeIn is a reference into soundContext(), so this assignment sets the shared flag that
// the sound buffers read as well.
enSoundController::enSoundController() {
  mMusicFadeIn = 1;
}

enSoundController::~enSoundController() {
  SAFE_RELEASE(mMusic);
  releaseCurrentEffect();
}

// Clears the pointer even when no effect layer is installed, so calling it again, or with no
// current effect, does nothing.
void enSoundController::releaseCurrentEffect() {
  if (mCurrentEffect && soundEffectHooks()) soundEffectHooks()->release(mCurrentEffect);
  mCurrentEffect = nullptr;
}

// Only queues the type. The sound starts in a later apiUpdate, once the current effect is gone,
// and a type queued twice plays twice.
void enSoundController::PlaySoundA(EN_EFFECT_TYPE type) {
  mEffectQueue.push_back(type);
}

int enSoundController::isEffectPlayedQueued(EN_EFFECT_TYPE type) {
  if (mCurrentEffect && soundEffectHooks() &&
      soundEffectHooks()->effectType(mCurrentEffect) == type)
    return 1;
  for (EN_EFFECT_TYPE queued : mEffectQueue)
    if (queued == type) return 1;
  return 0;
}

void enSoundController::TerminateCurrentSoundEffect() {
  releaseCurrentEffect();
}

void enSoundController::Test3DSound(EN_EFFECT_TYPE type) {
  if (soundEffectHooks()) soundEffectHooks()->testOnFirstCamera(type);
}

void enSoundController::Play(EN_EFFECT_TYPE type) {
  if (soundEffectHooks()) soundEffectHooks()->playEffect(type);
}

// Leaves the queue alone: apiUpdate goes on with it once this effect has finished. A null name
// only ends the current effect.
void enSoundController::playSound(const char* fileName) {
  releaseCurrentEffect();
  if (soundEffectHooks() && fileName)
    mCurrentEffect = soundEffectHooks()->addFileEffect(kFileSoundEffect, fileName);
}

void enSoundController::addPlayListEntry(const char* text) {
  if (!text) return;
  bool flushed = false;
  const char* p = text;
  while (*p) {
    enSoundControllerMusicEntry entry;
    // %n stores how many characters were consumed and does not count towards the result, so a full
    // match is 4. With "a.ogg 2 0 1 b.ogg 1 0 1" the first pass uses 11 characters and the second
    // starts at " b.ogg", whose leading space %s skips.
    int used = 0;
    // The width keeps the name inside its field.
    if (std::sscanf(p, "%255s %d %f %f%n", entry.fileName, &entry.count, &entry.value1,
                    &entry.value2, &used) != 4)
      break;
    p += used;
    XSmartLog::WriteDebug("%s %d %f %f", entry.fileName, entry.count,
                          static_cast<double>(entry.value1), static_cast<double>(entry.value2));
    if (!Quarn::isSafeDataName(entry.fileName)) {
      XSmartLog::WriteError("Playlist entry refused, not a data file name: \"%s\"", entry.fileName);
      continue;
    }
    // The flush waits for the first accepted entry, so a text without a usable one leaves the old
    // playlist and its track untouched.
    if (!flushed) {
      flushPlayList();
      flushed = true;
    }
    mPlayList.push_back(entry);
    // After the flush the position is end(), which push_back does not move, so it has to be
    // pointed at the first entry here.
    if (mPlayList.size() == 1) mPlayListPos = mPlayList.begin();
  }
}

void enSoundController::flushPlayList() {
  mPlayList.clear();
  mPlayListPos = mPlayList.begin();
  if (!mMusic) return;
  // Either branch only sets the track's end; the player itself is replaced or released by
  // apiUpdate, which compares the stream time with mTrackEnd.
  if (mMusicFadeIn == 0) {
    mTrackEnd = kTrackEndNow;
    mFadeOutStarted = 0;
  } else {
    // Flushed at stream time 30, the track ends at 34. Setting mFadeOutStarted keeps apiUpdate
    // from starting the same fade again.
    mTrackEnd = mMusic->getStreamTime() + kMusicFadeOutSeconds;
    mMusic->setFadeEffect(0.0f, kMusicFadeOutSeconds);
    mFadeOutStarted = 1;
  }
}

// The old player goes before the new one is made, so two never exist together. If none can be
// made, mMusic stays null and the next apiUpdate tries the playlist's following entry.
void enSoundController::playMusic(const char* fileName, unsigned long count) {
  SAFE_RELEASE(mMusic);
  try {
    mMusic = gMusicMaker(fileName, count);
  } catch (const std::exception& e) {
    XSmartLog::WriteError("Music player for %s not started: %s", fileName, e.what());
    mMusic = nullptr;
  }
  if (!mMusic) return;
  if (mMusicFadeIn == 0)
    mMusic->setAmplification(1.0f);
  else
    mMusic->setFadeEffect(1.0f, 1.0f);
  // A track of 90 seconds with count 2 ends at stream time 180.
  mTrackEnd = mMusic->getTimeLength() * static_cast<float>(count);
}

void enSoundController::setMusicSystemVolume(float deviceVolume) {
  if (mMusic)
    mMusic->setVolume(Quarn::ConvertD3DVolumeToOpenALGain(static_cast<LONG>(deviceVolume)));
}

// The playlist must not be empty, as the position is dereferenced; both callers check this. The
// position moves on, wrapping at the end, before the track starts, so a failing entry is not
// retried at once and a list of one entry repeats itself.
void enSoundController::playNextEntry() {
  if (mPlayListPos == mPlayList.end()) mPlayListPos = mPlayList.begin();
  const enSoundControllerMusicEntry& entry = *mPlayListPos;
  if (++mPlayListPos == mPlayList.end()) mPlayListPos = mPlayList.begin();
  playMusic(entry.fileName, static_cast<unsigned long>(entry.count));
}

void enSoundController::apiUpdate(float) {
  enSoundEffectHooks* effects = soundEffectHooks();
  // An effect also counts as finished when the effect layer is gone, since nothing could report on
  // it any more.
  if (mCurrentEffect && (!effects || !effects->isPlayed(mCurrentEffect))) releaseCurrentEffect();
  if (!mCurrentEffect && !mEffectQueue.empty()) {
    const EN_EFFECT_TYPE type = mEffectQueue.front();
    mEffectQueue.pop_front();
    // The type has already left the queue, so without an effect layer it is dropped, not kept for
    // later. At most one entry is taken per update.
    if (effects) mCurrentEffect = effects->addEffect(type);
  }

  if (!mMusic) {
    mFadeOutStarted = 0;
    if (!mPlayList.empty()) playNextEntry();
    return;
  }
  mMusic->idle();
  const float time = mMusic->getStreamTime();
  // With mTrackEnd at 180 the fade starts once the stream time passes 176. The flag makes it start
  // once per track, as a restart on each update would keep stretching it.
  if (time > mTrackEnd - kMusicFadeOutSeconds && !mFadeOutStarted) {
    mMusic->setFadeEffect(0.0f, kMusicFadeOutSeconds);
    mFadeOutStarted = 1;
  }
  if (time > mTrackEnd) {
    // Cleared before the next track starts, so that one gets its own fade-out.
    mFadeOutStarted = 0;
    if (!mPlayList.empty())
      playNextEntry();
    else
      SAFE_RELEASE(mMusic);
  }
}

}  // namespace Windows
