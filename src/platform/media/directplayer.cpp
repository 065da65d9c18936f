// The streaming players' base and its main-thread hand-over.
#include "platform/media/directplayer.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/shell/mainqueue.h"

namespace Quarn {

// Player calls are handed to the main thread through one queue shared by the players. An operation
// leaves its arguments in members or packs them into the pointer argument, then posts a handler
// without waiting for its result. openFile resolves the path first and posts only if that
// succeeds. Delete takes the player off the locked list before its destruction is posted.
StreamList gAllStreams;

namespace {

// The players' main-thread command queue; no other code posts to it.
CommandQueue_MainThread gDefaultQueue;

}  // namespace

int NativePathNameToFSSpec(const char* path, FSSpec* spec, long) {
  if (!path || !*path || !spec) return kPathErr;
  char resolved[PATH_MAX];
  // realpath fails if the file does not exist. ENOTDIR counts as missing too, as for a.avi/b where
  // a.avi is a plain file. On failure spec is left as it was.
  if (!::realpath(path, resolved)) {
    return (errno == ENOENT || errno == ENOTDIR) ? kFileNotFoundErr : kPathErr;
  }
  spec->path = resolved;
  return 0;
}

DirectMoviePlayer::DirectMoviePlayer() : mQueue(&gDefaultQueue) {}

DirectMoviePlayer::~DirectMoviePlayer() = default;

void DirectMoviePlayer::post(bool (DirectMoviePlayer::*handler)(void*), void* argument) {
  mQueue->post(this, handler, argument);
}

float DirectMoviePlayer::floatFromArgument(void* argument) {
  return std::bit_cast<float>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument)));
}

// The bits travel in the pointer value itself, so no storage has to outlive the call: 1.0f becomes
// 0x3F800000. 0.0f becomes null, which is therefore a valid argument.
void* DirectMoviePlayer::argumentFromFloat(float value) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(std::bit_cast<uint32_t>(value)));
}

// The stop must be posted before the destruction, since a handler run after that would use a freed
// object.
void DirectMoviePlayer::Delete() {
  stopPlaying();
  gAllStreams.remove(this);
  mPrepared = false;
  post(&DirectMoviePlayer::_destroySelf, nullptr);
}

int DirectMoviePlayer::openFile(const char* path) {
  mFileSpec = FSSpec{};
  int err = NativePathNameToFSSpec(path, &mFileSpec, 0);
  if (err == kFileNotFoundErr) return 0;
  if (err != 0) return -1;
  return continueOpen();
}

int DirectMoviePlayer::continueOpen() {
  // The 1 returned means the work was posted, not that the file opened.
  post(&DirectMoviePlayer::_continueOpen, nullptr);
  return 1;
}

void DirectMoviePlayer::prepareInOffscreen(int width, int height, void* buffer, int param1,
                                           int param2) {
  mTargetWidth = width;
  mTargetHeight = height;
  mTargetBuffer = buffer;
  mTargetParam1 = param1;
  mTargetParam2 = param2;
  post(&DirectMoviePlayer::_prepareInOffscreen, nullptr);
}

void DirectMoviePlayer::prepareInDebugWindow(int width, int height) {
  mTargetWidth = width;
  mTargetHeight = height;
  post(&DirectMoviePlayer::_prepareInDebugWindow, nullptr);
}

void DirectMoviePlayer::gotoStart() {
  mStartSegment = 0;
  mEndSegment = mLength;
}

void DirectMoviePlayer::startPlaying() {
  // Set before the post, so a handler that clears the flag is not overwritten.
  mPlaying = true;
  post(&DirectMoviePlayer::_startPlaying, nullptr);
}

void DirectMoviePlayer::stopPlaying() {
  post(&DirectMoviePlayer::_stopPlaying, nullptr);
}

void DirectMoviePlayer::setPlayRate(float rate) {
  post(&DirectMoviePlayer::_setPlayRate, argumentFromFloat(rate));
}

void DirectMoviePlayer::setVolume(float volume) {
  post(&DirectMoviePlayer::_setVolume, argumentFromFloat(volume));
}

bool DirectMoviePlayer::_destroySelf(void*) {
  delete this;
  return true;
}

void StreamList::add(DirectMoviePlayer* player) {
  // Search and insert share one lock, so two threads adding the same player leave one entry.
  std::lock_guard<std::mutex> guard(mLock);
  if (std::find(mList.begin(), mList.end(), player) == mList.end()) mList.push_back(player);
}

bool StreamList::remove(DirectMoviePlayer* player) {
  std::lock_guard<std::mutex> guard(mLock);
  auto it = std::find(mList.begin(), mList.end(), player);
  if (it == mList.end()) return false;
  mList.erase(it);
  return true;
}

bool StreamList::contains(DirectMoviePlayer* player) const {
  std::lock_guard<std::mutex> guard(mLock);
  return std::find(mList.begin(), mList.end(), player) != mList.end();
}

size_t StreamList::size() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mList.size();
}

}  // namespace Quarn
