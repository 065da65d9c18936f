tessarch_fuzz(map_physical SOURCES ${CMAKE_CURRENT_LIST_DIR}/map_physical.cpp
  LIBS tessarch_scene tessarch_testsupport)
