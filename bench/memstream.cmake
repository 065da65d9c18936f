tessarch_bench(memstream SOURCES ${CMAKE_CURRENT_LIST_DIR}/memstream.cpp LIBS tessarch_rules)
