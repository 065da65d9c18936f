tessarch_bench(tessarch_bench_scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene.cpp
  LIBS tessarch_scene tessarch_tools tessarch_testsupport)
