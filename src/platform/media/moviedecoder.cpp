// An intro movie's pictures through FFmpeg, limited to local AVI and
// QuickTime files.
#include "platform/media/moviedecoder.h"

#include <cerrno>

namespace Quarn {

// Decodes the video stream of a movie file into RGBA pictures with their times in seconds. open
// must succeed before next or rewind is called, since both use the codec and stream it sets up.
// next feeds packets to the decoder until a picture comes out, then scales it into rgba, which the
// following picture overwrites. What a failed open has allocated is left to the destructor.
MovieDecoder::~MovieDecoder() {
  sws_freeContext(scaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
}

int MovieDecoder::open(const char* path) {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kMovieFormats, 0);
  av_dict_set(&options, "protocol_whitelist", kMovieProtocols, 0);
  int r = avformat_open_input(&format, path, nullptr, &options);
  // avformat_open_input leaves the options it did not use in the dictionary, so it is freed on
  // success and failure alike.
  av_dict_free(&options);
  if (r < 0) return r;
  if ((r = avformat_find_stream_info(format, nullptr)) < 0) return r;
  const AVCodec* decoder = nullptr;
  stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (stream < 0 || !decoder) return stream < 0 ? stream : AVERROR_DECODER_NOT_FOUND;
  codec = avcodec_alloc_context3(decoder);
  frame = av_frame_alloc();
  packet = av_packet_alloc();
  if (!codec || !frame || !packet) return AVERROR(ENOMEM);
  AVStream* s = format->streams[stream];
  if ((r = avcodec_parameters_to_context(codec, s->codecpar)) < 0) return r;
  if ((r = avcodec_open2(codec, decoder, nullptr)) < 0) return r;
  width = codec->width;
  height = codec->height;
  // The limits also keep the row and buffer sizes computed in next bounded.
  if (width <= 0 || height <= 0 || width > kMovieMaxSide || height > kMovieMaxSide)
    return AVERROR_INVALIDDATA;
  timeBase = av_q2d(s->time_base);
  return 0;
}

double MovieDecoder::length() const {
  // The duration is in microseconds: 90500000 gives 90.5. An unknown one is negative and gives 0.
  return format && format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0;
}

void MovieDecoder::rewind() {
  av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
  // The flush lets a drained decoder take packets again. firstPts stays, so times keep the same
  // origin.
  avcodec_flush_buffers(codec);
  draining = false;
}

bool MovieDecoder::next(double* seconds) {
  for (;;) {
    for (;;) {
      int r = avcodec_receive_frame(codec, frame);
      if (r == 0) break;
      if (r != AVERROR(EAGAIN) || draining) return false;
      if (av_read_frame(format, packet) < 0) {
        // At the end of the file a null packet makes the decoder hand out the pictures it still
        // holds.
        avcodec_send_packet(codec, nullptr);
        draining = true;
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
    // A picture of another size than the stream's is passed over.
    if (frame->width == width && frame->height == height) break;
    av_frame_unref(frame);
  }
  // The context is reused until the frame's pixel format changes.
  scaler =
      sws_getCachedContext(scaler, width, height, static_cast<AVPixelFormat>(frame->format), width,
                           height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) {
    av_frame_unref(frame);
    return false;
  }
  // swscale may write a little past the last row.
  rgba.resize(static_cast<size_t>(width) * (height + 1) * 4 + 64);
  uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
  int strides[4] = {width * 4, 0, 0, 0};
  sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
  int64_t pts = frame->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) pts = 0;
  // Times count from the first picture: with a time base of 1/600, timestamps 1200 and 1500 give 0
  // and 0.5.
  if (firstPts == AV_NOPTS_VALUE) firstPts = pts;
  *seconds = static_cast<double>(pts - firstPts) * timeBase;
  av_frame_unref(frame);
  return true;
}

}  // namespace Quarn
