tessarch_fuzz(logicmap_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/logicmap_load.cpp LIBS tessarch_rules)
