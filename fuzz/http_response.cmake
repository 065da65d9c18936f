tessarch_fuzz(http_response SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_response.cpp
              LIBS tessarch_platform)
