# Path search and flood fill benchmarks, with Boost's Dijkstra as the
# reference (header-only; a benchmark-only dependency).
find_package(Boost 1.74 REQUIRED CONFIG COMPONENTS headers)
tessarch_bench(tessarch_bench_search
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/search.cpp
  LIBS tessarch_rules tessarch_tools Boost::headers)
