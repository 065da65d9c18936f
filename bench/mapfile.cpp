// Loading a map's logic part and country list, and tracing its coasts and
// country borders, on generated maps of growing size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "lib/mapgen.h"
#include "lib/mapwriter.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/data/stream.h"

namespace {

// The parameters are fixed except for the side, so a given size always yields the same bytes. The
// description is turned into bytes only if generating it succeeded; either failure ends the
// program.
Tools::Bytes LogicPart(int side) {
  Tools::MapGenParams p;
  p.width = side;
  p.height = side;
  p.countries = 40;
  p.seed = 17;
  Tools::MapDesc d;
  Tools::Bytes bytes;
  std::string error;
  if (!Tools::GenerateMap(p, &d, &error) || !Tools::BuildLogicPart(d, &bytes, &error)) std::abort();
  return bytes;
}

void Fill(Windows::XMemoryStream& s, const Tools::Bytes& bytes) {
  s.Clear();
  s.Write(bytes.data(), static_cast<int>(bytes.size()));
  // Writing leaves the position at the end, so it goes back to the start for the loader to read
  // from there.
  s.Seek(0, Windows::XSEEK_BEGIN);
}

void BM_LoadLogicPartAndCountries(benchmark::State& state) {
  const Tools::Bytes bytes = LogicPart(static_cast<int>(state.range(0)));
  Windows::XMemoryStream s;
  Windows::XLogicMap map(1, 1);
  for (auto _ : state) {
    // Refilling the stream is inside the timed loop, so the reported time includes one copy of the
    // bytes. The map object is reused, while the country list is new in each iteration.
    Fill(s, bytes);
    Windows::XCountryList list;
    // The order matters: the country list follows the logic part in the same stream, so Restore
    // continues where Load stopped.
    if (!map.Load(&s) || !list.Restore(&s)) state.SkipWithError("load failed");
    // Init looks up the country of each hex through the map, so it has to come after the load.
    list.Init(map, [&map](int x, int y) { return map.GetCountry(x, y); });
    benchmark::DoNotOptimize(list.GetCountryCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadLogicPartAndCountries)->Arg(64)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_Traces(benchmark::State& state) {
  const Tools::Bytes bytes = LogicPart(static_cast<int>(state.range(0)));
  Windows::XMemoryStream s;
  Fill(s, bytes);
  Windows::XLogicMap map(1, 1);
  Windows::XCountryList list;
  // Loading happens once before the loop, so only the tracing is timed.
  if (!map.Load(&s) || !list.Restore(&s)) std::abort();
  list.Init(map, [&map](int x, int y) { return map.GetCountry(x, y); });
  // Holds pointers to the countries of list, which must outlive the loop below.
  myList<Windows::XCountry*> countries;
  list.GetCountries(countries);
  for (auto _ : state) {
    myList<myList<Windows::XLogicMap::Pos_Point> > coasts;
    map.GetSeaCoastPoints(coasts);
    size_t points = 0;
    for (Windows::XCountry* c : countries) {
      myList<Windows::XLogicMap::Pos_Point> border;
      map.GetCountryBorderPoints(border, c);
      points += border.size();
    }
    // The sum mixes border points with the number of coasts; it only keeps the compiler from
    // dropping the traces.
    benchmark::DoNotOptimize(points + coasts.size());
  }
}
BENCHMARK(BM_Traces)->Arg(64)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_GenerateMap(benchmark::State& state) {
  Tools::MapGenParams p;
  p.width = p.height = static_cast<int>(state.range(0));
  p.countries = 60;
  for (auto _ : state) {
    Tools::MapDesc d;
    std::string error;
    if (!Tools::GenerateMap(p, &d, &error)) state.SkipWithError(error.c_str());
    // Every iteration generates a different map, so the time is an average over seeds and not the
    // cost of one layout.
    ++p.seed;
    benchmark::DoNotOptimize(d.terrain.data());
  }
}
BENCHMARK(BM_GenerateMap)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
