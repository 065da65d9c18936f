tessarch_fuzz(buffer_chunks SOURCES ${CMAKE_CURRENT_LIST_DIR}/buffer_chunks.cpp
  LIBS tessarch_engine tessarch_testsupport)
