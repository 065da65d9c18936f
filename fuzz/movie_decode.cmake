tessarch_fuzz(movie_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_decode.cpp LIBS tessarch_platform)
