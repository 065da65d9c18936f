// The table of vertex layouts the game draws, each with its renderers
// (vertex by vertex in immediate mode, or client arrays), the lookups by
// vertex format (FVF) and declaration, and the primitive-type mapping.
#pragma once

#include <cstdint>

#include "dx8/d3d/d3d8.h"

namespace Quarn {

class IDirect3DDeviceImp;

// What the renderers ask of the device they draw for.
class VertexHandlerDevice {
 public:
  // Stream 1's vertex buffer, or null.
  virtual Windows::IDirect3DVertexBuffer8* secondStream() = 0;
  // Pixel coordinates (origin top left) and no lighting until
  // EndPretransformed, for vertices given in pixels.
  virtual void StartPretransformed() = 0;
  virtual void EndPretransformed() = 0;

 protected:
  ~VertexHandlerDevice() = default;
};

// Sends count vertices (through indices) of the given OpenGL mode; stride 0
// is the renderer's own.
using IndexedRenderer = void (*)(uint32_t mode, int count, const uint16_t* indices,
                                 const uint8_t* vertices, int stride, VertexHandlerDevice* device);
using SequentialRenderer = void (*)(uint32_t mode, int count, const uint8_t* vertices, int stride,
                                    VertexHandlerDevice* device);
// Points the client arrays at the vertices (and disables every other one).
using ArraySetup = void (*)(const uint8_t* vertices, int stride, VertexHandlerDevice* device);

constexpr uint32_t kDeclarationEnd = 0xFFFFFFFFu;
constexpr int kDeclarationTokens = 20;
// Token counting stops here, also for a declaration without its end.
constexpr int kMaxDeclarationTokens = 1000;

struct dxVertexHandler {
  int32_t tokenCount = 0;  // -2 for an FVF row; -1 until first counted
  uint32_t declaration[kDeclarationTokens] = {kDeclarationEnd};
  uint32_t fvf = 0;
  IndexedRenderer indexed = nullptr;
  SequentialRenderer sequential = nullptr;
  ArraySetup arrays = nullptr;
  // Client arrays that reach the same attributes as the indexed renderer,
  // for draws not compiled into a display list; none where only immediate
  // mode can send the layout (pre-transformed, w = 0, a second stream).
  ArraySetup unrecordedArrays = nullptr;
  // Bytes the renderers read of one vertex (their default stride), and of
  // one vertex of stream 1 (0 when they read no second stream).
  int vertexSize = 0;
  int stream1Size = 0;

  // 31 rows, then an all-zero row.
  static dxVertexHandler gHandlers[32];
  static dxVertexHandler gBusyWorkHandler;

  // The first FVF row (rows 0-14) with this FVF; gWireframe when none.
  static dxVertexHandler* getEntryForFVF(uint32_t fvf);
  // The first declaration row with the same tokens before the end token;
  // gWireframe when none. At most kMaxDeclarationTokens are read.
  static dxVertexHandler* getEntryForDesc(const uint32_t* declaration);
  // Row 25 draws three texture sets, or two when the device's caps allow
  // at most two textures at once.
  static void setupFromDevice(const Windows::D3DCAPS8& caps);

  static void ProfileIndexedPrimitive(uint32_t, int, const uint16_t*, const uint8_t*, int,
                                      VertexHandlerDevice*) {}
  static void ProfilePrimitive(uint32_t, int, const uint8_t*, int, VertexHandlerDevice*) {}
  static void ProfileListsHandler(const uint8_t*, int, VertexHandlerDevice*);
};

// What every lookup finds when nothing else matches: positions as a
// flickering green line strip.
extern dxVertexHandler gWireframe;
// The six floats the busy-work row shifts.
extern float gProfileDst[6];

// Renderers of layouts that no row has.
namespace dxVertexHandlerImps {
// Position, attribute 6 (3 floats at 12), normal at 24, texture sets 0 and 1
// at 36 and 44; 52 bytes a vertex by default.
void DrawIndexedPrimitiveX(uint32_t mode, int count, const uint16_t* indices,
                           const uint8_t* vertices, int stride, VertexHandlerDevice* device);
// The client arrays of row 27's layout (colour 4 floats at 12, normal at 28,
// texture set 0 at 40, attribute 6 at 48, attribute 7 of 3 floats at 52)
// with the stride given, 64 for 0.
void PrepareListsHandlerX(const uint8_t* vertices, int stride, VertexHandlerDevice* device);
}  // namespace dxVertexHandlerImps

// The client arrays were changed outside the array set-ups: the next set-up
// turns off every array it does not use itself.
void forgetClientArrays();

// Row numbers the tests and the device name.
constexpr int kRow25 = 25;

// Primitive mapping and vertex sizes of the device.
class dxPrimitives {
 public:
  // OpenGL mode and vertex count of a Direct3D primitive type and count;
  // throws osExcept "unknown primitive type" (code: the type) otherwise.
  static void DXPrim2GLPrim(uint32_t type, uint32_t* mode, int primitives, int* count);
  // Bytes of one vertex of an FVF.
  static int BytesPerVertex(uint32_t fvf);
  void ResetDevice(IDirect3DDeviceImp* device);
  template <class Context>
  void SetContext(const Context&) {}

 private:
  IDirect3DDeviceImp* mDevice = nullptr;
};

}  // namespace Quarn
