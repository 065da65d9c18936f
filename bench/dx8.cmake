# D3DX maths against GLM (header-only; a benchmark and test dependency).
find_package(glm REQUIRED)
tessarch_bench(tessarch_bench_dx8 SOURCES ${CMAKE_CURRENT_LIST_DIR}/dx8.cpp
  LIBS tessarch_dx8 glm::glm)
