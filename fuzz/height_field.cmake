tessarch_fuzz(height_field SOURCES ${CMAKE_CURRENT_LIST_DIR}/height_field.cpp LIBS tessarch_scene)
