// The sound resource: one ".wav" or ".ogg" file played on DirectSound
// buffers ("voices"): three for a positioned 3D sound so it can overlap
// itself, one for a 2D or a streamed sound. Play returns the voice's number.
#pragma once

#include <cstdint>

#include "dx8/sound/dsound_types.h"
#include "engine/base/resource.h"

namespace Windows {

class enSoundSource;

enum EN_SOUND_TYPE : uint32_t {
  EN_SOUND_3D = 0,
  EN_SOUND_2D = 1,
  EN_SOUND_STREAMED = 2,
};

constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x20000;
constexpr DWORD DSBCAPS_LOCDEFER = 0x40000;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);

class enSoundBuffer : public enResource {
 public:
  static constexpr uint32_t kVoices3D = 3;
  static constexpr int kRestoreTries = 50;

  enSoundBuffer();
  ~enSoundBuffer() override;

  // Keeps a copy of the file and opens its source; no voice is made yet.
  // E_FAIL for a file that is neither WAV nor Ogg, or that its source
  // refuses. Without a sound device: 0 and no voices.
  HRESULT CreateFromMemory(unsigned char** data, unsigned long size, EN_SOUND_TYPE type);
  // 2 for "OggS", 1 for "RIFF", else 0.
  static int detectSoundDataType(unsigned char** data, unsigned long size);

  // Starts a voice (a free one, else the oldest) and stores its number in
  // *handle. CO_E_NOTINITIALIZED without voices, E_FAIL when none could be
  // made ready.
  HRESULT Play(unsigned long* handle, unsigned long priority, unsigned long flags);
  // Ends one looped play of the voice; the voice stops (and is released)
  // once no looped play of it is left.
  HRESULT Stop(unsigned long handle);
  HRESULT FullStop();
  HRESULT Reset();
  int IsSoundPlaying();
  int IsSoundPlaying(unsigned long handle);
  // The number of the play that last started the voice (plays count from
  // 1 per buffer); 0 for a voice never started or out of range. A holder
  // whose number no longer matches has lost the voice to a later play.
  uint32_t playNumber(unsigned long handle) const;
  IDirectSoundBuffer* GetBuffer(unsigned long handle);
  HRESULT Get3DBufferInterface(unsigned long handle, IDirectSound3DBuffer** out);
  void setFadeEffect(unsigned long handle, float target, float duration);
  void setAmplification(float amplification);
  void applyVolume();
  void reApplyVolume();
  // Refills the half of a streamed voice that has just played.
  HRESULT handleStreamingNotification(unsigned long handle);
  float getStreamTime() const { return mStreamTime; }

  HRESULT CreateCopy(enResource**) override { return 0; }
  HRESULT grDestroyDeviceObjects(int) override { return 0; }
  HRESULT grCreateDeviceObjects(int) override { return 0; }
  HRESULT grReleaseDeviceObjects() override { return 0; }
  HRESULT grRestoreDeviceObjects() override { return 0; }

  int isLooped = 0;
  EN_SOUND_TYPE mType = EN_SOUND_3D;
  IDirectSoundBuffer** mVoices = nullptr;
  IDirectSound3DBuffer** m3D = nullptr;
  int* playCounters = nullptr;
  float* mStartTimes = nullptr;
  uint32_t* mPlayNumbers = nullptr;
  uint32_t mPlays = 0;
  uint32_t mBufferSize = 0;
  enSoundSource* mSource = nullptr;
  uint32_t NumBuffers = 0;
  uint32_t mFileSize = 0;
  uint32_t mFadeVoice = 0;
  float mAmplification = 1.0f;
  float mFadeStart = 1.0f;
  float mFadeTarget = 1.0f;
  float mFadeStep = 0.0f;
  int* mHalfFlags = nullptr;
  float mStreamTime = 0.0f;
  uint32_t mSamplesPerSecond = 0;

 private:
  unsigned long GetFreeBufferHandle();
  void createDSBuffer(unsigned long voice);
  HRESULT FillBufferWithSound(unsigned long voice, int, DWORD offset, DWORD size);
  HRESULT RestoreBuffer(unsigned long voice, int* restored);
  void releaseVoice(unsigned long voice);
  void dropVoices();
  LONG volumeForType() const;
};

}  // namespace Windows
