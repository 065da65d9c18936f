if(TARGET tessarch_tools)
  tessarch_fuzz(ai2_block_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai2_block_load.cpp
                LIBS tessarch_ai2 tessarch_tools)
endif()
