// AVI movie writer for the movie player's tests.
#include "movie_fixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace media_test {

namespace {

// Turns a list of colours into an MJPEG film in an AVI file, one frame per colour. The writer sets
// up container, encoder and scaler, then paints each frame in RGB, converts it to the encoder's
// format, sends it and lets drain move the finished packets into the file. After the container is
// allocated, a failure clears a flag that skips the later stages, and control still reaches the
// common cleanup at the end.
bool drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet) {
  for (;;) {
    int r = avcodec_receive_packet(codec, packet);
    // Both codes are a normal end: the encoder wants another frame, or it has been flushed
    // completely.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // Writing the header may change the stream's time base, so packet times are converted from the
    // encoder's units.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(format, packet) < 0) return false;
  }
}

}  // namespace

bool writeAviMovie(const std::string& path, const MovieSpec& spec) {
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, "avi", path.c_str()) < 0) return false;
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  AVStream* stream = encoder ? avformat_new_stream(format, nullptr) : nullptr;
  AVCodecContext* codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SwsContext* sws = nullptr;
  bool ok = stream && codec && frame && packet;
  if (ok) {
    codec->width = spec.width;
    codec->height = spec.height;
    codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
    // One tick lasts one frame, so the frame index can serve directly as its pts.
    codec->time_base = AVRational{1, spec.fps};
    codec->framerate = AVRational{spec.fps, 1};
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    codec->global_quality = FF_QP2LAMBDA * 2;
    ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
         avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
    stream->time_base = codec->time_base;
  }
  if (ok && !(format->oformat->flags & AVFMT_NOFILE)) {
    ok = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  }
  ok = ok && avformat_write_header(format, nullptr) >= 0;
  if (ok) {
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    frame->format = codec->pix_fmt;
    frame->width = spec.width;
    frame->height = spec.height;
    ok = av_frame_get_buffer(frame, 0) >= 0;
    sws = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height,
                         codec->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    ok = ok && sws;
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(spec.width) * spec.height * 3);
  for (size_t i = 0; ok && i < spec.colours.size(); ++i) {
    for (int y = 0; y < spec.height; ++y) {
      for (int x = 0; x < spec.width; ++x) {
        // Three bytes per pixel, rows without padding: at width 200, x = 1 and y = 2 give offset
        // (400 + 1) * 3 = 1203.
        uint8_t* p = &rgb[(static_cast<size_t>(y) * spec.width + x) * 3];
        if (y < spec.height / 2) {
          p[0] = spec.colours[i][0];
          p[1] = spec.colours[i][1];
          p[2] = spec.colours[i][2];
        } else {
          p[0] = p[1] = p[2] = 128;
        }
      }
    }
    // The encoder may still hold the previous frame's buffer; this makes a copy if so.
    ok = av_frame_make_writable(frame) >= 0;
    const uint8_t* src[1] = {rgb.data()};
    int stride[1] = {spec.width * 3};
    sws_scale(sws, src, stride, 0, spec.height, frame->data, frame->linesize);
    frame->pts = static_cast<int64_t>(i);
    ok = ok && avcodec_send_frame(codec, frame) >= 0 && drain(codec, format, stream, packet);
  }
  if (ok) {
    // A null frame tells the encoder to give out what it still holds. The trailer has to follow
    // the last packet.
    avcodec_send_frame(codec, nullptr);
    ok = drain(codec, format, stream, packet) && av_write_trailer(format) >= 0;
  }
  sws_freeContext(sws);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&codec);
  if (format && format->pb && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
  avformat_free_context(format);
  return ok;
}

}  // namespace media_test
