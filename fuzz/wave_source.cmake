tessarch_fuzz(wave_source SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_source.cpp LIBS tessarch_engine)
