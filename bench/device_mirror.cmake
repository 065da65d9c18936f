tessarch_bench(tessarch_bench_device_mirror SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_mirror.cpp
  LIBS tessarch_engine tessarch_testsupport)
