// One indexed draw of the device's current buffers cached in a display list
// of its own: compiled at the first draw, replayed while the same draw of the
// same unchanged buffers is asked for, compiled again otherwise.
#pragma once

#include <cstdint>

#include "dx8/d3d/buffers.h"
#include "dx8/d3d/device.h"
#include "dx8/d3d/vertexhandler.h"

namespace Quarn {

class CachedPrimitives {
 public:
  // The draw a list holds: the arguments, the buffers with their stride,
  // and the buffers' change stamps when it was compiled.
  struct Key {
    Windows::DWORD type = static_cast<Windows::DWORD>(-1);
    Windows::UINT minIndex = 0;
    Windows::UINT vertexCount = 0;
    Windows::UINT startIndex = 0;
    Windows::UINT primitiveCount = 0;
    IDirect3DVertexBufferImp* vertexBuffer = nullptr;
    Windows::UINT stride = 0;
    IDirect3DIndexBufferImp* indexBuffer = nullptr;
    uint64_t vertexStamp = 0;
    uint64_t indexStamp = 0;
    bool operator==(const Key&) const = default;
  };

  CachedPrimitives() { Setup(); }
  ~CachedPrimitives() { Clean(); }
  CachedPrimitives(const CachedPrimitives&) = delete;
  CachedPrimitives& operator=(const CachedPrimitives&) = delete;

  // Empties the record: no list (a list it had is deleted), no row, no key.
  void Setup();
  // Deletes the list when there is one, in the current context.
  void Clean();
  // Draws with the device's stream 0 and index buffer through the row that
  // GetCurrentVertexHandler gave at the first draw: replays the list when
  // the key is the stored one, else compiles (and draws) it anew around one
  // call of the row's indexed renderer. Sets the device's matrices and
  // texture stages first. -2020 (logged) when the row has no indexed
  // renderer, a buffer is missing or the draw would read outside the
  // buffers, as the device's own draw refuses; the list is then compiled
  // again at the next draw.
  Windows::HRESULT DrawIndexedPrimitive(IDirect3DDeviceImp* device, Windows::D3DPRIMITIVETYPE type,
                                        Windows::UINT minIndex, Windows::UINT vertexCount,
                                        Windows::UINT startIndex, Windows::UINT primitiveCount);

  uint32_t list() const { return mList; }
  const dxVertexHandler* handler() const { return mHandler; }

  // Lists made, compiled again and replayed, over the whole run.
  static inline uint32_t gCreatedLists = 0;
  static inline uint32_t gRecreatedLists = 0;
  static inline uint32_t gCalledLists = 0;

 private:
  uint32_t mList = 0;
  dxVertexHandler* mHandler = nullptr;
  Key mKey;
};

}  // namespace Quarn
