// DirectMusic 8 loader and segment. Music is streamed by the platform's Ogg
// player, so both exist only as stubs that do nothing and return 0.
#pragma once

#include "dx8/core/dxerror.h"
#include "dx8/core/unknown.h"

namespace Windows {

using MUSIC_TIME = LONG;
using REFERENCE_TIME = LONGLONG;
using WCHAR = wchar_t;

// These types stay incomplete because the interfaces below only pass pointers to them, so the
// stubs cannot reach their members. IDirectMusicSegment and IDirectMusicPerformance are distinct
// from the types of the same name ending in 8, which derive from IUnknown alone: an
// IDirectMusicSegment8 pointer does not convert to the IDirectMusicSegment pointer that Compose
// takes.
struct DMUS_OBJECTDESC;
struct DMUS_PMSG;
struct DMUS_NOTE_PMSG;
struct DMUS_AUDIOPARAMS;
class IDirectMusic;
class IDirectMusicObject;
class IDirectMusicTrack;
class IDirectMusicGraph;
class IDirectMusicSegmentState;
class IDirectMusicPort;
class IDirectMusicBuffer;
class IDirectMusicInstrument;
class IDirectMusicDownloadedInstrument;
class IDirectMusicSegment;
class IDirectMusicAudioPath;
class IDirectSound;
class IDirectMusicPerformance;
struct DMUS_TIMESIGNATURE;

// The ids are inline constexpr so that the source files including this header share one
// definition. This id, the performance's and the segment's differ only in the first field
// (0xD2AC2892, 0xD2AC2881, 0xD2AC2882), so a comparison has to include that field.
inline constexpr GUID CLSID_DirectMusicLoader{
    0xD2AC2892, 0xB39B, 0x11D1, {0x87, 0x04, 0x00, 0x60, 0x08, 0x93, 0xB1, 0xBD}};
inline constexpr GUID CLSID_DirectMusicPerformance{
    0xD2AC2881, 0xB39B, 0x11D1, {0x87, 0x04, 0x00, 0x60, 0x08, 0x93, 0xB1, 0xBD}};
// CoCreateInstance has no branch for this id and fails on it; a segment stub comes from
// LoadObjectFromFile instead.
inline constexpr GUID CLSID_DirectMusicSegment{
    0xD2AC2882, 0xB39B, 0x11D1, {0x87, 0x04, 0x00, 0x60, 0x08, 0x93, 0xB1, 0xBD}};
inline constexpr GUID IID_IDirectMusicLoader8{
    0x19E7C08C, 0x0A44, 0x4E6A, {0xA1, 0x16, 0x59, 0x5A, 0x7C, 0xD5, 0xDE, 0x8C}};
inline constexpr GUID IID_IDirectMusicPerformance8{
    0x679C4137, 0xC62E, 0x4147, {0xB2, 0xB4, 0x9D, 0x56, 0x9A, 0xCB, 0x25, 0x4C}};
// The one interface id that LoadObjectFromFile accepts; another id makes it fail with the result
// cleared.
inline constexpr GUID IID_IDirectMusicSegment8{
    0xC6784488, 0x41A3, 0x418F, {0xAA, 0x15, 0xB3, 0x50, 0x93, 0xBA, 0x42, 0xD4}};
// A parameter type for SetParam rather than a class or interface id: DirectMusic uses it to mark a
// segment as made from a plain MIDI file. The segment stub ignores it.
inline constexpr GUID GUID_StandardMIDIFile{
    0x06621075, 0xE92E, 0x11D1, {0xA8, 0xC5, 0x00, 0xC0, 0x4F, 0xA3, 0x72, 0x6E}};

// The methods are pure virtual, so IDirectMusicLoaderImp can be created with new only while it
// overrides each of them: a method added here needs a stub there with the same parameter types.
class IDirectMusicLoader8 : public IUnknown {
 public:
  virtual HRESULT GetObjectA(DMUS_OBJECTDESC* desc, const GUID& iid, void** out) = 0;
  virtual HRESULT SetObject(DMUS_OBJECTDESC* desc) = 0;
  virtual HRESULT SetSearchDirectory(const GUID& classId, WCHAR* path, BOOL clear) = 0;
  virtual HRESULT ScanDirectory(const GUID& classId, WCHAR* extension, WCHAR* cacheFile) = 0;
  virtual HRESULT CacheObject(IDirectMusicObject* object) = 0;
  virtual HRESULT ReleaseObject(IDirectMusicObject* object) = 0;
  virtual HRESULT ClearCache(const GUID& classId) = 0;
  virtual HRESULT EnableCache(const GUID& classId, BOOL enable) = 0;
  virtual HRESULT EnumObject(const GUID& classId, DWORD index, DMUS_OBJECTDESC* desc) = 0;
  virtual void CollectGarbage() = 0;
  virtual HRESULT ReleaseObjectByUnknown(IUnknown* object) = 0;
  virtual HRESULT LoadObjectFromFile(const GUID& classId, const GUID& iid, WCHAR* path,
                                     void** out) = 0;
};

class IDirectMusicSegment8 : public IUnknown {
 public:
  virtual HRESULT GetLength(MUSIC_TIME* length) = 0;
  virtual HRESULT SetLength(MUSIC_TIME length) = 0;
  virtual HRESULT GetRepeats(DWORD* repeats) = 0;
  virtual HRESULT SetRepeats(DWORD repeats) = 0;
  virtual HRESULT GetDefaultResolution(DWORD* resolution) = 0;
  virtual HRESULT SetDefaultResolution(DWORD resolution) = 0;
  virtual HRESULT GetTrack(const GUID& type, DWORD group, DWORD index,
                           IDirectMusicTrack** track) = 0;
  virtual HRESULT GetTrackGroup(IDirectMusicTrack* track, DWORD* group) = 0;
  virtual HRESULT InsertTrack(IDirectMusicTrack* track, DWORD group) = 0;
  virtual HRESULT RemoveTrack(IDirectMusicTrack* track) = 0;
  virtual HRESULT InitPlay(IDirectMusicSegmentState** state, IDirectMusicPerformance* perf,
                           DWORD flags) = 0;
  virtual HRESULT GetGraph(IDirectMusicGraph** graph) = 0;
  virtual HRESULT SetGraph(IDirectMusicGraph* graph) = 0;
  virtual HRESULT AddNotificationType(const GUID& type) = 0;
  virtual HRESULT RemoveNotificationType(const GUID& type) = 0;
  virtual HRESULT GetParam(const GUID& type, DWORD group, DWORD index, MUSIC_TIME time,
                           MUSIC_TIME* next, void* param) = 0;
  virtual HRESULT SetParam(const GUID& type, DWORD group, DWORD index, MUSIC_TIME time,
                           void* param) = 0;
  // The copy is typed IDirectMusicSegment, which is incomplete here, so its methods cannot be
  // called through that pointer.
  virtual HRESULT Clone(MUSIC_TIME start, MUSIC_TIME end, IDirectMusicSegment** out) = 0;
  virtual HRESULT SetStartPoint(MUSIC_TIME start) = 0;
  virtual HRESULT GetStartPoint(MUSIC_TIME* start) = 0;
  virtual HRESULT SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) = 0;
  virtual HRESULT GetLoopPoints(MUSIC_TIME* start, MUSIC_TIME* end) = 0;
  virtual HRESULT SetPChannelsUsed(DWORD count, DWORD* channels) = 0;
  virtual HRESULT SetTrackConfig(const GUID& trackClass, DWORD group, DWORD index, DWORD on,
                                 DWORD off) = 0;
  virtual HRESULT GetAudioPathConfig(IUnknown** config) = 0;
  virtual HRESULT Compose(MUSIC_TIME time, IDirectMusicSegment* from, IDirectMusicSegment* to,
                          IDirectMusicSegment** composed) = 0;
  virtual HRESULT Download(IUnknown* audioPath) = 0;
  virtual HRESULT Unload(IUnknown* audioPath) = 0;
};

}  // namespace Windows

namespace Quarn {

// Holds no state of its own; IUnknown's methods come from UnknownImp. A result of 0 says only that
// the call was made, and out-parameters keep what the caller put in them, except in
// LoadObjectFromFile.
class IDirectMusicLoaderImp : public UnknownImp<Windows::IDirectMusicLoader8> {
 public:
  using HRESULT = Windows::HRESULT;
  using DWORD = Windows::DWORD;
  using GUID = Windows::GUID;

  // Returns 0 without storing an object, so a caller should set its pointer to null first and test
  // the pointer rather than the result.
  HRESULT GetObjectA(Windows::DMUS_OBJECTDESC*, const GUID&, void**) override { return 0; }
  HRESULT SetObject(Windows::DMUS_OBJECTDESC*) override { return 0; }
  HRESULT SetSearchDirectory(const GUID&, Windows::WCHAR*, Windows::BOOL) override { return 0; }
  HRESULT ScanDirectory(const GUID&, Windows::WCHAR*, Windows::WCHAR*) override { return 0; }
  // Nothing is kept and the object's reference count is not touched, so the loader neither
  // prolongs nor ends its life; the caller still has to release its own reference.
  HRESULT CacheObject(Windows::IDirectMusicObject*) override { return 0; }
  HRESULT ReleaseObject(Windows::IDirectMusicObject*) override { return 0; }
  HRESULT ClearCache(const GUID&) override { return 0; }
  HRESULT EnableCache(const GUID&, Windows::BOOL) override { return 0; }
  // Answers 0 for every index and leaves the description alone, so a caller that enumerates needs
  // a bound of its own rather than waiting for the result to change.
  HRESULT EnumObject(const GUID&, DWORD, Windows::DMUS_OBJECTDESC*) override { return 0; }
  void CollectGarbage() override {}
  HRESULT ReleaseObjectByUnknown(Windows::IUnknown*) override { return 0; }
  // Clears *out; for IID_IDirectMusicSegment8 stores a new segment stub and
  // returns 0, else -2020. The file is not opened.
  HRESULT LoadObjectFromFile(const GUID& classId, const GUID& iid, Windows::WCHAR* path,
                             void** out) override;
};

// Stateless like the loader stub: a value given to a setter is not kept. SetRepeats(3) followed by
// GetRepeats leaves the caller's variable as it was instead of writing 3.
class IDirectMusicSegmentImp : public UnknownImp<Windows::IDirectMusicSegment8> {
 public:
  using HRESULT = Windows::HRESULT;
  using DWORD = Windows::DWORD;
  using GUID = Windows::GUID;
  using MUSIC_TIME = Windows::MUSIC_TIME;

  // Does not write the length, so a caller that computes with it has to set its variable first;
  // one set to 0 is still 0 afterwards.
  HRESULT GetLength(MUSIC_TIME*) override { return 0; }
  HRESULT SetLength(MUSIC_TIME) override { return 0; }
  HRESULT GetRepeats(DWORD*) override { return 0; }
  HRESULT SetRepeats(DWORD) override { return 0; }
  HRESULT GetDefaultResolution(DWORD*) override { return 0; }
  HRESULT SetDefaultResolution(DWORD) override { return 0; }
  HRESULT GetTrack(const GUID&, DWORD, DWORD, Windows::IDirectMusicTrack**) override { return 0; }
  HRESULT GetTrackGroup(Windows::IDirectMusicTrack*, DWORD*) override { return 0; }
  HRESULT InsertTrack(Windows::IDirectMusicTrack*, DWORD) override { return 0; }
  HRESULT RemoveTrack(Windows::IDirectMusicTrack*) override { return 0; }
  HRESULT InitPlay(Windows::IDirectMusicSegmentState**, Windows::IDirectMusicPerformance*,
                   DWORD) override {
    return 0;
  }
  HRESULT GetGraph(Windows::IDirectMusicGraph**) override { return 0; }
  HRESULT SetGraph(Windows::IDirectMusicGraph*) override { return 0; }
  HRESULT AddNotificationType(const GUID&) override { return 0; }
  HRESULT RemoveNotificationType(const GUID&) override { return 0; }
  HRESULT GetParam(const GUID&, DWORD, DWORD, MUSIC_TIME, MUSIC_TIME*, void*) override { return 0; }
  HRESULT SetParam(const GUID&, DWORD, DWORD, MUSIC_TIME, void*) override { return 0; }
  // Makes no copy, so there is no new reference to release and the caller's pointer is unchanged.
  HRESULT Clone(MUSIC_TIME, MUSIC_TIME, Windows::IDirectMusicSegment**) override { return 0; }
  HRESULT SetStartPoint(MUSIC_TIME) override { return 0; }
  HRESULT GetStartPoint(MUSIC_TIME*) override { return 0; }
  HRESULT SetLoopPoints(MUSIC_TIME, MUSIC_TIME) override { return 0; }
  HRESULT GetLoopPoints(MUSIC_TIME*, MUSIC_TIME*) override { return 0; }
  HRESULT SetPChannelsUsed(DWORD, DWORD*) override { return 0; }
  HRESULT SetTrackConfig(const GUID&, DWORD, DWORD, DWORD, DWORD) override { return 0; }
  HRESULT GetAudioPathConfig(Windows::IUnknown**) override { return 0; }
  HRESULT Compose(MUSIC_TIME, Windows::IDirectMusicSegment*, Windows::IDirectMusicSegment*,
                  Windows::IDirectMusicSegment**) override {
    return 0;
  }
  // Download and Unload change nothing, so for this stub they need no pairing or order.
  HRESULT Download(Windows::IUnknown*) override { return 0; }
  HRESULT Unload(Windows::IUnknown*) override { return 0; }
};

}  // namespace Quarn
