// The streamed music player: restarts and timed fades.
#include "engine/sound/music.h"

#include <exception>
#include <string>

#include "dx8/sound/dsoundbuffer.h"
#include "engine/sound/soundcontext.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/base/timestuff.h"

namespace Windows {

// Plays one Ogg track on the platform's player and keeps it going. The constructor starts it at
// volume 0, so it stays silent until setAmplification or setFadeEffect raises the volume. Both
// scale their value by the music gain. A timed fade is only noted down; idle() has to be called
// regularly to move it on and to restart an ended track.
macMusic::macMusic(const char* fileName, int) {
  if (!fileName || !Quarn::isSafeDataName(fileName)) {
    XSmartLog::WriteError("Music file name refused: \"%s\"", fileName ? fileName : "(null)");
    return;
  }
  const std::string path = std::string("data/") + fileName;
  try {
    if (!openFile(path.c_str())) XSmartLog::WriteError("Music file not found: %s", path.c_str());
  } catch (const std::string& error) {
    XSmartLog::WriteError("%s (%s)", error.c_str(), path.c_str());
  }
  setVolume(0.0f);
  startPlaying();
}

macMusic::~macMusic() {
  stopPlaying();
}

float macMusic::now() {
  return currentTime();
}

float macMusic::musicGain() {
  return Quarn::ConvertD3DVolumeToOpenALGain(soundContext().musicVolume);
}

void macMusic::idle() {
  if (!isPlaying()) {
    // A track repeats until the controller replaces it.
    mPlayedBefore += getPosition();
    startPlaying();
  }
  if (mFadeActive) {
    float t = now();
    if (t > mFadeEndTime) {
      // Holding t at the end time makes the last step land on the target: from 0 to 0.5 in 2 s the
      // rate is 0.25, and 2 * 0.25 gives 0.5.
      t = mFadeEndTime;
      mFadeActive = 0;
    }
    setVolume(mFadeStartVolume + (t - mFadeStartTime) * mFadeRate);
  }
  DirectOggPlayer::idle();
}

void macMusic::setFadeEffect(float target, float duration) {
  if (!(duration > 0.0f)) {
    mFadeActive = 0;
    setAmplification(target);
    return;
  }
  mFadeActive = 1;
  mFadeStartTime = now();
  mFadeStartVolume = getVolume();
  mFadeEndTime = mFadeStartTime + duration;
  // The gain is read once, so a settings change during the fade does not move its end.
  mFadeRate = (target * musicGain() - mFadeStartVolume) / duration;
}

void macMusic::setAmplification(float a) {
  setVolume(a * musicGain());
}

}  // namespace Windows
