# Map loading, the country list and the outline traces on generated maps.
tessarch_bench(tessarch_bench_mapfile
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mapfile.cpp
  LIBS tessarch_rules tessarch_tools)
