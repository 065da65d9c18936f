tessarch_fuzz(prefs_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/prefs_reader.cpp LIBS tessarch_platform)
