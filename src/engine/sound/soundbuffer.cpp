// Sound buffers: voices, looped play counts, streaming refills and volumes.
#include "engine/sound/soundbuffer.h"

#include <cmath>
#include <cstring>

#include "dx8/sound/dsoundbuffer.h"
#include "engine/base/timer.h"
#include "engine/sound/soundcontext.h"
#include "engine/sound/soundsource.h"
#include "platform/base/logging.h"
#include "platform/base/timestuff.h"

namespace Windows {

namespace {

// Turns a WAV or Ogg file in memory into DirectSound voices and plays them by handle, which is an
// index into parallel per-voice arrays. CreateFromMemory opens the source and allocates empty
// slots. Play picks a slot through GetFreeBufferHandle, which has createDSBuffer make and fill the
// voice, and Stop releases it again. Streamed sounds keep a short buffer that
// handleStreamingNotification refills half by half. Device, volumes and options come from the one
// gContext shared by all sounds. The arrays can vanish when a voice cannot be made, so methods
// test mVoices before using them.
enSoundContext gContext;

constexpr const char* kBufferSourceFile = "Original_Source/cpp/enResource";
constexpr float kMinDistance = 150.0f;
constexpr float kMaxDistance = 1500.0f;

}  // namespace

enSoundContext& soundContext() {
  return gContext;
}

LONG floatVolumeToD3Dvolume(float volume) {
  // The logarithm maps 0..1 onto 0..1 and lifts the low end. For 0.5, log10(5.5) is about 0.740,
  // which gives -2596 units and, after the division by 3, -865 hundredths of a decibel. Audible
  // volumes thus lie between about -3333 and 0, while exactly 0 jumps to DSBVOLUME_MIN for
  // silence.
  float t = std::log10(9.0f * volume + 1.0f);
  t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  if (t == 0.0f) return DSBVOLUME_MIN;
  const int units = static_cast<int>((1.0f - t) * -10000.0f);
  return static_cast<LONG>(static_cast<float>(units) / 3.0f);
}

enSoundBuffer::enSoundBuffer() {
  mKind = EN_RESOURCE_SOUNDBUFFER;
}

enSoundBuffer::~enSoundBuffer() {
  // Voices are stopped while the arrays still exist; dropVoices then releases them.
  FullStop();
  dropVoices();
  delete mSource;
}

// Leaves the slot empty, which is how GetFreeBufferHandle recognises a free one. The play count
// and start time stay as they are. The caller must pass an index below NumBuffers.
void enSoundBuffer::releaseVoice(unsigned long voice) {
  if (m3D && m3D[voice]) {
    m3D[voice]->Release();
    m3D[voice] = nullptr;
  }
  if (mVoices && mVoices[voice]) {
    mVoices[voice]->Release();
    mVoices[voice] = nullptr;
  }
}

// NumBuffers keeps its old value here, so a null mVoices, not the count, says that there are no
// voices.
void enSoundBuffer::dropVoices() {
  for (unsigned long v = 0; mVoices && v < NumBuffers; ++v) releaseVoice(v);
  delete[] mVoices;
  delete[] m3D;
  delete[] playCounters;
  delete[] mStartTimes;
  delete[] mPlayNumbers;
  delete[] mHalfFlags;
  mVoices = nullptr;
  m3D = nullptr;
  playCounters = nullptr;
  mStartTimes = nullptr;
  mPlayNumbers = nullptr;
  mHalfFlags = nullptr;
}

int enSoundBuffer::detectSoundDataType(unsigned char** data, unsigned long size) {
  // The kind is read from the first four bytes, not from a file name: 2 for Ogg, 1 for RIFF (WAV),
  // 0 for anything else or for data that is too short.
  if (!data || !*data || size < 4) return 0;
  if (std::memcmp(*data, "OggS", 4) == 0) return 2;
  if (std::memcmp(*data, "RIFF", 4) == 0) return 1;
  return 0;
}

HRESULT enSoundBuffer::CreateFromMemory(unsigned char** data, unsigned long size,
                                        EN_SOUND_TYPE type) {
  mType = type;
  // dropVoices loops up to NumBuffers, so the count may be cleared only afterwards; the other way
  // round no voice would be released.
  dropVoices();
  NumBuffers = 0;
  // Without a sound device this still succeeds, but the sound has no voices and Play answers
  // CO_E_NOTINITIALIZED.
  if (!gContext.directSound) return 0;

  const int kind = detectSoundDataType(data, size);
  if (kind == 0) return E_FAIL;
  delete[] mMemoryCopy;
  // The source is opened on this private copy, so the caller may free its own bytes after the
  // call.
  mMemoryCopy = new unsigned char[size];
  std::memcpy(mMemoryCopy, *data, size);
  mFileSize = static_cast<uint32_t>(size);
  delete mSource;
  mSource = kind == 1 ? static_cast<enSoundSource*>(new enWaveFile) : new enOggFile;
  // A file its source refuses has no voices.
  if (mSource->OpenFromMemory(mMemoryCopy, size, 1) != 0 || !mSource->m_pwfx ||
      mSource->mDataSize == 0) {
    delete mSource;
    mSource = nullptr;
    return E_FAIL;
  }
  NumBuffers = type == EN_SOUND_3D ? kVoices3D : 1;
  // The () sets all elements to zero: slots start empty, counts at 0. No DirectSound buffer exists
  // until the first Play.
  mVoices = new IDirectSoundBuffer*[NumBuffers]();
  m3D = new IDirectSound3DBuffer*[NumBuffers]();
  playCounters = new int[NumBuffers]();
  mStartTimes = new float[NumBuffers]();
  mPlayNumbers = new uint32_t[NumBuffers]();
  return 0;
}

// Takes the first empty slot, else the one started longest ago, and puts a fresh voice in it. The
// result 0 can also mean that there are no voices, so the caller has to check the slot afterwards.
unsigned long enSoundBuffer::GetFreeBufferHandle() {
  if (!mVoices) return 0;
  unsigned long chosen = NumBuffers;
  for (unsigned long v = 0; v < NumBuffers; ++v)
    if (!mVoices[v]) {
      chosen = v;
      break;
    }
  if (chosen == NumBuffers) {
    // The oldest start; on equal times the later slot.
    for (unsigned long v = 0; v < NumBuffers; ++v)
      if (chosen == NumBuffers || mStartTimes[v] <= mStartTimes[chosen]) chosen = v;
  }
  if (chosen >= NumBuffers) {
    QN_assert_failed("i < NumBuffers", kBufferSourceFile, 0);
    return 0;
  }
  // Makes up for the one that Stop takes off a looped sound, so the slot's count comes out
  // unchanged. A count of 1 goes to 2 and back to 1; Stop then returns early, and releaseVoice
  // below is what removes the old voice.
  if (isLooped) ++playCounters[chosen];
  Stop(chosen);
  releaseVoice(chosen);
  createDSBuffer(chosen);
  return chosen;
}

void enSoundBuffer::createDSBuffer(unsigned long voice) {
  if (!mSource || !mSource->m_pwfx || !gContext.directSound) return;
  // Every voice starts reading at the beginning of the sound, since all slots share one source.
  mSource->ResetFile();
  mBufferSize = mSource->mDataSize;
  WAVEFORMATEX format = *mSource->m_pwfx;
  DSBUFFERDESC desc;
  desc.dwSize = 36;
  desc.lpwfxFormat = &format;
  switch (mType) {
    case EN_SOUND_3D:
      desc.dwFlags = DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE;
      desc.guid3DAlgorithm = gContext.algorithm3D;
      break;
    case EN_SOUND_2D:
      desc.dwFlags = DSBCAPS_CTRLPAN;
      break;
    case EN_SOUND_STREAMED:
      desc.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLPAN;
      mAmplification = gContext.musicFadeIn == 0 ? 1.0f : 0.0f;
      mFadeStep = 0.0f;
      // Two seconds of sound, refilled one second at a time. At 176400 bytes per second the buffer
      // has 352800 bytes and each half 176400.
      mBufferSize = 2 * format.nAvgBytesPerSec;
      delete[] mHalfFlags;
      mHalfFlags = new int[NumBuffers]();
      // The whole buffer is filled below, so the first notification has to renew the half at
      // offset 0.
      mHalfFlags[0] = 1;
      break;
  }
  desc.dwFlags |= gContext.useHardware == 1 ? (DSBCAPS_CTRLVOLUME | DSBCAPS_LOCDEFER)
                                            : (DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE);
  desc.dwBufferBytes = mBufferSize;
  if (gContext.directSound->CreateSoundBuffer(&desc, &mVoices[voice], nullptr) != 0 ||
      !mVoices[voice]) {
    // The sound has no voices until it is created again.
    mVoices[voice] = nullptr;
    // This frees the arrays themselves, not just this slot, so callers must test mVoices again
    // after the call.
    dropVoices();
    return;
  }
  mSamplesPerSecond = format.nSamplesPerSec;
  // The cast holds only because the device hands out the platform's own buffer class.
  if (mType == EN_SOUND_STREAMED)
    static_cast<Quarn::IDirectSoundBufferImp*>(mVoices[voice])->SetOwningProgramObject(this);
  FillBufferWithSound(voice, 0, 0, 0);
  if (mType == EN_SOUND_3D) {
    void* out = nullptr;
    // QueryInterface adds a reference, which releaseVoice gives back before the buffer's own.
    if (mVoices[voice]->QueryInterface(IID_IDirectSound3DBuffer, &out) == 0 && out) {
      m3D[voice] = static_cast<IDirectSound3DBuffer*>(out);
      // Deferred settings take effect only when the 3D listener commits them.
      m3D[voice]->SetMinDistance(kMinDistance, DS3D_DEFERRED);
      m3D[voice]->SetMaxDistance(kMaxDistance, DS3D_DEFERRED);
    }
  }
  applyVolume();
}

// Answers 0 after a restore, 1 when nothing was lost and a negative code on failure, so callers
// test for below 0 rather than for not 0. The voice must exist. A restored buffer has lost its
// sound and needs filling again.
HRESULT enSoundBuffer::RestoreBuffer(unsigned long voice, int* restored) {
  if (restored) *restored = 0;
  DWORD status = 0;
  if (mVoices[voice]->GetStatus(&status) != 0) return E_FAIL;
  if (!(status & DSBSTATUS_BUFFERLOST)) return 1;
  for (int tries = 0;; ++tries) {
    const HRESULT hr = mVoices[voice]->Restore();
    if (hr == 0) break;
    // A device that never comes back ends the wait.
    if (hr != DSERR_BUFFERLOST || tries + 1 >= kRestoreTries) return E_FAIL;
    Sleep(10);
  }
  if (restored) *restored = 1;
  return 0;
}

HRESULT enSoundBuffer::FillBufferWithSound(unsigned long voice, int, DWORD offset, DWORD size) {
  if (!mVoices || !mVoices[voice]) {
    QN_assert_failed("pDSB != NULL", kBufferSourceFile, 0);
    return E_FAIL;
  }
  if (RestoreBuffer(voice, nullptr) < 0) return E_FAIL;
  // Size 0 stands for the whole buffer.
  if (size == 0) size = mBufferSize;
  void* part1 = nullptr;
  DWORD bytes1 = 0;
  // No second part is asked for, because callers pass either the whole buffer or one half, and
  // neither runs past the end.
  if (mVoices[voice]->Lock(offset, size, &part1, &bytes1, nullptr, nullptr, 0) != 0 || !part1)
    return E_FAIL;
  mSource->Read(static_cast<unsigned char*>(part1), bytes1, 0, 1,
                static_cast<int>(mSamplesPerSecond));
  // Seconds written, from the real frame size and rate.
  const WAVEFORMATEX* f = mSource->m_pwfx;
  if (f && f->nBlockAlign && f->nSamplesPerSec)
    mStreamTime +=
        static_cast<float>(size / f->nBlockAlign) / static_cast<float>(f->nSamplesPerSec);
  if (mVoices[voice]->Unlock(part1, bytes1, nullptr, 0) != 0) return E_FAIL;
  return 0;
}

HRESULT enSoundBuffer::Play(unsigned long* handle, unsigned long priority, unsigned long flags) {
  if (!mVoices) return CO_E_NOTINITIALIZED;
  // This still goes by the isLooped of the previous Play; the flag for this one is set further
  // down.
  const unsigned long voice = GetFreeBufferHandle();
  *handle = voice;
  if (!mVoices || !mVoices[voice]) return E_FAIL;
  // The time is that of the last frame, so plays within one frame get equal times, and the slot
  // search needs its rule for ties.
  mStartTimes[voice] = enTimer::m_lastFrameTime;
  // Handles are reused slot indices. The number grows with each play, so a changed number tells a
  // holder that another play has taken the slot.
  mPlayNumbers[voice] = ++mPlays;
  int restored = 0;
  if (RestoreBuffer(voice, &restored) < 0) return E_FAIL;
  if (restored) {
    mStreamTime = 0.0f;
    if (FillBufferWithSound(voice, 0, 0, 0) != 0) return E_FAIL;
    Reset();
  }
  mVoices[voice]->SetCurrentPosition(0);
  const HRESULT hr = mVoices[voice]->Play(0, priority, flags);
  // A streamed buffer starts with two seconds written, and each refilled half adds one more.
  mStreamTime = 2.0f;
  isLooped = flags & DSBPLAY_LOOPING ? 1 : 0;
  // Only a looped play that really started is counted; Stop takes these counts off again.
  if (isLooped && hr == 0) ++playCounters[voice];
  return hr;
}

// A looped voice ends only when its count reaches 0: at 2, the first call lowers it to 1 and the
// sound goes on. Unlooped sounds skip the counting. When the voice does end it is also released,
// so the slot is free for the next Play.
HRESULT enSoundBuffer::Stop(unsigned long handle) {
  if (!mVoices) return CO_E_NOTINITIALIZED;
  if (handle >= NumBuffers) return E_INVALIDARG;
  if (isLooped) {
    if (playCounters[handle] < 1)
      QN_assert_failed("isLooped == FALSE || playCounters[Handle] > 0", kBufferSourceFile, 0);
    if (playCounters[handle] > 0) --playCounters[handle];
  }
  if (playCounters[handle] != 0) return 0;
  if (mVoices[handle]) mVoices[handle]->Stop();
  releaseVoice(handle);
  return 0;
}

// Silences the voices but keeps them and their play counts, unlike Stop. The codes are merged with
// OR, so the result tells only whether something failed, not what.
HRESULT enSoundBuffer::FullStop() {
  if (!mVoices) return CO_E_NOTINITIALIZED;
  HRESULT all = 0;
  for (unsigned long v = 0; v < NumBuffers; ++v)
    if (mVoices[v]) all |= mVoices[v]->Stop();
  return all;
}

// Moves the voices back to their start without starting or stopping them.
HRESULT enSoundBuffer::Reset() {
  if (!mVoices) return CO_E_NOTINITIALIZED;
  HRESULT all = 0;
  for (unsigned long v = 0; v < NumBuffers; ++v)
    if (mVoices[v]) all |= mVoices[v]->SetCurrentPosition(0);
  return all;
}

int enSoundBuffer::IsSoundPlaying() {
  for (unsigned long v = 0; mVoices && v < NumBuffers; ++v)
    if (IsSoundPlaying(v)) return 1;
  return 0;
}

int enSoundBuffer::IsSoundPlaying(unsigned long handle) {
  if (!mVoices || handle >= NumBuffers || !mVoices[handle]) return 0;
  DWORD status = 0;
  // status stays 0 if the query fails, which then reads as not playing.
  mVoices[handle]->GetStatus(&status);
  return status & DSBSTATUS_PLAYING ? 1 : 0;
}

uint32_t enSoundBuffer::playNumber(unsigned long handle) const {
  return mPlayNumbers && handle < NumBuffers ? mPlayNumbers[handle] : 0;
}

IDirectSoundBuffer* enSoundBuffer::GetBuffer(unsigned long handle) {
  if (!mVoices || handle >= NumBuffers) return nullptr;
  // The pointer comes without a new reference and is good only until the voice is released.
  return mVoices[handle];
}

HRESULT enSoundBuffer::Get3DBufferInterface(unsigned long handle, IDirectSound3DBuffer** out) {
  if (!mVoices) return CO_E_NOTINITIALIZED;
  if (handle >= NumBuffers) return E_INVALIDARG;
  if (!mVoices[handle]) return E_FAIL;
  // The caller gets a reference of its own to release. A voice without 3D control makes the query
  // fail, and that code is passed on.
  return mVoices[handle]->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(out));
}

void enSoundBuffer::setFadeEffect(unsigned long handle, float target, float duration) {
  mFadeVoice = static_cast<uint32_t>(handle);
  mFadeStart = mAmplification;
  mFadeTarget = target;
  // Records the fade without changing the volume here. The sample rate is known only once a voice
  // has been made. From 0 to 1 in 2 s at 44100 Hz there are 88200 samples, and the step is 2 /
  // 88200, about 0.0000227. A duration of 0 gives step 0.
  const float samples = static_cast<float>(mSamplesPerSecond) * duration;
  mFadeStep = samples > 0.0f ? 2.0f * (target - mAmplification) / samples : 0.0f;
}

void enSoundBuffer::setAmplification(float amplification) {
  // With start, target and present value equal and the step 0, nothing remains of an earlier fade.
  mAmplification = mFadeStart = mFadeTarget = amplification;
  mFadeStep = 0.0f;
}

LONG enSoundBuffer::volumeForType() const {
  switch (mType) {
    case EN_SOUND_3D:
      return gContext.effectsVolume;
    case EN_SOUND_2D:
      return gContext.interfaceVolume;
    case EN_SOUND_STREAMED:
      return gContext.musicVolume;
  }
  return 0;
}

void enSoundBuffer::applyVolume() {
  // Sets all voices to the level of the settings, overwriting any level a single voice had.
  for (unsigned long v = 0; mVoices && v < NumBuffers; ++v)
    if (mVoices[v]) mVoices[v]->SetVolume(volumeForType());
}

void enSoundBuffer::reApplyVolume() {
  for (unsigned long v = 0; mVoices && v < NumBuffers; ++v) {
    if (!mVoices[v]) continue;
    LONG volume = 0;
    mVoices[v]->GetVolume(&volume);
    // Flipping the lowest bit moves the level by one hundredth of a decibel: -865 becomes -866,
    // and -866 becomes -865. Each voice otherwise keeps its own level.
    mVoices[v]->SetVolume(volume ^ 1);
  }
}

HRESULT enSoundBuffer::handleStreamingNotification(unsigned long handle) {
  // mHalfFlags exists only for streamed sounds, so a call for another type fails here.
  if (!mVoices || handle >= NumBuffers || !mVoices[handle] || !mHalfFlags) return E_FAIL;
  DWORD play = 0, write = 0;
  mVoices[handle]->GetCurrentPosition(&play, &write);
  const DWORD half = mBufferSize / 2;
  const DWORD offset = mHalfFlags[handle] ? 0 : half;
  const HRESULT hr = FillBufferWithSound(handle, 0, offset, half);
  // The flag flips even when the fill failed, so the next notification moves on to the other half.
  mHalfFlags[handle] = !mHalfFlags[handle];
  return hr;
}

}  // namespace Windows
