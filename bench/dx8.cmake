# D3DX maths against GLM (header-only; a benchmark and test dependency), and
# the device's drawing against direct OpenGL on the tests' harness window.
find_package(glm REQUIRED)
find_package(GTest REQUIRED)
tessarch_bench(tessarch_bench_dx8 SOURCES ${CMAKE_CURRENT_LIST_DIR}/dx8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dx8_draw.cpp ${CMAKE_CURRENT_LIST_DIR}/dx8_dxt.cpp
  LIBS tessarch_dx8 tessarch_tools tessarch_testsupport glm::glm GTest::gtest)
