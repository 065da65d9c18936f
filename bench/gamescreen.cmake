tessarch_bench(tessarch_bench_gamescreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/gamescreen.cpp
  LIBS tessarch_gamescreen tessarch_tools)
