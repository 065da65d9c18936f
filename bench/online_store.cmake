tessarch_bench(tessarch_bench_online_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_store.cpp LIBS tessarch_online)
