// Sound sources: WAV parsing and reading, Ogg decoding with and without
// looping, and refused files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/sound/soundsource.h"
#include "lib/soundwriter.h"
#include "settings_env.h"

namespace {

using Windows::enOggFile;
using Windows::enWaveFile;

// Each sample tells its place: frame 3 of channel 0 is 3 * 7 = 21, and frame 0 of channel 1 is 1.
// Past frame 4681 the values exceed 32767 and wrap to 16 bits.
Tools::SoundSamples ramp(int channels, int rate, int frames) {
  Tools::SoundSamples s;
  s.channels = channels;
  s.rate = rate;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) s.samples.push_back(static_cast<int16_t>(i * 7 + c));
  return s;
}

std::vector<unsigned char> bytesOf(const std::string& s) {
  return {s.begin(), s.end()};
}

TEST(SoundWave, ReadsPcmAndPadsWithSilence) {
  auto file = bytesOf(Tools::WavBytes(ramp(2, 22050, 100)));
  enWaveFile wav;
  ASSERT_EQ(wav.OpenFromMemory(file.data(), file.size(), 1), 0);
  ASSERT_NE(wav.m_pwfx, nullptr);
  EXPECT_EQ(wav.m_pwfx->nChannels, 2);
  EXPECT_EQ(wav.m_pwfx->nSamplesPerSec, 22050u);
  // 100 frames of 2 channels with 2 bytes each.
  EXPECT_EQ(wav.mDataSize, 400u);
  // 0xEE marks bytes that Read has not touched, which zeros could not tell from silence.
  std::vector<unsigned char> out(300, 0xEE);
  EXPECT_EQ(wav.Read(out.data(), 300, 0, 0, 22050), 0);
  int16_t third;
  std::memcpy(&third, out.data() + 4 * 3, 2);
  EXPECT_EQ(third, 21);
  // 300 of the 400 bytes are gone, so this read copies 100 and must write silence over the old
  // samples in the other 200. It still returns 0.
  EXPECT_EQ(wav.Read(out.data(), 300, 0, 0, 22050), 0);
  EXPECT_EQ(out[100], 0);  // past the 100 bytes left
  EXPECT_EQ(out[299], 0);
  // Back to the first frame, whose samples are 0 and 1; the low bytes are at offsets 0 and 2.
  wav.ResetFile();
  EXPECT_EQ(wav.Read(out.data(), 4, 0, 0, 22050), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 1);
}

TEST(SoundWave, WrongFrequencyCopiesNothing) {
  auto file = bytesOf(Tools::WavBytes(ramp(1, 22050, 10)));
  enWaveFile wav;
  ASSERT_EQ(wav.OpenFromMemory(file.data(), file.size(), 1), 0);
  std::vector<unsigned char> out(20, 0xEE);
  Quarn::setLogSink(testenv::captureSink);
  // Drops lines captured earlier, so the search below sees only what this Read logs.
  testenv::takeLines();
  wav.Read(out.data(), 20, 0, 0, 44100);
  Quarn::setLogSink(nullptr);
  // The buffer is left as it was, without even silence written to it.
  EXPECT_EQ(out[5], 0xEE);
  bool asserted = false;
  for (const std::string& l : testenv::takeLines())
    asserted |= l.find("frequency == m_pwfx->nSamplesPerSec") != std::string::npos;
  EXPECT_TRUE(asserted);
}

TEST(SoundWave, RefusedFiles) {
  const std::string good = Tools::WavBytes(ramp(1, 8000, 10));
  std::string nonPcm = good;
  nonPcm[20] = 3;  // IEEE float
  std::string longData = good;
  // Byte 40 is the low byte of the data size, so the header now claims 127 bytes where 10 samples
  // take 20.
  longData[40] = '\x7f';  // a data size far past the block: cut to the block
  struct Case {
    const char* what;
    std::string bytes;
    Windows::HRESULT result;
  } cases[] = {
      {.what = "good", .bytes = good, .result = 0},
      {.what = "non-PCM", .bytes = nonPcm, .result = Windows::E_FAIL},
      {.what = "no data chunk", .bytes = good.substr(0, 36), .result = Windows::E_FAIL},
      {.what = "cut format", .bytes = good.substr(0, 24), .result = Windows::E_FAIL},
      {.what = "empty", .bytes = "", .result = Windows::E_FAIL},
      {.what = "data size too large", .bytes = longData, .result = 0},
  };
  for (const Case& c : cases) {
    auto file = bytesOf(c.bytes + "x");  // never an empty vector
    enWaveFile wav;
    // The size leaves out the added "x", so the reader is told only of the bytes under test.
    EXPECT_EQ(wav.OpenFromMemory(file.data(), c.bytes.size(), 1), c.result) << c.what;
    EXPECT_LE(wav.mDataSize, c.bytes.size()) << c.what;
    std::vector<unsigned char> out(64);
    const Windows::HRESULT read = wav.Read(out.data(), out.size(), 0, 0, 8000);
    // A refused file stays unopened, so Read reports that and gives no data.
    EXPECT_EQ(read, c.result == 0 ? 0 : Windows::CO_E_NOTINITIALIZED) << c.what;
  }
}

class SoundOgg : public ::testing::Test {
 protected:
  // A failed ASSERT here returns from open only, not from the test that called it.
  void open(const Tools::SoundSamples& s) {
    std::string bytes, error;
    ASSERT_TRUE(Tools::OggBytes(s, &bytes, &error)) << error;
    file = bytesOf(bytes);
    ASSERT_EQ(ogg.OpenFromMemory(file.data(), file.size(), 1), 0);
  }
  // Declared before ogg, so the bytes outlive the reader opened on them.
  std::vector<unsigned char> file;
  enOggFile ogg;
};

TEST_F(SoundOgg, FormatAndLength) {
  Tools::SoundSamples s = ramp(2, 44100, 44100);
  open(s);
  EXPECT_EQ(ogg.m_pwfx->nChannels, 2);
  EXPECT_EQ(ogg.m_pwfx->nSamplesPerSec, 44100u);
  EXPECT_EQ(ogg.m_pwfx->nBlockAlign, 4);
  EXPECT_EQ(ogg.mDataSize, 44100u * 4);
  EXPECT_FLOAT_EQ(ogg.getLength(), 1.0f);
}

TEST_F(SoundOgg, WithoutLoopTheTailIsSilence) {
  Tools::SoundSamples s;
  ASSERT_TRUE(Tools::ParseSoundDescription("rate 8000\ntone 440 0.5 0.9\n", &s, nullptr));
  open(s);
  std::vector<unsigned char> out(ogg.mDataSize + 20000, 0xEE);
  ogg.Read(out.data(), out.size(), 0, 0, 8000);
  size_t loud = 0;
  // Counts 16-bit samples in which either byte is set. There are mDataSize / 2 samples, so the
  // check below asks for more than half. The codec is lossy, so exact values are not compared.
  for (size_t i = 0; i < ogg.mDataSize; i += 2) loud += out[i] != 0 || out[i + 1] != 0;
  EXPECT_GT(loud, ogg.mDataSize / 4);
  for (size_t i = ogg.mDataSize; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST_F(SoundOgg, LoopedReadContinuesFromTheStartWithoutAGap) {
  Tools::SoundSamples s;
  ASSERT_TRUE(Tools::ParseSoundDescription("rate 8000\ntone 300 0.25 0.9\n", &s, nullptr));
  open(s);
  const size_t total = ogg.mDataSize;
  std::vector<unsigned char> first(total);
  // One whole pass serves as the reference for each lap of the looped reads.
  ogg.Read(first.data(), total, 0, 1, 8000);
  ogg.ResetFile();
  // Three lengths in odd-sized reads, through the decode buffer and directly.
  std::vector<unsigned char> looped(3 * total, 0xEE);
  size_t at = 0;
  for (size_t step : {size_t{100}, size_t{9000}, size_t{3}, size_t{20000}}) {
    while (at < looped.size()) {
      const size_t n = std::min(step, looped.size() - at);
      ogg.Read(looped.data() + at, n, 0, 1, 8000);
      at += n;
      // Reads of 100 go on until they cross into the second lap. After that, 9000 and 3 get at
      // most one read each, and 20000 takes whatever is left.
      if (step != 20000 && at > total) break;
    }
  }
  // Silence or a lost sample at a seam would shift everything behind it, so comparing whole laps
  // byte for byte finds it.
  for (size_t lap = 0; lap < 3; ++lap)
    ASSERT_EQ(std::memcmp(looped.data() + lap * total, first.data(), total), 0) << "lap " << lap;
}

TEST_F(SoundOgg, SmallReadComesFromTheDecodeBuffer) {
  open(ramp(1, 8000, 8000));
  std::vector<unsigned char> out(10);
  ogg.Read(out.data(), 10, 0, 0, 8000);
  // Both reads of 10 bytes must fit in what was decoded at once, or the second could rightly take
  // more of the stream.
  ASSERT_GT(ogg.mDecodeValid, 20u);
  const uint32_t pos = ogg.mDecodePos;
  const uint32_t memory = ogg.mMemoryPos;
  ogg.Read(out.data(), 10, 0, 0, 8000);
  EXPECT_EQ(ogg.mDecodePos, pos + 10);
  // An unchanged stream position shows that the second read decoded nothing new.
  EXPECT_EQ(ogg.mMemoryPos, memory);
}

TEST(SoundOggRefused, NotAnOggStream) {
  std::vector<unsigned char> junk(500, 'x');
  // The right signature gets past a check of the first four bytes, so the refusal has to come from
  // what follows.
  std::memcpy(junk.data(), "OggS", 4);
  enOggFile ogg;
  EXPECT_EQ(ogg.OpenFromMemory(junk.data(), junk.size(), 1), Windows::E_FAIL);
  std::vector<unsigned char> out(16, 0xEE);
  // Looping is on, yet with no stream to restart the read must still end, and it fills the buffer
  // with silence.
  ogg.Read(out.data(), out.size(), 0, 1, 8000);
  EXPECT_EQ(out[15], 0);
}

}  // namespace
