// The vertex handler table: one layout description per renderer, turned
// into immediate-mode and client-array code by templates.
#define GL_GLEXT_PROTOTYPES 1
#include "dx8/d3d/vertexhandler.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/colourword.h"

namespace Quarn {
namespace {

// --- Layouts.
enum Kind : uint8_t {
  kTex,         // texture set `index`: 2 floats
  kNormal,      // 3 floats
  kColourWord,  // A8R8G8B8 word
  kColour4,     // 4 floats
  kAttrib,      // generic attribute `index`: `floats` floats
  kAttribW0,    // generic attribute `index`: 3 floats and w = 0
  kShort4,      // generic attribute `index`: 4 unsigned 16-bit numbers
  kStream1,     // generic attribute `index`: 3 floats of stream 1
};

// One vertex element besides the position. The fields stand in the order kind, offset, index,
// floats, whereas the helpers below take the index first and the byte offset last: A(6, 1, 32) is
// attribute 6, one float, at byte 32.
struct Attr {
  Kind kind;
  uint8_t offset;
  uint8_t index = 0;
  uint8_t floats = 0;
};

// Describes a vertex once for both ways of sending it: sendVertex walks attrs to make
// immediate-mode calls, and prepareArrays walks the same list to set client-array pointers. The
// position is not listed, because both take it from offset 0. A layout is passed to the templates
// by reference as a constant, so each one yields its own renderer functions, and the handler table
// tells the renderers apart by those function addresses.
struct Layout {
  int stride = 0;     // the default stride, also the bytes read of a vertex
  bool twoD = false;  // pre-transformed: pixel coordinates, no lighting
  int count = 0;
  Attr attrs[6] = {};
};

// Stream 1 has a stride of its own, whatever stride the caller gives for the main vertices: two
// elements of 3 floats, at bytes 0 and 12, as L14 reads them.
constexpr int kStream1Stride = 24;

constexpr Attr T(uint8_t unit, uint8_t at) {
  return {kTex, at, unit};
}
constexpr Attr N(uint8_t at) {
  return {kNormal, at};
}
constexpr Attr CW(uint8_t at) {
  return {kColourWord, at};
}
constexpr Attr C4(uint8_t at) {
  return {kColour4, at};
}
constexpr Attr A(uint8_t index, uint8_t floats, uint8_t at) {
  return {kAttrib, at, index, floats};
}
// floats is 3 because only three are stored in the vertex; the fourth component is supplied by
// sendVertex.
constexpr Attr AW0(uint8_t index, uint8_t at) {
  return {kAttribW0, at, index, 3};
}
constexpr Attr S4(uint8_t index, uint8_t at) {
  return {kShort4, at, index};
}
constexpr Attr S1(uint8_t index, uint8_t at) {
  return {kStream1, at, index, 3};
}

constexpr Layout L0{12, false, 0, {}};
constexpr Layout L1{32, false, 2, {N(12), T(0, 24)}};
constexpr Layout L2{24, false, 2, {CW(12), T(0, 16)}};
constexpr Layout L3{20, false, 1, {T(0, 12)}};
constexpr Layout L4{40, false, 3, {N(12), T(0, 24), T(1, 32)}};
constexpr Layout L5{12, false, 0, {}};
constexpr Layout L6{24, false, 1, {N(12)}};
// The colour word ends at byte 16 but the texture set starts at 20: the four bytes between hold
// the second colour of vertex format 0x1C2, which is not sent.
constexpr Layout L7{28, false, 2, {CW(12), T(0, 20)}};
constexpr Layout L10{36, false, 3, {N(12), T(0, 24), A(6, 1, 32)}};
constexpr Layout L11{48, false, 4, {N(12), T(0, 24), T(1, 32), T(2, 40)}};
// Keeps the 48-byte stride of L11 but leaves out the set at byte 40, for cards with at most two
// textures. setupFromDevice chooses between the two.
constexpr Layout L11_2tex{48, false, 3, {N(12), T(0, 24), T(1, 32)}};
constexpr Layout L12{48, false, 3, {C4(12), N(28), T(0, 40)}};
constexpr Layout L13{64, false, 5, {C4(12), N(28), T(0, 40), A(6, 1, 48), AW0(7, 52)}};
// The same bytes as L13, but attribute 7 is a plain 3-float element, since an array cannot supply
// the w = 0 that AW0 asks for.
constexpr Layout L13arrays{64, false, 5, {C4(12), N(28), T(0, 40), A(6, 1, 48), A(7, 3, 52)}};
constexpr Layout L14{32, false, 4, {N(12), T(0, 24), S1(6, 0), S1(7, 12)}};
constexpr Layout L15{44, false, 3, {C4(12), A(6, 2, 28), T(0, 36)}};
constexpr Layout L16{32, false, 3, {A(6, 2, 12), T(0, 20), CW(28)}};
constexpr Layout L17{56, false, 4, {A(6, 3, 12), A(7, 3, 24), N(36), T(0, 48)}};
constexpr Layout L18{56, false, 4, {N(12), T(0, 24), A(6, 4, 32), S4(7, 48)}};
constexpr Layout L19{
    80, false, 6, {N(12), T(0, 24), A(6, 4, 32), A(7, 4, 48), S4(14, 64), S4(15, 72)}};
constexpr Layout L20{
    80, false, 6, {N(12), T(0, 24), A(6, 4, 32), S4(7, 48), A(14, 3, 56), A(15, 3, 68)}};
// Pre-transformed positions take 16 bytes (x, y, z and rhw), so the next element starts at 16
// rather than 12.
constexpr Layout L22{20, true, 1, {CW(16)}};
// Position, normal, colour word and one texture set: 36 bytes.
constexpr Layout L23{36, false, 3, {N(12), CW(24), T(0, 28)}};
constexpr Layout L24{28, false, 2, {N(12), CW(24)}};
constexpr Layout L27{28, false, 2, {A(6, 2, 12), T(0, 20)}};
constexpr Layout L8w{28, true, 2, {CW(16), T(0, 20)}};
constexpr Layout L9w{24, true, 1, {T(0, 16)}};
constexpr Layout L25arrays{44, false, 3, {N(12), T(0, 28), T(1, 36)}};
constexpr Layout L26arrays{48, false, 3, {A(6, 3, 12), T(0, 24), C4(32)}};
constexpr Layout LX{52, false, 4, {A(6, 3, 12), N(24), T(0, 36), T(1, 44)}};

const float* F(const uint8_t* p) {
  return reinterpret_cast<const float*>(p);
}

// Stream 1's memory for the layouts that read it; locked while drawing.
struct Stream1 {
  // data stays null when there is no device, no second stream or the lock fails; the users of data
  // test for that and then send no stream 1 element.
  explicit Stream1(VertexHandlerDevice* device) {
    buffer = device ? device->secondStream() : nullptr;
    if (buffer && buffer->Lock(0, 0, &data, 0) != 0) data = nullptr;
  }
  ~Stream1() {
    if (buffer) buffer->Unlock();
  }
  Windows::IDirect3DVertexBuffer8* buffer = nullptr;
  Windows::BYTE* data = nullptr;
};

// Sends one vertex between glBegin and glEnd. s1 points at the same vertex in stream 1 and may be
// null, in which case the stream 1 attributes keep their current values.
template <const Layout& L>
inline void sendVertex(const uint8_t* v, const uint8_t* s1) {
  for (int a = 0; a < L.count; ++a) {
    const Attr& at = L.attrs[a];
    const uint8_t* p = v + at.offset;
    switch (at.kind) {
      case kTex:
        if (at.index == 0)
          glTexCoord2f(F(p)[0], F(p)[1]);
        else
          glMultiTexCoord2f(GL_TEXTURE0 + at.index, F(p)[0], F(p)[1]);
        break;
      case kNormal:
        glNormal3f(F(p)[0], F(p)[1], F(p)[2]);
        break;
      case kColourWord: {
        uint32_t c;
        // The word is copied out whole, as colourWordToFloats takes its channels from a 32-bit
        // value and not from single bytes.
        std::memcpy(&c, p, 4);
        float rgba[4];
        colourWordToFloats(c, rgba);
        glColor4fv(rgba);
        break;
      }
      case kColour4:
        glColor4f(F(p)[0], F(p)[1], F(p)[2], F(p)[3]);
        break;
      case kAttrib:
        switch (at.floats) {
          case 1:
            glVertexAttrib1f(at.index, F(p)[0]);
            break;
          case 2:
            glVertexAttrib2f(at.index, F(p)[0], F(p)[1]);
            break;
          case 3:
            glVertexAttrib3f(at.index, F(p)[0], F(p)[1], F(p)[2]);
            break;
          default:
            glVertexAttrib4f(at.index, F(p)[0], F(p)[1], F(p)[2], F(p)[3]);
            break;
        }
        break;
      case kAttribW0:
        glVertexAttrib4f(at.index, F(p)[0], F(p)[1], F(p)[2], 0.0f);
        break;
      case kShort4: {
        uint16_t s[4];
        std::memcpy(s, p, 8);
        // The numbers are converted to float without scaling, so a stored 3 arrives as 3.0. The
        // array path matches this by passing GL_FALSE for normalisation.
        glVertexAttrib4f(at.index, s[0], s[1], s[2], s[3]);
        break;
      }
      case kStream1:
        if (s1)
          glVertexAttrib3f(at.index, F(s1 + at.offset)[0], F(s1 + at.offset)[1],
                           F(s1 + at.offset)[2]);
        break;
    }
  }
  // The position goes last because glVertex is the call that emits the vertex, with whatever
  // attributes are current at that moment. Pre-transformed vertices send only x and y; their z and
  // rhw are dropped.
  if constexpr (L.twoD)
    glVertex3f(F(v)[0], F(v)[1], 0.0f);
  else
    glVertex3f(F(v)[0], F(v)[1], F(v)[2]);
}

// Evaluated at compile time, so that renderers whose layout has no stream 1 element never ask the
// device for its second stream.
template <const Layout& L>
constexpr bool readsStream1() {
  for (int a = 0; a < L.count; ++a)
    if (L.attrs[a].kind == kStream1) return true;
  return false;
}

// Pixel coordinates and no lighting around a pre-transformed draw.
struct TwoD {
  // A null device makes both ends do nothing, which drawSequential uses to switch the guard off
  // for ordinary layouts.
  explicit TwoD(VertexHandlerDevice* device) : device(device) {
    if (device) device->StartPretransformed();
  }
  ~TwoD() {
    if (device) device->EndPretransformed();
  }
  VertexHandlerDevice* device;
};

// Draws count indices in immediate mode. A stride of 0 means the layout's own stride, and a larger
// one steps over trailing data the layout does not read. device may be null; stream 1 and the
// pixel set-up are then left out.
template <const Layout& L>
void drawIndexed(uint32_t mode, int count, const uint16_t* indices, const uint8_t* vertices,
                 int stride, VertexHandlerDevice* device) {
  if (stride == 0) stride = L.stride;
  const uint8_t* s1 = nullptr;
  [[maybe_unused]] std::optional<Stream1> stream1;
  if constexpr (readsStream1<L>()) {
    stream1.emplace(device);
    s1 = stream1->data;
  }
  // Both guards are made before glBegin and end after glEnd, because OpenGL allows no matrix or
  // state changes between the two. They are destroyed in reverse order, so the pre-transformed
  // mode ends before stream 1 is unlocked.
  [[maybe_unused]] std::optional<TwoD> twoD;
  if constexpr (L.twoD) twoD.emplace(device);
  glBegin(mode);
  // One index serves both streams: for L14 with its default stride, index 5 reads the main vertex
  // at byte 160 (5 * 32) and stream 1 at byte 120 (5 * 24).
  for (int i = 0; i < count; ++i)
    sendVertex<L>(vertices + static_cast<size_t>(indices[i]) * stride,
                  s1 ? s1 + static_cast<size_t>(indices[i]) * kStream1Stride : nullptr);
  glEnd();
}

// As drawIndexed, but takes the vertices in order and passes no stream 1 pointer, so it suits only
// layouts without stream 1 elements.
template <const Layout& L>
void drawSequential(uint32_t mode, int count, const uint8_t* vertices, int stride,
                    VertexHandlerDevice* device) {
  if (stride == 0) stride = L.stride;
  TwoD twoD(L.twoD ? device : nullptr);
  glBegin(mode);
  for (int i = 0; i < count; ++i)
    sendVertex<L>(vertices + static_cast<size_t>(i) * stride, nullptr);
  glEnd();
}

// Generic attribute arrays any set-up may leave on.
constexpr GLuint kAttribArrays[] = {6, 7, 14, 15};
// Must exceed the highest texture index of a layout given to prepareArrays. The three sets take
// bits 4, 8 and 16, which is why the attribute bits start at 32.
constexpr int kTextureArrays = 3;

// The client arrays the set-ups left on (bits: normal, colour, texture sets
// 0-2, then the generic attributes in kAttribArrays order); all bits at first,
// so the first set-up turns every one off.
enum : uint32_t { kNormalBit = 1, kColourBit = 2, kTextureBit0 = 4, kAttribBit0 = 32 };
// Shared by the set-ups of every layout. The vertex array is not tracked, since each set-up needs
// it and turns it on.
uint32_t gArraysOn = ~0u;

// Gives 32, 64, 128 and 256 for attributes 6, 7, 14 and 15, and 0 for any other. An attribute used
// by a new array layout must therefore be added to kAttribArrays, or it would never be turned off
// again.
uint32_t attribBit(GLuint index) {
  for (int i = 0; i < 4; ++i)
    if (kAttribArrays[i] == index) return kAttribBit0 << i;
  return 0;
}

// Works out at compile time the set of arrays that prepareArrays uses for L, in the bit order of
// gArraysOn. L1, with a normal and texture set 0, gives 1 | 4 = 5.
template <const Layout& L>
constexpr uint32_t arraysOf() {
  uint32_t bits = 0;
  for (int a = 0; a < L.count; ++a) {
    switch (L.attrs[a].kind) {
      case kTex:
        bits |= kTextureBit0 << L.attrs[a].index;
        break;
      case kNormal:
        bits |= kNormalBit;
        break;
      case kColourWord:
      case kColour4:
        bits |= kColourBit;
        break;
      default:
        for (int i = 0; i < 4; ++i)
          if (kAttribArrays[i] == L.attrs[a].index) bits |= kAttribBit0 << i;
        break;
    }
  }
  return bits;
}

// Turns off the arrays a set-up left on that this one does not use.
void disableArraysBut(uint32_t keep) {
  // After L1 (bits 5), a set-up for L2 (colour and set 0, bits 6) leaves only bit 1 here, so just
  // the normal array goes off and the texture array stays on.
  const uint32_t off = gArraysOn & ~keep;
  if (off & kNormalBit) glDisableClientState(GL_NORMAL_ARRAY);
  if (off & kColourBit) glDisableClientState(GL_COLOR_ARRAY);
  // Texture arrays are switched per client unit, so each unit has to be selected first. Unit 0 is
  // selected again afterwards, as the rest of the code expects to find it.
  for (int unit = kTextureArrays - 1; unit >= 0; --unit) {
    if (!(off & (kTextureBit0 << unit))) continue;
    glClientActiveTexture(GL_TEXTURE0 + unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glClientActiveTexture(GL_TEXTURE0);
  for (GLuint index : kAttribArrays)
    if (off & attribBit(index)) glDisableVertexAttribArray(index);
  // Recorded before the caller enables anything, so prepareArrays must go on to enable the arrays
  // in keep.
  gArraysOn = keep;
}

// Points the client arrays at v and draws nothing; the draw call follows separately. With
// kFixedStride the caller's stride is ignored in favour of the layout's; otherwise only a stride
// of 0 is replaced.
template <const Layout& L, bool kFixedStride>
void prepareArrays(const uint8_t* v, int stride, VertexHandlerDevice* device) {
  if (kFixedStride || stride == 0) stride = L.stride;
  disableArraysBut(arraysOf<L>());
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, v);
  [[maybe_unused]] std::optional<Stream1> stream1;
  if constexpr (readsStream1<L>()) stream1.emplace(device);
  for (int a = 0; a < L.count; ++a) {
    const Attr& at = L.attrs[a];
    const uint8_t* p = v + at.offset;
    switch (at.kind) {
      case kTex:
        glClientActiveTexture(GL_TEXTURE0 + at.index);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, p);
        glClientActiveTexture(GL_TEXTURE0);
        break;
      case kNormal:
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, p);
        break;
      case kColourWord:
        glEnableClientState(GL_COLOR_ARRAY);
        // GL_BGRA as the size makes OpenGL read the bytes as blue, green, red, alpha, the order in
        // which a little-endian A8R8G8B8 word lies in memory. Unsigned byte colours are scaled to
        // 0..1, so no conversion is needed here.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, p);
        break;
      case kColour4:
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, stride, p);
        break;
      case kAttrib:
      case kAttribW0:
        glEnableVertexAttribArray(at.index);
        // Serves both kinds with the count stored in floats. For three floats OpenGL fills in w =
        // 1, not 0, which is why arraysCanSend refuses kAttribW0.
        glVertexAttribPointer(at.index, at.floats, GL_FLOAT, GL_FALSE, stride, p);
        break;
      case kShort4:
        glEnableVertexAttribArray(at.index);
        glVertexAttribPointer(at.index, 4, GL_UNSIGNED_SHORT, GL_FALSE, stride, p);
        break;
      case kStream1:
        if (!stream1->data) break;
        glEnableVertexAttribArray(at.index);
        glVertexAttribPointer(at.index, 3, GL_FLOAT, GL_FALSE, kStream1Stride,
                              stream1->data + at.offset);
        break;
    }
  }
}

// Moves on with each wireframe draw and is shared by all of them.
float gWireGreen = 0.0f;

// The renderer of gWireframe, the row returned when no layout matches. It reads only the position
// and ignores the requested mode, joining the indexed vertices as one line strip.
void DrawIndexedPrimitive0(uint32_t, int count, const uint16_t* indices, const uint8_t* vertices,
                           int stride, VertexHandlerDevice*) {
  if (stride == 0) stride = L0.stride;
  gWireGreen += 0.001f;
  if (gWireGreen > 0.5f) gWireGreen = 0.0f;
  // Green runs from about 0.5 to 1.0 in steps of 0.001 and starts over after some 500 draws, so
  // the lines pulse while drawing goes on.
  glColor3f(0.0f, gWireGreen + 0.5f, 0.0f);
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < count; ++i) {
    const float* p = F(vertices + static_cast<size_t>(indices[i]) * stride);
    glVertex3f(p[0], p[1], p[2]);
  }
  glEnd();
  // The current colour outlives glEnd, so white is put back for later draws that send no colour.
  glColor3f(1.0f, 1.0f, 1.0f);
}

// Declaration tokens.
constexpr uint32_t s0 = 0x20000000u;
constexpr uint32_t s1 = 0x20000001u;
enum : uint32_t { F1 = 0, F2 = 1, F3 = 2, F4 = 3, C = 4, SH4 = 7 };
// Packs a register token as Direct3D 8 vertex declarations do, with the data type above bit 16 and
// the register in the low bits: R(3, C) is 0x40000000 + 0x40000 + 3 = 0x40040003.
constexpr uint32_t R(uint32_t reg, uint32_t type) {
  return 0x40000000u + type * 0x10000u + reg;
}
constexpr uint32_t E = kDeclarationEnd;

template <const Layout& L>
constexpr IndexedRenderer kIndexed = drawIndexed<L>;
template <const Layout& L, bool kFixed>
constexpr ArraySetup kArrays = prepareArrays<L, kFixed>;

// The array set-up that sends what kIndexed<L> sends, where arrays can.
template <const Layout& L>
constexpr bool arraysCanSend() {
  // Client arrays cannot stand in for a pre-transformed draw, which needs the device calls of TwoD
  // around it and drops z.
  if (L.twoD) return false;
  for (int a = 0; a < L.count; ++a)
    if (L.attrs[a].kind == kAttribW0 || L.attrs[a].kind == kStream1) return false;
  return true;
}

// Pairs an immediate-mode renderer with the array set-up that has the same effect, or null where
// there is none.
struct ArraysInstead {
  IndexedRenderer indexed;
  ArraySetup arrays;
};

template <const Layout& L>
constexpr ArraysInstead arraysInstead() {
  return {kIndexed<L>, arraysCanSend<L>() ? kArrays<L, false> : nullptr};
}

// A layout whose kIndexed renderer is put in the handler table needs an entry here, or its row
// gets no unrecordedArrays. Being constexpr, the table is ready before the initialisers of
// gHandlers search it.
constexpr ArraysInstead kArraysInstead[] = {
    arraysInstead<L1>(),  arraysInstead<L2>(),  arraysInstead<L3>(),       arraysInstead<L4>(),
    arraysInstead<L5>(),  arraysInstead<L6>(),  arraysInstead<L7>(),       arraysInstead<L10>(),
    arraysInstead<L11>(), arraysInstead<L12>(), arraysInstead<L11_2tex>(), arraysInstead<L13>(),
    arraysInstead<L14>(), arraysInstead<L15>(), arraysInstead<L16>(),      arraysInstead<L17>(),
    arraysInstead<L18>(), arraysInstead<L19>(), arraysInstead<L20>(),      arraysInstead<L22>(),
    arraysInstead<L23>(), arraysInstead<L24>(), arraysInstead<L27>(),      arraysInstead<L8w>(),
    arraysInstead<L9w>(),
};

// Compares function addresses. Null comes back for a null renderer, for one not in the list, such
// as the wireframe's, and for one whose entry has no array equivalent.
ArraySetup arraysInsteadOf(IndexedRenderer indexed) {
  for (const ArraysInstead& entry : kArraysInstead)
    if (entry.indexed == indexed) return entry.arrays;
  return nullptr;
}

dxVertexHandler fvfRow(uint32_t fvf, IndexedRenderer indexed, SequentialRenderer sequential,
                       ArraySetup arrays, int size) {
  dxVertexHandler row;
  // A count of -2 marks a row without a declaration. getEntryForDesc compares with counts of 0 or
  // more, so it can never return such a row.
  row.tokenCount = -2;
  row.fvf = fvf;
  row.indexed = indexed;
  row.sequential = sequential;
  row.arrays = arrays;
  row.unrecordedArrays = arraysInsteadOf(indexed);
  row.vertexSize = size;
  return row;
}

dxVertexHandler declRow(std::initializer_list<uint32_t> tokens, IndexedRenderer indexed,
                        ArraySetup arrays, int size, uint32_t fvf = 0, int stream1Size = 0) {
  dxVertexHandler row;
  // A count of -1 means not counted yet; getEntryForDesc replaces it the first time its search
  // reaches the row.
  row.tokenCount = -1;
  // Copied with the end token and without a length check, so the list, end token included, must
  // fit the declaration field. The longest in the table has nine tokens.
  std::copy(tokens.begin(), tokens.end(), row.declaration);
  row.fvf = fvf;
  row.indexed = indexed;
  row.arrays = arrays;
  row.unrecordedArrays = arraysInsteadOf(indexed);
  row.vertexSize = size;
  row.stream1Size = stream1Size;
  return row;
}

// Counts the tokens before the end token, which is not included. cap bounds the search, so a
// declaration without an end token counts as cap tokens.
int countTokens(const uint32_t* tokens, int cap) {
  int n = 0;
  while (n < cap && tokens[n] != kDeclarationEnd) ++n;
  return n;
}

}  // namespace

float gProfileDst[6] = {};

// Both searches return this row when nothing matches, so their callers get a row and not null.
dxVertexHandler gWireframe = fvfRow(0x002, DrawIndexedPrimitive0, nullptr, nullptr, 12);

dxVertexHandler dxVertexHandler::gBusyWorkHandler =
    fvfRow(0x002, ProfileIndexedPrimitive, ProfilePrimitive, ProfileListsHandler, 0);

// The order matters: rows found by vertex format come first, because getEntryForFVF stops at the
// first fvf of 0, which the first declaration row has. Earlier rows win over later ones with the
// same key. The last row, with a token count of 0, ends both searches; with the 31 before it the
// array is full, so a new row needs a larger bound.
dxVertexHandler dxVertexHandler::gHandlers[32] = {
    fvfRow(0x112, kIndexed<L1>, nullptr, nullptr, 32),
    fvfRow(0x142, kIndexed<L2>, nullptr, nullptr, 24),
    fvfRow(0x102, kIndexed<L3>, nullptr, nullptr, 20),
    fvfRow(0x144, nullptr, drawSequential<L8w>, nullptr, 28),
    fvfRow(0x212, kIndexed<L4>, nullptr, nullptr, 40),
    fvfRow(0x044, kIndexed<L22>, drawSequential<L22>, nullptr, 20),
    fvfRow(0x152, kIndexed<L23>, nullptr, nullptr, 36),
    fvfRow(0x052, kIndexed<L24>, nullptr, nullptr, 28),
    fvfRow(0x002, kIndexed<L5>, nullptr, nullptr, 12),
    fvfRow(0x012, kIndexed<L6>, nullptr, nullptr, 24),
    fvfRow(0x1C2, kIndexed<L7>, nullptr, kArrays<L7, false>, 28),
    fvfRow(0x352, nullptr, nullptr, kArrays<L25arrays, false>, 44),
    fvfRow(0x144, kIndexed<L8w>, nullptr, nullptr, 28),
    fvfRow(0x244, kIndexed<L8w>, nullptr, nullptr, 28),
    fvfRow(0x104, kIndexed<L9w>, nullptr, nullptr, 24),
    declRow({s0, R(0, F3), R(1, F3), E}, kIndexed<L6>, nullptr, 24),
    declRow({s0, R(0, F3), R(1, F2), R(2, F2), R(3, C), E}, kIndexed<L16>, nullptr, 32),
    declRow({s0, R(0, F3), R(1, F3), R(2, F2), R(3, F4), E}, nullptr, kArrays<L26arrays, false>,
            48),
    declRow({s0, R(0, F3), R(1, F3), R(2, F3), R(3, F3), R(4, F2), E}, kIndexed<L17>, nullptr, 56),
    declRow({s0, R(0, F3), R(1, F3), R(2, F2), R(3, F4), R(4, SH4), E}, kIndexed<L18>, nullptr, 56),
    declRow({s0, R(0, F3), R(1, F3), R(2, F2), R(3, F4), R(4, F4), R(5, SH4), R(6, SH4), E},
            kIndexed<L19>, nullptr, 80),
    declRow({s0, R(0, F3), R(1, F3), R(2, F2), R(3, F4), R(4, SH4), R(5, F3), R(6, F3), E},
            kIndexed<L20>, nullptr, 80),
    declRow({s0, R(0, F3), R(4, F2), E}, kIndexed<L3>, nullptr, 20, 0x102),
    declRow({s0, R(0, F3), R(1, F3), R(2, F2), E}, kIndexed<L1>, nullptr, 32, 0x112),
    declRow({s0, R(0, F3), R(1, F3), R(2, F2), R(3, F1), E}, kIndexed<L10>, kArrays<L10, false>,
            36),
    declRow({s0, R(0, F3), R(1, F3), R(2, F2), R(3, F2), R(4, F2), E}, kIndexed<L11>,
            kArrays<L11, false>, 48),
    declRow({s0, R(0, F3), R(3, F4), R(1, F3), R(2, F2), E}, kIndexed<L12>, kArrays<L12, true>, 48),
    declRow({s0, R(0, F3), R(3, F4), R(1, F3), R(2, F2), R(4, F1), R(5, F3), E}, kIndexed<L13>,
            kArrays<L13arrays, true>, 64),
    declRow({s0, R(0, F3), R(1, F3), R(2, F2), s1, R(3, F3), R(4, F3), E}, kIndexed<L14>,
            kArrays<L14, true>, 32, 0, kStream1Stride),
    declRow({s0, R(0, F3), R(2, F4), R(3, F2), R(4, F2), E}, kIndexed<L15>, kArrays<L15, true>, 44),
    declRow({s0, R(0, F3), R(3, F2), R(4, F2), E}, kIndexed<L27>, kArrays<L27, true>, 28),
    dxVertexHandler{0, {0}, 0, nullptr, nullptr, nullptr, nullptr, 0, 0},
};

dxVertexHandler* dxVertexHandler::getEntryForFVF(uint32_t fvf) {
  // For 0x112 this returns the first row at once. An unknown format runs on to the first
  // declaration row, where fvf is 0, and falls through to the wireframe.
  for (dxVertexHandler* row = gHandlers; row->fvf != 0 && row->tokenCount != 0; ++row)
    if (row->fvf == fvf) return row;
  return &gWireframe;
}

dxVertexHandler* dxVertexHandler::getEntryForDesc(const uint32_t* declaration) {
  const int count = countTokens(declaration, kMaxDeclarationTokens);
  for (dxVertexHandler* row = gHandlers; row->tokenCount != 0; ++row) {
    // Counts a row's tokens once and keeps the result, so the first searches write to the shared
    // table.
    if (row->tokenCount == -1) row->tokenCount = countTokens(row->declaration, kDeclarationTokens);
    // Equal counts are checked first, which keeps the comparison within the row's tokens. The
    // order of tokens counts too: the same registers listed differently are another declaration.
    if (row->tokenCount == count && std::equal(declaration, declaration + count, row->declaration))
      return row;
  }
  return &gWireframe;
}

void dxVertexHandler::setupFromDevice(const Windows::D3DCAPS8& caps) {
  // Picks out the row with three texture sets: 12 + 12 + 8 + 8 + 8 = 48 bytes, the L11 layout.
  constexpr uint32_t declaration[] = {s0, R(0, F3), R(1, F3), R(2, F2), R(3, F2), R(4, F2), E};
  dxVertexHandler* row = getEntryForDesc(declaration);
  if (row == &gWireframe) return;
  // Both branches assign both functions, so a later call with other caps can switch the shared row
  // back.
  if (caps.MaxSimultaneousTextures <= 2) {
    row->indexed = kIndexed<L11_2tex>;
    row->arrays = kArrays<L11_2tex, false>;
  } else {
    row->indexed = kIndexed<L11>;
    row->arrays = kArrays<L11, false>;
  }
  // The lookup depends on the renderer's address, so it has to be repeated after indexed changes.
  row->unrecordedArrays = arraysInsteadOf(row->indexed);
}

void dxVertexHandlerImps::DrawIndexedPrimitiveX(uint32_t mode, int count, const uint16_t* indices,
                                                const uint8_t* vertices, int stride,
                                                VertexHandlerDevice* device) {
  drawIndexed<LX>(mode, count, indices, vertices, stride, device);
}

void dxVertexHandlerImps::PrepareListsHandlerX(const uint8_t* vertices, int stride,
                                               VertexHandlerDevice* device) {
  prepareArrays<L13arrays, false>(vertices, stride, device);
}

// Sets every bit again, so the next set-up turns off all tracked arrays it does not use. It is
// needed whenever gArraysOn may no longer match OpenGL's client state; turning off an array that
// is already off does no harm.
void forgetClientArrays() {
  gArraysOn = ~0u;
}

void dxVertexHandler::ProfileListsHandler(const uint8_t*, int, VertexHandlerDevice*) {
  // Shifts the six floats down by one place, the last keeping its value. Going upwards reads each
  // element before it is overwritten. No array is set up.
  for (int i = 0; i < 5; ++i) gProfileDst[i] = gProfileDst[i + 1];
}

// Translates a primitive type and count into an OpenGL mode and a vertex count. Either output may
// be null, and both are written only after the type has been accepted.
void dxPrimitives::DXPrim2GLPrim(uint32_t type, uint32_t* mode, int primitives, int* count) {
  // Beyond this no draw can hold its vertex count (or 16-bit indices).
  constexpr int kMaxPrimitives = 1 << 24;
  // Also keeps the arithmetic below within an int: the largest result is 4 * 2^24 = 67108864.
  if (primitives < 0 || primitives > kMaxPrimitives) QN_THROW("too many primitives", primitives);
  int vertices = 0;
  uint32_t glMode = 0;
  switch (type) {
    case Windows::D3DPT_POINTLIST:
      glMode = GL_POINTS, vertices = primitives;
      break;
    case Windows::D3DPT_LINESTRIP:
      // A strip needs one vertex more than it has lines, and a triangle strip two more than it has
      // triangles, so 10 triangles take 12 vertices. With 0 primitives these still give 1 and 2.
      glMode = GL_LINE_STRIP, vertices = primitives + 1;
      break;
    case Windows::D3DPT_TRIANGLELIST:
      glMode = GL_TRIANGLES, vertices = 3 * primitives;
      break;
    case Windows::D3DPT_TRIANGLESTRIP:
      glMode = GL_TRIANGLE_STRIP, vertices = primitives + 2;
      break;
    case 7:
      glMode = GL_QUADS, vertices = 4 * primitives;
      break;
    default:
      QN_THROW("unknown primitive type", static_cast<int>(type));
  }
  if (mode) *mode = glMode;
  if (count) *count = vertices;
}

// Adds up the vertex size from the format bits: 0x112 gives 12 for the position, 12 for the normal
// and 8 for one texture set, 32 in all, the stride of L1.
int dxPrimitives::BytesPerVertex(uint32_t fvf) {
  int size = (fvf & Windows::D3DFVF_XYZRHW) ? 16 : (fvf & Windows::D3DFVF_XYZ) ? 12 : 0;
  if (fvf & Windows::D3DFVF_NORMAL) size += 12;
  if (fvf & Windows::D3DFVF_DIFFUSE) size += 4;
  if (fvf & Windows::D3DFVF_SPECULAR) size += 4;
  // Indexed by the two-bit format code of a texture set, in which 0 means two floats and 3 means
  // one.
  constexpr int kFloats[4] = {2, 3, 4, 1};
  const uint32_t sets = (fvf >> 8) & 15;
  // The codes start at bit 16, two bits for each set, so eight sets fill the word. With 0x00010100
  // the single set has code 1 and adds 4 * 3 = 12 bytes.
  for (uint32_t i = 0; i < sets; ++i) size += 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
  return size;
}

}  // namespace Quarn
