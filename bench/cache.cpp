// The resource cache's lookup: GetResource of cached names among 12,500
// entries plus one collector pass, against a plain hash map lookup of the same
// names. Prints
//   ratio-cache-lookup R
// where R is the cache's time divided by the reference's (best of runs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <boost/intrusive_ptr.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_util.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"

namespace {

constexpr unsigned kEntries = 12500;

struct World {
  World() {
    char tmpl[] = "/tmp/tessarch-bench-cache-XXXXXX";
    folder = mkdtemp(tmpl);
    std::filesystem::create_directories(folder / "data");
    std::ofstream(folder / "data" / "abcdefghijklmn.lua") << "x";
    std::filesystem::current_path(folder);
    files = std::make_unique<Windows::enFileSystemManager>("data\\*.dat");
    cache = std::make_unique<Windows::enResourceManager>(files.get());
    // Every letter-case spelling of one file is an entry of its own.
    for (unsigned i = 0; names.size() < kEntries - 1; ++i) {
      std::string n = "abcdefghijklmn";
      for (size_t k = 0; k < n.size(); ++k)
        if ((i >> k) & 1u) n[k] = static_cast<char>(n[k] - 'a' + 'A');
      n += ".lua";
      Windows::enResource* r = nullptr;
      cache->GetResource(n.c_str(), &r, 0, true);
      reference.emplace(n, boost::intrusive_ptr<Windows::enResource>(r));
      r->Release();
      names.push_back(n);
    }
  }
  ~World() {
    cache.reset();
    files.reset();
    reference.clear();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
  std::unique_ptr<Windows::enFileSystemManager> files;
  std::unique_ptr<Windows::enResourceManager> cache;
  std::unordered_map<std::string, boost::intrusive_ptr<Windows::enResource>> reference;
  std::vector<std::string> names;
};

World& GetWorld() {
  static World w;
  return w;
}

void RunOurs(World& w) {
  for (const std::string& n : w.names) {
    Windows::enResource* r = nullptr;
    w.cache->GetResource(n.c_str(), &r, 0, true);
    benchmark::DoNotOptimize(r);
    r->Release();
  }
  w.cache->RemoveUnused();
}

void RunReference(World& w) {
  for (const std::string& n : w.names) {
    auto it = w.reference.find(n.c_str());
    Windows::enResource* r = it->second.get();
    r->AddRef();
    benchmark::DoNotOptimize(r);
    r->Release();
  }
}

void BM_CacheLookup(benchmark::State& state) {
  World& w = GetWorld();
  for (auto _ : state) RunOurs(w);
}
BENCHMARK(BM_CacheLookup);

void BM_ReferenceLookup(benchmark::State& state) {
  World& w = GetWorld();
  for (auto _ : state) RunReference(w);
}
BENCHMARK(BM_ReferenceLookup);

int PrintRatio(bool quick) {
  World& w = GetWorld();
  const int runs = quick ? 1 : 25;
  const double ours = benchutil::BestSeconds(runs, [&] { RunOurs(w); });
  const double theirs = benchutil::BestSeconds(runs, [&] { RunReference(w); });
  // The collector may drop entries between runs on a slow (sanitizer) build;
  // what must hold is that every name is still found.
  int missing = 0;
  for (const std::string& n : w.names) {
    Windows::enResource* r = nullptr;
    w.cache->GetResource(n.c_str(), &r, 0, true);
    if (!r) {
      ++missing;
      continue;
    }
    r->Release();
  }
  std::printf("ratio-cache-lookup %.3f\n", ours / theirs);
  std::printf("cache-entries %zu of %u\n", w.cache->sharedList().size(), kEntries);
  std::fflush(stdout);
  return missing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
