// The Ogg Vorbis music player and its streaming thread.
#include "platform/media/oggplayer.h"

#include <bit>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "platform/base/openal_users.h"

namespace Quarn {

namespace {

// Streams an Ogg Vorbis file to one OpenAL source through two buffers. openFile() sets up decoder
// and source, startPlaying() fills and queues both buffers, and the player's thread then wakes
// every half block to refill what has been played, until the end segment or the end of the stream.
// One mutex guards the decoder, the source and the sample buffer. The public calls, the shutdown
// callback and the thread take it, while the private helpers expect it to be held, as it is not
// recursive. The condition variable wakes the thread for a start or for quitting.
void check_errs() {
  if (alGetError() != AL_NO_ERROR) std::puts("OpenAL error was raised.");
}

// Passed to ov_read so that samples come out in the machine's own byte order, which OpenAL's
// 16-bit formats expect.
constexpr int kNativeBigEndian = std::endian::native == std::endian::big ? 1 : 0;

}  // namespace

const char* oggErrorText(int result) {
  switch (result) {
    case OV_EVERSION:
      return "Vorbis version mismatch.";
    case OV_EBADHEADER:
      return "Invalid Vorbis header.";
    case OV_ENOTVORBIS:
      return "Not Vorbis data.";
    case OV_EFAULT:
      return "Internal logic fault (bug or heap/stack corruption.";
    case OV_EREAD:
      return "Read from media.";
    default:
      return "Unknown Ogg error.";
  }
}

DirectOggPlayer::DirectOggPlayer() {
  try {
    // Started in the body, when all members have their initial values: mThread is declared ahead
    // of many members that the thread reads.
    mThread = std::thread(&DirectOggPlayer::threadProc, this);
  } catch (const std::system_error&) {
    throw std::exception();
  }
  // Before the sound device goes, the player stops; its thread then sleeps
  // and makes no OpenAL calls until the next start.
  mOpenALUser = addOpenALUser([this] {
    std::lock_guard<std::mutex> guard(mLock);
    stop();
  });
}

DirectOggPlayer::~DirectOggPlayer() {
  // The registered callback uses this object, so it is taken off before anything is torn down.
  removeOpenALUser(mOpenALUser);
  {
    std::lock_guard<std::mutex> guard(mLock);
    // Set under the lock so that the thread cannot miss it between its state check and its wait.
    mThreadState = kQuitting;
  }
  mWake.notify_all();
  // Joined without the lock, which the thread needs in order to leave its wait. After the join
  // nothing else streams, so the cleanup below takes no lock.
  if (mThread.joinable()) mThread.join();
  deleteSource();
  closeFile();
}

void DirectOggPlayer::threadProc() {
  // Held throughout except inside the waits, which release it; that is when the caller's
  // operations get their turn.
  std::unique_lock<std::mutex> lk(mLock);
  while (mThreadState.load() != kQuitting) {
    if (mThreadState.load() == kPlaying) {
      realIdle();
      if (mPassHook) mPassHook();
      if (mThreadState.load() == kPlaying) {
        auto interval = std::chrono::duration<float>(mIdleInterval);
        // An early wake does no harm: the loop checks the state again and at most makes an extra
        // pass.
        mWake.wait_for(lk, interval);
        continue;
      }
    }
    // Stopped: nothing to stream until the next start or the end.
    if (mThreadState.load() == kStopped) mWake.wait(lk);
  }
  mThreadState = kEnded;
}

void DirectOggPlayer::closeFile() {
  if (mOggOpen) {
    // After a successful ov_open the decoder owns the FILE, so it must not be closed again here;
    // fclose is only for a file the decoder never took over.
    ov_clear(&mOgg);  // also closes the file
    mOggOpen = false;
  } else if (mFile) {
    std::fclose(mFile);
  }
  mFile = nullptr;
  // mInfo points into the decoder's data, which ov_clear has freed.
  mInfo = nullptr;
}

void DirectOggPlayer::makeSource() {
  alGenBuffers(2, mBuffers);
  alGenSources(1, &mSource);
  check_errs();
  alSource3f(mSource, AL_POSITION, 0, 0, 0);
  alSource3f(mSource, AL_VELOCITY, 0, 0, 0);
  alSource3f(mSource, AL_DIRECTION, 0, 0, 0);
  // No roll-off, and a position relative to the listener, keep the music equally loud wherever the
  // listener is.
  alSourcef(mSource, AL_ROLLOFF_FACTOR, 0);
  alSourcei(mSource, AL_SOURCE_RELATIVE, AL_TRUE);
  check_errs();
}

void DirectOggPlayer::stopSource() {
  // Stopping marks all queued buffers as processed; OpenAL refuses to unqueue one that is still
  // pending.
  alSourceStop(mSource);
  ALint queued = 0;
  alGetSourcei(mSource, AL_BUFFERS_QUEUED, &queued);
  while (queued-- > 0) {
    ALuint b = 0;
    alSourceUnqueueBuffers(mSource, 1, &b);
    check_errs();
  }
}

void DirectOggPlayer::deleteSource() {
  if (mSource != 0) {
    // The source goes first, because a buffer still attached to a source cannot be deleted. Names
    // set to 0 mean none, so a second call does nothing.
    stopSource();
    alDeleteSources(1, &mSource);
    check_errs();
    mSource = 0;
  }
  if (mBuffers[0] != 0 || mBuffers[1] != 0) {
    alDeleteBuffers(2, mBuffers);
    check_errs();
    mBuffers[0] = mBuffers[1] = 0;
  }
}

int DirectOggPlayer::openFile(const char* path) {
  std::lock_guard<std::mutex> guard(mLock);
  if (mSource != 0 || mFile) {
    stop();
    deleteSource();
    closeFile();
  }
  mFile = path ? std::fopen(path, "rb") : nullptr;
  if (!mFile) return 0;
  mOgg = OggVorbis_File{};
  int result = ov_open(mFile, &mOgg, nullptr, 0);
  if (result < 0) {
    // When ov_open fails the file still belongs to the caller.
    std::fclose(mFile);
    mFile = nullptr;
    throw std::string("Could not open Ogg stream. ") + oggErrorText(result);
  }
  mOggOpen = true;
  mInfo = ov_info(&mOgg, -1);
  // The source takes 16-bit mono or stereo; a block is two seconds of it.
  if (!mInfo || mInfo->channels < 1 || mInfo->channels > 2 || mInfo->rate < 1 ||
      mInfo->rate > kMaxRate) {
    // Copied before closeFile(), which clears mInfo.
    const int channels = mInfo ? mInfo->channels : 0;
    const long rate = mInfo ? mInfo->rate : 0;
    closeFile();
    throw std::string("Could not open Ogg stream. ") + std::to_string(channels) + " channels at " +
        std::to_string(rate) + " Hz cannot be played";
  }
  mFormat = mInfo->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  mLength = static_cast<float>(ov_time_total(&mOgg, -1));
  mAtEnd = false;
  mPosition = 0;
  makeSource();
  return 1;
}

void DirectOggPlayer::prepareInNowhere() {
  if (mPrepared || !mInfo) return;
  double duration = mWillScrub ? 1.0 / 3.0 : 2.0;
  // Bytes for the block: rate × channels × 2 bytes a sample × seconds. The next line moves on to
  // the next multiple of 8, which keeps mono and stereo frames whole: 11025 Hz mono for 2 seconds
  // is 44100 bytes and becomes 44104.
  int size = static_cast<int>(static_cast<double>(mInfo->rate) * mInfo->channels * 2 * duration);
  mPcmSize = size - size % 8 + 8;
  mPcm.assign(static_cast<size_t>(mPcmSize), 0);
  mPcmFilled = 0;
  // Half a block, so a played buffer is refilled while the other one is still sounding.
  mIdleInterval = static_cast<float>(duration / 2);
  mPrepared = true;
}

void DirectOggPlayer::applyVolume() {
  if (mSource != 0) {
    alSourcef(mSource, AL_GAIN, mVolume);
    // Reads and drops the error a refused gain may leave, so that a later check_errs() does not
    // report it.
    alGetError();
  }
}

void DirectOggPlayer::setVolume(float gain) {
  std::lock_guard<std::mutex> guard(mLock);
  mVolume = gain;
  applyVolume();
}

float DirectOggPlayer::getVolume() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mVolume;
}

ALuint DirectOggPlayer::source() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mSource;
}

ALuint DirectOggPlayer::buffer(int i) const {
  std::lock_guard<std::mutex> guard(mLock);
  return mBuffers[i & 1];
}

void DirectOggPlayer::setPassHook(PassHook hook) {
  std::lock_guard<std::mutex> guard(mLock);
  mPassHook = std::move(hook);
}

void DirectOggPlayer::startPlaying() {
  {
    std::lock_guard<std::mutex> guard(mLock);
    if (mSource == 0) return;
    // Empties the queue, so both buffers are free to be filled again by playback().
    stop();
    if (mEndSegment < 0) mEndSegment = mLength;
    ov_time_seek(&mOgg, mStartSegment);
    mAtEnd = false;
    prepareInNowhere();
    applyVolume();
    mThreadState = kPlaying;
    mPlaying = true;
    playback();
  }
  mWake.notify_all();
}

void DirectOggPlayer::stopPlaying() {
  std::lock_guard<std::mutex> guard(mLock);
  if (mSource != 0) stop();
}

int DirectOggPlayer::stream(ALuint buffer) {
  int size = 0;
  while (size < mPcmSize) {
    int section = 0;
    // ov_read may return far less than asked for, so the loop gathers a whole block. A 0 is the
    // end of the stream; a negative result ends this block only and leaves mAtEnd unset.
    long got =
        ov_read(&mOgg, mPcm.data() + size, mPcmSize - size, kNativeBigEndian, 2, 1, &section);
    if (got == 0) mAtEnd = true;
    if (got <= 0) break;
    size += static_cast<int>(got);
  }
  mPosition = static_cast<float>(ov_time_tell(&mOgg));
  mPcmFilled = size;
  if (size == 0) return 0;
  alBufferData(buffer, mFormat, mPcm.data(), size, static_cast<ALsizei>(mInfo->rate));
  check_errs();
  return 1;
}

int DirectOggPlayer::playback() {
  ALint state = 0;
  alGetSourcei(mSource, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return 1;
  if (!stream(mBuffers[0])) return 0;
  if (!stream(mBuffers[1])) return 0;
  alSourceQueueBuffers(mSource, 2, mBuffers);
  alSourcePlay(mSource);
  check_errs();
  return 1;
}

void DirectOggPlayer::realIdle() {
  ALint processed = 0;
  alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
  // mPosition is the decoder's time, tested before each refill, so the block that crosses
  // mEndSegment is still played whole.
  while (processed-- > 0 && mPosition.load() < mEndSegment) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(mSource, 1, &buffer);
    check_errs();
    // A buffer the decoder had nothing more for stays off the source: queued
    // again it would replay its old block.
    if (stream(buffer)) {
      alSourceQueueBuffers(mSource, 1, &buffer);
      check_errs();
    }
  }
  ALint state = 0;
  alGetSourcei(mSource, AL_SOURCE_STATE, &state);
  // The source has run dry. Either decoding fell behind and more is left, so it is rebuilt, or the
  // music is over.
  if (state != AL_PLAYING) {
    if (mPosition.load() < mEndSegment && !mAtEnd) {
      resetAL();
    } else {
      stop();
    }
  }
}

void DirectOggPlayer::resetAL() {
  deleteSource();
  makeSource();
  applyVolume();
  // Only the last block's own bytes: the rest of the buffer is older audio.
  if (mPcmFilled > 0) {
    // Must come before stream() below, which overwrites both mPcm and mPcmFilled; first is worked
    // out ahead of it for the same reason.
    alBufferData(mBuffers[0], mFormat, mPcm.data(), mPcmFilled, static_cast<ALsizei>(mInfo->rate));
    check_errs();
  }
  bool first = mPcmFilled > 0;
  if (stream(mBuffers[1])) {
    if (first) {
      alSourceQueueBuffers(mSource, 2, mBuffers);
    } else {
      alSourceQueueBuffers(mSource, 1, &mBuffers[1]);
    }
    alSourcePlay(mSource);
    check_errs();
  }
}

void DirectOggPlayer::stop() {
  if (mSource != 0) stopSource();
  // Only a playing state is changed, so a stop cannot undo kQuitting.
  if (mThreadState.load() == kPlaying) mThreadState = kStopped;
  mPlaying = false;
}

}  // namespace Quarn
