// Drawing through the emulated device against the same frame written
// directly in OpenGL with the technique the emulation uses inside (needs a
// display: run under Xvfb). Each draw also changes the world matrix and one
// texture-stage state; each frame ends with glFinish.
//
//   list       2,000 indexed draws of a static 100-triangle mesh: replayed
//              display lists
//   arrays     a dynamic vertex buffer refilled each frame, drawn through
//              client arrays
//   immediate  indexed draws of row 0 that cannot be recorded (start index
//              not 0): vertex by vertex
//
// PrintDrawRatios prints one line per case,
//   ratio-dx8-draw <case> R
// R being the device's frame time divided by direct OpenGL's (best of runs).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench_util.h"
#include "dx8/core/d3dx8math.h"
#include "dx8/d3d/device.h"
#include "dx8/d3d/direct3d.h"
#include "dx8/harness.h"
#include "dx8_draw.h"

namespace {

using namespace Windows;

constexpr int kSize = 256;
constexpr int kListDraws = 2000;
constexpr int kMeshTriangles = 100;
constexpr int kArrayDraws = 200;
constexpr int kArrayTrianglesPerDraw = 5;
constexpr int kImmediateDraws = 200;
constexpr DWORD kRowZeroFvf = 0x112;
constexpr DWORD kArraysFvf = 0x1C2;

struct MeshVertex {
  float x, y, z, nx, ny, nz, u, v;
};
struct ArrayVertex {
  float x, y, z;
  uint32_t colour, specular;
  float u, v;
};

// A fan of small triangles around the origin, as a triangle list.
void makeMesh(std::vector<MeshVertex>& vertices, std::vector<uint16_t>& indices) {
  vertices.clear();
  indices.clear();
  vertices.push_back({0, 0, 0.5f, 0, 0, -1, 0.5f, 0.5f});
  for (int i = 0; i <= kMeshTriangles; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kMeshTriangles;
    vertices.push_back({0.05f * std::cos(a), 0.05f * std::sin(a), 0.5f, 0, 0, -1, 0, 0});
  }
  // Three leading indices for the immediate case's start index.
  indices = {0, 1, 2};
  for (int i = 0; i < kMeshTriangles; ++i)
    for (int k : {0, i + 1, i + 2}) indices.push_back(static_cast<uint16_t>(k));
}

void fillArrays(std::vector<ArrayVertex>& vertices, int frame) {
  const int count = kArrayDraws * kArrayTrianglesPerDraw * 3;
  vertices.resize(count);
  for (int i = 0; i < count; ++i) {
    const float a = 0.01f * static_cast<float>(i + frame);
    vertices[i] = {0.9f * std::cos(a), 0.9f * std::sin(a * 1.3f), 0.5f, 0xFF80FF80u, 0, 0, 0};
  }
}

D3DXMATRIX worldFor(int draw) {
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, -0.9f + 0.0009f * static_cast<float>(draw % 2000),
                        0.5f * std::sin(0.01f * static_cast<float>(draw)), 0);
  return world;
}

DWORD stageOpFor(int draw) {
  return draw % 2 ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
}

// The device, its buffers and the direct version's own resources.
struct Scene {
  IDirect3D8* d3d = nullptr;
  Quarn::IDirect3DDeviceImp* device = nullptr;
  IDirect3DVertexBuffer8* meshVertices = nullptr;
  IDirect3DIndexBuffer8* meshIndices = nullptr;
  IDirect3DVertexBuffer8* dynamic = nullptr;
  std::vector<MeshVertex> mesh;
  std::vector<uint16_t> indices;
  std::vector<ArrayVertex> arrays;
  GLuint directList = 0;
  int frame = 0;

  bool make() {
    if (!dx8test::WindowHarness::get().ok()) return false;
    Quarn::SetStageContext(dx8test::WindowHarness::get().pair());
    d3d = Direct3DCreate8(220);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kSize;
    params.BackBufferHeight = kSize;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.Windowed = 1;
    IDirect3DDevice8* made = nullptr;
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &params, &made) != 0) return false;
    device = static_cast<Quarn::IDirect3DDeviceImp*>(made);
    if (!device->renderTarget()) device->Reset(&params);
    makeMesh(mesh, indices);
    const auto vbBytes = static_cast<UINT>(mesh.size() * sizeof(MeshVertex));
    const auto ibBytes = static_cast<UINT>(indices.size() * 2);
    device->CreateVertexBuffer(vbBytes, 0, kRowZeroFvf, D3DPOOL{}, &meshVertices);
    device->CreateIndexBuffer(ibBytes, 0, D3DFMT_INDEX16, D3DPOOL{}, &meshIndices);
    BYTE* at = nullptr;
    meshVertices->Lock(0, 0, &at, 0);
    std::memcpy(at, mesh.data(), vbBytes);
    meshVertices->Unlock();
    meshIndices->Lock(0, 0, &at, 0);
    std::memcpy(at, indices.data(), ibBytes);
    meshIndices->Unlock();
    fillArrays(arrays, 0);
    device->CreateVertexBuffer(static_cast<UINT>(arrays.size() * sizeof(ArrayVertex)),
                               D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kArraysFvf, D3DPOOL{},
                               &dynamic);
    // The direct version's list: the same vertices, sent the same way.
    directList = glGenLists(1);
    glNewList(directList, GL_COMPILE);
    glColor4f(1, 1, 1, 1);
    sendMesh(0, kMeshTriangles + 1);
    glEndList();
    return true;
  }

  void sendMesh(int start, int triangles) const {
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < triangles * 3; ++i) {
      const MeshVertex& v = mesh[indices[start + i]];
      glTexCoord2f(v.u, v.v);
      glNormal3f(v.nx, v.ny, v.nz);
      glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
  }

  // The direct version's per-draw state, set as the emulation sets it: the
  // world-view matrix, and the stage's whole texture environment (filters,
  // wrapping, combine mode, sources, operands and scales).
  static void directState(int draw) {
    D3DXMATRIX world = worldFor(draw);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&world._11);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glDisable(GL_TEXTURE_2D);  // no texture bound
    const bool modulate = draw % 2 != 0;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
    for (GLenum operand : {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB})
      glTexEnvi(GL_TEXTURE_ENV, operand, GL_SRC_COLOR);
    for (GLenum operand : {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA})
      glTexEnvi(GL_TEXTURE_ENV, operand, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, modulate ? GL_MODULATE : GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, modulate ? GL_PRIMARY_COLOR : GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, modulate ? GL_TEXTURE : GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
  }

  void deviceState(int draw) const {
    const D3DXMATRIX world = worldFor(draw);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTextureStageState(0, D3DTSS_COLOROP, stageOpFor(draw));
  }

  void deviceFrame(int kase) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
    if (kase == 0 || kase == 2) {
      device->SetVertexShader(kRowZeroFvf);
      device->SetStreamSource(0, meshVertices, sizeof(MeshVertex));
      device->SetIndices(meshIndices, 0);
      const int draws = kase == 0 ? kListDraws : kImmediateDraws;
      const UINT start = kase == 0 ? 0 : 3;
      const UINT vertices = static_cast<UINT>(mesh.size());
      for (int d = 0; d < draws; ++d) {
        deviceState(d);
        // The list case's indices start with the leading triangle too.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertices, start,
                                     kase == 0 ? kMeshTriangles + 1 : kMeshTriangles);
      }
    } else {
      fillArrays(arrays, ++frame);
      BYTE* at = nullptr;
      dynamic->Lock(0, 0, &at, 0);
      std::memcpy(at, arrays.data(), arrays.size() * sizeof(ArrayVertex));
      dynamic->Unlock();
      device->SetVertexShader(kArraysFvf);
      device->SetStreamSource(0, dynamic, sizeof(ArrayVertex));
      for (int d = 0; d < kArrayDraws; ++d) {
        deviceState(d);
        device->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(d * kArrayTrianglesPerDraw * 3),
                              kArrayTrianglesPerDraw);
      }
    }
    glFinish();
  }

  void directFrame(int kase) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (kase == 0) {
      for (int d = 0; d < kListDraws; ++d) {
        directState(d);
        glCallList(directList);
      }
    } else if (kase == 2) {
      for (int d = 0; d < kImmediateDraws; ++d) {
        directState(d);
        glColor4f(1, 1, 1, 1);
        sendMesh(3, kMeshTriangles);
      }
    } else {
      fillArrays(arrays, ++frame);
      static std::vector<ArrayVertex> client;
      client = arrays;
      for (int d = 0; d < kArrayDraws; ++d) {
        directState(d);
        const uint8_t* base = reinterpret_cast<const uint8_t*>(client.data());
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(ArrayVertex), base);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(ArrayVertex), base + 12);
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(ArrayVertex), base + 20);
        glDrawArrays(GL_TRIANGLES, d * kArrayTrianglesPerDraw * 3, kArrayTrianglesPerDraw * 3);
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

void BM_Draw(benchmark::State& state) {
  const int kase = static_cast<int>(state.range(0));
  const bool direct = state.range(1) != 0;
  Scene* s = scene();
  if (!s) {
    state.SkipWithError("no OpenGL display");
    return;
  }
  for (auto _ : state) {
    if (direct)
      s->directFrame(kase);
    else
      s->deviceFrame(kase);
  }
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
  const int runs = quick ? 3 : 20;
  for (int kase = 0; kase < 3; ++kase) {
    s->deviceFrame(kase);  // records the lists
    s->directFrame(kase);
    const double ours = benchutil::BestSeconds(runs, [&] { s->deviceFrame(kase); });
    const double theirs = benchutil::BestSeconds(runs, [&] { s->directFrame(kase); });
    std::printf("ratio-dx8-draw %s %.3f\n", kCases[kase], ours / theirs);
  }
  std::fflush(stdout);
  return 0;
}
