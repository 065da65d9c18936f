tessarch_fuzz(vegetation_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/vegetation_file.cpp LIBS tessarch_scene)
