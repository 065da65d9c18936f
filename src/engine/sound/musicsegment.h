// The DirectMusic path for music segments, which the music effects play,
// stop and query. The platform's DirectMusic objects do nothing, so this
// path makes no sound; the streamed music player (music.h) plays the music.
#pragma once

#include "dx8/sound/dmusic_performance.h"
#include "engine/base/resource.h"

namespace Windows {

class enMusicSegment;

// Converts source to wide characters into destination, count characters in
// all (-1: the source's length plus one), and ends it with 0 at count - 1.
// Does nothing when a pointer is null or count is below 1.
void DXUtil_ConvertAnsiStringToWide(wchar_t* destination, const char* source, int count);
void DXUtil_ConvertGenericStringToWide(wchar_t* destination, const char* source, int count);

class enMusicManager {
 public:
  enMusicManager();
  // Releases the audio path, the performance and the loader.
  ~enMusicManager();
  enMusicManager(const enMusicManager&) = delete;
  enMusicManager& operator=(const enMusicManager&) = delete;

  // Makes the loader and the performance, sets up audio and a dynamic 3D
  // audio path of 64 channels; the first failing step's code, else 0.
  HRESULT Initialize(HWND window, unsigned long pchannelCount, unsigned long defaultPathType);
  // Loads fileName as a segment into a new enMusicSegment in *out (MIDI
  // files marked as such when midi is set); the failing step's code, or
  // E_OUTOFMEMORY, else 0.
  HRESULT CreateSegmentFromFile(enMusicSegment** out, const char* fileName, int midi);

  IDirectMusicLoader8* mLoader = nullptr;
  IDirectMusicPerformance8* mPerformance = nullptr;
  IDirectMusicAudioPath* mAudioPath = nullptr;
};

class enMusicSegment : public enResource {
 public:
  // Holds the segment (released with this object); repeats once.
  enMusicSegment(IDirectMusicPerformance8* performance, IDirectMusicSegment8* segment);
  // Stops, unloads and releases the segment.
  ~enMusicSegment() override;

  HRESULT SetRepeats(unsigned long repeats);
  HRESULT Download(IDirectMusicAudioPath* path);
  // Downloads once, stamps the start time and plays the segment on path.
  HRESULT Play(unsigned long flags, IDirectMusicAudioPath* path);
  HRESULT Stop(unsigned long flags);
  HRESULT Unload();
  // 1 while the performance reports the segment playing.
  int IsPlaying();

  HRESULT CreateCopy(enResource**) override { return 0; }
  HRESULT grDestroyDeviceObjects(int) override { return 0; }
  HRESULT grCreateDeviceObjects(int) override { return 0; }
  HRESULT grReleaseDeviceObjects() override { return 0; }
  HRESULT grRestoreDeviceObjects() override { return 0; }

  IDirectMusicPerformance8* mPerformance = nullptr;
  IDirectMusicSegment8* mSegment = nullptr;
  IDirectMusicAudioPath* mAudioPath = nullptr;
  int mDownloaded = 0;
  // Engine application time of the last Play.
  float mStartTime = 0.0f;
};

}  // namespace Windows
