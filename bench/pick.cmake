tessarch_bench(tessarch_bench_pick SOURCES ${CMAKE_CURRENT_LIST_DIR}/pick.cpp
  LIBS tessarch_scene tessarch_tools tessarch_testsupport)
target_compile_definitions(tessarch_bench_pick PRIVATE TESSARCH_DEMO_DIR="${CMAKE_SOURCE_DIR}/demo")
