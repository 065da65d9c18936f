// The DirectMusic segment path: manager, segments and the wide-string helpers.
#include "engine/sound/musicsegment.h"

#include <cstring>

#include "engine/base/timer.h"
#include "platform/base/logging.h"
#include "platform/base/stubs.h"

namespace Windows {

namespace {

// Loads segment files through a DirectMusic loader and plays them on one shared performance.
// enMusicManager starts COM, and its Initialize makes the loader, performance and audio path, so
// it has to run before CreateSegmentFromFile. A segment owns its DirectMusic segment but takes no
// reference on the performance or on the path given to Download or Play. Both must outlive it,
// since its destructor still uses them. The segment methods test the pointers they need through
// ready() first.
constexpr const char* kSourceFile = "Original_Source/cpp/enResource";
constexpr DWORD kInprocServer = 1;
constexpr DWORD kStandardPathChannels = 64;
constexpr DWORD kPathLength = 260;

constexpr const char* kNeedsTwo = "(m_pSegment != NULL) && (m_pPerformance != NULL)";
constexpr const char* kNeedsPath =
    "(m_pSegment != NULL) && (m_pPerformance != NULL) && (m_pAudioPath != NULL)";

// ok, after an assertion with the condition's text when it is false.
bool ready(bool ok, const char* condition) {
  // ok is handed back so that a caller can test and report in one expression, then leave with its
  // own failure value.
  if (!ok) QN_assert_failed(condition, kSourceFile, 0);
  return ok;
}

}  // namespace

void DXUtil_ConvertAnsiStringToWide(wchar_t* destination, const char* source, int count) {
  if (!destination || !source) return;
  if (count == -1) count = static_cast<int>(std::strlen(source)) + 1;
  if (count < 1) return;
  // One place is held back for the ending 0. For "ab" and -1, count is 3, so at most two
  // characters are converted and the 0 goes to index 2.
  MultiByteToWideChar(0, 0, source, -1, destination, count - 1);
  destination[count - 1] = 0;
}

void DXUtil_ConvertGenericStringToWide(wchar_t* destination, const char* source, int count) {
  DXUtil_ConvertAnsiStringToWide(destination, source, count);
}

enMusicManager::enMusicManager() {
  CoInitialize(nullptr);
}

enMusicManager::~enMusicManager() {
  // The COM objects must go before CoUninitialize, which balances the CoInitialize of the
  // constructor.
  SAFE_RELEASE(mAudioPath);
  SAFE_RELEASE(mPerformance);
  SAFE_RELEASE(mLoader);
  CoUninitialize();
}

// A failing step returns at once and leaves the objects already made to the destructor. Call it
// once per manager, since the pointers are written without releasing what they held.
HRESULT enMusicManager::Initialize(HWND window, unsigned long pchannelCount,
                                   unsigned long defaultPathType) {
  HRESULT hr = CoCreateInstance(CLSID_DirectMusicLoader, nullptr, kInprocServer,
                                IID_IDirectMusicLoader8, reinterpret_cast<void**>(&mLoader));
  if (hr != 0) return hr;
  hr = CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, kInprocServer,
                        IID_IDirectMusicPerformance8, reinterpret_cast<void**>(&mPerformance));
  if (hr != 0) return hr;
  hr = mPerformance->InitAudio(nullptr, nullptr, window, static_cast<DWORD>(defaultPathType),
                               static_cast<DWORD>(pchannelCount), DMUS_AUDIOF_ALL, nullptr);
  if (hr != 0) return hr;
  hr = mPerformance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, kStandardPathChannels, 1,
                                             &mAudioPath);
  // Positive codes count as success, so they become 0 here and only a negative one is passed on.
  return hr < 0 ? hr : 0;
}

HRESULT enMusicManager::CreateSegmentFromFile(enMusicSegment** out, const char* fileName,
                                              int midi) {
  if (!out || !fileName || !mLoader) return E_FAIL;
  *out = nullptr;
  wchar_t wide[kPathLength] = {};
  DXUtil_ConvertGenericStringToWide(wide, fileName, static_cast<int>(kPathLength));
  IDirectMusicSegment8* segment = nullptr;
  HRESULT hr = mLoader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, wide,
                                           reinterpret_cast<void**>(&segment));
  if (hr != 0) return hr;
  if (!segment) return E_FAIL;
  *out = new enMusicSegment(mPerformance, segment);
  if (midi) {
    // *out is already filled, so when this step fails the caller still has a segment object to
    // release.
    hr = segment->SetParam(GUID_StandardMIDIFile, 0xFFFFFFFFu, 0, 0, nullptr);
    if (hr != 0) return hr;
  }
  return 0;
}

enMusicSegment::enMusicSegment(IDirectMusicPerformance8* performance, IDirectMusicSegment8* segment)
    : mPerformance(performance), mSegment(segment) {
  SetRepeats(1);
}

enMusicSegment::~enMusicSegment() {
  // Stop and Unload both work on mSegment, so its reference is given up last.
  Stop(0);
  Unload();
  SAFE_RELEASE(mSegment);
}

HRESULT enMusicSegment::SetRepeats(unsigned long repeats) {
  if (!ready(mSegment && mPerformance, kNeedsTwo)) return E_FAIL;
  return mSegment->SetRepeats(static_cast<DWORD>(repeats));
}

HRESULT enMusicSegment::Download(IDirectMusicAudioPath* path) {
  // The path is kept because Unload has to name the same one to take the data off again.
  mAudioPath = path;
  if (!ready(mSegment && mPerformance && mAudioPath, kNeedsPath)) return E_FAIL;
  const HRESULT hr = mSegment->Download(mAudioPath);
  if (hr == 0) mDownloaded = 1;
  return hr;
}

HRESULT enMusicSegment::Play(unsigned long flags, IDirectMusicAudioPath* path) {
  mAudioPath = path;
  if (!ready(mSegment && mPerformance && path,
             "(m_pSegment != NULL) && (m_pPerformance != NULL) && (pAudioPath != NULL)"))
    return E_FAIL;
  mPerformance->Invalidate(0, 0);
  // The flag spares later plays the download until a successful Unload clears it.
  if (!mDownloaded) {
    Download(path);
    mDownloaded = 1;
  }
  mStartTime = enTimer::TimerCommand(TIMER_GETAPPTIME);
  // Each play starts at the beginning, whatever start point the segment had.
  mSegment->SetStartPoint(0);
  return mPerformance->PlaySegmentEx(mSegment, nullptr, nullptr, static_cast<DWORD>(flags), 0,
                                     nullptr, nullptr, path);
}

HRESULT enMusicSegment::Stop(unsigned long flags) {
  if (!ready(mSegment && mPerformance, kNeedsTwo)) return E_FAIL;
  // Naming the segment leaves others on the shared performance playing; a call without one would
  // stop them all.
  return mPerformance->Stop(reinterpret_cast<IDirectMusicSegment*>(mSegment), nullptr, 0,
                            static_cast<DWORD>(flags));
}

HRESULT enMusicSegment::Unload() {
  if (!ready(mSegment && mPerformance && mAudioPath, kNeedsPath)) return E_FAIL;
  const HRESULT hr = mSegment->Unload(mAudioPath);
  if (hr == 0) mDownloaded = 0;
  return hr;
}

int enMusicSegment::IsPlaying() {
  if (!ready(mSegment && mPerformance, kNeedsTwo)) return 0;
  // DirectMusic answers S_OK (0) for playing and S_FALSE (1) for not playing. Both are success
  // codes, so the test has to be for 0 itself.
  return mPerformance->IsPlaying(reinterpret_cast<IDirectMusicSegment*>(mSegment), nullptr) == 0
             ? 1
             : 0;
}

}  // namespace Windows
