tessarch_fuzz(mesh_chunks SOURCES ${CMAKE_CURRENT_LIST_DIR}/mesh_chunks.cpp
  LIBS tessarch_engine tessarch_scene)
