if(TARGET tessarch_tools)
  tessarch_fuzz(history_restore SOURCES ${CMAKE_CURRENT_LIST_DIR}/history_restore.cpp
                LIBS tessarch_rules tessarch_tools)
  target_include_directories(history_restore PRIVATE ${PROJECT_SOURCE_DIR}/tests/rules)
endif()
