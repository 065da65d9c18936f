tessarch_fuzz(text_tokens SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_tokens.cpp LIBS tessarch_rules)
