# The game's start-up to its first frame against reading and decoding the
# files it reads: the real game on the built resources folder.
if(TARGET tessarch)
  tessarch_bench(tessarch_bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup.cpp LIBS tessarch_engine)
  target_compile_definitions(tessarch_bench_startup PRIVATE
    TESSARCH_BENCH_GAME="$<TARGET_FILE:tessarch>"
    TESSARCH_BENCH_RESOURCES="${CMAKE_BINARY_DIR}/resources")
  add_dependencies(tessarch_bench_startup tessarch)
endif()
