// DirectMusic 8 performance and audio path: stubs whose operations do
// nothing, write nothing and return 0, and CoCreateInstance, which makes
// them and the loader for the engine's music path.
#pragma once

#include "dx8/sound/dmusic.h"

namespace Windows {

// Declares the performance and audio path interfaces and implements both as stateless stubs, so
// that music calls run without touching an audio device. Control enters through CoCreateInstance,
// which hands out a loader or a performance; the loader in turn supplies segment stubs. Nothing is
// carried from one call to the next, so no order of initialising, playing and closing is enforced.
// A stub's 0 means only that the call returned, and its out-parameters keep the caller's values.
// The constants are path types and flags that callers may pass in and the stubs ignore.
constexpr DWORD DMUS_APATH_SHARED_STEREOPLUSREVERB = 1;
constexpr DWORD DMUS_APATH_DYNAMIC_3D = 6;
constexpr DWORD DMUS_APATH_DYNAMIC_MONO = 7;
constexpr DWORD DMUS_APATH_DYNAMIC_STEREO = 8;
// A mask of six bits, whereas the path types above are single choices and must not be combined by
// OR: 1 | 6 gives 7, which is DMUS_APATH_DYNAMIC_MONO.
constexpr DWORD DMUS_AUDIOF_ALL = 0x3F;
constexpr DWORD DMUS_SEGF_SECONDARY = 0x80;

// IDirectMusicAudioPath8 is an alias of this class, not a derived one, so pointers of both names
// are interchangeable. Segments and performances differ in this: their names with and without the
// 8 are separate types.
class IDirectMusicAudioPath : public IUnknown {
 public:
  virtual HRESULT GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, const GUID& object,
                                  DWORD index, const GUID& iid, void** out) = 0;
  virtual HRESULT Activate(BOOL activate) = 0;
  virtual HRESULT SetVolume(LONG volume, DWORD duration) = 0;
  virtual HRESULT ConvertPChannel(DWORD pchannelIn, DWORD* pchannelOut) = 0;
};

using IDirectMusicAudioPath8 = IDirectMusicAudioPath;

// IDirectMusicPerformanceImp has to override each method with identical parameter types, or
// CoCreateInstance can no longer create it. MUSIC_TIME is a LONG and REFERENCE_TIME a LONGLONG:
// values of the two convert implicitly, so the compiler may accept a mix-up of the time units,
// while pointers to them do not convert.
class IDirectMusicPerformance8 : public IUnknown {
 public:
  // Takes sound as a single pointer, whereas InitAudio takes a pointer to one, through which
  // DirectMusic can hand back an object it created.
  virtual HRESULT Init(IDirectMusic** music, IDirectSound* sound, HWND window) = 0;
  virtual HRESULT PlaySegment(IDirectMusicSegment* segment, DWORD flags, LONGLONG startTime,
                              IDirectMusicSegmentState** state) = 0;
  virtual HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state,
                       MUSIC_TIME time, DWORD flags) = 0;
  virtual HRESULT GetSegmentState(IDirectMusicSegmentState** state, MUSIC_TIME time) = 0;
  virtual HRESULT SetPrepareTime(DWORD milliseconds) = 0;
  virtual HRESULT GetPrepareTime(DWORD* milliseconds) = 0;
  virtual HRESULT SetBumperLength(DWORD milliseconds) = 0;
  virtual HRESULT GetBumperLength(DWORD* milliseconds) = 0;
  virtual HRESULT SendPMsg(DMUS_PMSG* message) = 0;
  virtual HRESULT MusicToReferenceTime(MUSIC_TIME time, REFERENCE_TIME* out) = 0;
  virtual HRESULT ReferenceToMusicTime(REFERENCE_TIME time, MUSIC_TIME* out) = 0;
  virtual HRESULT IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* state) = 0;
  virtual HRESULT GetTime(REFERENCE_TIME* now, MUSIC_TIME* musicNow) = 0;
  virtual HRESULT AllocPMsg(ULONG size, DMUS_PMSG** message) = 0;
  virtual HRESULT FreePMsg(DMUS_PMSG* message) = 0;
  virtual HRESULT GetGraph(IDirectMusicGraph** graph) = 0;
  virtual HRESULT SetGraph(IDirectMusicGraph* graph) = 0;
  virtual HRESULT SetNotificationHandle(HANDLE event, REFERENCE_TIME minimum) = 0;
  virtual HRESULT GetNotificationPMsg(DMUS_PMSG** message) = 0;
  virtual HRESULT AddNotificationType(const GUID& type) = 0;
  virtual HRESULT RemoveNotificationType(const GUID& type) = 0;
  virtual HRESULT AddPort(IDirectMusicPort* port) = 0;
  virtual HRESULT RemovePort(IDirectMusicPort* port) = 0;
  virtual HRESULT AssignPChannelBlock(DWORD block, IDirectMusicPort* port, DWORD group) = 0;
  virtual HRESULT AssignPChannel(DWORD pchannel, IDirectMusicPort* port, DWORD group,
                                 DWORD channel) = 0;
  virtual HRESULT PChannelInfo(DWORD pchannel, IDirectMusicPort** port, DWORD* group,
                               DWORD* channel) = 0;
  virtual HRESULT DownloadInstrument(IDirectMusicInstrument* instrument, DWORD pchannel,
                                     IDirectMusicDownloadedInstrument** downloaded,
                                     void* noteRanges, DWORD noteRangeCount,
                                     IDirectMusicPort** port, DWORD* group, DWORD* channel) = 0;
  virtual HRESULT Invalidate(MUSIC_TIME time, DWORD flags) = 0;
  virtual HRESULT GetParam(const GUID& type, DWORD group, DWORD index, MUSIC_TIME time,
                           MUSIC_TIME* next, void* param) = 0;
  virtual HRESULT SetParam(const GUID& type, DWORD group, DWORD index, MUSIC_TIME time,
                           void* param) = 0;
  virtual HRESULT GetGlobalParam(const GUID& type, void* param, DWORD size) = 0;
  virtual HRESULT SetGlobalParam(const GUID& type, void* param, DWORD size) = 0;
  virtual HRESULT GetLatencyTime(REFERENCE_TIME* time) = 0;
  virtual HRESULT GetQueueTime(REFERENCE_TIME* time) = 0;
  virtual HRESULT AdjustTime(REFERENCE_TIME amount) = 0;
  virtual HRESULT CloseDown() = 0;
  virtual HRESULT GetResolvedTime(REFERENCE_TIME time, REFERENCE_TIME* resolved, DWORD flags) = 0;
  virtual HRESULT MIDIToMusic(BYTE value, void* chord, BYTE playMode, BYTE subChordLevel,
                              WORD* musicValue) = 0;
  virtual HRESULT MusicToMIDI(WORD musicValue, void* chord, BYTE playMode, BYTE subChordLevel,
                              BYTE* value) = 0;
  virtual HRESULT TimeToRhythm(MUSIC_TIME time, DMUS_TIMESIGNATURE* signature, WORD* measure,
                               BYTE* beat, BYTE* grid, short* offset) = 0;
  virtual HRESULT RhythmToTime(WORD measure, BYTE beat, BYTE grid, short offset,
                               DMUS_TIMESIGNATURE* signature, MUSIC_TIME* time) = 0;
  virtual HRESULT InitAudio(IDirectMusic** music, IDirectSound** sound, HWND window,
                            DWORD defaultPathType, DWORD pchannelCount, DWORD flags,
                            DMUS_AUDIOPARAMS* params) = 0;
  // source and audioPath are IUnknown pointers, so an IDirectMusicSegment8 and an
  // IDirectMusicAudioPath are accepted without a cast. PlaySegment wants an IDirectMusicSegment,
  // to which an IDirectMusicSegment8 does not convert.
  virtual HRESULT PlaySegmentEx(IUnknown* source, WCHAR* segmentName, IUnknown* transition,
                                DWORD flags, LONGLONG startTime, IDirectMusicSegmentState** state,
                                IUnknown* from, IUnknown* audioPath) = 0;
  virtual HRESULT StopEx(IUnknown* object, LONGLONG stopTime, DWORD flags) = 0;
  virtual HRESULT ClonePMsg(DMUS_PMSG* source, DMUS_PMSG** copy) = 0;
  virtual HRESULT CreateAudioPath(IUnknown* config, BOOL activate,
                                  IDirectMusicAudioPath** path) = 0;
  virtual HRESULT CreateStandardAudioPath(DWORD type, DWORD pchannelCount, BOOL activate,
                                          IDirectMusicAudioPath** path) = 0;
  virtual HRESULT SetDefaultAudioPath(IDirectMusicAudioPath* path) = 0;
  virtual HRESULT GetDefaultAudioPath(IDirectMusicAudioPath** path) = 0;
  virtual HRESULT GetParamEx(const GUID& type, DWORD trackId, DWORD group, DWORD index,
                             MUSIC_TIME time, MUSIC_TIME* next, void* param) = 0;
  virtual HRESULT GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, const GUID& object,
                                  DWORD index, const GUID& iid, void** out) = 0;
};

}  // namespace Windows

namespace Quarn {

// Remembers neither a volume nor whether it is active, so calls may come in whatever order;
// IUnknown's methods come from UnknownImp.
class IDirectMusicAudioPathImp : public UnknownImp<Windows::IDirectMusicAudioPath> {
 public:
  using HRESULT = Windows::HRESULT;
  using DWORD = Windows::DWORD;
  using GUID = Windows::GUID;

  HRESULT GetObjectInPath(DWORD, DWORD, DWORD, const GUID&, DWORD, const GUID&, void**) override {
    return 0;
  }
  HRESULT Activate(Windows::BOOL) override { return 0; }
  HRESULT SetVolume(Windows::LONG, DWORD) override { return 0; }
  // The output is not written, not even with the input number: for channel 5 and a variable
  // holding 0, the variable still reads 0 afterwards.
  HRESULT ConvertPChannel(DWORD, DWORD*) override { return 0; }
};

// The aliases bring the Windows names into reach, since the overrides have to repeat the
// interface's parameter types exactly. No member is stored, so what a setter receives has no
// effect on a getter, and one instance behaves like another.
class IDirectMusicPerformanceImp : public UnknownImp<Windows::IDirectMusicPerformance8> {
 public:
  using HRESULT = Windows::HRESULT;
  using DWORD = Windows::DWORD;
  using GUID = Windows::GUID;
  using BYTE = Windows::BYTE;
  using WORD = Windows::WORD;
  using LONGLONG = Windows::LONGLONG;
  using MUSIC_TIME = Windows::MUSIC_TIME;
  using REFERENCE_TIME = Windows::REFERENCE_TIME;

  HRESULT Init(Windows::IDirectMusic**, Windows::IDirectSound*, Windows::HWND) override {
    return 0;
  }
  // Keeps no reference to the segment and creates no state object, so the segment need not outlive
  // the call, and the state pointer holds only what the caller put there.
  HRESULT PlaySegment(Windows::IDirectMusicSegment*, DWORD, LONGLONG,
                      Windows::IDirectMusicSegmentState**) override {
    return 0;
  }
  HRESULT Stop(Windows::IDirectMusicSegment*, Windows::IDirectMusicSegmentState*, MUSIC_TIME,
               DWORD) override {
    return 0;
  }
  HRESULT GetSegmentState(Windows::IDirectMusicSegmentState**, MUSIC_TIME) override { return 0; }
  HRESULT SetPrepareTime(DWORD) override { return 0; }
  HRESULT GetPrepareTime(DWORD*) override { return 0; }
  HRESULT SetBumperLength(DWORD) override { return 0; }
  HRESULT GetBumperLength(DWORD*) override { return 0; }
  HRESULT SendPMsg(Windows::DMUS_PMSG*) override { return 0; }
  HRESULT MusicToReferenceTime(MUSIC_TIME, REFERENCE_TIME*) override { return 0; }
  HRESULT ReferenceToMusicTime(REFERENCE_TIME, MUSIC_TIME*) override { return 0; }
  // In DirectMusic S_OK, which is 0, means playing and S_FALSE means not playing. The constant 0
  // therefore reads as still playing, even after Stop, and code must not wait on it for a segment
  // to end.
  HRESULT IsPlaying(Windows::IDirectMusicSegment*, Windows::IDirectMusicSegmentState*) override {
    return 0;
  }
  HRESULT GetTime(REFERENCE_TIME*, MUSIC_TIME*) override { return 0; }
  // Allocates nothing whatever the size: the message pointer keeps its earlier value despite the
  // 0, so it needs a null check before it is filled in. FreePMsg correspondingly frees nothing.
  HRESULT AllocPMsg(Windows::ULONG, Windows::DMUS_PMSG**) override { return 0; }
  HRESULT FreePMsg(Windows::DMUS_PMSG*) override { return 0; }
  HRESULT GetGraph(Windows::IDirectMusicGraph**) override { return 0; }
  HRESULT SetGraph(Windows::IDirectMusicGraph*) override { return 0; }
  // The event is not stored and so is not signalled from here; a thread must not depend on it to
  // be woken by music notifications.
  HRESULT SetNotificationHandle(Windows::HANDLE, REFERENCE_TIME) override { return 0; }
  // Returns 0 with the message unwritten, so a caller draining notifications has to stop on a null
  // pointer it set itself, not on the result.
  HRESULT GetNotificationPMsg(Windows::DMUS_PMSG**) override { return 0; }
  HRESULT AddNotificationType(const GUID&) override { return 0; }
  HRESULT RemoveNotificationType(const GUID&) override { return 0; }
  HRESULT AddPort(Windows::IDirectMusicPort*) override { return 0; }
  HRESULT RemovePort(Windows::IDirectMusicPort*) override { return 0; }
  HRESULT AssignPChannelBlock(DWORD, Windows::IDirectMusicPort*, DWORD) override { return 0; }
  HRESULT AssignPChannel(DWORD, Windows::IDirectMusicPort*, DWORD, DWORD) override { return 0; }
  HRESULT PChannelInfo(DWORD, Windows::IDirectMusicPort**, DWORD*, DWORD*) override { return 0; }
  HRESULT DownloadInstrument(Windows::IDirectMusicInstrument*, DWORD,
                             Windows::IDirectMusicDownloadedInstrument**, void*, DWORD,
                             Windows::IDirectMusicPort**, DWORD*, DWORD*) override {
    return 0;
  }
  HRESULT Invalidate(MUSIC_TIME, DWORD) override { return 0; }
  HRESULT GetParam(const GUID&, DWORD, DWORD, MUSIC_TIME, MUSIC_TIME*, void*) override { return 0; }
  HRESULT SetParam(const GUID&, DWORD, DWORD, MUSIC_TIME, void*) override { return 0; }
  HRESULT GetGlobalParam(const GUID&, void*, DWORD) override { return 0; }
  HRESULT SetGlobalParam(const GUID&, void*, DWORD) override { return 0; }
  HRESULT GetLatencyTime(REFERENCE_TIME*) override { return 0; }
  HRESULT GetQueueTime(REFERENCE_TIME*) override { return 0; }
  HRESULT AdjustTime(REFERENCE_TIME) override { return 0; }
  HRESULT CloseDown() override { return 0; }
  HRESULT GetResolvedTime(REFERENCE_TIME, REFERENCE_TIME*, DWORD) override { return 0; }
  HRESULT MIDIToMusic(BYTE, void*, BYTE, BYTE, WORD*) override { return 0; }
  HRESULT MusicToMIDI(WORD, void*, BYTE, BYTE, BYTE*) override { return 0; }
  HRESULT TimeToRhythm(MUSIC_TIME, Windows::DMUS_TIMESIGNATURE*, WORD*, BYTE*, BYTE*,
                       short*) override {
    return 0;
  }
  HRESULT RhythmToTime(WORD, BYTE, BYTE, short, Windows::DMUS_TIMESIGNATURE*,
                       MUSIC_TIME*) override {
    return 0;
  }
  // Creates neither the music nor the sound object, so both pointers stay as the caller set them;
  // the path type, channel count and flags have no effect on later calls.
  HRESULT InitAudio(Windows::IDirectMusic**, Windows::IDirectSound**, Windows::HWND, DWORD, DWORD,
                    DWORD, Windows::DMUS_AUDIOPARAMS*) override {
    return 0;
  }
  // Starts no playback and takes no reference to the objects passed in, so their reference counts
  // are the same after the call.
  HRESULT PlaySegmentEx(Windows::IUnknown*, Windows::WCHAR*, Windows::IUnknown*, DWORD, LONGLONG,
                        Windows::IDirectMusicSegmentState**, Windows::IUnknown*,
                        Windows::IUnknown*) override {
    return 0;
  }
  HRESULT StopEx(Windows::IUnknown*, LONGLONG, DWORD) override { return 0; }
  HRESULT ClonePMsg(Windows::DMUS_PMSG*, Windows::DMUS_PMSG**) override { return 0; }
  HRESULT CreateAudioPath(Windows::IUnknown*, Windows::BOOL,
                          Windows::IDirectMusicAudioPath**) override {
    return 0;
  }
  // Does not make an IDirectMusicAudioPathImp: the caller's path pointer is unchanged although 0
  // is returned, so it should start as null and be tested before use.
  HRESULT CreateStandardAudioPath(DWORD, DWORD, Windows::BOOL,
                                  Windows::IDirectMusicAudioPath**) override {
    return 0;
  }
  HRESULT SetDefaultAudioPath(Windows::IDirectMusicAudioPath*) override { return 0; }
  // Does not give back what SetDefaultAudioPath received, because that call keeps nothing; the
  // caller's pointer is left alone.
  HRESULT GetDefaultAudioPath(Windows::IDirectMusicAudioPath**) override { return 0; }
  HRESULT GetParamEx(const GUID&, DWORD, DWORD, DWORD, MUSIC_TIME, MUSIC_TIME*, void*) override {
    return 0;
  }
  HRESULT GetObjectInPath(DWORD, DWORD, DWORD, const GUID&, DWORD, const GUID&, void**) override {
    return 0;
  }
};

}  // namespace Quarn

namespace Windows {

// A DirectMusic loader (CLSID_DirectMusicLoader) or performance
// (CLSID_DirectMusicPerformance) stub in *out with one reference; the other
// arguments are not read. Another class clears *out and returns -2020.
HRESULT CoCreateInstance(const GUID& classId, IUnknown* outer, DWORD context, const GUID& iid,
                         void** out);

}  // namespace Windows
