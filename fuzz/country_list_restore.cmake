tessarch_fuzz(country_list_restore SOURCES ${CMAKE_CURRENT_LIST_DIR}/country_list_restore.cpp
              LIBS tessarch_rules)
