tessarch_fuzz(gl_version SOURCES ${CMAKE_CURRENT_LIST_DIR}/gl_version.cpp LIBS tessarch_dx8)
