tessarch_bench(tessarch_bench_skeleton SOURCES ${CMAKE_CURRENT_LIST_DIR}/skeleton.cpp
  LIBS tessarch_engine tessarch_tools)
