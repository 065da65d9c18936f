tessarch_fuzz(credential_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/credential_file.cpp
              LIBS tessarch_platform)
