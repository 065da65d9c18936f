tessarch_fuzz(ogg_player SOURCES ${CMAKE_CURRENT_LIST_DIR}/ogg_player.cpp LIBS tessarch_platform)
