tessarch_bench(tessarch_bench_ui_listfill SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_listfill.cpp LIBS tessarch_ui)
target_include_directories(tessarch_bench_ui_listfill PRIVATE ${PROJECT_SOURCE_DIR})
