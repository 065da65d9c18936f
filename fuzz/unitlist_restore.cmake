tessarch_fuzz(unitlist_restore SOURCES ${CMAKE_CURRENT_LIST_DIR}/unitlist_restore.cpp
              LIBS tessarch_rules)
