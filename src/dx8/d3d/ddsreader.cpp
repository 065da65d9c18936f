// The DDS readers of the standard texture: S3TC blocks kept for compressed
// uploads, or DXT1 decoded (and 32-bit files taken) into 32-bit pixels.
// Every size the file names is checked against the data before anything is
// allocated or copied.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/direct3d.h"
#include "dx8/d3d/texture.h"
#include "dx8/image/ddsformat.h"
#include "dx8/image/dxt.h"

namespace Quarn {
namespace {

// Turns a DDS file in memory into the texture's description, raw data and level records. Both
// readers start with readHeader, which checks the header and works out kind, size, levels and
// faces, and both compare the bytes needed with the bytes present before they allocate. The
// compressed reader copies the data as one block and points its records into it; the other copies
// 32-bit pixels or decodes DXT1 into separately laid out levels. They return 0 for a pixel format
// that is not taken and 1 on success, and throw on a damaged file.
QN_FILE_LOGGER(ddsReaderLog);

enum class DDSKind { kDXT1, kDXT3, kDXT5, kARGB, kOther };

// Borrows the caller's data through pixels, so it must not outlive the buffer handed to the
// reader.
struct DDSFile {
  uint32_t words[dds::kHeaderWords] = {};
  uint32_t width = 0;
  uint32_t height = 0;
  int levels = 1;
  int faces = 1;
  DDSKind kind = DDSKind::kOther;
  const uint8_t* pixels = nullptr;  // after the header
  uint64_t available = 0;           // bytes after the header
};

void badFile(int code) {
  QN_THROW("bad file", code);
}

// Steps common to both readers: the header, its pixel format, levels and
// faces. False when the pixel format is not taken.
bool readHeader(const uint8_t* data, size_t size, DDSFile* file) {
  // The order matters: the size is tested before the magic is compared, so a short or null input
  // is refused without being read.
  if (!data || size < dds::kDataOffset || std::memcmp(data, dds::kMagic, 4) != 0)
    badFile(static_cast<int>(size));
  // Words are read byte-wise as little-endian from just after the four magic bytes, so the host's
  // byte order and the data's alignment do not matter.
  for (int i = 0; i < dds::kHeaderWords; ++i) file->words[i] = dds::readLE32(data + 4 + 4 * i);
  const uint32_t* w = file->words;
  if (w[dds::kSize] != dds::kHeaderSize) badFile(static_cast<int>(w[dds::kSize]));

  const uint32_t fourCC = w[dds::kPfFourCC];
  if (fourCC == dds::kFourCCDXT1)
    file->kind = DDSKind::kDXT1;
  else if (fourCC == dds::kFourCCDXT3)
    file->kind = DDSKind::kDXT3;
  else if (fourCC == dds::kFourCCDXT5)
    file->kind = DDSKind::kDXT5;
  else if ((fourCC == 0 && (w[dds::kPfFlags] & dds::DDPF_RGB) && w[dds::kPfRGBBitCount] == 32) ||
           fourCC == dds::kFourCCA8R8G8B8)
    file->kind = DDSKind::kARGB;
  else
    return false;

  file->width = w[dds::kWidth];
  file->height = w[dds::kHeight];
  if (file->width == 0 || file->height == 0 || file->width > dds::kMaxDimension ||
      file->height > dds::kMaxDimension)
    badFile(static_cast<int>(std::max(file->width, file->height)));

  const uint32_t flags = w[dds::kFlags];
  const uint32_t caps = w[dds::kCaps];
  file->levels = 1;
  // The level count is believed only when all four flags announce it; otherwise the file counts as
  // one level whatever the field holds. A count of 0 becomes 1, and a large one is cut to
  // kMaxLevels.
  if ((flags & dds::DDSD_CAPS) && (flags & dds::DDSD_MIPMAPCOUNT) &&
      (caps & dds::DDSCAPS_COMPLEX) && (caps & dds::DDSCAPS_MIPMAP)) {
    const uint32_t count = w[dds::kMipMapCount];
    ddsReaderLog.debug("File has %d mipmaps!", static_cast<int>(count));
    file->levels =
        static_cast<int>(std::min<uint32_t>(std::max<uint32_t>(count, 1), dds::kMaxLevels));
  }
  file->faces = 1;
  if ((flags & dds::DDSD_CAPS) && (caps & dds::DDSCAPS_COMPLEX) &&
      (w[dds::kCaps2] & dds::DDSCAPS2_CUBEMAP)) {
    if (!gSupportsCubeTextures) QN_THROW("Cube Textures not supported.", 0);
    file->faces = dds::kCubeFaces;
  }
  file->pixels = data + dds::kDataOffset;
  file->available = size - dds::kDataOffset;
  return true;
}

int blockBytes(DDSKind kind) {
  return kind == DDSKind::kDXT1 ? dds::kBlockBytesDXT1 : dds::kBlockBytesDXT35;
}

// Bytes of one face of the file: its levels from the largest down; level 0
// of a 32-bit file takes rowBytes0 a row.
uint64_t faceBytes(const DDSFile& file, uint64_t rowBytes0) {
  // Example with 32-bit pixels: a 4x2 file with two levels and 20-byte first rows takes 20 * 2 for
  // level 0 and 2 * 4 * 1 for the 2x1 level, 48 bytes in all. The sum is 64-bit so that it can be
  // compared with the file's length.
  uint64_t total = 0;
  uint32_t w = file.width, h = file.height;
  for (int level = 0; level < file.levels; ++level) {
    if (file.kind == DDSKind::kARGB)
      total += (level == 0 ? rowBytes0 : static_cast<uint64_t>(w) * 4) * h;
    else
      total += dds::blockLevelBytes(w, h, blockBytes(file.kind));
    w = dds::halve(w);
    h = dds::halve(h);
  }
  return total;
}

// Little-endian words to native ones, in place.
void wordsToNative(uint8_t* bytes, size_t count) {
  if constexpr (std::endian::native == std::endian::little) return;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t word = dds::readLE32(bytes + 4 * i);
    std::memcpy(bytes + 4 * i, &word, 4);
  }
}

GLenum compressedFormat(DDSKind kind) {
  switch (kind) {
    case DDSKind::kDXT1:
      return GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
    case DDSKind::kDXT3:
      return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    // Callers come here only for the three block kinds, so the default stands for DXT5.
    default:
      return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
  }
}

}  // namespace

int ID3DXStandardTextureImp::ReadTextureFromDDSCompressed(const uint8_t* data, size_t size,
                                                          SetupData& request) {
  DDSFile file;
  if (!readHeader(data, size, &file)) return 0;
  const bool argb = file.kind == DDSKind::kARGB;
  uint64_t rowBytes0 = static_cast<uint64_t>(file.width) * 4;
  // A pitch in the header may pad the rows of level 0, but a pitch shorter than the pixels of a
  // row is refused, since rows would then overlap.
  if (argb && (file.words[dds::kFlags] & dds::DDSD_PITCH)) {
    rowBytes0 = file.words[dds::kPitchOrLinearSize];
    if (rowBytes0 < static_cast<uint64_t>(file.width) * 4) badFile(static_cast<int>(rowBytes0));
  }
  if (faceBytes(file, rowBytes0) * static_cast<uint64_t>(file.faces) > file.available)
    badFile(static_cast<int>(size));

  mDesc.Width = file.width;
  mDesc.Height = file.height;
  if (argb) {
    mDesc.Format = Windows::D3DFMT_A8R8G8B8;
    SetupFormat(Windows::D3DFMT_A8R8G8B8);
  } else {
    mDesc.Format = static_cast<Windows::D3DFORMAT>(file.words[dds::kPfFourCC]);
    mInternalFormat = compressedFormat(file.kind);
  }
  if (file.faces == dds::kCubeFaces) mTarget = GL_TEXTURE_CUBE_MAP;
  // A MipLevels of -2 asks for the description alone, so nothing is allocated. The size check has
  // already passed by then.
  if (request.MipLevels == -2) return 1;

  AllocRawData(static_cast<size_t>(file.available));
  std::memcpy(mRawData, file.pixels, static_cast<size_t>(file.available));
  mMips.fill(MipRecord{});
  mFaces.fill(nullptr);
  mCompressed = argb ? 0 : 1;
  uint8_t* at = mRawData;
  for (int face = 0; face < file.faces; ++face) {
    // Faces share one array of records, each taking as many as the file has levels: with 4 levels,
    // face 2 starts at record 8.
    mFaces[face] = &mMips[static_cast<size_t>(face) * file.levels];
    uint32_t w = file.width, h = file.height;
    for (int level = 0; level < file.levels; ++level) {
      MipRecord& record = mFaces[face][level];
      record.data = at;
      record.width = w;
      record.height = h;
      record.present = 1;
      if (argb) {
        record.rowBytes = static_cast<uint32_t>(level == 0 ? rowBytes0 : uint64_t{w} * 4);
        const size_t bytes = static_cast<size_t>(record.rowBytes) * h;
        wordsToNative(at, bytes / 4);
        at += bytes;
      } else {
        // For block formats rowBytes holds the bytes of the whole level, not of one row, and it is
        // also the step to the next level.
        record.rowBytes = static_cast<uint32_t>(dds::blockLevelBytes(w, h, blockBytes(file.kind)));
        at += record.rowBytes;
      }
      w = dds::halve(w);
      h = dds::halve(h);
    }
  }
  mLevelCount = file.levels;
  return 1;
}

int ID3DXStandardTextureImp::ReadTextureFromDDS(const uint8_t* data, size_t size,
                                                SetupData& request) {
  DDSFile file;
  if (!readHeader(data, size, &file)) return 0;
  const uint64_t faceSize = file.kind == DDSKind::kARGB
                                ? static_cast<uint64_t>(file.width) * file.height * 4
                                : faceBytes(file, 0);
  if (faceSize * static_cast<uint64_t>(file.faces) > file.available)
    badFile(static_cast<int>(size));

  mDesc.Width = file.width;
  mDesc.Height = file.height;
  mDesc.Format = Windows::D3DFMT_A8R8G8B8;
  SetupFormat(Windows::D3DFMT_A8R8G8B8);
  if (file.faces == dds::kCubeFaces) mTarget = GL_TEXTURE_CUBE_MAP;
  if (request.MipLevels == -2) return 1;

  // Thrown only after the description is filled in, so a request for the description alone still
  // succeeds for DXT3 and DXT5 files.
  if (file.kind == DDSKind::kDXT3 || file.kind == DDSKind::kDXT5)
    QN_THROW("Unknown DDS format", static_cast<int>(file.words[dds::kPfFourCC]));

  const uint8_t* source = file.pixels;
  if (file.kind == DDSKind::kARGB) {
    AllocRawData(4, file.width, file.height, false, file.faces);
    for (int face = 0; face < file.faces; ++face) {
      MipRecord& record = mFaces[face][0];
      std::memcpy(record.data, source, static_cast<size_t>(faceSize));
      wordsToNative(record.data, static_cast<size_t>(faceSize / 4));
      source += faceSize;
    }
    mFaces[0][0].present = 1;
    return 1;
  }

  AllocRawData(4, file.width, file.height, true, file.faces);
  for (int face = 0; face < file.faces; ++face) {
    uint32_t w = file.width, h = file.height;
    for (int level = 0; level < file.levels; ++level) {
      if (level < mLevelCount) {
        MipRecord& record = mFaces[face][level];
        record.present = 1;
        decodeDXT1Level(source, w, h, record.data, record.rowBytes);
      }
      // The source moves on even for a level the texture has no room for; otherwise the next face
      // would be decoded from the middle of this one.
      source += dds::blockLevelBytes(w, h, dds::kBlockBytesDXT1);
      w = dds::halve(w);
      h = dds::halve(h);
    }
  }
  return 1;
}

}  // namespace Quarn
