// The streamed music player: one Ogg Vorbis track from the data folder on the
// platform's Ogg player, restarted at its end and faded in seconds at the
// music volume of the settings.
#pragma once

#include "platform/media/oggplayer.h"
#include "platform/win32/iunknown.h"

namespace Windows {

class macMusic : public Quarn::IUnknownImp, public Quarn::DirectOggPlayer {
 public:
  // Opens "data/" + fileName, sets the volume to 0 and starts playing. A name
  // that is not a plain data name, a missing file or one the decoder refuses
  // is logged and leaves the player silent. count is not used here.
  macMusic(const char* fileName, int count);
  // Stops; the player's own destructor then ends its thread.
  ~macMusic() override;

  // Restarts the track when it has ended, moves an active fade on and lets
  // the player stream.
  void idle() override;
  // A fade from the present volume to target times the music gain over
  // duration seconds, moved on by idle(); a duration of 0 or less ends any
  // fade and sets the volume at once.
  void setFadeEffect(float target, float duration);
  // The volume becomes a times the music gain at once.
  void setAmplification(float a);
  float getTimeLength() { return getMovieLength(); }
  // Seconds played since the track was first started, over its restarts.
  float getStreamTime() { return mPlayedBefore + getPosition(); }

  // The OpenAL gain of the music volume of the settings, read anew each call.
  static float musicGain();

  int mFadeActive = 0;
  float mFadeStartTime = 0.0f;
  float mFadeEndTime = 0.0f;
  float mFadeStartVolume = 0.0f;
  float mFadeRate = 0.0f;
  // Seconds played before the latest restart.
  float mPlayedBefore = 0.0f;

 protected:
  // Seconds on the fade clock (Windows::currentTime).
  virtual float now();
};

}  // namespace Windows
