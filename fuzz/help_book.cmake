tessarch_fuzz(help_book SOURCES ${CMAKE_CURRENT_LIST_DIR}/help_book.cpp LIBS tessarch_frontend)
target_include_directories(help_book PRIVATE ${PROJECT_SOURCE_DIR})
