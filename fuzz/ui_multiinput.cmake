tessarch_fuzz(ui_multiinput SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_multiinput.cpp LIBS tessarch_ui)
target_include_directories(ui_multiinput PRIVATE ${PROJECT_SOURCE_DIR})
