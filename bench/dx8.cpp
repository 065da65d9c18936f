// D3DX maths against GLM: matrix products and inverses, Vec3TransformCoord
// over arrays, LookAtLH and PerspectiveFovLH, each with the GLM call that
// computes the same result (GLM's column-major matrices hold the same
// floats as the row-vector D3DX ones).
//
// The program then prints the line
//   ratio-d3dx-glm R
// where R is the time of the five D3DX workloads divided by GLM's (best of
// several runs each), after checking that both give the same results, then
//   ratio-d3dx-glm-worst R NAME
// the workload furthest behind GLM (target 1.5 at most), and
// the ratio lines of the device's drawing (dx8_draw.cpp, BM_Draw) and of
// DXT1 decoding (dx8_dxt.cpp, BM_Dxt).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
#include "dx8/core/d3dx8math.h"
#include "dx8_draw.h"

namespace {

using namespace Windows;

constexpr int kCount = 1024;

struct Inputs {
  std::vector<D3DXMATRIX> a, b;
  std::vector<glm::mat4> ga, gb;
  std::vector<D3DXVECTOR3> v;
  std::vector<glm::vec3> gv;
  std::vector<float> fovy, aspect;

  Inputs() {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int i = 0; i < kCount; ++i) {
      D3DXMATRIX m, n;
      for (int k = 0; k < 16; ++k) (&m._11)[k] = unit(random), (&n._11)[k] = unit(random);
      for (int k = 0; k < 4; ++k) m.m[k][k] += 4, n.m[k][k] += 4;
      a.push_back(m);
      b.push_back(n);
      ga.push_back(glm::make_mat4(&m._11));
      gb.push_back(glm::make_mat4(&n._11));
      D3DXVECTOR3 p(10 * unit(random), 10 * unit(random), 10 * unit(random));
      v.push_back(p);
      gv.push_back(glm::vec3(p.x, p.y, p.z));
      fovy.push_back(1.0f + 0.5f * unit(random));
      aspect.push_back(1.3f + 0.3f * unit(random));
    }
  }
};

const Inputs& inputs() {
  static Inputs in;
  return in;
}

struct Outputs {
  std::vector<D3DXMATRIX> m = std::vector<D3DXMATRIX>(kCount);
  std::vector<glm::mat4> gm = std::vector<glm::mat4>(kCount);
  std::vector<D3DXVECTOR3> v = std::vector<D3DXVECTOR3>(kCount);
  std::vector<glm::vec3> gv = std::vector<glm::vec3>(kCount);
};

// The five workloads, ours and GLM's.
void OursMultiply(Outputs& o) {
  const Inputs& in = inputs();
  for (int i = 0; i < kCount; ++i) D3DXMatrixMultiply(&o.m[i], &in.a[i], &in.b[i]);
}
void GlmMultiply(Outputs& o) {
  const Inputs& in = inputs();
  for (int i = 0; i < kCount; ++i) o.gm[i] = in.gb[i] * in.ga[i];
}
void OursInverse(Outputs& o) {
  const Inputs& in = inputs();
  for (int i = 0; i < kCount; ++i) D3DXMatrixInverse(&o.m[i], nullptr, &in.a[i]);
}
void GlmInverse(Outputs& o) {
  const Inputs& in = inputs();
  for (int i = 0; i < kCount; ++i) o.gm[i] = glm::inverse(in.ga[i]);
}
void OursTransformCoord(Outputs& o) {
  const Inputs& in = inputs();
  const D3DXMATRIX& m = in.a[0];
  for (int i = 0; i < kCount; ++i) D3DXVec3TransformCoord(&o.v[i], &in.v[i], &m);
}
void GlmTransformCoord(Outputs& o) {
  const Inputs& in = inputs();
  const glm::mat4& m = in.ga[0];
  for (int i = 0; i < kCount; ++i) {
    const glm::vec4 r = m * glm::vec4(in.gv[i], 1.0f);
    o.gv[i] = glm::vec3(r) / r.w;
  }
}
void OursLookAt(Outputs& o) {
  const Inputs& in = inputs();
  const D3DXVECTOR3 up(0, 1, 0);
  for (int i = 0; i < kCount; ++i)
    D3DXMatrixLookAtLH(&o.m[i], &in.v[i], &in.v[(i + 1) % kCount], &up);
}
void GlmLookAt(Outputs& o) {
  const Inputs& in = inputs();
  for (int i = 0; i < kCount; ++i)
    o.gm[i] = glm::lookAtLH(in.gv[i], in.gv[(i + 1) % kCount], glm::vec3(0, 1, 0));
}
void OursPerspective(Outputs& o) {
  const Inputs& in = inputs();
  for (int i = 0; i < kCount; ++i)
    D3DXMatrixPerspectiveFovLH(&o.m[i], in.fovy[i], in.aspect[i], 0.5f, 1000.0f);
}
void GlmPerspective(Outputs& o) {
  const Inputs& in = inputs();
  for (int i = 0; i < kCount; ++i)
    o.gm[i] = glm::perspectiveLH_ZO(in.fovy[i], in.aspect[i], 0.5f, 1000.0f);
}

struct Workload {
  const char* name;
  void (*ours)(Outputs&);
  void (*glm)(Outputs&);
  bool vectors;
};
const Workload kWorkloads[] = {
    {"Multiply", OursMultiply, GlmMultiply, false},
    {"Inverse", OursInverse, GlmInverse, false},
    {"Vec3TransformCoord", OursTransformCoord, GlmTransformCoord, true},
    {"LookAtLH", OursLookAt, GlmLookAt, false},
    {"PerspectiveFovLH", OursPerspective, GlmPerspective, false},
};

template <void (*F)(Outputs&)>
void Run(benchmark::State& state) {
  Outputs out;
  for (auto _ : state) {
    F(out);
    benchmark::DoNotOptimize(out.m.data());
    benchmark::DoNotOptimize(out.gm.data());
    benchmark::DoNotOptimize(out.v.data());
    benchmark::DoNotOptimize(out.gv.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(Run<OursMultiply>)->Name("BM_D3dxMatrixMultiply");
BENCHMARK(Run<GlmMultiply>)->Name("BM_D3dxMatrixMultiply_Glm");
BENCHMARK(Run<OursInverse>)->Name("BM_D3dxMatrixInverse");
BENCHMARK(Run<GlmInverse>)->Name("BM_D3dxMatrixInverse_Glm");
BENCHMARK(Run<OursTransformCoord>)->Name("BM_D3dxVec3TransformCoord");
BENCHMARK(Run<GlmTransformCoord>)->Name("BM_D3dxVec3TransformCoord_Glm");
BENCHMARK(Run<OursLookAt>)->Name("BM_D3dxLookAtLH");
BENCHMARK(Run<GlmLookAt>)->Name("BM_D3dxLookAtLH_Glm");
BENCHMARK(Run<OursPerspective>)->Name("BM_D3dxPerspectiveFovLH");
BENCHMARK(Run<GlmPerspective>)->Name("BM_D3dxPerspectiveFovLH_Glm");

bool close(float a, float b) {
  return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b));
}

// Both sides of every workload give the same numbers.
bool SameResults() {
  bool same = true;
  for (const Workload& w : kWorkloads) {
    Outputs out;
    w.ours(out);
    w.glm(out);
    for (int i = 0; i < kCount; ++i) {
      bool ok = true;
      if (w.vectors) {
        ok = close(out.v[i].x, out.gv[i].x) && close(out.v[i].y, out.gv[i].y) &&
             close(out.v[i].z, out.gv[i].z);
      } else {
        const float* g = glm::value_ptr(out.gm[i]);
        for (int k = 0; k < 16; ++k) ok = ok && close((&out.m[i]._11)[k], g[k]);
      }
      if (!ok) {
        std::fprintf(stderr, "%s: D3DX and GLM differ at %d\n", w.name, i);
        same = false;
        break;
      }
    }
  }
  return same;
}

int PrintRatio(bool quick) {
  const int rc = SameResults() ? 0 : 1;
  const int runs = quick ? 3 : 200;
  Outputs out;
  double ours = 0, theirs = 0, worst = 0;
  const char* worstName = "";
  for (const Workload& w : kWorkloads) {
    const double o = benchutil::BestSeconds(runs, [&] {
      w.ours(out);
      benchmark::ClobberMemory();
    });
    const double t = benchutil::BestSeconds(runs, [&] {
      w.glm(out);
      benchmark::ClobberMemory();
    });
    ours += o;
    theirs += t;
    if (o / t > worst) worst = o / t, worstName = w.name;
  }
  std::printf("ratio-d3dx-glm %.3f\n", ours / theirs);
  std::printf("ratio-d3dx-glm-worst %.3f %s\n", worst, worstName);
  std::fflush(stdout);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  // The software renderer draws in the calling thread, unless told
  // otherwise, so that a frame's processor time does not depend on which
  // cores the renderer's threads happen to run on.
  setenv("LP_NUM_THREADS", "0", 0);
  return benchutil::RunThenCompare(argc, argv, [](bool quick) {
    const int maths = PrintRatio(quick);
    const int draws = PrintDrawRatios(quick);
    const int dxt = PrintDxtRatio(quick);
    return maths != 0 ? maths : draws != 0 ? draws : dxt;
  });
}
