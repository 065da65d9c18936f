// DirectSound 8 records, identifiers and interfaces, in the published slot
// order.
#pragma once

#include "dx8/core/d3d8types.h"
#include "dx8/core/dxerror.h"
#include "dx8/core/unknown.h"

namespace Windows {

// Defines the records, flags, identifiers and abstract interfaces through which the game and the
// sound classes meet. A caller fills a DSBUFFERDESC, has IDirectSound8 make a buffer from it, and
// asks that buffer's QueryInterface for its 3D buffer or for the listener, using the identifiers
// below. Field order and the order of virtual methods are part of the contract: moving one changes
// what already compiled callers reach.
struct WAVEFORMATEX {
  WORD wFormatTag = 0;
  WORD nChannels = 0;
  DWORD nSamplesPerSec = 0;
  // For PCM this is nSamplesPerSec times nBlockAlign: 44100 * 4 = 176400 for 16-bit stereo.
  DWORD nAvgBytesPerSec = 0;
  // Bytes of one sample across the channels: 2 channels of 16 bits take 4.
  WORD nBlockAlign = 0;
  WORD wBitsPerSample = 0;
  // Number of extra format bytes that follow the record; plain PCM has none.
  WORD cbSize = 0;
};

constexpr WORD WAVE_FORMAT_PCM = 1;

// IDirectSoundBufferImp::init copies this record and the format it points to, so both need to live
// only until CreateSoundBuffer returns.
struct DSBUFFERDESC {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  // Size of the sample data in bytes. init throws above DSBSIZE_MAX, and Lock refuses a buffer
  // whose size is 0.
  DWORD dwBufferBytes = 0;
  DWORD dwReserved = 0;
  // May be null; the buffer then has a zeroed format, and Unlock fails until SetFormat supplies a
  // channel count of 1 or 2.
  WAVEFORMATEX* lpwfxFormat = nullptr;
  GUID guid3DAlgorithm{};
};

// The caller sets dwSize before GetCaps, which clears at most that many bytes and then fills in
// its figures. With the default of 0 nothing is cleared first. The 24 fields of 4 bytes make 96
// bytes.
struct DSCAPS {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwMinSecondarySampleRate = 0;
  DWORD dwMaxSecondarySampleRate = 0;
  DWORD dwPrimaryBuffers = 0;
  DWORD dwMaxHwMixingAllBuffers = 0;
  DWORD dwMaxHwMixingStaticBuffers = 0;
  DWORD dwMaxHwMixingStreamingBuffers = 0;
  DWORD dwFreeHwMixingAllBuffers = 0;
  DWORD dwFreeHwMixingStaticBuffers = 0;
  DWORD dwFreeHwMixingStreamingBuffers = 0;
  DWORD dwMaxHw3DAllBuffers = 0;
  DWORD dwMaxHw3DStaticBuffers = 0;
  DWORD dwMaxHw3DStreamingBuffers = 0;
  DWORD dwFreeHw3DAllBuffers = 0;
  DWORD dwFreeHw3DStaticBuffers = 0;
  DWORD dwFreeHw3DStreamingBuffers = 0;
  DWORD dwTotalHwMemBytes = 0;
  DWORD dwFreeHwMemBytes = 0;
  DWORD dwMaxContigFreeHwMemBytes = 0;
  DWORD dwUnlockTransferRateHwBuffers = 0;
  DWORD dwPlayCpuOverheadSwBuffers = 0;
  DWORD dwReserved1 = 0;
  DWORD dwReserved2 = 0;
};

struct DSBCAPS {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwBufferBytes = 0;
  DWORD dwUnlockTransferRate = 0;
  DWORD dwPlayCpuOverhead = 0;
};

// The 3D parameters of one sound: 64 bytes.
struct DS3DBUFFER {
  DWORD dwSize = 0;
  D3DVECTOR vPosition{};
  D3DVECTOR vVelocity{};
  DWORD dwInsideConeAngle = 0;
  DWORD dwOutsideConeAngle = 0;
  D3DVECTOR vConeOrientation{};
  LONG lConeOutsideVolume = 0;
  D3DVALUE flMinDistance = 0;
  D3DVALUE flMaxDistance = 0;
  DWORD dwMode = 0;
};
// Three vectors of 12 bytes and seven 4-byte fields: 36 + 28 = 64. The build stops here if DWORD
// or LONG became 8 bytes wide, as long is on many 64-bit systems.
static_assert(sizeof(DS3DBUFFER) == 64);

// Also 64 bytes: four vectors of 12 and four 4-byte fields.
struct DS3DLISTENER {
  DWORD dwSize = 0;
  D3DVECTOR vPosition{};
  D3DVECTOR vVelocity{};
  D3DVECTOR vOrientFront{};
  D3DVECTOR vOrientTop{};
  D3DVALUE flDistanceFactor = 0;
  D3DVALUE flRolloffFactor = 0;
  D3DVALUE flDopplerFactor = 0;
};

// Declared ahead because the buffer interfaces name both types by pointer before, or without, a
// definition.
struct DSEFFECTDESC;
class IDirectSound8;

// The DSBCAPS values are single bits combined in DSBUFFERDESC::dwFlags. Play tests this one and
// returns success for such a buffer without touching OpenAL.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_STATIC = 0x2;
constexpr DWORD DSBCAPS_CTRL3D = 0x10;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
// A flag for Play, not for the description, so sharing the value 1 with DSBCAPS_PRIMARYBUFFER
// causes no clash.
constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
// Values for the apply argument of the 3D setters.
constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;
// Volumes are in hundredths of a decibel, so this is -100 dB; ConvertD3DVolumeToOpenALGain turns
// it into 10^-5.
constexpr LONG DSBVOLUME_MIN = -10000;
// Full volume, a gain of 1. DirectSound volumes attenuate and do not amplify.
constexpr LONG DSBVOLUME_MAX = 0;
// The largest buffer DirectSound accepts.
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// Capability flags: primary and secondary buffers, stereo and 16-bit.
constexpr DWORD DSCAPS_PRIMARYSTEREO = 0x2;
constexpr DWORD DSCAPS_PRIMARY16BIT = 0x8;
constexpr DWORD DSCAPS_SECONDARYSTEREO = 0x200;
constexpr DWORD DSCAPS_SECONDARY16BIT = 0x800;

// Asked of a sound buffer, this yields the one listener shared by the process.
inline constexpr GUID IID_IDirectSound3DListener{
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// Yields the 3D buffer that belongs to the queried sound buffer alone. It differs from the
// listener's identifier only in the first word.
inline constexpr GUID IID_IDirectSound3DBuffer{
    0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// A value for DSBUFFERDESC::guid3DAlgorithm, like the next one.
inline constexpr GUID DS3DALG_NO_VIRTUALIZATION{
    0xC241333F, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
inline constexpr GUID DS3DALG_HRTF_FULL{
    0xC2413340, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};

// The slots of IUnknown come before these, so QueryInterface, AddRef and Release work through a
// pointer to any of the interfaces here.
class IDirectSoundBuffer : public IUnknown {
 public:
  virtual HRESULT GetCaps(DSBCAPS* caps) = 0;
  virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
  virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;
  virtual HRESULT GetPan(LONG* pan) = 0;
  virtual HRESULT GetFrequency(DWORD* frequency) = 0;
  virtual HRESULT GetStatus(DWORD* status) = 0;
  virtual HRESULT Initialize(IDirectSound8* sound, const DSBUFFERDESC* desc) = 0;
  // The buffer is circular, so a range that passes its end comes back as two parts, the second
  // beginning at the start of the buffer.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                       DWORD* bytes2, DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  virtual HRESULT Stop() = 0;
  // Takes back the pointers and sizes that Lock handed out.
  virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
  virtual HRESULT Restore() = 0;
};

// Adds its methods after the inherited ones, so an object of this type also serves callers that
// know only IDirectSoundBuffer.
class IDirectSoundBuffer8 : public IDirectSoundBuffer {
 public:
  virtual HRESULT SetFX(DWORD count, DSEFFECTDESC* effects, DWORD* results) = 0;
  virtual HRESULT AcquireResources(DWORD flags, DWORD count, DWORD* results) = 0;
  virtual HRESULT GetObjectInPath(const GUID& object, DWORD index, const GUID& iid, void** out) = 0;
};

class IDirectSound8 : public IUnknown {
 public:
  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out,
                                    IUnknown* outer) = 0;
  virtual HRESULT GetCaps(DSCAPS* caps) = 0;
  virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                       IDirectSoundBuffer** duplicate) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
  virtual HRESULT Compact() = 0;
  virtual HRESULT GetSpeakerConfig(DWORD* config) = 0;
  virtual HRESULT SetSpeakerConfig(DWORD config) = 0;
  virtual HRESULT Initialize(const GUID* device) = 0;
  virtual HRESULT VerifyCertification(DWORD* certified) = 0;
};

class IDirectSound3DBuffer : public IUnknown {
 public:
  virtual HRESULT GetAllParameters(DS3DBUFFER* block) = 0;
  virtual HRESULT GetConeAngles(DWORD* inside, DWORD* outside) = 0;
  virtual HRESULT GetConeOrientation(D3DVECTOR* orientation) = 0;
  virtual HRESULT GetConeOutsideVolume(LONG* volume) = 0;
  virtual HRESULT GetMaxDistance(D3DVALUE* distance) = 0;
  virtual HRESULT GetMinDistance(D3DVALUE* distance) = 0;
  virtual HRESULT GetMode(DWORD* mode) = 0;
  virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
  virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
  virtual HRESULT SetAllParameters(const DS3DBUFFER* block, DWORD apply) = 0;
  virtual HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) = 0;
  virtual HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
  virtual HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) = 0;
  virtual HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) = 0;
  virtual HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) = 0;
  virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
  virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
  virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
};

using IDirectSound3DBuffer8 = IDirectSound3DBuffer;

// Reached through QueryInterface on a sound buffer and not through IDirectSound8.
class IDirectSound3DListener : public IUnknown {
 public:
  virtual HRESULT GetAllParameters(DS3DLISTENER* block) = 0;
  virtual HRESULT GetDistanceFactor(D3DVALUE* factor) = 0;
  virtual HRESULT GetDopplerFactor(D3DVALUE* factor) = 0;
  virtual HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) = 0;
  virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
  virtual HRESULT GetRolloffFactor(D3DVALUE* factor) = 0;
  virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
  virtual HRESULT SetAllParameters(const DS3DLISTENER* block, DWORD apply) = 0;
  virtual HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) = 0;
  virtual HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) = 0;
  virtual HRESULT SetOrientation(D3DVALUE fx, D3DVALUE fy, D3DVALUE fz, D3DVALUE ux, D3DVALUE uy,
                                 D3DVALUE uz, DWORD apply) = 0;
  virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
  virtual HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) = 0;
  virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
  // In DirectSound this applies the settings made with DS3D_DEFERRED. IDirectSound3DListenerImp's
  // setters act at once, so it has nothing left to commit.
  virtual HRESULT CommitDeferredSettings() = 0;
};

using IDirectSound3DListener8 = IDirectSound3DListener;

// Makes the DirectSound object (OpenAL comes up with it), stores it in *out
// with a count of 2 and returns 0; a null out returns -2020.
HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** out, IUnknown* outer);

}  // namespace Windows

namespace Quarn {

// Game units per OpenAL distance unit: positions are divided by it.
constexpr float kPositionScale = 10000.0f;

}  // namespace Quarn
