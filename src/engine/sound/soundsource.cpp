// WAV and Ogg Vorbis sources over a file in memory.
#include "engine/sound/soundsource.h"

#include <algorithm>
#include <cstring>

#include "platform/base/logging.h"

namespace Windows {

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 0x44 0xAC
// gives 44100.
uint16_t le16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t le32(const unsigned char* p) {
  // Each byte is widened to unsigned before the shift; a top byte of 0x80 or more would otherwise
  // overflow a signed int.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The first offset at or after from where the four-byte tag starts with the
// given number of bytes after it inside the block, or -1.
long findTag(const unsigned char* data, unsigned long size, unsigned long from, const char* tag,
             unsigned long after) {
  // The bound is written as a sum because size - 4 - after would wrap around for a short block.
  // The loop then simply does not run and the result is -1.
  for (unsigned long i = from; i + 4 + after <= size; ++i)
    if (std::memcmp(data + i, tag, 4) == 0) return static_cast<long>(i);
  return -1;
}

// The bytes of the format chunk that OpenFromMemory reads: the last field, at offset 14, is two
// bytes long.
constexpr uint32_t kFormatBody = 16;
constexpr int kMaxDecodeErrors = 16;

bool hostIsBigEndian() {
  const uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 0;
}

}  // namespace

enSoundSource::~enSoundSource() {
  delete m_pwfx;
}

// Keeps pointers into data without copying, so the block must outlive this object or the next
// open. The format is stored only after all checks have passed; after a failure m_pwfx is null and
// Read answers CO_E_NOTINITIALIZED.
HRESULT enWaveFile::OpenFromMemory(unsigned char* data, unsigned long size, unsigned long) {
  delete m_pwfx;
  m_pwfx = nullptr;
  mDataSize = 0;
  mBlockSize = static_cast<uint32_t>(size);
  mDataStart = mReadPos = data;
  if (!data) return E_FAIL;

  // Asks for the chunk's size field and 16 bytes of body behind the tag, which is what makes the
  // unchecked field reads below stay inside the block.
  const long fmt = findTag(data, size, 0, "fmt ", 4 + kFormatBody);
  if (fmt < 0) return E_FAIL;
  const unsigned long body = static_cast<unsigned long>(fmt) + 8;
  const long tag = findTag(data, size, body, "data", 4);
  if (tag < 0) return E_FAIL;
  const unsigned long samples = static_cast<unsigned long>(tag) + 8;
  // The data size is cut to what the block holds.
  const uint32_t dataSize =
      static_cast<uint32_t>(std::min<unsigned long>(le32(data + tag + 4), size - samples));

  const unsigned char* f = data + body;
  if (le16(f) != WAVE_FORMAT_PCM) return E_FAIL;
  auto* wfx = new WAVEFORMATEX;
  wfx->wFormatTag = le16(f);
  wfx->nChannels = le16(f + 2);
  wfx->nSamplesPerSec = le32(f + 4);
  wfx->nAvgBytesPerSec = le32(f + 8);
  wfx->nBlockAlign = le16(f + 12);
  wfx->wBitsPerSample = le16(f + 14);
  wfx->cbSize = 0;
  if (wfx->nChannels == 0 || wfx->nSamplesPerSec == 0 ||
      (wfx->wBitsPerSample != 8 && wfx->wBitsPerSample != 16)) {
    delete wfx;
    return E_FAIL;
  }
  m_pwfx = wfx;
  mDataSize = dataSize;
  mDataStart = mReadPos = data + samples;
  return 0;
}

// Does not loop: once the samples are used up, each further call yields silence until ResetFile.
// With 1000 bytes left, a request for 4096 gets those and 3096 bytes of silence.
HRESULT enWaveFile::Read(unsigned char* buffer, unsigned long size, unsigned long, int,
                         int frequency) {
  if (!m_pwfx || !mDataStart) return CO_E_NOTINITIALIZED;
  if (!buffer) {
    QN_assert_failed("pBuffer", "Original_Source/cpp/enResource", 0);
    return 0;
  }
  const unsigned long left = static_cast<unsigned long>(mDataStart + mDataSize - mReadPos);
  const unsigned long n = std::min(size, left);
  // 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is signed with its middle at
  // 0.
  const unsigned char silence = m_pwfx->wBitsPerSample == 8 ? 0x80 : 0;
  if (static_cast<DWORD>(frequency) != m_pwfx->nSamplesPerSec) {
    QN_assert_failed("frequency == m_pwfx->nSamplesPerSec", "Original_Source/cpp/enResource", 0);
    return 0;
  }
  std::memcpy(buffer, mReadPos, n);
  mReadPos += n;
  // WAV samples are little-endian, so a big-endian host swaps each pair. The bound i + 1 < n
  // leaves an odd last byte alone.
  if (m_pwfx->wBitsPerSample == 16 && hostIsBigEndian())
    for (unsigned long i = 0; i + 1 < n; i += 2) std::swap(buffer[i], buffer[i + 1]);
  // What the file does not hold is silence, so the whole buffer is defined.
  std::memset(buffer + n, silence, size - n);
  return 0;
}

HRESULT enWaveFile::ResetFile() {
  mReadPos = mDataStart;
  return 0;
}

// The callbacks let vorbisfile treat the memory block as a file, with the enOggFile as its handle
// and mMemoryPos as the file position. As with fread the result counts items, and 0 means the end.
size_t read_func(void* to, size_t size, size_t count, void* source) {
  auto* ogg = static_cast<enOggFile*>(source);
  if (ogg->mMemoryPos >= ogg->mBlockSize || size == 0) return 0;
  const size_t n = std::min<size_t>(size * count, ogg->mBlockSize - ogg->mMemoryPos);
  std::memcpy(to, ogg->mDataStart + ogg->mMemoryPos, n);
  ogg->mMemoryPos += static_cast<uint32_t>(n);
  return n / size;
}

int seek_func(void* source, ogg_int64_t offset, int whence) {
  auto* ogg = static_cast<enOggFile*>(source);
  // Computed in signed 64 bits and clamped afterwards, so an offset before the start gives 0 and
  // one past the end gives mBlockSize instead of wrapping.
  ogg_int64_t pos = ogg->mMemoryPos;
  switch (whence) {
    case SEEK_SET:
      pos = offset;
      break;
    case SEEK_CUR:
      pos += offset;
      break;
    case SEEK_END:
      pos = static_cast<ogg_int64_t>(ogg->mBlockSize) + offset;
      break;
    default:
      return -1;
  }
  ogg->mMemoryPos = static_cast<uint32_t>(std::clamp<ogg_int64_t>(pos, 0, ogg->mBlockSize));
  return 0;
}

// ov_clear calls this, but the block does not belong to the decoder, so there is nothing to free.
int close_func(void*) {
  return 0;
}

long tell_func(void* source) {
  return static_cast<long>(static_cast<enOggFile*>(source)->mMemoryPos);
}

enOggFile::enOggFile() = default;

enOggFile::~enOggFile() {
  Close();
  delete[] mDecodeBuffer;
}

HRESULT enOggFile::OpenFromMemory(unsigned char* data, unsigned long size, unsigned long) {
  Close();
  // The block and position must be set before ov_open_callbacks, which already reads the headers
  // through read_func and seek_func.
  mDataStart = mReadPos = data;
  mBlockSize = static_cast<uint32_t>(size);
  mMemoryPos = 0;
  if (!data) return E_FAIL;
  const ov_callbacks callbacks{read_func, seek_func, close_func, tell_func};
  if (ov_open_callbacks(this, &mDecoder, nullptr, 0, callbacks) < 0) return E_FAIL;
  // Set only after a successful open, so Close never calls ov_clear on a decoder that was not
  // opened.
  mOpen = true;
  const ogg_int64_t total = ov_pcm_total(&mDecoder, -1);
  const vorbis_info* info = ov_info(&mDecoder, -1);
  if (!info || info->channels <= 0 || info->rate <= 0 || total < 0) {
    Close();
    return E_FAIL;
  }
  delete m_pwfx;
  m_pwfx = new WAVEFORMATEX;
  m_pwfx->wFormatTag = WAVE_FORMAT_PCM;
  m_pwfx->nChannels = static_cast<WORD>(info->channels);
  m_pwfx->nSamplesPerSec = static_cast<DWORD>(info->rate);
  m_pwfx->wBitsPerSample = 16;
  m_pwfx->nBlockAlign = static_cast<WORD>(info->channels * 2);
  m_pwfx->nAvgBytesPerSec = static_cast<DWORD>(info->channels * info->rate * 2);
  m_pwfx->cbSize = 0;
  // The size of the decoded sound, not of the file: 441000 stereo frames of 16 bits give 1764000
  // bytes. It is computed in 64 bits and capped to fit the field.
  mDataSize = static_cast<uint32_t>(std::min<ogg_int64_t>(total * info->channels * 2, UINT32_MAX));
  if (!mDecodeBuffer) mDecodeBuffer = new unsigned char[kDecodeCapacity];
  mDecodePos = mDecodeValid = 0;
  return 0;
}

// Can be called repeatedly. The format and data size stay, so getLength still answers after
// closing.
HRESULT enOggFile::Close() {
  if (mOpen) ov_clear(&mDecoder);
  mOpen = false;
  return 0;
}

// Returns the bytes of one successful ov_read, often fewer than asked for, so Read has to loop.
// Negative results never reach the caller: 0 stands for the end of the stream or for 16 errors
// within one call.
long enOggFile::decode(unsigned char* out, unsigned long size) {
  int errors = 0;
  for (;;) {
    int section = 0;
    const long got = ov_read(&mDecoder, reinterpret_cast<char*>(out),
                             static_cast<int>(std::min<unsigned long>(size, 1u << 20)),
                             hostIsBigEndian() ? 1 : 0, 2, 1, &section);
    if (got >= 0) return got;
    // A hole or a bad link: skip it; a stream that keeps failing has ended.
    if (++errors >= kMaxDecodeErrors) return 0;
  }
}

// Serves bytes left over from the previous call first, then decodes until the buffer is full. The
// frequency is not checked here, and a stream that is not open gives silence.
HRESULT enOggFile::Read(unsigned char* buffer, unsigned long size, unsigned long, int loop, int) {
  if (!buffer) {
    QN_assert_failed("pBuffer", "Original_Source/cpp/enResource", 0);
    return 0;
  }
  if (!mOpen || !mDecodeBuffer) {
    std::memset(buffer, 0, size);
    return 0;
  }
  unsigned long done = 0;
  // With 4096 valid bytes and position 1000, 3096 are left: a request for 1000 is met from them
  // without decoding and moves the position to 2000.
  const unsigned long left = mDecodeValid - mDecodePos;
  if (left > size) {
    std::memcpy(buffer, mDecodeBuffer + mDecodePos, size);
    mDecodePos += static_cast<uint32_t>(size);
    return 0;
  }
  std::memcpy(buffer, mDecodeBuffer + mDecodePos, left);
  done = left;
  mDecodePos = mDecodeValid = 0;

  bool decodedSinceReset = true;
  while (done < size) {
    const unsigned long missing = size - done;
    // A request larger than the decode buffer is decoded straight into the caller's memory, saving
    // a copy. A smaller one goes through the decode buffer, because ov_read may yield more than is
    // missing and the rest must be kept.
    const bool direct = missing > mDecodeCapacity;
    const long got =
        direct ? decode(buffer + done, missing) : decode(mDecodeBuffer, mDecodeCapacity);
    if (got == 0) {
      // The end: silence without looping, else from the start again (a
      // stream that gives nothing after a restart is silence too).
      if (!loop || !decodedSinceReset) {
        std::memset(buffer + done, 0, size - done);
        return 0;
      }
      ResetFile();
      // Stays false until the restarted stream yields data. A second empty result in a row then
      // ends in silence instead of an endless loop.
      decodedSinceReset = false;
      continue;
    }
    decodedSinceReset = true;
    if (direct) {
      done += static_cast<unsigned long>(got);
    } else {
      // If 4000 bytes were decoded and 1500 are missing, 1500 are copied and the next Read starts
      // with the other 2500. If all are taken, position and valid count are equal and nothing is
      // left over.
      const unsigned long take = std::min<unsigned long>(static_cast<unsigned long>(got), missing);
      std::memcpy(buffer + done, mDecodeBuffer, take);
      done += take;
      mDecodePos = static_cast<uint32_t>(take);
      mDecodeValid = static_cast<uint32_t>(got);
    }
  }
  return 0;
}

HRESULT enOggFile::ResetFile() {
  if (mOpen) ov_time_seek(&mDecoder, 0.0);
  // Decoded bytes still waiting belong to the old position and would be heard before the start of
  // the stream, so they are dropped with the seek.
  mDecodePos = mDecodeValid = 0;
  return 0;
}

// Seconds of decoded sound, at two bytes per sample: 1764000 bytes of stereo at 44100 Hz are
// 441000 frames, or 10 seconds. Without a format it is 0.
float enOggFile::getLength() {
  if (!m_pwfx || m_pwfx->nChannels == 0 || m_pwfx->nSamplesPerSec == 0) return 0.0f;
  return static_cast<float>(mDataSize) / (2.0f * m_pwfx->nChannels) /
         static_cast<float>(m_pwfx->nSamplesPerSec);
}

}  // namespace Windows
