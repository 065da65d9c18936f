tessarch_fuzz(script_parse SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_parse.cpp LIBS tessarch_rules)
