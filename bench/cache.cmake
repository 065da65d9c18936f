tessarch_bench(tessarch_bench_cache SOURCES ${CMAKE_CURRENT_LIST_DIR}/cache.cpp LIBS tessarch_engine)
