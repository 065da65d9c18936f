tessarch_fuzz(font_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_file.cpp LIBS tessarch_engine)
