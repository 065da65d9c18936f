tessarch_bench(tessarch_bench_effecttable SOURCES ${CMAKE_CURRENT_LIST_DIR}/effecttable.cpp LIBS tessarch_effects)
