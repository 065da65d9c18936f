# The demo data folder: every file under demo/data/ except loose/, and the
# demo sounds and textures, are packed into the resources folder's data/demo.dat; the files of demo/data/loose/ are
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
# The demo sounds: demo/sounds/<name>.txt becomes <name> (".wav" or ".ogg"),
# packed with the rest.
file(GLOB demo_sound_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/sounds/*.txt)
set(demo_sounds_dir ${CMAKE_BINARY_DIR}/demo_sounds)
set(demo_sounds)
set(demo_sound_names)
foreach(src ${demo_sound_sources})
  get_filename_component(name ${src} NAME)
  string(REGEX REPLACE "[.]txt$" "" name ${name})
  add_custom_command(
    OUTPUT ${demo_sounds_dir}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_sounds_dir}
    COMMAND tessarch-tool mksound ${src} ${demo_sounds_dir}/${name}
    DEPENDS ${src} tessarch-tool
    VERBATIM)
  list(APPEND demo_sounds ${demo_sounds_dir}/${name})
  list(APPEND demo_sound_names ${name})
endforeach()
# The demo textures: demo/textures/<name>.txt becomes <name> (".tga",
# ".bmp" or ".dds"), packed with the rest.
file(GLOB demo_texture_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/textures/*.txt)
set(demo_textures_dir ${CMAKE_BINARY_DIR}/demo_textures)
set(demo_textures)
set(demo_texture_names)
foreach(src ${demo_texture_sources})
  get_filename_component(name ${src} NAME)
  string(REGEX REPLACE "[.]txt$" "" name ${name})
  add_custom_command(
    OUTPUT ${demo_textures_dir}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_textures_dir}
    COMMAND tessarch-tool mktex ${src} ${demo_textures_dir}/${name}
    DEPENDS ${src} tessarch-tool
    VERBATIM)
  list(APPEND demo_textures ${demo_textures_dir}/${name})
  list(APPEND demo_texture_names ${name})
endforeach()
set(demo_dat ${demo_data_dir}/demo.dat)
add_custom_command(
  OUTPUT ${demo_dat}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_data_dir}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${demo_dat}
  COMMAND tessarch-tool dat create ${demo_dat} ${demo_data_src} ${demo_packed}
  COMMAND tessarch-tool dat add ${demo_dat} ${demo_sounds_dir} ${demo_sound_names}
  COMMAND tessarch-tool dat add ${demo_dat} ${demo_textures_dir} ${demo_texture_names}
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
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/resources/music.ini
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/demo/music.ini
          ${CMAKE_BINARY_DIR}/resources/music.ini
  DEPENDS ${PROJECT_SOURCE_DIR}/demo/music.ini
  VERBATIM)
add_custom_target(tessarch_demo_data ALL
  DEPENDS ${demo_dat} ${demo_loose_out} ${CMAKE_BINARY_DIR}/resources/music.ini)
