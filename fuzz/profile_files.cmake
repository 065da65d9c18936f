tessarch_fuzz(profile_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_files.cpp
              LIBS tessarch_frontend)
