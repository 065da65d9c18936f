tessarch_fuzz(descriptor_parse SOURCES ${CMAKE_CURRENT_LIST_DIR}/descriptor_parse.cpp LIBS tessarch_engine)
