// Sound sources: decoders of one sound file held in memory (RIFF WAVE PCM or
// Ogg Vorbis) into 16-bit PCM for the sound buffers.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdint>

#include "dx8/sound/dsound_types.h"
#include "engine/base/resource.h"  // CO_E_NOTINITIALIZED
#include "platform/win32/wintypes.h"

namespace Windows {

class enSoundSource {
 public:
  virtual ~enSoundSource();
  // Opens the file in the block, which must outlive the source. 0, or E_FAIL
  // for a file the source cannot play.
  virtual HRESULT OpenFromMemory(unsigned char* data, unsigned long size, unsigned long) = 0;
  virtual HRESULT Close() = 0;
  // Fills size bytes of buffer with samples at the given rate (silence past
  // the end unless loop is set, when the source starts again).
  virtual HRESULT Read(unsigned char* buffer, unsigned long size, unsigned long, int loop,
                       int frequency) = 0;
  // Back to the beginning.
  virtual HRESULT ResetFile() = 0;
  // Seconds of sound; 0 where unknown.
  virtual float getLength() { return 0.0f; }

  uint32_t mDataSize = 0;  // PCM bytes the source delivers in all
  unsigned char* mDataStart = nullptr;
  unsigned char* mReadPos = nullptr;
  uint32_t mBlockSize = 0;
  WAVEFORMATEX* m_pwfx = nullptr;  // owned; null until a playable file opened
};

// RIFF WAVE, 8- or 16-bit PCM.
class enWaveFile : public enSoundSource {
 public:
  HRESULT OpenFromMemory(unsigned char* data, unsigned long size, unsigned long) override;
  HRESULT Close() override { return 0; }
  HRESULT Read(unsigned char* buffer, unsigned long size, unsigned long, int loop,
               int frequency) override;
  HRESULT ResetFile() override;
};

// Ogg Vorbis through libvorbisfile on the memory block.
class enOggFile : public enSoundSource {
 public:
  static constexpr uint32_t kDecodeCapacity = 8192;

  enOggFile();
  ~enOggFile() override;
  HRESULT OpenFromMemory(unsigned char* data, unsigned long size, unsigned long) override;
  HRESULT Close() override;
  HRESULT Read(unsigned char* buffer, unsigned long size, unsigned long, int loop,
               int frequency) override;
  HRESULT ResetFile() override;
  float getLength() override;

  OggVorbis_File mDecoder{};
  bool mOpen = false;
  uint32_t mMemoryPos = 0;  // the decoder's next read in the block
  unsigned char* mDecodeBuffer = nullptr;
  uint32_t mDecodeCapacity = kDecodeCapacity;
  uint32_t mDecodePos = 0;
  uint32_t mDecodeValid = 0;

 private:
  // One decode call into out; bytes, 0 at the end of the stream.
  long decode(unsigned char* out, unsigned long size);
};

// libvorbisfile's callbacks over an enOggFile's block.
size_t read_func(void* to, size_t size, size_t count, void* source);
int seek_func(void* source, ogg_int64_t offset, int whence);
int close_func(void* source);
long tell_func(void* source);

}  // namespace Windows
