tessarch_fuzz(country_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/country_table.cpp
              LIBS tessarch_frontend)
target_include_directories(country_table PRIVATE ${PROJECT_SOURCE_DIR})
