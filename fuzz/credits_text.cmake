tessarch_fuzz(credits_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/credits_text.cpp
              LIBS tessarch_platform)
