tessarch_fuzz(scroll_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/scroll_layout.cpp LIBS tessarch_frontend)
target_include_directories(scroll_layout PRIVATE ${PROJECT_SOURCE_DIR})
