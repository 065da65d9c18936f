if(TARGET tessarch_tools)
  tessarch_fuzz(ai_block_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai_block_load.cpp
                LIBS tessarch_ai tessarch_tools)
endif()
