tessarch_fuzz(online_store_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_store_files.cpp LIBS tessarch_online)
