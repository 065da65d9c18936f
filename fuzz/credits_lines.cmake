tessarch_fuzz(credits_lines SOURCES ${CMAKE_CURRENT_LIST_DIR}/credits_lines.cpp LIBS tessarch_frontend)
target_include_directories(credits_lines PRIVATE ${PROJECT_SOURCE_DIR})
