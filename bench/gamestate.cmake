# The rules queries the computer players call most, on a generated map.
tessarch_bench(tessarch_bench_gamestate
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gamestate.cpp
  LIBS tessarch_rules tessarch_tools)
