tessarch_fuzz(ui_tables SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_tables.cpp LIBS tessarch_ui)
