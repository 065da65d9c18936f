// The sound emulation's debugging aids: the AIFF dump of a sample buffer, file
// references and files for dumps, and a direction's angles.
#include "dx8/sound/debugsound.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/files.h"

namespace Windows {

namespace {

// The angle whose cosine is a / sqrt(a^2 + b^2), a clamped cosine; 0 when
// both are 0.
float angleOf(float a, float b) {
  const float length = std::sqrt(a * a + b * b);
  // Avoids dividing 0 by 0 below.
  if (length == 0) return 0;
  // Rounding could push the quotient just past 1, where acos gives NaN. The result lies in 0 to pi
  // and loses the sign of b, which the caller has to put back.
  return std::acos(std::clamp(a / length, -1.0f, 1.0f));
}

}  // namespace

D3DXVECTOR3* D3DXVec3CartesianToPolar(D3DXVECTOR3* out, const D3DXVECTOR3* in) {
  // Copied first, so out and in may be the same vector.
  const float x = in->x, y = in->y, z = in->z;
  out->z = std::sqrt(x * x + y * y + z * z);
  // The turn away from +z towards +x, negative on the -x side: x 1, z 1 gives pi/4, and x -1, z 0
  // gives -pi/2.
  out->y = x < 0 ? -angleOf(z, x) : angleOf(z, x);
  float ax = 0;
  if (y != 0 || z != 0) {
    ax = angleOf(z, y);
    if (z < 0) ax -= static_cast<float>(M_PI / 2);
    if (y < 0) ax = -ax;
  }
  out->x = ax;
  return out;
}

}  // namespace Windows

namespace Quarn {

namespace {

// Atomic, so dumps made at the same time from several threads draw different numbers.
std::atomic<int> gDumpCounter{0};

// High byte first, as AIFF stores its numbers; bits above the low 16 are dropped.
void put16(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v));
}

void put32(std::vector<unsigned char>& out, uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}

// The tag must have at least four characters; its terminator is not written.
void putTag(std::vector<unsigned char>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

}  // namespace

// Writes 10 bytes: sign and 15-bit exponent, then a 64-bit mantissa with its leading 1 stored.
// 44100 becomes 40 0E AC 44 and six zero bytes.
void _af_convert_to_ieee_extended(double value, unsigned char* out) {
  int sign = 0;
  if (value < 0) {
    sign = 0x8000;
    value = -value;
  }
  int exponent = 0;
  uint64_t mantissa = 0;
  if (value != 0) {
    int e = 0;
    const double fraction = std::frexp(value, &e);  // value = fraction * 2^e, fraction in [0.5, 1)
    // The bias is 16383, less 1 because frexp's fraction is half of a mantissa in [1, 2). For
    // 44100, e is 16 and the exponent 16398, or 0x400E.
    exponent = e + 16382;
    mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
    if (exponent > 0x7FFE || !std::isfinite(value)) {  // too large: infinity
      exponent = 0x7FFF;
      mantissa = 0;
    } else if (exponent < 1) {  // too small for a normal number: zero
      exponent = 0;
      mantissa = 0;
    }
  }
  const int head = sign | exponent;
  out[0] = static_cast<unsigned char>(head >> 8);
  out[1] = static_cast<unsigned char>(head);
  for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<unsigned char>(mantissa >> (56 - 8 * i));
}

bool debugWriteBuffer(int id, const void* data, int channels, int bitsPerSample, size_t bytes,
                      int sampleRate) {
  // The size limit keeps the chunk sizes, headers included, within 31 bits.
  if (channels <= 0 || (bitsPerSample != 8 && bitsPerSample != 16) || bytes > 0x7FFFFF00u ||
      (data == nullptr && bytes > 0)) {
    return false;
  }
  const int number = id != 0 ? id : gDumpCounter.fetch_add(1);
  char name[32];
  std::snprintf(name, sizeof(name), "sounds/%05d.aiff", number);

  const uint32_t frames =
      static_cast<uint32_t>(bytes / static_cast<size_t>(channels) / (bitsPerSample / 8));
  // The 8 covers the offset and block size fields that precede the samples.
  const uint32_t ssndSize = 8 + static_cast<uint32_t>(bytes);
  // Chunks take an even number of bytes. The pad byte counts in the FORM size but not in the SSND
  // size.
  const uint32_t pad = bytes & 1;
  std::vector<unsigned char> out;
  // 54 is 12 bytes of FORM header, 26 of COMM chunk and 16 ahead of the samples.
  out.reserve(54 + bytes + pad);
  putTag(out, "FORM");
  put32(out, 4 + (8 + 18) + (8 + ssndSize) + pad);
  putTag(out, "AIFF");
  putTag(out, "COMM");
  put32(out, 18);
  put16(out, static_cast<uint32_t>(channels));
  put32(out, frames);
  put16(out, static_cast<uint32_t>(bitsPerSample));
  unsigned char rate[10];
  _af_convert_to_ieee_extended(sampleRate, rate);
  out.insert(out.end(), rate, rate + 10);
  putTag(out, "SSND");
  put32(out, ssndSize);
  put32(out, 0);  // offset
  put32(out, 0);  // block size
  const auto* in = static_cast<const unsigned char*>(data);
  // 16-bit samples arrive low byte first and are swapped.
  if (bitsPerSample == 16) {
    for (size_t i = 0; i + 1 < bytes; i += 2) {
      out.push_back(in[i + 1]);
      out.push_back(in[i]);
    }
    if (bytes & 1) out.push_back(in[bytes - 1]);
  } else {
    // Flipping the top bit turns unsigned samples into AIFF's signed ones: silence 0x80 becomes 0.
    for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(in[i] ^ 0x80));
  }
  if (pad) out.push_back(0);

  // The sounds folder is not created here; without it the dump returns false.
  FILE* f = std::fopen(name, "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // The file is closed even after a short write, and a failure to write out buffered data at
  // closing counts too.
  return std::fclose(f) == 0 && written;
}

int NativePathNameToFSRef(const char* path, FSRef* ref) {
  if (!path || !*path || !ref) return EINVAL;
  // realpath needs an existing path, so a missing file gives its errno and leaves ref untouched.
  char* resolved = ::realpath(path, nullptr);
  if (!resolved) return errno;
  ref->path = resolved;
  std::free(resolved);
  return 0;
}

int CreateFileFromPathAndName(const char* folder, const char* name, FSRef* ref) {
  if (!name || !isSafeDataName(name) || !ref) return EINVAL;
  FSRef parent;
  if (const int err = NativePathNameToFSRef(folder, &parent)) return err;
  const std::string path = parent.path + "/" + name;
  // Without O_TRUNC or O_EXCL, a file that already exists is accepted and keeps its contents.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  ::close(fd);
  // Possible only now, since the file has to exist before it can be resolved.
  return NativePathNameToFSRef(path.c_str(), ref);
}

}  // namespace Quarn
