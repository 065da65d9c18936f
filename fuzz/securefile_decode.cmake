tessarch_fuzz(securefile_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/securefile_decode.cpp LIBS tessarch_rules)
