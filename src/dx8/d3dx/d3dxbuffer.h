// The D3DX buffer: a block of bytes handed out by D3DX calls (assembled
// shader text, error messages).
#pragma once

#include <vector>

#include "dx8/core/d3d8types.h"
#include "dx8/core/unknown.h"

namespace Windows {

class ID3DXBuffer : public IUnknown {
 public:
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};

// Reads the vertex program "vtx_programs/<source>" of the resources folder
// (source is a file name, refused when it is not a plain name), with every
// zero byte turned into a blank and a zero added, into *shader. *constants
// and *errors are set to null; on failure errors (when given) receives the
// reason. length and flags are ignored.
HRESULT D3DXAssembleShader(const void* source, UINT length, DWORD flags, ID3DXBuffer** constants,
                           ID3DXBuffer** shader, ID3DXBuffer** errors);

// Placeholders of other DirectX components (nothing calls them).
const char* DXGetErrorString8A(HRESULT code);
HRESULT DirectDrawCreateEx(GUID* guid, void** object, const GUID& iid, IUnknown* outer);
void* D3DRMQuaternionSlerp(void* out, void* a, void* b, float alpha);
void D3DRMMatrixFromQuaternion(void* matrix, void* quaternion);

}  // namespace Windows

namespace Quarn {

class ID3DXBufferImp : public UnknownImp<Windows::ID3DXBuffer> {
 public:
  // How the content is released with the buffer.
  enum ContentType : int {
    kEmpty = 0,
    kDelete = 1,       // new
    kDeleteArray = 2,  // new[]
    kFree = 3,         // malloc
  };

  ID3DXBufferImp() = default;
  // A buffer holding a copy of the bytes.
  explicit ID3DXBufferImp(const std::vector<char>& bytes);
  ~ID3DXBufferImp() override;

  // Takes data (of size bytes, released by type with the buffer). Throws a
  // logic error when the buffer already holds other data; the same data
  // again is accepted.
  void SetContent(void* data, int size, ContentType type);
  void* GetBufferPointer() override { return mData; }
  Windows::DWORD GetBufferSize() override { return static_cast<Windows::DWORD>(mSize); }

 private:
  void* mData = nullptr;
  int mSize = 0;
  ContentType mType = kEmpty;
};

}  // namespace Quarn
