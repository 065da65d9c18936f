tessarch_bench(tessarch_bench_saves SOURCES ${CMAKE_CURRENT_LIST_DIR}/saves.cpp
  LIBS tessarch_gamescreen tessarch_tools tessarch_testsupport)
target_include_directories(tessarch_bench_saves PRIVATE ${PROJECT_SOURCE_DIR})
