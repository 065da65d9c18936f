// Ogg Vorbis tone writer for the music player's tests.
#include "ogg_fixture.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace media_test {

namespace {

// Synthesises a sine tone and writes it as an Ogg Vorbis file. Samples go into the encoder in
// chunks, come out as blocks and then packets, and are gathered into pages that writePage puts on
// disk. The loop runs until a page marked as the end of the stream has been written.
bool writePage(FILE* f, const ogg_page& page) {
  return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) ==
             static_cast<size_t>(page.header_len) &&
         std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) ==
             static_cast<size_t>(page.body_len);
}

}  // namespace

bool writeOggTone(const std::string& path, const Tone& tone) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, tone.channels, tone.rate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);

  bool ok = true;
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  // Flushing forces the three header packets out at once, so the audio starts on a fresh page as
  // Vorbis requires.
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) ok = ok && writePage(f, page);

  const long total = std::lround(tone.seconds * tone.rate);
  const double step = 2.0 * M_PI * tone.frequency / tone.rate;
  long done = 0;
  bool eos = false;
  while (!eos) {
    const long chunk = 1024;
    // The last chunk may be shorter: 2500 samples go in as 1024, 1024 and 452.
    long n = total - done < chunk ? total - done : chunk;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        // The phase counts from the start of the tone, not of the chunk, so there is no jump
        // between chunks.
        float v =
            static_cast<float>(tone.amplitude * std::sin(step * static_cast<double>(done + i)));
        for (int c = 0; c < tone.channels; ++c) buffer[c][i] = v;
      }
      done += n;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
    } else {
      // Zero samples tell the encoder that the input is over; without this no end page would come
      // and the loop would not stop.
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (!eos && ogg_stream_pageout(&os, &page) != 0) {
          ok = ok && writePage(f, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  // The block and the encoder state refer to vi, so it is cleared last.
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // fclose comes first so that it runs even after a failed write; its own result counts because
  // buffered data may reach the disk only here.
  return std::fclose(f) == 0 && ok;
}

}  // namespace media_test
