tessarch_fuzz(effect_request SOURCES ${CMAKE_CURRENT_LIST_DIR}/effect_request.cpp LIBS tessarch_effects)
