// The D3DX texture and surface functions: textures from file images in
// memory (DDS, JPEG, TGA, BMP), and copying pixels between surfaces.
#pragma once

#include "dx8/core/d3dximageinfo.h"
#include "dx8/d3d/d3d8.h"

namespace Windows {

// A standard texture loaded from the file image; Width and Height (when both
// positive) shrink it, MipFilter -2 reads only the size. A picture whose
// sides are not powers of two is stretched over the power-of-two texture,
// unless the filter is 0 or D3DX_FILTER_NONE: then it sits in the top-left
// corner. 0 with the texture
// (one reference) in *texture and srcInfo filled when given; -2020 with
// *texture null for data that cannot be read.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture8** texture);
// The same with Width = Height = size; the texture returned is the 2D
// texture object (a cube-map DDS becomes a cube-map target inside it).
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data,
                                                UINT dataSize, UINT size, UINT mipLevels,
                                                DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                                IDirect3DCubeTexture8** cubeTexture);
// Reads the file at the Windows path and loads it as above; -2020 when it
// cannot be read.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* path,
                                   IDirect3DTexture8** texture);

// Copies the source rectangle into the destination rectangle, nearest pixel
// (32-bit pixels); both rectangles are clipped to their surfaces. -2020
// without a rectangle, or the error of a failed lock or unlock.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* destination,
                                   const PALETTEENTRY* destinationPalette,
                                   const RECT* destinationRect, IDirect3DSurface8* source,
                                   const PALETTEENTRY* sourcePalette, const RECT* sourceRect,
                                   DWORD filter, D3DCOLOR colorKey);

// Writes the rectangle (null: the whole surface) of a 32-bit surface to the
// file at the Windows path. Only the BMP format (D3DXIFF_BMP) is written;
// another format, another pixel format, an empty rectangle, a surface that
// cannot be locked or a file that cannot be written give -2020 and leave no
// new file behind.
HRESULT D3DXSaveSurfaceToFileA(const char* path, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface8* surface, const PALETTEENTRY* palette,
                               const RECT* rect);

}  // namespace Windows
