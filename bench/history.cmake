tessarch_bench(tessarch_bench_history SOURCES ${CMAKE_CURRENT_LIST_DIR}/history.cpp
  LIBS tessarch_rules tessarch_tools)
