tessarch_fuzz(map_container SOURCES ${CMAKE_CURRENT_LIST_DIR}/map_container.cpp
  LIBS tessarch_scene tessarch_testsupport)
