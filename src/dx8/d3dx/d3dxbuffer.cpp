// D3DX buffers, the vertex-program reader and the placeholders.
#include "dx8/d3dx/d3dxbuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "dx8/core/dxerror.h"
#include "platform/base/files.h"
#include "platform/base/streams.h"
#include "platform/base/stubs.h"

namespace Windows {
namespace {

QN_FILE_LOGGER(d3dxBufferLog);

// The terminating zero is copied too, so "abc" gives a buffer of size 4.
ID3DXBuffer* textBuffer(const char* text) {
  return new Quarn::ID3DXBufferImp(std::vector<char>(text, text + std::strlen(text) + 1));
}

}  // namespace

HRESULT D3DXAssembleShader(const void* source, UINT, DWORD, ID3DXBuffer** constants,
                           ID3DXBuffer** shader, ID3DXBuffer** errors) {
  // Cleared before the first check, so they are null even when shader is missing.
  if (constants) *constants = nullptr;
  if (errors) *errors = nullptr;
  if (!shader) return Quarn::kDxFail;
  const char* name = static_cast<const char*>(source);
  try {
    if (!name || !Quarn::isSafeDataName(name)) QN_THROW("bad vertex program name", 0);
    char path[260];
    std::snprintf(path, sizeof path, "vtx_programs/%s", name);
    std::unique_ptr<Quarn::SStream> stream(Quarn::SOpen(Quarn::res_path(path), 'r', false));
    if (!stream) QN_THROW("could not open vertex program", 0);
    void* data = nullptr;
    int length = 0;
    stream->readToMemory(&data, &length, 1);
    std::vector<char> text(static_cast<char*>(data), static_cast<char*>(data) + length);
    // The vector holds its own copy, so the block from the stream can go.
    std::free(data);
    // An inner zero would end the text early for a reader of C strings: a, 0, b becomes "a b" and
    // one final zero, 4 bytes.
    for (char& c : text)
      if (c == 0) c = ' ';
    text.push_back(0);
    *shader = new Quarn::ID3DXBufferImp(std::move(text));
    return 0;
  } catch (const std::exception& e) {
    d3dxBufferLog.ensureSetup();
    if (d3dxBufferLog.errorOn()) d3dxBufferLog.message("ERROR", e);
    if (errors) *errors = textBuffer(e.what());
    return Quarn::kDxFail;
  }
}

const char* DXGetErrorString8A(HRESULT) {
  check_stub();
  return nullptr;
}

HRESULT DirectDrawCreateEx(GUID*, void**, const GUID&, IUnknown*) {
  return Quarn::kDxFail;
}

void* D3DRMQuaternionSlerp(void*, void*, void*, float) {
  check_stub();
  return nullptr;
}

void D3DRMMatrixFromQuaternion(void*, void*) {
  check_stub();
}

}  // namespace Windows

namespace Quarn {

ID3DXBufferImp::ID3DXBufferImp(const std::vector<char>& bytes) {
  // Empty input still gets a one-byte block, while the reported size stays 0.
  char* copy = new char[bytes.size() ? bytes.size() : 1];
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  SetContent(copy, static_cast<int>(bytes.size()), kDeleteArray);
}

ID3DXBufferImp::~ID3DXBufferImp() {
  switch (mType) {
    case kEmpty:
      break;
    case kDelete:
    case kDeleteArray:
      delete[] static_cast<char*>(mData);
      break;
    case kFree:
      std::free(mData);
      break;
    default:
      // Never set: SetContent takes only the types above.
      QN_assert_failed("Unknown buffer type during delete", __FILE__, __LINE__);
      break;
  }
}

// Both checks come before the first assignment, so after a throw the buffer is unchanged and data
// still belongs to the caller. Passing the same pointer again may change its size and type.
void ID3DXBufferImp::SetContent(void* data, int size, ContentType type) {
  if (mData && mData != data)
    throw std::logic_error("Setting content to a buffer that is already filled");
  if (type < kEmpty || type > kFree) throw std::logic_error("Unknown buffer type");
  mData = data;
  mSize = size;
  mType = type;
}

}  // namespace Quarn
