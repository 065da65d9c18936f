// The base of the platform's streaming players: the operations every player
// offers, and the hand-over of main-thread work through the main-thread
// command queue (a public operation stores its arguments and posts the
// matching "_" handler, which runs later on the main thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Quarn {

class CommandQueue_MainThread;

// Error codes of the file lookup.
constexpr int kFileNotFoundErr = -43;
constexpr int kPathErr = -2020;

// The file a player opened: its absolute path.
struct FSSpec {
  std::string path;
};

// Fills spec with the absolute path of the file at path. 0 on success,
// kFileNotFoundErr when the file does not exist, kPathErr when the path is
// empty or cannot be made absolute. The third argument is ignored.
int NativePathNameToFSSpec(const char* path, FSSpec* spec, long);

class DirectMoviePlayer {
 public:
  DirectMoviePlayer();
  virtual ~DirectMoviePlayer();
  DirectMoviePlayer(const DirectMoviePlayer&) = delete;
  DirectMoviePlayer& operator=(const DirectMoviePlayer&) = delete;

  // Stops the player, takes it off gAllStreams and posts its destruction to
  // the main thread, after every call posted before. Do not use it after.
  virtual void Delete();
  // 0 for a missing file, -1 for another path error (nothing is posted then),
  // else continueOpen().
  virtual int openFile(const char* path);
  virtual void prepareInOffscreen(int width, int height, void* buffer, int param1, int param2);
  virtual void prepareInDebugWindow(int width, int height);
  virtual void prepareInNowhere() {}
  virtual void idle() {}
  virtual float getMovieLength() { return mLength; }
  virtual void setStartSegment(float seconds) { mStartSegment = seconds; }
  virtual void setEndSegment(float seconds) { mEndSegment = seconds; }
  // The segment becomes the whole media: 0 to mLength.
  virtual void gotoStart();
  virtual float getPosition() { return 0; }
  virtual bool isPlaying() { return mPlaying.load(); }
  // Base: mPlaying = true, then posts _startPlaying.
  virtual void startPlaying();
  // Base: posts _stopPlaying; mPlaying keeps its value.
  virtual void stopPlaying();
  // Base: posts the handler with the float's 32 bits as the argument.
  virtual void setPlayRate(float rate);
  virtual void setVolume(float volume);
  // Base: posts _continueOpen; 1.
  virtual int continueOpen();
  virtual void cleanupSubclass() {}

  // Handlers, run on the main thread. The base's do nothing and answer true;
  // _destroySelf deletes the player.
  virtual bool _continueOpen(void*) { return true; }
  virtual bool _prepareInOffscreen(void*) { return true; }
  virtual bool _prepareInDebugWindow(void*) { return true; }
  virtual bool _prepareInNowhere(void*) { return true; }
  virtual bool _destroySelf(void*);
  virtual bool _startPlaying(void*) { return true; }
  virtual bool _stopPlaying(void*) { return true; }
  virtual bool _setPlayRate(void*) { return true; }
  virtual bool _setVolume(void*) { return true; }

  void setHintWillScrub(bool scrub) { mWillScrub = scrub; }

  // The float whose bits a posted rate or volume argument carries.
  static float floatFromArgument(void* argument);
  static void* argumentFromFloat(float value);

  bool prepared() const { return mPrepared; }
  const FSSpec& fileSpec() const { return mFileSpec; }
  // The queue the handlers are posted to, the same for every player. A timer
  // of the main run loop runs it; a test without a shell may run it itself.
  CommandQueue_MainThread* commandQueue() const { return mQueue; }

 protected:
  void post(bool (DirectMoviePlayer::*handler)(void*), void* argument);

  bool mPrepared = false;
  bool mWillScrub = false;
  // Written by the streaming thread of a subclass, read by the caller.
  std::atomic<bool> mPlaying{false};
  float mLength = 1.0f;
  float mStartSegment = 0;
  float mEndSegment = -1;
  CommandQueue_MainThread* mQueue;
  FSSpec mFileSpec;
  int32_t mTargetWidth = 0;
  int32_t mTargetHeight = 0;
  void* mTargetBuffer = nullptr;
  int32_t mTargetParam1 = 0;
  int32_t mTargetParam2 = 0;
};

// The live players. Empty at start; Delete removes its player.
class StreamList {
 public:
  void add(DirectMoviePlayer* player);
  // True when the player was there.
  bool remove(DirectMoviePlayer* player);
  bool contains(DirectMoviePlayer* player) const;
  size_t size() const;

 private:
  mutable std::mutex mLock;
  std::vector<DirectMoviePlayer*> mList;
};

extern StreamList gAllStreams;

}  // namespace Quarn
