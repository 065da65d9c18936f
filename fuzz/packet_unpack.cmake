tessarch_fuzz(packet_unpack SOURCES ${CMAKE_CURRENT_LIST_DIR}/packet_unpack.cpp LIBS tessarch_rules)
