# The demo data folder: every file under demo/data/ except loose/, and the
# demo sounds and textures, are packed into the resources folder's data/demo.dat; the files of demo/data/loose/ are
# copied beside it, where they take precedence over the archives, and the
# logo pictures of demo/logos/ are made there as loose files (the logo screens
# test that their files exist); music.ini goes to the resources folder itself.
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
# Generated demo files: demo/<kind>/<name>.txt becomes <name> in
# <build>/demo_<kind> by `tessarch-tool <command>`, packed with the rest;
# sets demo_<kind> (the files) and demo_<kind>_names.
function(demo_generated kind command)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/${kind}/*.txt)
  set(dir ${CMAKE_BINARY_DIR}/demo_${kind})
  set(files)
  set(names)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME)
    string(REGEX REPLACE "[.]txt$" "" name ${name})
    add_custom_command(
      OUTPUT ${dir}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND tessarch-tool ${command} ${src} ${dir}/${name}
      DEPENDS ${src} tessarch-tool
      VERBATIM)
    list(APPEND files ${dir}/${name})
    list(APPEND names ${name})
  endforeach()
  set(demo_${kind} ${files} PARENT_SCOPE)
  set(demo_${kind}_names ${names} PARENT_SCOPE)
endfunction()
# Sounds (".wav" or ".ogg") and textures (".tga", ".bmp" or ".dds").
demo_generated(sounds mksound)
demo_generated(textures mktex)
set(demo_dat ${demo_data_dir}/demo.dat)
add_custom_command(
  OUTPUT ${demo_dat}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_data_dir}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${demo_dat}
  COMMAND tessarch-tool dat create ${demo_dat} ${demo_data_src} ${demo_packed}
  COMMAND tessarch-tool dat add ${demo_dat} ${CMAKE_BINARY_DIR}/demo_sounds ${demo_sounds_names}
  COMMAND tessarch-tool dat add ${demo_dat} ${CMAKE_BINARY_DIR}/demo_textures ${demo_textures_names}
  DEPENDS ${demo_data_files} ${demo_sounds} ${demo_textures} tessarch-tool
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
file(GLOB demo_logo_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/logos/*.txt)
foreach(src ${demo_logo_sources})
  get_filename_component(name ${src} NAME)
  string(REGEX REPLACE "[.]txt$" "" name ${name})
  add_custom_command(
    OUTPUT ${demo_data_dir}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_data_dir}
    COMMAND tessarch-tool mktex ${src} ${demo_data_dir}/${name}
    DEPENDS ${src} tessarch-tool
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
