// What DirectSound really plays, through OpenAL Soft's wave writer: a child
// process plays a scenario with ALSOFT_CONF pointing at a config that writes
// the output to a WAV file in a scratch folder, and the test reads it back.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "rules/scratch_dir.h"

// POSIX expects the program to declare this variable itself.
extern char** environ;

namespace {

// A rate of 0 means that no format was read, which the tests check before they use the samples.
struct Wave {
  int rate = 0;
  std::vector<float> samples;  // first channel, -1..1
};

// The top byte is widened to unsigned first; as a plain int, a value of 0x80 or more would be
// shifted into the sign bit.
uint32_t le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Reads a PCM 16-bit or float 32-bit RIFF file; a data chunk whose size was
// never written runs to the end of the file.
bool readWave(const std::string& path, Wave* out) {
  const std::vector<unsigned char> b = ScratchDir::ReadAll(path);
  // The length is tested first, so the comparisons stay within the 12-byte header.
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  int format = 0, channels = 0, bits = 0;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint32_t size = le32(b.data() + pos + 4);
    const unsigned char* body = b.data() + pos + 8;
    if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && pos + 8 + 16 <= b.size()) {
      format = le16(body);
      channels = le16(body + 2);
      out->rate = static_cast<int>(le32(body + 4));
      bits = le16(body + 14);
      if (format == 0xFFFE && size >= 40) format = le16(body + 24);  // extensible
    } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
      // The sample layout comes from the fmt chunk, so samples that arrive before it cannot be
      // read.
      if (channels <= 0 || bits == 0) return false;
      const size_t available = b.size() - (pos + 8);
      const size_t bytes = (size == 0 || size > available) ? available : size;
      const size_t frame = static_cast<size_t>(channels) * bits / 8;
      // Steps over whole frames and reads the sample at the start of each, which is the first
      // channel's. An incomplete frame at the end is dropped.
      for (size_t i = 0; i + frame <= bytes; i += frame) {
        if (format == 1 && bits == 16) {
          // The cast to a signed type comes before the division, so 0x8000 gives -1 and not +1.
          out->samples.push_back(static_cast<int16_t>(le16(body + i)) / 32768.0f);
        } else if (format == 3 && bits == 32) {
          uint32_t u = le32(body + i);
          float f;
          std::memcpy(&f, &u, 4);
          out->samples.push_back(f);
        } else {
          return false;
        }
      }
      return true;
    }
    // Chunks start at even offsets and the pad byte is not part of the size: a 5-byte body moves
    // on by 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  return false;
}

// Runs the child with the wave writer and returns what it wrote.
Wave play(const ScratchDir& dir, const std::vector<std::string>& args) {
  const std::string wav = dir.file("out.wav");
  const std::string conf = dir.file("alsoft.conf");
  {
    // The enclosing block closes the file, so the settings are written out before the child
    // starts.
    std::ofstream c(conf);
    c << "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\nfrequency=44100\n"
      << "[wave]\nfile=" << wav << "\n";
  }
  std::vector<std::string> env = {"ALSOFT_CONF=" + conf};
  for (char** e = environ; *e; ++e) {
    // Drops inherited OpenAL Soft settings, which could otherwise compete with the config made
    // here.
    if (std::strncmp(*e, "ALSOFT_", 7) != 0) env.push_back(*e);
  }
  std::vector<char*> envp;
  // These pointers refer to the strings in env, which must not change or grow from here on.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvStrings = {TESSARCH_DSOUND_CHILD};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  Wave out;
  // posix_spawn does not search PATH, so the first argument must be a usable path. It returns its
  // error code directly, with 0 for success.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return out;
  }
  int status = 0;
  // The output is complete only once the child has ended, so it must not be read earlier.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  EXPECT_TRUE(readWave(wav, &out)) << "no readable " << wav;
  return out;
}

// First and last sample louder than the threshold; {0, 0} when none is.
std::pair<size_t, size_t> soundingRange(const std::vector<float>& s, float threshold) {
  size_t first = 0, last = 0;
  // Needed because an index of 0 in first could also mean that sound begins with the very first
  // sample.
  bool any = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::fabs(s[i]) > threshold) {
      if (!any) first = i;
      last = i;
      any = true;
    }
  }
  return {first, last};
}

// The end is exclusive, and an empty range gives 0 instead of a division by zero.
float rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return to > from ? static_cast<float>(std::sqrt(sum / double(to - from))) : 0.0f;
}

// The strongest frequency between 100 Hz and 2 kHz, in 1 Hz steps.
double dominantFrequency(const std::vector<float>& s, size_t from, size_t to, int rate) {
  double best = 0, bestPower = -1;
  for (double f = 100; f <= 2000; f += 1) {
    double re = 0, im = 0;
    const double w = 2 * M_PI * f / rate;
    // Compares the sound with a cosine and a sine of the same frequency. The sum of their squares
    // does not depend on where in its cycle the tone begins.
    for (size_t i = from; i < to; ++i) {
      re += s[i] * std::cos(w * double(i));
      im += s[i] * std::sin(w * double(i));
    }
    const double power = re * re + im * im;
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

TEST(DSoundWave, PlayedToneHasItsFrequency) {
  ScratchDir dir;
  const Wave w = play(dir, {"tone", "0"});
  ASSERT_GT(w.rate, 0);
  auto [first, last] = soundingRange(w.samples, 0.05f);
  ASSERT_GT(last, first + w.rate / 4) << "too little sound";
  // Skips the first 50 ms and measures the next 200 ms, at 44100 Hz 2205 and 8820 samples.
  // Together they are the quarter second that the assertion above has made sure of, so the range
  // stays inside the sound.
  const size_t from = first + w.rate / 20;
  const double f = dominantFrequency(w.samples, from, from + w.rate / 5, w.rate);
  EXPECT_NEAR(f, 440.0, 440.0 * 0.02);
}

TEST(DSoundWave, VolumeMinus2000IsATenthOfTheAmplitude) {
  ScratchDir loudDir, quietDir;
  const Wave loud = play(loudDir, {"tone", "0"});
  const Wave quiet = play(quietDir, {"tone", "-2000"});
  ASSERT_GT(loud.rate, 0);
  ASSERT_GT(quiet.rate, 0);
  auto [lf, ll] = soundingRange(loud.samples, 0.05f);
  // The threshold is a tenth of the loud one, like the expected amplitude, so both ranges should
  // begin at the same point of the tone.
  auto [qf, ql] = soundingRange(quiet.samples, 0.005f);
  ASSERT_GT(ll, lf + loud.rate / 4);
  ASSERT_GT(ql, qf + quiet.rate / 4);
  const size_t span = loud.rate / 5;
  // Both measurements skip 50 ms and cover the same span, so that equal stretches of the tone are
  // compared.
  const float loudRms = rms(loud.samples, lf + loud.rate / 20, lf + loud.rate / 20 + span);
  const float quietRms = rms(quiet.samples, qf + quiet.rate / 20, qf + quiet.rate / 20 + span);
  ASSERT_GT(loudRms, 0.0f);
  EXPECT_NEAR(quietRms / loudRms, 0.1f, 0.01f);
}

TEST(DSoundWave, LoopingBufferSoundsUntilStop) {
  ScratchDir dir;
  const Wave w = play(dir, {"loop"});
  ASSERT_GT(w.rate, 0);
  auto [first, last] = soundingRange(w.samples, 0.05f);
  ASSERT_GT(last, first);
  // A 0.1 s buffer that sounded for about 0.6 s, without a gap.
  EXPECT_GT(last - first, static_cast<size_t>(w.rate * 0.45)) << "stopped looping";
  // A tone passes through zero in each cycle, so short quiet runs are normal. Only the longest one
  // counts, and it must stay below 10 ms, which is 441 samples at 44100 Hz.
  size_t gap = 0, longestGap = 0;
  for (size_t i = first; i <= last; ++i) {
    gap = std::fabs(w.samples[i]) > 0.05f ? 0 : gap + 1;
    longestGap = std::max(longestGap, gap);
  }
  EXPECT_LT(longestGap, static_cast<size_t>(w.rate / 100));
  // Silence after Stop.
  EXPECT_GT(w.samples.size() - last, static_cast<size_t>(w.rate / 10)) << "still sounding";
}

}  // namespace
