// An intro movie's pictures: FFmpeg's demuxer and decoder over one local
// AVI or QuickTime file, each frame converted to RGBA.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <vector>

namespace Quarn {

// The containers an intro movie may come in (FFmpeg's demuxer names); a file
// that probes as any other (a playlist, a concatenation list, an image
// sequence) is refused, and the demuxer reads the local file only.
constexpr const char* kMovieFormats = "avi,mov,mp4,m4a,3gp,3g2,mj2";
constexpr const char* kMovieProtocols = "file";
// The largest picture side taken.
constexpr int kMovieMaxSide = 8192;

struct MovieDecoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  int stream = -1;
  double timeBase = 0;
  int64_t firstPts = AV_NOPTS_VALUE;
  bool draining = false;
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;

  MovieDecoder() = default;
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // Opens a local file of kMovieFormats with a video stream of at most
  // kMovieMaxSide a side: 0, or FFmpeg's error code.
  int open(const char* path);
  // Length in seconds, 0 when unknown.
  double length() const;
  void rewind();
  // The next picture into rgba (width × height, 4 bytes a pixel) and its
  // time from the first; false at the end or on a picture it cannot convert.
  bool next(double* seconds);
};

}  // namespace Quarn
