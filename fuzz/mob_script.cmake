tessarch_fuzz(mob_script SOURCES ${CMAKE_CURRENT_LIST_DIR}/mob_script.cpp LIBS tessarch_frontend)
