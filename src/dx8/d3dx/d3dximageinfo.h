// The D3DX record that describes the image a texture was loaded from.
#pragma once

#include "dx8/d3d/d3d8types.h"

namespace Windows {

enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO {
  UINT Width = 0;
  UINT Height = 0;
  UINT Depth = 0;
  UINT MipLevels = 0;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  D3DRESOURCETYPE ResourceType = D3DRESOURCETYPE{};
  D3DXIMAGE_FILEFORMAT ImageFileFormat = D3DXIFF_BMP;
};

}  // namespace Windows
