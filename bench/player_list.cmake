tessarch_bench(tessarch_bench_player_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_list.cpp LIBS tessarch_online)
