// Decoding a 1024 x 1024 DXT1 DDS file into 32-bit pixels (the texture's
// decoding reader), against writing the same number of 32-bit pixels with
// memcpy. Prints
//   ratio-dxt1-decode R
// (decoding time over copying time, best of several runs each).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench_util.h"
#include "dx8/d3d/texture.h"
#include "dx8/image/ddsformat.h"
#include "dx8_draw.h"

namespace {

namespace dds = Quarn::dds;

constexpr uint32_t kSide = 1024;

// Builds the file in memory. The vector starts zeroed, so header fields that are not put below
// stay 0. DXT1 stores each 4 x 4 block in 8 bytes, so the data is 256 * 256 * 8 = 524288 bytes.
std::vector<uint8_t> makeFile() {
  std::vector<uint8_t> file(dds::kDataOffset + dds::blockLevelBytes(kSide, kSide, 8));
  std::memcpy(file.data(), dds::kMagic, 4);
  // Header words are counted from just after the 4-byte magic and stored low byte first: word 2
  // goes to bytes 12 to 15.
  auto put = [&](int word, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[4 + 4 * word + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put(dds::kSize, dds::kHeaderSize);
  put(dds::kFlags, dds::DDSD_CAPS | dds::DDSD_HEIGHT | dds::DDSD_WIDTH | dds::DDSD_PIXELFORMAT);
  put(dds::kHeight, kSide);
  put(dds::kWidth, kSide);
  put(dds::kPfSize, dds::kPixelFormatSize);
  put(dds::kPfFlags, dds::DDPF_FOURCC);
  put(dds::kPfFourCC, dds::kFourCCDXT1);
  // The fixed seed gives the same blocks in every run, so timings of different runs compare the
  // same work.
  std::mt19937 random(7);
  for (size_t i = dds::kDataOffset; i < file.size(); ++i) file[i] = static_cast<uint8_t>(random());
  return file;
}

// Built on the first call and kept. That first call pays for the building; taking the best of
// several runs keeps it out of the ratio.
const std::vector<uint8_t>& file() {
  static const std::vector<uint8_t> bytes = makeFile();
  return bytes;
}

// Uses a new texture each time, so its construction and destruction are timed along with the
// decoding.
void decode() {
  Quarn::ID3DXStandardTextureImp texture;
  Quarn::ID3DXTextureImp::SetupData request;
  texture.ReadTextureFromDDS(file().data(), file().size(), request);
  benchmark::DoNotOptimize(texture.rawData());
}

// The target must hold at least as many pixels as the source. For the sizes used here one copy
// moves 1048576 * 4 bytes, 4 MB.
void copy(std::vector<uint32_t>& to, const std::vector<uint32_t>& from) {
  std::memcpy(to.data(), from.data(), from.size() * 4);
  benchmark::DoNotOptimize(to.data());
}

void BM_DxtDecode1024(benchmark::State& state) {
  for (auto _ : state) decode();
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_DxtDecode1024);

void BM_DxtMemcpyReference(benchmark::State& state) {
  std::vector<uint32_t> from(kSide * kSide, 0x12345678u), to(kSide * kSide);
  for (auto _ : state) copy(to, from);
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_DxtMemcpyReference);

}  // namespace

int PrintDxtRatio(bool quick) {
  const int runs = quick ? 3 : 30;
  std::vector<uint32_t> from(kSide * kSide, 0x12345678u), to(kSide * kSide);
  const double ours = benchutil::BestSeconds(runs, decode);
  const double reference = benchutil::BestSeconds(runs, [&] { copy(to, from); });
  // A value of 2.000 means that decoding took twice as long as copying.
  std::printf("ratio-dxt1-decode %.3f\n", ours / reference);
  std::fflush(stdout);
  return 0;
}
