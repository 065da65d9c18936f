// The sound manager: owns the DirectSound object, sets the primary buffer's
// format and holds the 3D listener. Its object, hardware flag and 3D
// algorithm are the ones the sound buffers read (soundContext()), so the
// engine keeps one manager.
#pragma once

#include "dx8/sound/dsound_types.h"
#include "engine/sound/soundcontext.h"

namespace Windows {

class enSoundManager {
 public:
  enSoundManager();
  // Releases the listener, then the DirectSound object.
  ~enSoundManager();
  enSoundManager(const enSoundManager&) = delete;
  enSoundManager& operator=(const enSoundManager&) = delete;

  // Makes the DirectSound object, sets the co-operative level and the
  // primary format and takes the listener (roll-off 1). E_FAIL when one of
  // the first three steps fails; the manager then has no object and sound
  // stays off. So it does when OpenAL could not be brought up (no sound
  // device), which is logged once as a warning ("No sound device found:
  // playing without sound.").
  HRESULT Initialize(HWND window, unsigned long cooperativeLevel, unsigned long channels,
                     unsigned long samplesPerSecond, unsigned long bitsPerSample);
  // PCM in the given layout on the primary buffer. CO_E_NOTINITIALIZED
  // without an object, E_FAIL when a step fails.
  HRESULT SetPrimaryBufferFormat(unsigned long channels, unsigned long samplesPerSecond,
                                 unsigned long bitsPerSample);
  // A reference to the listener in *out. E_INVALIDARG for a null out,
  // CO_E_NOTINITIALIZED without an object, E_FAIL when a step fails.
  HRESULT Get3DListenerInterface(IDirectSound3DListener** out);

  IDirectSound8*& mDirectSound = soundContext().directSound;
  IDirectSound3DListener* mListener = nullptr;
  GUID& m3DAlgorithm = soundContext().algorithm3D;
  int& mUseHardware = soundContext().useHardware;

 private:
  void releaseDirectSound();
};

}  // namespace Windows
