tessarch_bench(tessarch_bench_ai2 SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai2.cpp
  LIBS tessarch_ai2 tessarch_tools)
