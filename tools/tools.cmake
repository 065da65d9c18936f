# tessarch_tools: the data writers (tools/lib), linked by the tests.
# tessarch-tool: the command-line front. Every file in tools/commands/
# registers one subcommand with a Tools::CommandRegistrar (lib/toolcommand.h);
# adding a subcommand means adding a file there, nothing else.
file(GLOB tools_lib_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/lib/*.cpp)
add_library(tessarch_tools STATIC ${tools_lib_srcs})
# The image writer's body: compiled once, outside the unity batches.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/lib/texturewriter.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_include_directories(tessarch_tools PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tessarch_tools PUBLIC tessarch_ai tessarch_ai2 tessarch_rules tessarch_platform tessarch_dx8)
# The TrueType rasteriser of the demo fonts and labels.
find_package(Freetype REQUIRED)
target_link_libraries(tessarch_tools PRIVATE Freetype::Freetype)

file(GLOB tools_command_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/commands/*.cpp)
add_executable(tessarch-tool ${CMAKE_CURRENT_SOURCE_DIR}/tessarch_tool.cpp ${tools_command_srcs})
target_link_libraries(tessarch-tool PRIVATE tessarch_tools)
if(TARGET tessarch_engine)
  target_link_libraries(tessarch_tools PUBLIC tessarch_engine)
endif()
# The 3D part of the maps: the writer uses the reader's names and hex geometry.
if(TARGET tessarch_scene)
  target_link_libraries(tessarch_tools PUBLIC tessarch_scene)
endif()
if(TARGET tessarch_scenescripts)
  target_link_libraries(tessarch_tools PUBLIC tessarch_scenescripts)
endif()
if(TARGET tessarch_effects)
  target_link_libraries(tessarch_tools PUBLIC tessarch_effects)
endif()
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
target_link_libraries(tessarch_tools PUBLIC PkgConfig::VORBISENC)
# The tutorial script reader that mkmob checks with.
if(TARGET tessarch_frontend)
  target_link_libraries(tessarch_tools PUBLIC tessarch_frontend)
endif()
if(TARGET tessarch_online)
  target_link_libraries(tessarch_tools PUBLIC tessarch_online)
endif()
