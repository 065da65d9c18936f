tessarch_fuzz(online_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_records.cpp LIBS tessarch_online)
