// A draw cached in a display list of its own.
#include "dx8/d3d/cachedprimitives.h"

#include <GL/gl.h>

#include "dx8/core/dxerror.h"
#include "dx8/gl/glerrors.h"

namespace Quarn {
namespace {

// Compiles one indexed draw into an OpenGL display list and calls that list again while the draw
// stays the same. DrawIndexedPrimitive brings matrices and texture stages up to date first, checks
// the buffers and builds a key; a match goes straight to glCallList, and anything else is
// range-checked and compiled while it draws. The stored key vouches for the list, so it is emptied
// before compiling and set only after glEndList. A list name belongs to the context it was made
// in, so drawing and Clean need that context or one sharing its lists.
QN_FILE_LOGGER(cachedPrimitivesLog);

}  // namespace

void CachedPrimitives::Setup() {
  Clean();
  mHandler = nullptr;
  mKey = Key{};
}

void CachedPrimitives::Clean() {
  if (mList) glDeleteLists(mList, 1);
  mList = 0;
}

Windows::HRESULT CachedPrimitives::DrawIndexedPrimitive(
    IDirect3DDeviceImp* device, Windows::D3DPRIMITIVETYPE type, Windows::UINT minIndex,
    Windows::UINT vertexCount, Windows::UINT startIndex, Windows::UINT primitiveCount) {
  if (!device) return kDxFail;
  bool compiling = false;
  return dxBoundary(
      cachedPrimitivesLog,
      [&]() -> Windows::HRESULT {
        QN_GL_QUICK_ERRORS("pre-DrawIndexedPrimitive");
        device->transforms().PrepareRenderMatrix(false);
        device->textureStages().Update(false);
        // The row is looked up once and kept: a later change of shader or vertex format does not
        // reach this object until Setup clears it.
        if (!mHandler) mHandler = device->GetCurrentVertexHandler(nullptr);
        const IDirect3DDeviceImp::Stream& stream = device->state().streams[0];
        auto* vertexBuffer = dynamic_cast<IDirect3DVertexBufferImp*>(stream.buffer);
        auto* indexBuffer = dynamic_cast<IDirect3DIndexBufferImp*>(device->state().indices);
        if (!mHandler->indexed) return kDxFail;
        if (!indexBuffer) QN_THROW("NULL Index buffer!", 0);
        if (!vertexBuffer) QN_THROW("NULL Vertex buffer!", 0);
        if (indexBuffer->format() != Windows::D3DFMT_INDEX16)
          QN_THROW("unsupported index buffer format!", 0);
        const bool fresh = mList == 0;
        if (fresh) {
          mList = glGenLists(1);
          if (!mList) QN_THROW("no display list", 0);
          ++gCreatedLists;
        }
        const Key key{.type = static_cast<Windows::DWORD>(type),
                      .minIndex = minIndex,
                      .vertexCount = vertexCount,
                      .startIndex = startIndex,
                      .primitiveCount = primitiveCount,
                      .vertexBuffer = vertexBuffer,
                      .stride = stream.stride,
                      .indexBuffer = indexBuffer,
                      .vertexStamp = vertexBuffer->changeStamp(),
                      .indexStamp = indexBuffer->changeStamp()};
        // An emptied key cannot match, since its vertexBuffer is null and a null buffer was
        // refused above. A list just generated is therefore compiled before it is called.
        if (key == mKey) {
          glCallList(mList);
          ++gCalledLists;
          return 0;
        }

        uint32_t mode = 0;
        int count = 0;
        dxPrimitives::DXPrim2GLPrim(type, &mode, static_cast<int>(primitiveCount), &count);
        checkDraw(mHandler, vertexBuffer, indexBuffer, stream.stride, minIndex, vertexCount,
                  startIndex, count, device->state().streams[1].buffer);
        if (!fresh) ++gRecreatedLists;
        // Until the list is whole, no draw replays it.
        mKey = Key{};
        glNewList(mList, GL_COMPILE_AND_EXECUTE);
        compiling = true;
        vertexBuffer->IRenderLock_Part1();
        vertexBuffer->IRenderLock_Part2(false);
        mHandler->indexed(mode, count, indexBuffer->indices() + startIndex,
                          vertexBuffer->IGetRenderBuf(), static_cast<int>(stream.stride), device);
        vertexBuffer->IRenderUnlock();
        glEndList();
        compiling = false;
        mKey = key;
        return 0;
      },
      [&] {
        // A throw while compiling leaves the list open, and OpenGL refuses a new glNewList until
        // it is closed. The key stays empty, so the next draw compiles again.
        if (compiling) glEndList();
      });
}

}  // namespace Quarn
