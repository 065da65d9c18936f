tessarch_fuzz(tool_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/tool_text.cpp LIBS tessarch_tools)
