tessarch_fuzz(music_playlist SOURCES ${CMAKE_CURRENT_LIST_DIR}/music_playlist.cpp LIBS tessarch_engine)
