tessarch_fuzz(dxt_blocks SOURCES ${CMAKE_CURRENT_LIST_DIR}/dxt_blocks.cpp LIBS tessarch_dx8)
