tessarch_fuzz(story_marks SOURCES ${CMAKE_CURRENT_LIST_DIR}/story_marks.cpp LIBS tessarch_frontend)
target_include_directories(story_marks PRIVATE ${PROJECT_SOURCE_DIR})
