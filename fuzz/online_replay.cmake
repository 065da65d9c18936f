tessarch_fuzz(online_replay SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_replay.cpp LIBS tessarch_online)
