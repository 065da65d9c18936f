tessarch_fuzz(mission_state SOURCES ${CMAKE_CURRENT_LIST_DIR}/mission_state.cpp
              LIBS tessarch_frontend)
