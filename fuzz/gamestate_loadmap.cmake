tessarch_fuzz(gamestate_loadmap SOURCES ${CMAKE_CURRENT_LIST_DIR}/gamestate_loadmap.cpp LIBS tessarch_rules)
