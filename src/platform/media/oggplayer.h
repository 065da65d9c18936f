// Music from Ogg Vorbis files: decoded a block ahead on the player's own
// thread and fed to one OpenAL source through two alternating buffers.
//
// Needs a current OpenAL context (the sound device's) when a file is opened.
// The caller's operations and each streaming pass are serialised by the
// player's lock; the thread sleeps while the player is stopped.
#pragma once

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/directplayer.h"

namespace Quarn {

// The text of a decoder's open failure (OV_EVERSION and friends).
const char* oggErrorText(int result);

class DirectOggPlayer : public DirectMoviePlayer {
 public:
  // Thread states.
  static constexpr int kStopped = 0;
  static constexpr int kPlaying = 1;
  static constexpr int kQuitting = 2;
  static constexpr int kEnded = 3;

  // Starts the streaming thread; throws std::exception when it cannot.
  DirectOggPlayer();
  // Ends the thread (waits for it), then frees the source, buffers and file.
  ~DirectOggPlayer() override;

  // The highest sample rate played.
  static constexpr long kMaxRate = 192000;

  // 1 when open; 0 when the file does not exist. A file the decoder refuses
  // raises std::string "Could not open Ogg stream. " + oggErrorText(..), one
  // of other than 1 or 2 channels or of a rate above kMaxRate the same text
  // with what it holds; either leaves the player without file and source. A
  // file already open is closed first.
  int openFile(const char* path) override;
  // Once: sizes the decode buffer for 2 seconds (1/3 with the scrub hint).
  void prepareInNowhere() override;
  void idle() override {}
  // The decoder's time after the last block; up to two blocks ahead of what
  // is heard.
  float getPosition() override { return mPosition.load(); }
  // Restarts from the segment start (an end below 0 becomes the length).
  void startPlaying() override;
  void stopPlaying() override;
  void setVolume(float gain) override;
  // The gain last given to setVolume (1.0 before the first).
  float getVolume() const;

  int pcmBufferSize() const { return mPcmSize; }
  float idleInterval() const { return mIdleInterval; }
  ALenum sampleFormat() const { return mFormat; }
  int threadState() const { return mThreadState.load(); }
  bool hasSource() const { return source() != 0; }
  // The OpenAL names in use (0 when none); for tests and diagnostics.
  ALuint source() const;
  ALuint buffer(int i) const;

  // Called on the streaming thread at the end of each pass, also the one that
  // stopped the player, under the lock: it may make OpenAL calls but must not
  // call the operations above that take the lock (isPlaying, getPosition,
  // idleInterval and threadState do not). Setting it waits for a running
  // call to return. For tests.
  using PassHook = std::function<void()>;
  void setPassHook(PassHook hook);

 private:
  void threadProc();
  // Decodes one block into buffer; 1 when it got bytes.
  int stream(ALuint buffer);
  // Fills and queues both buffers and starts the source; 1 when playing.
  int playback();
  // One streaming pass.
  void realIdle();
  void resetAL();
  void stop();
  // Stops the source and takes every queued buffer off it.
  void stopSource();
  void makeSource();
  void deleteSource();
  void closeFile();
  void applyVolume();

  float mVolume = 1.0f;
  mutable std::mutex mLock;
  std::condition_variable mWake;
  std::thread mThread;
  FILE* mFile = nullptr;
  OggVorbis_File mOgg{};
  bool mOggOpen = false;
  vorbis_info* mInfo = nullptr;
  ALuint mBuffers[2] = {0, 0};
  ALuint mSource = 0;
  ALenum mFormat = 0;
  std::vector<char> mPcm;
  int mPcmSize = 16384;
  // Bytes of the last block decoded (the valid part of mPcm).
  int mPcmFilled = 0;
  // The decoder reported the end of the stream.
  bool mAtEnd = false;
  std::atomic<float> mPosition{0};
  std::atomic<int> mThreadState{kStopped};
  float mIdleInterval = 0;
  // Registration with the sound device's shutdown, which stops the player.
  int mOpenALUser = 0;
  PassHook mPassHook;
};

}  // namespace Quarn
