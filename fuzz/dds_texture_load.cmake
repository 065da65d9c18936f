tessarch_fuzz(dds_texture_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/dds_texture_load.cpp
  LIBS tessarch_dx8)
