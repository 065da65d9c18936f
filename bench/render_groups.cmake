tessarch_bench(tessarch_bench_render_groups SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_groups.cpp
  LIBS tessarch_engine tessarch_testsupport)
