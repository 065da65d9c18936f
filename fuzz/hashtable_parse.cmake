tessarch_fuzz(hashtable_parse SOURCES ${CMAKE_CURRENT_LIST_DIR}/hashtable_parse.cpp
              LIBS tessarch_platform)
