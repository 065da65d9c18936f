tessarch_bench(tessarch_bench_ai
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai.cpp ${CMAKE_CURRENT_LIST_DIR}/ai_moves.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ai_tactics.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ai_turn.cpp ${CMAKE_CURRENT_LIST_DIR}/ai_series.cpp
  LIBS tessarch_ai tessarch_tools)
# The series plays on the demo scenario as the build wrote it.
add_dependencies(tessarch_bench_ai tessarch_demo_scenarios tessarch_demo_maps)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ai_series.cpp PROPERTIES
  COMPILE_DEFINITIONS TESSARCH_RESOURCES_DIR="${CMAKE_BINARY_DIR}/resources")
