tessarch_bench(tessarch_bench_memstream SOURCES ${CMAKE_CURRENT_LIST_DIR}/memstream.cpp LIBS tessarch_rules)
