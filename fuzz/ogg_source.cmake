tessarch_fuzz(ogg_source SOURCES ${CMAKE_CURRENT_LIST_DIR}/ogg_source.cpp LIBS tessarch_engine)
