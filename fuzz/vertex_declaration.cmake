tessarch_fuzz(vertex_declaration SOURCES ${CMAKE_CURRENT_LIST_DIR}/vertex_declaration.cpp
  LIBS tessarch_dx8)
