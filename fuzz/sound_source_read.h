// The body shared by the sound-source fuzz targets: open the bytes as a
// file in memory and read it whole, once plain and once looped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sound/soundsource.h"

template <class Source>
int ReadSoundSource(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  std::vector<unsigned char> file(data, data + size);
  file.push_back(0);  // never an empty block
  Source source;
  if (source.OpenFromMemory(file.data(), size, 1) != 0 || !source.m_pwfx) return 0;
  const int rate = static_cast<int>(source.m_pwfx->nSamplesPerSec);
  // Bounded: at most 1 MB of output per pass.
  const unsigned long total = source.mDataSize < (1u << 20) ? source.mDataSize : (1u << 20);
  std::vector<unsigned char> out(4096);
  for (int loop = 0; loop < 2; ++loop) {
    source.ResetFile();
    for (unsigned long done = 0; done < total + out.size() * loop; done += out.size())
      source.Read(out.data(), out.size(), 0, loop, rate);
  }
  return 0;
}
