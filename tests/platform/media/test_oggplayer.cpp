// The Ogg music player: block sizes, segments, short files, restarts, the
// streaming thread's life, and the samples that reach OpenAL Soft's wave
// writer.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ogg_fixture.h"
#include "platform/base/openal_users.h"
#include "platform/media/oggplayer.h"
#include "platform/shell/mainqueue.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using media_test::Tone;
using Quarn::DirectOggPlayer;

int threadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') ++n;
    }
    closedir(d);
  }
  return n;
}

double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The passes of a player's streaming thread, seen through its pass hook: each
// pass ends with the test's step, given the pass's number from 1 (on the
// streaming thread, under the player's lock), and the test waits pass by pass
// for what it expects. Declared after its player; what the steps write is
// read once it is gone (its end waits for a running step) or after a pass
// that followed them.
class PlayerPasses {
 public:
  using Step = std::function<void(int pass)>;

  explicit PlayerPasses(DirectOggPlayer& player, Step step = {})
      : mPlayer(player), mStep(std::move(step)) {
    player.setPassHook([this] {
      std::lock_guard<std::mutex> guard(mLock);
      if (mStep) mStep(mCount + 1);
      ++mCount;
      mPassed.notify_all();
    });
  }
  ~PlayerPasses() { mPlayer.setPassHook(nullptr); }
  PlayerPasses(const PlayerPasses&) = delete;
  PlayerPasses& operator=(const PlayerPasses&) = delete;

  int count() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mCount;
  }

  // Waits until done() holds, checking it at once and after each pass. False
  // when it does not once the player has stopped streaming (no pass follows)
  // or after kMaxPasses: each test gets there in a few dozen.
  template <class Done>
  bool until(Done done) {
    for (int waited = 0; waited < kMaxPasses; ++waited) {
      const int seen = count();
      if (done()) return true;
      if (mPlayer.threadState() != DirectOggPlayer::kPlaying) return done();
      std::unique_lock<std::mutex> lock(mLock);
      mPassed.wait(lock, [&] { return mCount > seen; });
    }
    return done();
  }

 private:
  static constexpr int kMaxPasses = 200;

  DirectOggPlayer& mPlayer;
  Step mStep;
  mutable std::mutex mLock;
  std::condition_variable mPassed;
  int mCount = 0;
};

// An OpenAL device and its context, current while it is open.
struct AlOutput {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;

  AlOutput() = default;
  AlOutput(const AlOutput&) = delete;
  AlOutput& operator=(const AlOutput&) = delete;
  ~AlOutput() { close(); }

  bool open(ALCdevice* made, const ALCint* attributes) {
    device = made;
    context = device ? alcCreateContext(device, attributes) : nullptr;
    return context && alcMakeContextCurrent(context);
  }
  void close() {
    if (context) {
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
  }
};

// Every test process opens its own devices. The tests play through OpenAL
// Soft's loopback device, which mixes only what a test renders: no source
// plays out or runs dry unless the test makes it, so the streaming thread's
// passes find the source as the test left it. The wave writer's test opens
// the default device, the wave writer chosen before OpenAL reads its
// configuration (on the first device opened).
class OggPlayerTest : public ::testing::Test {
 protected:
  static constexpr int kRate = 44100;

  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("tessarch_ogg_" + std::to_string(getpid()));
    fs::create_directories(dir);
    wavePath = (dir / "out.wav").string();
    std::ofstream conf(dir / "alsoft.conf");
    conf << "[general]\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
         << "hrtf = false\n[wave]\nfile = " << wavePath << "\n";
    conf.close();
    setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void SetUp() override {
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ASSERT_NE(openLoopback, nullptr);
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 kRate,
                                 0};
    ASSERT_TRUE(output.open(openLoopback(nullptr), attributes));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(output.device, "alcRenderSamplesSOFT"));
    ASSERT_NE(renderSamples, nullptr);
  }
  void TearDown() override { output.close(); }

  // The loopback device plays `seconds` of what its sources hold.
  void play(double seconds) {
    const auto frames = static_cast<ALCsizei>(std::lround(seconds * kRate));
    mixed.resize(static_cast<size_t>(frames) * 2);
    renderSamples(output.device, mixed.data(), frames);
    playedFrames += frames;
  }
  // A pass step: between two passes the device plays what the thread sleeps,
  // as a sound card would.
  PlayerPasses::Step playsBetweenPasses(const DirectOggPlayer& player) {
    return [this, &player](int) { play(player.idleInterval()); };
  }
  double playedSeconds() const { return static_cast<double>(playedFrames) / kRate; }

  std::string tone(const char* name, const Tone& t) {
    std::string path = (dir / name).string();
    EXPECT_TRUE(media_test::writeOggTone(path, t));
    return path;
  }

  static fs::path dir;
  static std::string wavePath;
  AlOutput output;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  std::vector<int16_t> mixed;
  long playedFrames = 0;
};

fs::path OggPlayerTest::dir;
std::string OggPlayerTest::wavePath;

TEST_F(OggPlayerTest, BlockSizesFollowRateChannelsAndScrubHint) {
  struct Case {
    int rate;
    int channels;
    bool scrub;
    int bytes;
    float interval;
    ALenum format;
  };
  const Case cases[] = {
      {.rate = 44100,
       .channels = 2,
       .scrub = false,
       .bytes = 352808,
       .interval = 1.0f,
       .format = AL_FORMAT_STEREO16},
      {.rate = 44100,
       .channels = 2,
       .scrub = true,
       .bytes = 58808,
       .interval = 1.0f / 6,
       .format = AL_FORMAT_STEREO16},
      {.rate = 22050,
       .channels = 1,
       .scrub = false,
       .bytes = 88208,
       .interval = 1.0f,
       .format = AL_FORMAT_MONO16},
  };
  for (const Case& c : cases) {
    std::string path =
        tone("sizes.ogg", Tone{.rate = c.rate, .channels = c.channels, .seconds = 0.5});
    DirectOggPlayer player;
    EXPECT_EQ(player.pcmBufferSize(), 16384);
    EXPECT_FLOAT_EQ(player.idleInterval(), 0.0f);
    ASSERT_EQ(player.openFile(path.c_str()), 1);
    EXPECT_EQ(player.sampleFormat(), c.format);
    EXPECT_NEAR(player.getMovieLength(), 0.5f, 0.01f);
    player.setHintWillScrub(c.scrub);
    player.prepareInNowhere();
    EXPECT_EQ(player.pcmBufferSize(), c.bytes) << c.rate << " " << c.channels << " " << c.scrub;
    EXPECT_FLOAT_EQ(player.idleInterval(), c.interval);
    player.setHintWillScrub(!c.scrub);
    player.prepareInNowhere();  // only once
    EXPECT_EQ(player.pcmBufferSize(), c.bytes);
  }
}

TEST_F(OggPlayerTest, MissingAndBadFiles) {
  DirectOggPlayer player;
  EXPECT_EQ(player.openFile((dir / "none.ogg").c_str()), 0);
  EXPECT_FALSE(player.hasSource());
  player.startPlaying();  // no source: nothing happens
  EXPECT_FALSE(player.isPlaying());

  std::string bad = (dir / "bad.ogg").string();
  std::ofstream(bad) << "this is not an ogg file at all, just some text";
  try {
    player.openFile(bad.c_str());
    FAIL() << "no exception";
  } catch (const std::string& text) {
    EXPECT_EQ(text.rfind("Could not open Ogg stream. ", 0), 0u) << text;
  }
  EXPECT_FALSE(player.hasSource());

  // Three channels: the source plays mono or stereo only.
  const std::string surround = tone("surround.ogg", Tone{.channels = 3, .seconds = 0.2});
  try {
    player.openFile(surround.c_str());
    FAIL() << "no exception";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Could not open Ogg stream. 3 channels at 44100 Hz cannot be played");
  }
  EXPECT_FALSE(player.hasSource());
  player.startPlaying();
  EXPECT_FALSE(player.isPlaying());

  EXPECT_STREQ(Quarn::oggErrorText(OV_ENOTVORBIS), "Not Vorbis data.");
  EXPECT_STREQ(Quarn::oggErrorText(OV_EVERSION), "Vorbis version mismatch.");
  EXPECT_STREQ(Quarn::oggErrorText(-1), "Unknown Ogg error.");
}

TEST_F(OggPlayerTest, ThreadSleepsUntilFirstStart) {
  double before = processCpuSeconds();
  DirectOggPlayer player;
  std::this_thread::sleep_for(300ms);
  EXPECT_LT(processCpuSeconds() - before, 0.1) << "the streaming thread spins while idle";
  EXPECT_EQ(player.threadState(), DirectOggPlayer::kStopped);
}

TEST_F(OggPlayerTest, SegmentPlaysAndStopsAtItsEnd) {
  std::string path = tone("seg.ogg", Tone{.seconds = 3.0});
  DirectOggPlayer player;
  ASSERT_EQ(player.openFile(path.c_str()), 1);
  player.setHintWillScrub(true);
  player.setStartSegment(1.0f);
  player.setEndSegment(1.5f);
  player.startPlaying();
  EXPECT_TRUE(player.isPlaying());
  // Two blocks of 1/3 s are decoded at once from the segment start.
  EXPECT_NEAR(player.getPosition(), 1.0f + 2.0f / 3, 0.01f);
  {
    PlayerPasses passes(player, playsBetweenPasses(player));
    ASSERT_TRUE(passes.until([&] { return !player.isPlaying(); }));
  }
  EXPECT_GE(player.getPosition(), 1.5f);
  EXPECT_LT(player.getPosition(), 2.5f);
  EXPECT_GE(playedSeconds(), 2.0 / 3) << "stopped before the source played out";
}

TEST_F(OggPlayerTest, EndBelowZeroBecomesLengthAndRestartDoesNotAddThreads) {
  std::string path = tone("len.ogg", Tone{.seconds = 1.0});
  DirectOggPlayer player;
  ASSERT_EQ(player.openFile(path.c_str()), 1);
  player.setHintWillScrub(true);
  int threads = threadCount();
  player.startPlaying();
  {
    // Plays until a third block is decoded.
    PlayerPasses passes(player, playsBetweenPasses(player));
    ASSERT_TRUE(passes.until([&] { return player.getPosition() > 2.0f / 3 + 0.01f; }));
  }
  player.startPlaying();  // again from the segment start
  EXPECT_NEAR(player.getPosition(), 2.0f / 3, 0.01f);
  EXPECT_EQ(threadCount(), threads);
  PlayerPasses passes(player, playsBetweenPasses(player));
  ASSERT_TRUE(passes.until([&] { return !player.isPlaying(); }));
  EXPECT_NEAR(player.getPosition(), 1.0f, 0.01f);
}

TEST_F(OggPlayerTest, ShortFiles) {
  // Longer than one block, shorter than two: plays to its end, then stops.
  std::string mid = tone("mid.ogg", Tone{.seconds = 0.5});
  DirectOggPlayer a;
  ASSERT_EQ(a.openFile(mid.c_str()), 1);
  a.setHintWillScrub(true);
  a.startPlaying();
  ALint state = 0;
  alGetSourcei(a.source(), AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  {
    PlayerPasses passes(a, playsBetweenPasses(a));
    ASSERT_TRUE(passes.until([&] { return !a.isPlaying(); }));
  }

  // Shorter than one block: the second buffer gets nothing, nothing starts,
  // and the next pass stops the player.
  std::string tiny = tone("tiny.ogg", Tone{.seconds = 0.2});
  DirectOggPlayer b;
  ASSERT_EQ(b.openFile(tiny.c_str()), 1);
  b.setHintWillScrub(true);
  b.startPlaying();
  alGetSourcei(b.source(), AL_SOURCE_STATE, &state);
  EXPECT_NE(state, AL_PLAYING);
  PlayerPasses passes(b);
  ASSERT_TRUE(passes.until([&] { return !b.isPlaying(); }));
}

TEST_F(OggPlayerTest, RanDrySourceIsRebuiltWithTheLastBlockOnly) {
  std::string path = tone("dry.ogg", Tone{.seconds = 3.0});
  DirectOggPlayer player;
  ASSERT_EQ(player.openFile(path.c_str()), 1);
  player.setHintWillScrub(true);
  player.startPlaying();
  auto playing = [&] {
    ALint state = 0;
    alGetSourcei(player.source(), AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  };
  ASSERT_TRUE(playing());
  // Stopped between two passes, as if the source had run dry: the next pass
  // finds it so.
  const ALuint source = player.source();
  ALint stateAfterStop = AL_PLAYING;
  PlayerPasses passes(player, [&](int pass) {
    if (pass != 1) return;
    alSourceStop(source);
    alGetSourcei(source, AL_SOURCE_STATE, &stateAfterStop);
  });
  ASSERT_TRUE(passes.until([&] { return passes.count() >= 2; }));
  ASSERT_NE(stateAfterStop, AL_PLAYING);
  EXPECT_TRUE(playing());
  EXPECT_TRUE(player.isPlaying());
  ALint queued = 0;
  alGetSourcei(player.source(), AL_BUFFERS_QUEUED, &queued);
  EXPECT_EQ(queued, 2);  // the last block and the next
  ALint size = 0;
  alGetBufferi(player.buffer(0), AL_SIZE, &size);
  EXPECT_GT(size, 0);
  EXPECT_LE(size, player.pcmBufferSize());
  EXPECT_EQ(size % 4, 0);  // whole stereo frames of decoded audio
  player.stopPlaying();
  EXPECT_FALSE(player.isPlaying());
}

TEST_F(OggPlayerTest, DestroyingAPlayingPlayerEndsItsThread) {
  std::string path = tone("loop.ogg", Tone{.seconds = 2.0});
  int threads = threadCount();
  for (int i = 0; i < 10; ++i) {
    auto* player = new DirectOggPlayer;
    ASSERT_EQ(player->openFile(path.c_str()), 1);
    player->setHintWillScrub(i % 2 == 0);
    player->startPlaying();
    auto start = std::chrono::steady_clock::now();
    Quarn::CommandQueue_MainThread* queue = player->commandQueue();
    player->Delete();  // stops now; destroyed by the main-thread queue
    EXPECT_FALSE(player->isPlaying());
    queue->queue().run();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);  // not a whole block
  }
  EXPECT_EQ(threadCount(), threads);
}

TEST_F(OggPlayerTest, SoundDeviceShutdownStopsThePlayer) {
  std::string path = tone("shutdown.ogg", Tone{.seconds = 2.0});
  DirectOggPlayer player;
  ASSERT_EQ(player.openFile(path.c_str()), 1);
  player.setHintWillScrub(true);
  player.startPlaying();
  ASSERT_TRUE(player.isPlaying());
  Quarn::stopOpenALUsers();
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(player.threadState(), DirectOggPlayer::kStopped);
  ALint state = 0;
  alGetSourcei(player.source(), AL_SOURCE_STATE, &state);
  EXPECT_NE(state, AL_PLAYING);
}

// Reads the 16-bit samples of the wave writer's file.
std::vector<int16_t> readWave(const std::string& path, int* channels) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return samples;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && at + 8 + 4 <= bytes.size()) {
      uint16_t ch = 0;
      std::memcpy(&ch, bytes.data() + at + 10, 2);
      *channels = ch;
    }
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      size_t n = std::min<size_t>(size, bytes.size() - at - 8) / 2;
      samples.resize(n);
      std::memcpy(samples.data(), bytes.data() + at + 8, n * 2);
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

TEST_F(OggPlayerTest, WaveWriterReceivesTheTone) {
  std::string path =
      tone("tone.ogg", Tone{.channels = 1, .seconds = 1.0, .frequency = 441.0, .amplitude = 0.5});
  {
    AlOutput wave;  // the default device: the wave writer, in real time
    ASSERT_TRUE(wave.open(alcOpenDevice(nullptr), nullptr));
    DirectOggPlayer player;
    ASSERT_EQ(player.openFile(path.c_str()), 1);
    player.setHintWillScrub(true);
    player.startPlaying();
    PlayerPasses passes(player);
    ASSERT_TRUE(passes.until([&] { return !player.isPlaying(); }));
  }
  // Closing the device finished the file.
  int channels = 0;
  std::vector<int16_t> samples = readWave(wavePath, &channels);
  ASSERT_EQ(channels, 2);
  // Left channel of the part that carries sound.
  std::vector<double> left;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) left.push_back(samples[i] / 32768.0);
  size_t first = 0;
  while (first < left.size() && std::fabs(left[first]) < 0.05) ++first;
  size_t last = left.size();
  while (last > first && std::fabs(left[last - 1]) < 0.05) --last;
  ASSERT_GT(last - first, 44100u * 8 / 10) << "less than 0.8 s of sound";
  // Skip the edges; count rising zero crossings over the middle.
  size_t a = first + 4410, b = last - 4410;
  int crossings = 0;
  double peak = 0, sumSquares = 0;
  for (size_t i = a + 1; i < b; ++i) {
    if (left[i - 1] < 0 && left[i] >= 0) ++crossings;
    peak = std::max(peak, std::fabs(left[i]));
    sumSquares += left[i] * left[i];
  }
  double seconds = static_cast<double>(b - a) / 44100.0;
  EXPECT_NEAR(crossings / seconds, 441.0, 5.0);
  // A centred mono source is shared by both speakers: some gain below 1.
  double rms = std::sqrt(sumSquares / static_cast<double>(b - a));
  EXPECT_NEAR(rms / peak, 1.0 / std::sqrt(2.0), 0.05) << "not a clean sine";
  for (size_t i = a; i < b; ++i) {
    ASSERT_NEAR(samples[2 * i], samples[2 * i + 1], 0.02 * 32768 * peak)
        << "left and right differ at " << i;
  }
}

}  // namespace
