tessarch_fuzz(replay_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/replay_load.cpp
              LIBS tessarch_gamescreen)
