# The demo data folder: every file under demo/data/ except loose/ is packed
# into the resources folder's data/demo.dat; the files of demo/data/loose/ are
# copied beside it, where they take precedence over the archives; music.ini
# goes to the resources folder itself.
set(demo_data_src ${PROJECT_SOURCE_DIR}/demo/data)
set(demo_data_dir ${CMAKE_BINARY_DIR}/resources/data)
file(GLOB_RECURSE demo_data_files CONFIGURE_DEPENDS ${demo_data_src}/*)
file(GLOB demo_loose_files CONFIGURE_DEPENDS ${demo_data_src}/loose/*)
set(demo_packed)
foreach(f ${demo_data_files})
  file(RELATIVE_PATH rel ${demo_data_src} ${f})
  if(NOT rel MATCHES "^loose/")
    list(APPEND demo_packed ${rel})
  endif()
endforeach()
set(demo_dat ${demo_data_dir}/demo.dat)
add_custom_command(
  OUTPUT ${demo_dat}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_data_dir}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${demo_dat}
  COMMAND tessarch-tool dat create ${demo_dat} ${demo_data_src} ${demo_packed}
  DEPENDS ${demo_data_files} tessarch-tool
  COMMENT "Demo archive data/demo.dat"
  VERBATIM)
set(demo_loose_out)
foreach(f ${demo_loose_files})
  get_filename_component(name ${f} NAME)
  add_custom_command(
    OUTPUT ${demo_data_dir}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_data_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${demo_data_dir}/${name}
    DEPENDS ${f}
    VERBATIM)
  list(APPEND demo_loose_out ${demo_data_dir}/${name})
endforeach()
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/resources/music.ini
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/demo/music.ini
          ${CMAKE_BINARY_DIR}/resources/music.ini
  DEPENDS ${PROJECT_SOURCE_DIR}/demo/music.ini
  VERBATIM)
add_custom_target(tessarch_demo_data ALL
  DEPENDS ${demo_dat} ${demo_loose_out} ${CMAKE_BINARY_DIR}/resources/music.ini)
