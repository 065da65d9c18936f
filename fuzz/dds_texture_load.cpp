// Texture loading from a file image: the DDS readers, the TGA heuristic and
// the image importer, on a device that never draws.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "dx8/d3d/device.h"
#include "dx8/d3d/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Quarn::IDirect3DDeviceImp* device = new Quarn::IDirect3DDeviceImp;
  // The first byte picks the request: the size asked for and whether only
  // the description is read.
  Quarn::ID3DXTextureImp::SetupData request;
  if (size > 0) {
    request.Width = request.Height = (data[0] & 3) ? 0u : 16u;
    request.MipLevels = (data[0] & 4) ? -2 : 0;
    request.MipFilter = (data[0] & 8) ? -2 : 0;
    ++data;
    --size;
  }
  auto* texture = new Quarn::ID3DXStandardTextureImp;
  try {
    texture->SetupFromMemory(device, data, size, request);
  } catch (const std::exception&) {
  }
  texture->Release();
  return 0;
}
