tessarch_bench(tessarch_bench_ui_markup SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_markup.cpp LIBS tessarch_ui)
target_include_directories(tessarch_bench_ui_markup PRIVATE ${PROJECT_SOURCE_DIR})
