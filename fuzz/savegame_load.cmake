tessarch_fuzz(savegame_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/savegame_load.cpp
              LIBS tessarch_gamescreen)
