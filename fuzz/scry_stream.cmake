tessarch_fuzz(scry_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/scry_stream.cpp LIBS tessarch_platform)
