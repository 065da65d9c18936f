tessarch_fuzz(texture_lists SOURCES ${CMAKE_CURRENT_LIST_DIR}/texture_lists.cpp
  LIBS tessarch_engine tessarch_tools tessarch_testsupport)
