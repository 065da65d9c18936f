// Drawing through the emulated device against the same frame drawn directly
// in OpenGL the way a careful programmer would: geometry in buffer objects
// uploaded once (the dynamic one once a frame), one draw call per batch, and
// only the state that changes set between draws (needs a display: run under
// Xvfb). Every draw is front-facing, textured and on screen, and each also
// changes the world matrix and the stage's colour operation (modulate or
// select texture). Each frame ends with glFinish.
//
//   list       1,000 indexed draws of a static 97-triangle disc on a grid
//              over the whole frame: the device replays display lists
//   arrays     a dynamic vertex buffer of 2,400 coloured quads refilled each
//              frame and drawn in 200 batches: the device draws through
//              client arrays
//   immediate  400 indexed draws of the disc that cannot be recorded (start
//              index not 0): the device sends vertex by vertex
//
// Before timing, the device's frame of each case is read back and compared
// with direct OpenGL's, pixel by pixel; PrintDrawRatios then prints one
// line per case,
//   ratio-dx8-draw <case> R
// R being the device's frame time divided by direct OpenGL's, each the best
// of runs taken in turns. A frame's time is the CPU time the process spends
// on it: on a busy machine that varies far less than the time on the clock.
// The software renderer draws in the calling thread (main sets
// LP_NUM_THREADS to 0 unless it is set).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "dx8/d3d/device.h"
#include "dx8/d3d/direct3d.h"
#include "dx8/d3dx/d3dx8tex.h"
#include "dx8/harness.h"
#include "dx8_draw.h"
#include "lib/ddswriter.h"

namespace {

using namespace Windows;

constexpr int kSize = 256;
constexpr int kDiscTriangles = 96;
constexpr float kDiscRadius = 0.05f;
constexpr int kListColumns = 40, kListRows = 25;
constexpr int kImmediateColumns = 20, kImmediateRows = 20;
constexpr int kBatches = 200;
constexpr int kQuadsPerBatch = 12;
constexpr int kArrayFrames = 4;  // precomputed frames of the dynamic buffer
constexpr int kTexels = 8;
constexpr DWORD kMeshFvf = 0x112;
constexpr DWORD kArraysFvf = 0x1C2;

// A channel differing by more than kChannelSlack counts a pixel as
// different; a frame may have at most kDifferentPixels such pixels.
constexpr int kChannelSlack = 2;
constexpr int kDifferentPixels = 0;

struct MeshVertex {
  float x, y, z, nx, ny, nz, u, v;
};
struct ArrayVertex {
  float x, y, z;
  uint32_t colour, specular;
  float u, v;
};

// A disc of triangles around the origin, clockwise (front-facing for the
// device's default culling), as a triangle list led by one extra triangle
// so that a draw can start at index 3.
void makeDisc(std::vector<MeshVertex>& vertices, std::vector<uint16_t>& indices) {
  vertices.push_back({0, 0, 0.5f, 0, 0, -1, 0.5f, 0.5f});
  for (int i = 0; i <= kDiscTriangles; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kDiscTriangles;
    const float c = std::cos(a), s = std::sin(a);
    vertices.push_back(
        {kDiscRadius * c, kDiscRadius * s, 0.5f, 0, 0, -1, 0.5f + 0.5f * c, 0.5f - 0.5f * s});
  }
  indices = {0, 2, 1};
  for (int i = 0; i < kDiscTriangles; ++i)
    for (int k : {0, i + 2, i + 1}) indices.push_back(static_cast<uint16_t>(k));
}

// Frame `frame`'s quads: two clockwise triangles each, a colour per batch.
void fillArrays(std::vector<ArrayVertex>& out, int frame) {
  out.clear();
  constexpr float h = 0.03f;
  for (int b = 0; b < kBatches; ++b) {
    const uint32_t colour = 0xFF000000u | (static_cast<uint32_t>(b * 37 % 256) << 16) |
                            (static_cast<uint32_t>(255 - b % 128) << 8) |
                            static_cast<uint32_t>(b * 91 % 256);
    for (int q = 0; q < kQuadsPerBatch; ++q) {
      const int n = b * kQuadsPerBatch + q;
      const float a = 0.37f * static_cast<float>(n) + 0.05f * static_cast<float>(frame);
      const float r = 0.1f + 0.8f * static_cast<float>(n % 97) / 97.0f;
      const float x = r * std::cos(a), y = r * std::sin(a);
      const ArrayVertex c00{x - h, y - h, 0.5f, colour, 0, 0, 1};
      const ArrayVertex c01{x - h, y + h, 0.5f, colour, 0, 0, 0};
      const ArrayVertex c11{x + h, y + h, 0.5f, colour, 0, 1, 0};
      const ArrayVertex c10{x + h, y - h, 0.5f, colour, 0, 1, 1};
      for (const ArrayVertex& v : {c00, c01, c11, c00, c11, c10}) out.push_back(v);
    }
  }
}

constexpr int kArrayBatchVertices = kQuadsPerBatch * 6;

// Draw d's world matrix: its cell of a columns x rows grid over the frame.
D3DXMATRIX gridWorld(int d, int columns, int rows) {
  D3DXMATRIX world;
  const float x = -1.0f + (static_cast<float>(d % columns) + 0.5f) * 2.0f / columns;
  const float y = -1.0f + (static_cast<float>(d / columns % rows) + 0.5f) * 2.0f / rows;
  D3DXMatrixTranslation(&world, x, y, 0);
  return world;
}

// Batch b's world matrix: a small shift.
D3DXMATRIX batchWorld(int b) {
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 0.02f * std::sin(static_cast<float>(b)), 0, 0);
  return world;
}

D3DXMATRIX worldFor(int kase, int d) {
  if (kase == 0) return gridWorld(d, kListColumns, kListRows);
  if (kase == 2) return gridWorld(d, kImmediateColumns, kImmediateRows);
  return batchWorld(d);
}

bool modulates(int d) {
  return d % 2 != 0;
}

int drawsOf(int kase) {
  return kase == 0   ? kListColumns * kListRows
         : kase == 2 ? kImmediateColumns * kImmediateRows
                     : kBatches;
}

uint32_t texel(int x, int y) {
  return (x + y) % 2 ? 0xFFE0C040u : 0xFF3050A0u;
}

// The device, its buffers and the direct version's own resources.
struct Scene {
  IDirect3D8* d3d = nullptr;
  Quarn::IDirect3DDeviceImp* device = nullptr;
  IDirect3DVertexBuffer8* meshVertices = nullptr;
  IDirect3DIndexBuffer8* meshIndices = nullptr;
  IDirect3DVertexBuffer8* dynamic = nullptr;
  IDirect3DTexture8* texture = nullptr;
  std::vector<MeshVertex> mesh;
  std::vector<uint16_t> indices;
  std::vector<ArrayVertex> frames[kArrayFrames];
  UINT arrayBytes = 0;

  // Direct OpenGL's: a vertex array object and buffers per kind of draw.
  GLuint meshArrays = 0, dynamicArrays = 0;
  GLuint meshBuffers[2] = {}, dynamicBuffer = 0, glTexture = 0;

  bool make() {
    if (!dx8test::WindowHarness::get().ok()) return false;
    Quarn::SetStageContext(dx8test::WindowHarness::get().pair());
    d3d = Direct3DCreate8(220);
    D3DPRESENT_PARAMETERS params{};
    device = testsupport::createGlDevice(d3d, kSize, kSize, &params);
    if (!device) return false;
    makeDisc(mesh, indices);
    for (int f = 0; f < kArrayFrames; ++f) fillArrays(frames[f], f);
    arrayBytes = static_cast<UINT>(frames[0].size() * sizeof(ArrayVertex));
    return makeDevice() && makeDirect();
  }

  bool makeDevice() {
    const auto vbBytes = static_cast<UINT>(mesh.size() * sizeof(MeshVertex));
    const auto ibBytes = static_cast<UINT>(indices.size() * 2);
    if (device->CreateVertexBuffer(vbBytes, 0, kMeshFvf, D3DPOOL{}, &meshVertices) != 0 ||
        device->CreateIndexBuffer(ibBytes, 0, D3DFMT_INDEX16, D3DPOOL{}, &meshIndices) != 0 ||
        device->CreateVertexBuffer(arrayBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kArraysFvf,
                                   D3DPOOL{}, &dynamic) != 0)
      return false;
    Tools::ArgbImage image{kTexels, kTexels, {}};
    for (int y = 0; y < kTexels; ++y)
      for (int x = 0; x < kTexels; ++x) image.pixels.push_back(texel(x, y));
    const Tools::Bytes file = Tools::DdsBytes(image, Tools::DdsFormat::kARGB, false, false);
    if (D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()), 0,
                                            0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL{}, 0, 0, 0, nullptr,
                                            nullptr, &texture) != 0)
      return false;
    BYTE* at = nullptr;
    meshVertices->Lock(0, 0, &at, 0);
    std::memcpy(at, mesh.data(), vbBytes);
    meshVertices->Unlock();
    meshIndices->Lock(0, 0, &at, 0);
    std::memcpy(at, indices.data(), ibBytes);
    meshIndices->Unlock();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    return true;
  }

  bool makeDirect() {
    glGenVertexArrays(1, &meshArrays);
    glGenVertexArrays(1, &dynamicArrays);
    glGenBuffers(2, meshBuffers);
    glGenBuffers(1, &dynamicBuffer);
    glBindVertexArray(meshArrays);
    glBindBuffer(GL_ARRAY_BUFFER, meshBuffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(MeshVertex)),
                 mesh.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshBuffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2),
                 indices.data(), GL_STATIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), nullptr);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(MeshVertex), reinterpret_cast<void*>(12));
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(MeshVertex), reinterpret_cast<void*>(24));
    glBindVertexArray(dynamicArrays);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicBuffer);
    glBufferData(GL_ARRAY_BUFFER, arrayBytes, nullptr, GL_STREAM_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(ArrayVertex), nullptr);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(ArrayVertex), reinterpret_cast<void*>(12));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(ArrayVertex), reinterpret_cast<void*>(20));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    std::vector<uint32_t> words;
    for (int y = 0; y < kTexels; ++y)
      for (int x = 0; x < kTexels; ++x) words.push_back(texel(x, y));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &glTexture);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexels, kTexels, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 words.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return glGetError() == GL_NO_ERROR;
  }

  void deviceFrame(int kase, int frame) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
    const int draws = drawsOf(kase);
    if (kase != 1) {
      device->SetVertexShader(kMeshFvf);
      device->SetStreamSource(0, meshVertices, sizeof(MeshVertex));
      device->SetIndices(meshIndices, 0);
      const UINT start = kase == 0 ? 0 : 3;
      const UINT triangles = kase == 0 ? kDiscTriangles + 1 : kDiscTriangles;
      for (int d = 0; d < draws; ++d) {
        const D3DXMATRIX world = worldFor(kase, d);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTextureStageState(0, D3DTSS_COLOROP,
                                     modulates(d) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(mesh.size()), start,
                                     triangles);
      }
    } else {
      BYTE* at = nullptr;
      dynamic->Lock(0, 0, &at, D3DLOCK_DISCARD);
      std::memcpy(at, frames[frame % kArrayFrames].data(), arrayBytes);
      dynamic->Unlock();
      device->SetVertexShader(kArraysFvf);
      device->SetStreamSource(0, dynamic, sizeof(ArrayVertex));
      for (int d = 0; d < draws; ++d) {
        const D3DXMATRIX world = worldFor(kase, d);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTextureStageState(0, D3DTSS_COLOROP,
                                     modulates(d) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
        device->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(d * kArrayBatchVertices),
                              kQuadsPerBatch * 2);
      }
    }
    glFinish();
  }

  // Around the direct version's frames (not timed): its state changes stay
  // out of the device's way.
  static void enterDirect() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
  }
  static void leaveDirect() {
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
  }

  void directFrame(int kase, int frame) const {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const int draws = drawsOf(kase);
    if (kase != 1) {
      glBindVertexArray(meshArrays);
      const GLsizei count = 3 * (kase == 0 ? kDiscTriangles + 1 : kDiscTriangles);
      const auto* first = reinterpret_cast<const void*>(kase == 0 ? 0 : 3 * sizeof(uint16_t));
      for (int d = 0; d < draws; ++d) {
        const D3DXMATRIX world = worldFor(kase, d);
        glLoadMatrixf(&world._11);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, modulates(d) ? GL_MODULATE : GL_REPLACE);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, first);
      }
    } else {
      glBindVertexArray(dynamicArrays);
      glBindBuffer(GL_ARRAY_BUFFER, dynamicBuffer);
      glBufferData(GL_ARRAY_BUFFER, arrayBytes, frames[frame % kArrayFrames].data(),
                   GL_STREAM_DRAW);
      for (int d = 0; d < draws; ++d) {
        const D3DXMATRIX world = worldFor(kase, d);
        glLoadMatrixf(&world._11);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, modulates(d) ? GL_MODULATE : GL_REPLACE);
        glDrawArrays(GL_TRIANGLES, d * kArrayBatchVertices, kArrayBatchVertices);
      }
    }
    glFinish();
  }
};

// Null without a display.
Scene* scene() {
  static Scene* made = [] {
    // Settings and the recorder's file go to a folder of their own.
    const auto folder = std::filesystem::temp_directory_path() / "tessarch-bench-dx8-draw";
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    std::filesystem::current_path(folder);
    auto* s = new Scene;
    if (!s->make()) {
      delete s;
      return static_cast<Scene*>(nullptr);
    }
    return s;
  }();
  return made;
}

const char* const kCases[] = {"list", "arrays", "immediate"};

// The process's CPU time in seconds, the renderer's threads included.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The shortest frame of each side over runs frames each, the sides taking
// turns so that both meet the same load; each frame is timed alone.
void bestFrames(Scene& s, int kase, int runs, double& ours, double& theirs) {
  ours = theirs = std::numeric_limits<double>::max();
  for (int i = 0; i < runs; ++i) {
    double t0 = cpuSeconds();
    s.deviceFrame(kase, i);
    ours = std::min(ours, cpuSeconds() - t0);
    Scene::enterDirect();
    t0 = cpuSeconds();
    s.directFrame(kase, i);
    theirs = std::min(theirs, cpuSeconds() - t0);
    Scene::leaveDirect();
  }
}

// Draws frame `frame` of a case on both sides and compares them; prints
// where they differ, saving both frames, and returns false then.
bool sameFrames(Scene& s, int kase, int frame) {
  s.deviceFrame(kase, frame);
  const std::vector<uint8_t> ours = testsupport::readFrame(kSize);
  const std::string name = std::string("draw-") + kCases[kase];
  if (std::getenv("TESSARCH_BENCH_SAVE_FRAMES"))
    std::fprintf(stderr, "BM_Draw: %s\n", dx8test::saveFrame(name.c_str(), kSize, kSize).c_str());
  Scene::enterDirect();
  s.directFrame(kase, frame);
  Scene::leaveDirect();
  const std::vector<uint8_t> theirs = testsupport::readFrame(kSize);
  int different = 0, firstX = -1, firstY = -1, worst = 0;
  for (int p = 0; p < kSize * kSize; ++p) {
    int channel = 0;
    for (int c = 0; c < 3; ++c)
      channel = std::max(channel, std::abs(ours[p * 4 + c] - theirs[p * 4 + c]));
    worst = std::max(worst, channel);
    if (channel <= kChannelSlack) continue;
    if (different++ == 0) firstX = p % kSize, firstY = p / kSize;
  }
  if (different <= kDifferentPixels) return true;
  const int p = (firstY * kSize + firstX) * 4;
  const std::string directPath = dx8test::saveFrame((name + "-direct").c_str(), kSize, kSize);
  s.deviceFrame(kase, frame);
  const std::string devicePath = dx8test::saveFrame(name.c_str(), kSize, kSize);
  std::fprintf(stderr,
               "ratio-dx8-draw %s: the device's frame differs from direct OpenGL's at %d "
               "pixels (more than %d/255 in a channel, at most %d allowed; worst %d); first at "
               "(%d, %d) from the bottom left: device %d,%d,%d, direct %d,%d,%d; see %s and %s\n",
               kCases[kase], different, kChannelSlack, kDifferentPixels, worst, firstX, firstY,
               ours[p], ours[p + 1], ours[p + 2], theirs[p], theirs[p + 1], theirs[p + 2],
               devicePath.c_str(), directPath.c_str());
  return false;
}

void BM_Draw(benchmark::State& state) {
  const int kase = static_cast<int>(state.range(0));
  const bool direct = state.range(1) != 0;
  Scene* s = scene();
  if (!s) {
    state.SkipWithError("no OpenGL display");
    return;
  }
  if (direct) Scene::enterDirect();
  int frame = 0;
  for (auto _ : state) {
    if (direct)
      s->directFrame(kase, frame++);
    else
      s->deviceFrame(kase, frame++);
  }
  if (direct) Scene::leaveDirect();
  state.SetLabel(std::string(kCases[kase]) + (direct ? " direct GL" : " device"));
}
BENCHMARK(BM_Draw)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

int PrintDrawRatios(bool quick) {
  Scene* s = scene();
  if (!s) {
    std::fprintf(stderr, "BM_Draw: no OpenGL display, no ratios\n");
    return 0;
  }
  const int runs = quick ? 10 : 20;
  int rc = 0;
  for (int kase = 0; kase < 3; ++kase) {
    s->deviceFrame(kase, 0);  // records the lists
    if (!sameFrames(*s, kase, 1)) rc = 1;
    double ours = 0, theirs = 0;
    bestFrames(*s, kase, runs, ours, theirs);
    std::printf("ratio-dx8-draw %s %.3f\n", kCases[kase], ours / theirs);
  }
  std::fflush(stdout);
  return rc;
}
