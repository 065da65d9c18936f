// The recording image reader.
#include "testsupport/imagereader.h"

#include <stb_image.h>

#include <cstring>

#include "dx8/image/ddsformat.h"

namespace testsupport {

using namespace Windows;

// Answers requests to load an image from memory without decoding any pixels. Both entry points go
// through make, which logs the request in the shared imageReads list, takes the file's size from
// its header and asks the device for an empty texture of the right shape. The log entry comes
// before the checks, so refused requests are listed too.
std::vector<ImageRead> imageReads;

namespace {

// Negative, so callers that test an HRESULT for failure see one.
constexpr HRESULT kUnreadable = -2020;

// Tries the DDS header first and leaves every other format to stb_image. A DDS file shorter than
// its header also goes there and is refused, since stb_image does not know the format.
bool imageSize(const void* data, UINT size, UINT* width, UINT* height) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (size >= Quarn::dds::kDataOffset && std::memcmp(bytes, Quarn::dds::kMagic, 4) == 0) {
    // Header words are little-endian and start after the 4-byte magic, so the bytes 00 01 00 00
    // give 256. The top byte is made unsigned before its shift to keep it out of a sign bit.
    auto word = [&](int i) {
      const unsigned char* p = bytes + 4 + 4 * i;
      return static_cast<UINT>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<UINT>(p[3]) << 24);
    };
    *width = word(Quarn::dds::kWidth);
    *height = word(Quarn::dds::kHeight);
    return *width && *height;
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) return false;
  *width = static_cast<UINT>(w);
  *height = static_cast<UINT>(h);
  return true;
}

HRESULT make(IDirect3DDevice8* device, const void* data, UINT size, UINT width, UINT height,
             UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
             DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info, bool cube,
             IDirect3DTexture8** out) {
  *out = nullptr;
  // The arguments are kept as the caller gave them: a width of 0 or levels of 0xFFFFFFFE is logged
  // as such, not as the value used below.
  imageReads.push_back(
      {width, height, levels, usage, format, pool, filter, mipFilter, colourKey, cube});
  UINT fileWidth = 0, fileHeight = 0;
  if (!data || !imageSize(data, size, &fileWidth, &fileHeight)) return kUnreadable;
  // No device makes a texture larger than this; a header claiming more is
  // refused before the fake device allocates it.
  constexpr UINT kLargestSide = 8192;
  if (fileWidth > kLargestSide || fileHeight > kLargestSide || width > kLargestSide ||
      height > kLargestSide)
    return kUnreadable;
  // Filled before the texture is made; only the two sizes are set, the rest is zero.
  if (info) {
    *info = D3DXIMAGE_INFO{};
    info->Width = fileWidth;
    info->Height = fileHeight;
  }
  return device->CreateTexture(width ? width : fileWidth, height ? height : fileHeight,
                               levels == 0xFFFFFFFEu ? 1 : levels, usage,
                               format ? format : D3DFMT_A8R8G8B8, pool, out);
}

}  // namespace

HRESULT readImage(IDirect3DDevice8* device, const void* data, UINT size, UINT width, UINT height,
                  UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                  DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info, PALETTEENTRY*,
                  IDirect3DTexture8** out) {
  return make(device, data, size, width, height, levels, usage, format, pool, filter, mipFilter,
              colourKey, info, false, out);
}

HRESULT readCubeImage(IDirect3DDevice8* device, const void* data, UINT dataSize, UINT size,
                      UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                      DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info, PALETTEENTRY*,
                      IDirect3DCubeTexture8** out) {
  IDirect3DTexture8* made = nullptr;
  // The one size serves as width and height, and the cube flag tells the entry apart in the log.
  const HRESULT hr = make(device, data, dataSize, size, size, levels, usage, format, pool, filter,
                          mipFilter, colourKey, info, true, &made);
  *out = reinterpret_cast<IDirect3DCubeTexture8*>(made);
  return hr;
}

}  // namespace testsupport
