// Sound file writers.
#include "lib/soundwriter.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace Tools {

namespace {

// Low byte first, because RIFF fields are little-endian whatever the host's order: 0x1234 goes out
// as 34 12.
void put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v) {
  put16(s, static_cast<uint16_t>(v & 0xFFFF));
  put16(s, static_cast<uint16_t>(v >> 16));
}

// Limits one command, not the whole sound; at 96000 Hz it is 57,600,000 frames.
constexpr double kMaxSeconds = 600.0;

}  // namespace

// Renders while reading: each sound command appends to out->samples, so line order is time order.
// On failure the samples of the earlier lines stay in out. error must not be null.
bool ParseSoundDescription(const std::string& text, SoundSamples* out, std::string* error) {
  *out = SoundSamples{};
  std::istringstream lines(text);
  std::string line;
  // Kept outside the loop so that a second noise line continues the sequence; the fixed start
  // makes a description give the same samples on each run.
  uint32_t noise = 12345;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string cmd;
    if (!(words >> cmd)) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    double a = 0, b = 0, c = 0, amp = 0.5;
    auto emit = [&](double seconds, auto sample) {
      // Written as negated ranges so that NaN is refused too; nothing has been appended at this
      // point.
      if (!(seconds >= 0 && seconds <= kMaxSeconds) || !(amp >= 0 && amp <= 1)) return false;
      const long n = std::lround(seconds * out->rate);
      for (long i = 0; i < n; ++i) {
        // The callbacks stay within -1..1, so with amp up to 1 the value fits 16 bits: amplitude
        // 0.5 at a peak of 1 gives 16384.
        const int16_t v = static_cast<int16_t>(std::lround(32767.0 * amp * sample(i, n)));
        for (int ch = 0; ch < out->channels; ++ch) out->samples.push_back(v);
      }
      return true;
    };
    bool ok = true;
    if (cmd == "rate") {
      // The rate is fixed once samples exist, since their number was worked out from it.
      ok = static_cast<bool>(words >> out->rate) && out->rate >= 8000 && out->rate <= 96000 &&
           out->samples.empty();
    } else if (cmd == "channels") {
      // Samples are interleaved by this count, so it cannot change once there are any.
      ok = static_cast<bool>(words >> out->channels) &&
           (out->channels == 1 || out->channels == 2) && out->samples.empty();
    } else if (cmd == "tone") {
      ok = static_cast<bool>(words >> a >> b);
      // Optional: with no word left amp keeps its 0.5, so the outcome does not enter ok.
      words >> amp;
      const double rate = out->rate;
      ok = ok && emit(b, [&](long i, long) { return std::sin(2 * M_PI * a * i / rate); });
    } else if (cmd == "sweep") {
      ok = static_cast<bool>(words >> a >> b >> c);
      words >> amp;
      const double rate = out->rate;
      ok = ok && emit(c, [&](long i, long n) {
             // The halving makes the heard pitch, the slope of f * t, reach b at the end. From 200
             // to 1000 Hz f ends at 600, while the slope there is 1000.
             const double t = i / rate, f = a + (b - a) * (n ? static_cast<double>(i) / n : 0) / 2;
             return std::sin(2 * M_PI * f * t);
           });
    } else if (cmd == "noise") {
      ok = static_cast<bool>(words >> a);
      words >> amp;
      ok = ok && emit(a, [&](long, long) {
             // Wraps modulo 2^32 by unsigned arithmetic; bits 16 to 30, 0 to 32767, are then
             // mapped onto -1..1.
             noise = noise * 1103515245u + 12345u;
             return static_cast<double>((noise >> 16) & 0x7FFF) / 16383.5 - 1.0;
           });
    } else if (cmd == "silence") {
      ok = static_cast<bool>(words >> a) && emit(a, [](long, long) { return 0.0; });
    } else {
      *error = where + "unknown command \"" + cmd + "\"";
      return false;
    }
    if (!ok) {
      *error = where + "bad arguments to \"" + cmd + "\"";
      return false;
    }
  }
  // Also reached when there are only rate and channels lines, or sounds of zero length.
  if (out->samples.empty()) {
    *error = "no sound described";
    return false;
  }
  return true;
}

std::string WavBytes(const SoundSamples& sound) {
  const uint32_t data = static_cast<uint32_t>(sound.samples.size() * 2);
  std::string s = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: one second of mono at 22050 Hz has 44100 data
  // bytes, so 44136 here and 44144 in the file.
  put32(s, 36 + data);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, static_cast<uint16_t>(sound.channels));
  put32(s, static_cast<uint32_t>(sound.rate));
  put32(s, static_cast<uint32_t>(sound.rate * sound.channels * 2));
  put16(s, static_cast<uint16_t>(sound.channels * 2));
  put16(s, 16);
  s += "data";
  put32(s, data);
  for (int16_t v : sound.samples) put16(s, static_cast<uint16_t>(v));
  return s;
}

bool OggBytes(const SoundSamples& sound, std::string* out, std::string* error) {
  out->clear();
  vorbis_info vi;
  vorbis_info_init(&vi);
  // On refusal only vi has been set up, so it alone is cleared.
  if (vorbis_encode_init_vbr(&vi, sound.channels, sound.rate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    *error = "the Vorbis encoder refuses this rate and channel count";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_page og;
  ogg_packet op;
  // Flush forces out a partly filled page, while pageout waits for enough data. Page memory
  // belongs to libogg, so it is copied at once.
  auto flushPages = [&](bool all) {
    while (all ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out->append(reinterpret_cast<char*>(og.header), og.header_len);
      out->append(reinterpret_cast<char*>(og.body), og.body_len);
    }
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Vorbis audio must start on a fresh page after the three headers.
  flushPages(true);

  const size_t frames = sound.samples.size() / static_cast<size_t>(sound.channels);
  constexpr size_t kChunk = 1024;
  // Ends on an empty chunk, not on a count: 2500 frames go in as 1024, 1024, 452 and 0.
  for (size_t at = 0;; at += kChunk) {
    const size_t n = at < frames ? std::min(kChunk, frames - at) : 0;
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int ch = 0; ch < sound.channels; ++ch)
          buf[ch][i] = sound.samples[(at + i) * static_cast<size_t>(sound.channels) +
                                     static_cast<size_t>(ch)] /
                       32768.0f;
    }
    // Writing 0 frames tells the encoder that the sound has ended; the blocks it still holds are
    // drained below before the loop is left.
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flushPages(false);
      }
    }
    if (n == 0) break;
  }
  flushPages(true);
  // Torn down in reverse order of setup, as the block refers to vd and vd to vi.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

}  // namespace Tools
