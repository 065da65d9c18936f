tessarch_bench(tessarch_bench_ui_textwrap SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_textwrap.cpp LIBS tessarch_ui)
target_include_directories(tessarch_bench_ui_textwrap PRIVATE ${PROJECT_SOURCE_DIR})
