tessarch_bench(tessarch_bench_particles SOURCES ${CMAKE_CURRENT_LIST_DIR}/particles.cpp LIBS tessarch_effects)
