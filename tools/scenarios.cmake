# The demo scripts: every plain-text script demo/scenarios/<path>.txt is
# checked and written as the scrambled container <path> in the resources
# folder's scenarios/ (scenarios at the top, training in train/, deathmatch
# maps in net/, missions and their steps in campaign/). Tutorial and
# objectives scripts (<scenario>.msc.txt) are checked by mkmob instead.
set(demo_scenarios_src ${PROJECT_SOURCE_DIR}/demo/scenarios)
file(GLOB_RECURSE demo_scenario_sources CONFIGURE_DEPENDS ${demo_scenarios_src}/*.txt)
set(demo_scenarios_dir ${CMAKE_BINARY_DIR}/resources/scenarios)
set(demo_scenarios)
foreach(src ${demo_scenario_sources})
  file(RELATIVE_PATH rel ${demo_scenarios_src} ${src})
  string(REGEX REPLACE "[.]txt$" "" rel ${rel})
  set(out ${demo_scenarios_dir}/${rel})
  get_filename_component(out_dir ${out} DIRECTORY)
  set(writer mkscript)
  if(rel MATCHES "[.]msc$")
    set(writer mkmob)
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND tessarch-tool ${writer} ${src} ${out}
    DEPENDS ${src} tessarch-tool
    COMMENT "Demo script scenarios/${rel}"
    VERBATIM)
  list(APPEND demo_scenarios ${out})
endforeach()
add_custom_target(tessarch_demo_scenarios ALL DEPENDS ${demo_scenarios})
