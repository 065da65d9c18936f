# The demo maps: every plain-text description in demo/maps/ becomes a ".map"
# file in the resources folder's maps/.
file(GLOB demo_map_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/maps/*.txt)
set(demo_maps_dir ${CMAKE_BINARY_DIR}/resources/maps)
set(demo_maps)
foreach(src ${demo_map_sources})
  get_filename_component(name ${src} NAME_WE)
  set(out ${demo_maps_dir}/${name}.map)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_maps_dir}
    COMMAND tessarch-tool mkmap ${src} ${out}
    DEPENDS ${src} tessarch-tool
    COMMENT "Demo map ${name}.map"
    VERBATIM)
  list(APPEND demo_maps ${out})
endforeach()
add_custom_target(tessarch_demo_maps ALL DEPENDS ${demo_maps})
