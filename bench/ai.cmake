tessarch_bench(tessarch_bench_ai
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai.cpp ${CMAKE_CURRENT_LIST_DIR}/ai_moves.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ai_tactics.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ai_turn.cpp
  LIBS tessarch_ai tessarch_tools)
