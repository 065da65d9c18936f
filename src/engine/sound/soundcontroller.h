// The sound controller: plays queued effect sounds one after another and a
// cyclic music playlist, each track faded in, faded out over its last four
// seconds, and the next one started.
#pragma once

#include <list>

#include "engine/base/effecttype.h"
#include "engine/sound/soundcontext.h"

namespace Windows {

class enSoundEffect;
class macMusic;

constexpr int kMusicEntryNameSize = 256;
// Seconds of the fade-out at a track's end and on a flush.
constexpr float kMusicFadeOutSeconds = 4.0f;
// The effect description whose sound file playSound replaces.
constexpr EN_EFFECT_TYPE kFileSoundEffect = static_cast<EN_EFFECT_TYPE>(777);

struct enSoundControllerMusicEntry {
  // Relative to "data/"; always a plain data name.
  char fileName[kMusicEntryNameSize] = {};
  // How many track lengths the entry lasts.
  int count = 0;
  // Read and logged, not used.
  float value1 = 0.0f;
  float value2 = 0.0f;
};

class enSoundController {
 public:
  // Makes the player of a track; tests install a fake. Null restores the
  // real one, which makes none while there is no sound object.
  using MusicMaker = macMusic* (*)(const char* fileName, unsigned long count);
  static void setMusicMaker(MusicMaker maker);

  // The music fade-in flag starts at 1.
  enSoundController();
  // Releases the music player and the current effect.
  virtual ~enSoundController();
  enSoundController(const enSoundController&) = delete;
  enSoundController& operator=(const enSoundController&) = delete;

  // Appends the type to the effect queue.
  void PlaySoundA(EN_EFFECT_TYPE type);
  // 1 when the current effect has the type or the queue holds it.
  int isEffectPlayedQueued(EN_EFFECT_TYPE type);
  // Releases the current effect (it stops); the queue stays.
  void TerminateCurrentSoundEffect();
  // Adds an effect of the type to the first camera and removes it again.
  void Test3DSound(EN_EFFECT_TYPE type);
  // Creates the effect at once, outside the queue.
  void Play(EN_EFFECT_TYPE type);
  void PlayMusic(EN_EFFECT_TYPE) {}
  void updateStreamedBuffers() {}
  // Replaces the current effect by one of description 777 playing fileName.
  void playSound(const char* fileName);
  // Reads entries "%s %d %f %f" until one does not match or the text ends.
  // The first stored entry flushes the old playlist; an entry whose file
  // name is not a plain data name is logged and skipped. Null does nothing.
  void addPlayListEntry(const char* text);
  // Empties the playlist; a playing track fades out over four seconds
  // (music fade-in flag 1) or ends at the next update (flag 0).
  void flushPlayList();
  // Replaces the player by one for fileName, faded in (or at full volume
  // with the fade-in flag 0); the track lasts its length times count.
  void playMusic(const char* fileName, unsigned long count);
  // The player's volume becomes the OpenAL gain of the device volume.
  void setMusicSystemVolume(float deviceVolume);
  // Ends a finished effect and starts the next queued one. Starts the
  // playlist's next entry when no track plays; otherwise lets the player
  // stream, fades the track out over its last four seconds and, at its end,
  // starts the next entry (or releases the player when the playlist is
  // empty). The step is not used.
  void apiUpdate(float step);

  macMusic* mMusic = nullptr;
  // Stream time at which the current track ends.
  float mTrackEnd = 0.0f;
  std::list<EN_EFFECT_TYPE> mEffectQueue;
  enSoundEffect* mCurrentEffect = nullptr;
  std::list<enSoundControllerMusicEntry> mPlayList;
  // The entry to play next.
  std::list<enSoundControllerMusicEntry>::iterator mPlayListPos = mPlayList.begin();
  int mFadeOutStarted = 0;
  // Shared with the sound buffers, whose streamed voices start silent while
  // it is 1.
  int& mMusicFadeIn = soundContext().musicFadeIn;

 private:
  void releaseCurrentEffect();
  void playNextEntry();
};

}  // namespace Windows
