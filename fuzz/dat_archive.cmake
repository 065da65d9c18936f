tessarch_fuzz(dat_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/dat_archive.cpp LIBS tessarch_engine)
