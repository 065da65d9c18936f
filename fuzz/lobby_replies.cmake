tessarch_fuzz(lobby_replies SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_replies.cpp LIBS tessarch_online)
