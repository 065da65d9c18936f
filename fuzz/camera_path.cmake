tessarch_fuzz(camera_path SOURCES ${CMAKE_CURRENT_LIST_DIR}/camera_path.cpp LIBS tessarch_scene)
