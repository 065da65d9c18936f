tessarch_bench(tessarch_bench_socket_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/socket_read.cpp LIBS tessarch_online)
