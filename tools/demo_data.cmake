# The demo data folder: every file under demo/data/ except loose/, and the
# demo sounds and textures, are packed into the resources folder's data/demo.dat; the files of demo/data/loose/ are
# copied beside it, where they take precedence over the archives, and the
# logo pictures of demo/logos/ are made there as loose files (the logo screens
# test that their files exist); music.ini and the help book's help.txt go to
# the resources folder itself.
set(demo_data_src ${PROJECT_SOURCE_DIR}/demo/data)
set(demo_data_dir ${CMAKE_BINARY_DIR}/resources/data)
file(GLOB_RECURSE demo_data_files CONFIGURE_DEPENDS ${demo_data_src}/*)
file(GLOB demo_loose_files CONFIGURE_DEPENDS ${demo_data_src}/loose/*)
set(demo_packed)
foreach(f ${demo_data_files})
  file(RELATIVE_PATH rel ${demo_data_src} ${f})
  # The shared descriptor is packed as written below, with the screen's
  # pictures added.
  if(NOT rel MATCHES "^loose/" AND NOT rel STREQUAL "resources.ini")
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
# Music (".ogg") streams from data/ itself: it goes there as loose files,
# where the resource cache finds it too; the other sounds are packed.
# The lobby's "./data/new_turn.wav" is played by file name: loose as well.
set(demo_music_names ${demo_sounds_names})
list(FILTER demo_music_names INCLUDE REGEX "[.]ogg$|^new_turn[.]wav$")
set(demo_packed_sounds_names ${demo_sounds_names})
list(FILTER demo_packed_sounds_names EXCLUDE REGEX "[.]ogg$|^new_turn[.]wav$")
demo_generated(textures mktex)
# The faces the demo's words are drawn from: DejaVu Sans for the fonts and
# its bold cut for the button labels (Debian's fonts-dejavu-core, installed by
# scripts/install-deps.sh).
find_file(TESSARCH_DEMO_FACE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu
          PATH_SUFFIXES truetype/dejavu)
find_file(TESSARCH_DEMO_LABEL_FACE DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu
          PATH_SUFFIXES truetype/dejavu)
if(NOT TESSARCH_DEMO_FACE OR NOT TESSARCH_DEMO_LABEL_FACE)
  message(FATAL_ERROR "the demo data needs DejaVuSans.ttf and DejaVuSans-Bold.ttf: "
                      "install fonts-dejavu-core (scripts/install-deps.sh)")
endif()
# The system fonts: `tessarch-tool mkfont SIZE OUT.fnt FACE` writes the font
# rasterised from the face and, beside it, the glyph atlas its id names
# (systemfont<SIZE>.tga).
set(demo_fonts_dir ${CMAKE_BINARY_DIR}/demo_fonts)
set(demo_fonts)
set(demo_fonts_names)
foreach(size 10 13 16 18 22 24)
  set(fnt systemfont${size}.fnt)
  set(tga systemfont${size}.tga)
  add_custom_command(
    OUTPUT ${demo_fonts_dir}/${fnt} ${demo_fonts_dir}/${tga}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_fonts_dir}
    COMMAND tessarch-tool mkfont ${size} ${demo_fonts_dir}/${fnt} ${TESSARCH_DEMO_FACE}
    DEPENDS tessarch-tool ${TESSARCH_DEMO_FACE}
    VERBATIM)
  list(APPEND demo_fonts ${demo_fonts_dir}/${fnt} ${demo_fonts_dir}/${tga})
  list(APPEND demo_fonts_names ${fnt} ${tga})
endforeach()
# A picture <dir>/<name> made by `tessarch-tool mktex` from a description.
function(demo_picture description dir name)
  add_custom_command(
    OUTPUT ${dir}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND tessarch-tool mktex ${description} ${dir}/${name}
    DEPENDS ${description} tessarch-tool
    VERBATIM)
endfunction()
# Interface images: each line of demo/interface.txt (name, width, height,
# colour AARRGGBB, then optionally a rim colour and the sides it runs along,
# some of "l", "r", "t" and "b", all four if not given) becomes a picture made
# by `tessarch-tool mktex` from a description written at configure time, packed
# with the rest: the rim colour filled, the colour inset by the rim's width
# (2 pixels, 1 on pictures under 48 pixels both ways) on the sides given, so that
# frame pieces stacked top to bottom join without a line between them. All of
# them, with the labelled buttons below, are made by one run of the tool over a
# list: a run per picture costs far more in starting the tool than in drawing.
set(demo_interface_list ${PROJECT_SOURCE_DIR}/demo/interface.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${demo_interface_list})
set(demo_interface_dir ${CMAKE_BINARY_DIR}/demo_interface)
set(demo_interface_src ${CMAKE_BINARY_DIR}/demo_interface_src)
set(demo_interface)
set(demo_interface_names)
set(demo_interface_descs)
set(demo_interface_jobs "")
include(${CMAKE_CURRENT_LIST_DIR}/demo_interface_line.cmake)
file(STRINGS ${demo_interface_list} demo_interface_lines REGEX "^[^#]")
# Words and fields drawn over some of them (demo/interface_texts.txt: the
# captions and input boxes of the dialogs that draw none themselves).
set(demo_interface_texts_list ${PROJECT_SOURCE_DIR}/demo/interface_texts.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${demo_interface_texts_list})
file(STRINGS ${demo_interface_texts_list} demo_interface_text_lines REGEX "^[^#]")
set(demo_interface_drawn)
foreach(line ${demo_interface_text_lines})
  demo_interface_drawing("${line}" name instruction)
  if(NOT name)
    message(FATAL_ERROR "demo/interface_texts.txt: ${instruction}")
  endif()
  list(APPEND demo_interface_drawn ${name})
  string(MAKE_C_IDENTIFIER "${name}" id)
  string(APPEND demo_interface_drawing_${id} "${instruction}\n")
endforeach()
foreach(line ${demo_interface_lines})
  demo_interface_description("${line}" name content)
  if(NOT name)
    message(FATAL_ERROR "demo/interface.txt: ${content}")
  endif()
  string(MAKE_C_IDENTIFIER "${name}" id)
  if(DEFINED demo_interface_drawing_${id})
    string(APPEND content "font ${TESSARCH_DEMO_FACE}\n${demo_interface_drawing_${id}}")
    list(REMOVE_ITEM demo_interface_drawn ${name})
  endif()
  set(desc ${demo_interface_src}/${name}.txt)
  file(CONFIGURE OUTPUT ${desc} CONTENT "${content}" @ONLY)
  string(APPEND demo_interface_jobs "${desc}\t${demo_interface_dir}/${name}\n")
  list(APPEND demo_interface_descs ${desc})
  list(APPEND demo_interface ${demo_interface_dir}/${name})
  list(APPEND demo_interface_names ${name})
endforeach()
if(demo_interface_drawn)
  message(FATAL_ERROR "demo/interface_texts.txt draws on pictures demo/interface.txt "
                      "does not make: ${demo_interface_drawn}")
endif()
# Labelled buttons: a line of demo/local/buttons.txt whose pictures are named
# <key>_normal.tga, <key>_hover.tga, <key>_pressed.tga, <key>_disabled.tga
# and <key>_focused.tga gets them made at its size with the key's text of
# demo/local/misc.txt drawn on them, one colour scheme per state.
set(demo_buttons_list ${PROJECT_SOURCE_DIR}/demo/local/buttons.txt)
set(demo_texts_list ${PROJECT_SOURCE_DIR}/demo/local/misc.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${demo_buttons_list}
                                                               ${demo_texts_list})
file(STRINGS ${demo_buttons_list} demo_button_lines REGEX "^[A-Za-z0-9_]+ .*_normal[.]tga")
# State, face colour, rim colour, label colour (AARRGGBB): the faces of the
# unlabelled buttons of demo/interface.txt.
set(demo_button_states
    "normal FF34507A FF8AA4CC FFFFFFFF" "hover FF46689C FFC8D8F0 FFFFFFFF"
    "pressed FF22344E FF5A7098 FFE0E0E0" "disabled FF3C3C3C FF6A6A6A FF9A9A9A"
    "focused FF34507A FFFFD040 FFFFF0A0")
foreach(line ${demo_button_lines})
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 key)
  list(GET fields 5 normal)
  if(NOT normal STREQUAL "${key}_normal.tga")
    continue()
  endif()
  list(GET fields 3 width)
  list(GET fields 4 height)
  file(STRINGS ${demo_texts_list} text_line REGEX "^${key} \"")
  if(NOT text_line MATCHES "^${key} \"([^\"]+)\"")
    message(FATAL_ERROR "demo/local/misc.txt: no text for the labelled button '${key}'")
  endif()
  set(label "${CMAKE_MATCH_1}")
  math(EXPR pixels "${height} / 2 - 1")
  if(pixels GREATER 15)
    set(pixels 15)
  endif()
  math(EXPR inner_width "${width} - 2")
  math(EXPR inner_height "${height} - 2")
  foreach(state_line ${demo_button_states})
    string(REPLACE " " ";" state_fields "${state_line}")
    list(GET state_fields 0 state)
    list(GET state_fields 1 face)
    list(GET state_fields 2 rim)
    list(GET state_fields 3 ink)
    set(name ${key}_${state}.tga)
    set(desc ${demo_interface_src}/${name}.txt)
    file(CONFIGURE OUTPUT ${desc} CONTENT "font ${TESSARCH_DEMO_LABEL_FACE}
size ${width} ${height}
fill ${rim}
rect 1 1 ${inner_width} ${inner_height} ${face}
label ${pixels} ${ink} ${label}
" @ONLY)
    string(APPEND demo_interface_jobs "${desc}\t${demo_interface_dir}/${name}\n")
    list(APPEND demo_interface_descs ${desc})
    list(APPEND demo_interface ${demo_interface_dir}/${name})
    list(APPEND demo_interface_names ${name})
  endforeach()
endforeach()
set(demo_interface_jobs_file ${demo_interface_src}/pictures.list)
# The tests read the pictures' descriptions for the words drawn on them.
set(TESSARCH_DEMO_PICTURES_LIST ${demo_interface_jobs_file} CACHE INTERNAL
    "each interface picture's description and the picture, a line each")
file(CONFIGURE OUTPUT ${demo_interface_jobs_file} CONTENT "${demo_interface_jobs}" @ONLY)
add_custom_command(
  OUTPUT ${demo_interface}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_interface_dir}
  COMMAND tessarch-tool mktex --list ${demo_interface_jobs_file}
  DEPENDS ${demo_interface_jobs_file} ${demo_interface_descs} tessarch-tool
          ${TESSARCH_DEMO_FACE} ${TESSARCH_DEMO_LABEL_FACE}
  COMMENT "Demo interface pictures (demo/interface.txt and the labelled buttons)"
  VERBATIM)
# Models: each demo/models/<model>.txt names on its "names" lines the mesh
# files it stands for; `tessarch-tool mkmesh` writes them with their ".ini"
# descriptors into <build>/demo_models, packed with the rest. A description
# may read another ("base"), so each depends on them all.
set(demo_models_dir ${CMAKE_BINARY_DIR}/demo_models)
set(demo_models)
set(demo_models_names)
file(GLOB demo_model_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/models/*.txt)
foreach(src ${demo_model_sources})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
  file(STRINGS ${src} name_lines REGEX "^names[ \t]")
  set(outputs)
  foreach(line ${name_lines})
    string(REGEX REPLACE "^names[ \t]+" "" line "${line}")
    string(REGEX REPLACE "[ \t]+" ";" names "${line}")
    foreach(name ${names})
      list(APPEND outputs ${demo_models_dir}/${name} ${demo_models_dir}/${name}.ini)
      list(APPEND demo_models_names ${name} ${name}.ini)
    endforeach()
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_models_dir}
    COMMAND tessarch-tool mkmesh ${src} ${demo_models_dir}
    DEPENDS ${demo_model_sources} tessarch-tool
    VERBATIM)
  list(APPEND demo_models ${outputs})
endforeach()
# The pictures the screen shows at their own size: the interface pictures
# above, the fonts' glyph atlases, the logo screens and these of
# demo/textures/ (the sliders, the choices, the check boxes, the mini map's
# frame and the cursors). `tessarch-tool screentex` writes the shared
# descriptor "resources.ini", demo/data/resources.ini with a section per
# picture giving it the texture type that keeps its size at every texture
# detail: the words and labels stay crisp at a low detail, which scales only
# the 3D scene's textures down.
set(demo_screen_textures 8200.tga 8201.tga 8310.tga 8311.tga Checker_empty.tga
    Checker_enabled.tga mini_map_background.tga)
foreach(name ${demo_textures_names})
  if(name MATCHES "^cursor_")
    list(APPEND demo_screen_textures ${name})
  endif()
endforeach()
foreach(name ${demo_screen_textures})
  if(NOT name IN_LIST demo_textures_names)
    message(FATAL_ERROR "tools/demo_data.cmake: ${name} is not a picture of demo/textures/")
  endif()
endforeach()
set(demo_screen_pictures ${demo_interface_names} ${demo_screen_textures})
foreach(name ${demo_fonts_names})
  if(name MATCHES "[.]tga$")
    list(APPEND demo_screen_pictures ${name})
  endif()
endforeach()
file(GLOB demo_logo_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/logos/*.txt)
foreach(src ${demo_logo_sources})
  get_filename_component(name ${src} NAME)
  string(REGEX REPLACE "[.]txt$" "" name ${name})
  list(APPEND demo_screen_pictures ${name})
endforeach()
set(demo_descriptors_dir ${CMAKE_BINARY_DIR}/demo_descriptors)
set(demo_screen_list ${demo_descriptors_dir}/screen-pictures.txt)
list(JOIN demo_screen_pictures "\n" demo_screen_lines)
file(CONFIGURE OUTPUT ${demo_screen_list} CONTENT "${demo_screen_lines}\n" @ONLY)
add_custom_command(
  OUTPUT ${demo_descriptors_dir}/resources.ini
  COMMAND tessarch-tool screentex ${demo_data_src}/resources.ini ${demo_screen_list}
          ${demo_descriptors_dir}/resources.ini
  DEPENDS ${demo_data_src}/resources.ini ${demo_screen_list} tessarch-tool
  COMMENT "Demo descriptor resources.ini (the screen's pictures keep their size)"
  VERBATIM)
set(demo_dat ${demo_data_dir}/demo.dat)
add_custom_command(
  OUTPUT ${demo_dat}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_data_dir}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${demo_dat}
  COMMAND tessarch-tool dat create ${demo_dat} ${demo_data_src} ${demo_packed}
  COMMAND tessarch-tool dat add ${demo_dat} ${CMAKE_BINARY_DIR}/demo_sounds ${demo_packed_sounds_names}
  COMMAND tessarch-tool dat add ${demo_dat} ${CMAKE_BINARY_DIR}/demo_textures ${demo_textures_names}
  COMMAND tessarch-tool dat add ${demo_dat} ${demo_fonts_dir} ${demo_fonts_names}
  COMMAND tessarch-tool dat add ${demo_dat} ${demo_interface_dir} ${demo_interface_names}
  COMMAND tessarch-tool dat add ${demo_dat} ${demo_models_dir} ${demo_models_names}
  COMMAND tessarch-tool dat add ${demo_dat} ${demo_descriptors_dir} resources.ini
  DEPENDS ${demo_data_files} ${demo_sounds} ${demo_textures} ${demo_fonts} ${demo_interface}
          ${demo_models} ${demo_descriptors_dir}/resources.ini
          tessarch-tool
  COMMENT "Demo archive data/demo.dat"
  VERBATIM)
# Placeholders for every resource the effects load that demo.dat lacks
# (`tessarch-tool effectassets`), packed into data/effects.dat.
set(demo_effects_dir ${CMAKE_BINARY_DIR}/demo_effects)
set(demo_effects_dat ${demo_data_dir}/effects.dat)
add_custom_command(
  OUTPUT ${demo_effects_dat}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${demo_effects_dir}
  COMMAND tessarch-tool effectassets ${demo_effects_dir} ${demo_dat}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${demo_effects_dat}
  COMMAND tessarch-tool dat create ${demo_effects_dat} ${demo_effects_dir}
  DEPENDS ${demo_dat} tessarch-tool
  COMMENT "Effect placeholders data/effects.dat"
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
foreach(name ${demo_music_names})
  add_custom_command(
    OUTPUT ${demo_data_dir}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_data_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/demo_sounds/${name} ${demo_data_dir}/${name}
    DEPENDS ${CMAKE_BINARY_DIR}/demo_sounds/${name}
    VERBATIM)
  list(APPEND demo_loose_out ${demo_data_dir}/${name})
endforeach()
foreach(src ${demo_logo_sources})
  get_filename_component(name ${src} NAME)
  string(REGEX REPLACE "[.]txt$" "" name ${name})
  demo_picture(${src} ${demo_data_dir} ${name})
  list(APPEND demo_loose_out ${demo_data_dir}/${name})
endforeach()
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/resources/help.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/demo/help.txt ${CMAKE_BINARY_DIR}/resources/help.txt
  DEPENDS ${PROJECT_SOURCE_DIR}/demo/help.txt
  VERBATIM)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/resources/music.ini
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/demo/music.ini
          ${CMAKE_BINARY_DIR}/resources/music.ini
  DEPENDS ${PROJECT_SOURCE_DIR}/demo/music.ini
  VERBATIM)
# The credits text (CR LF lines), scrambled into the resources folder.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/resources/credits.txt
  COMMAND tessarch-tool secure encode ${PROJECT_SOURCE_DIR}/demo/credits.txt
          ${CMAKE_BINARY_DIR}/resources/credits.txt
  DEPENDS ${PROJECT_SOURCE_DIR}/demo/credits.txt tessarch-tool
  VERBATIM)
# The text and button tables of demo/local/, scrambled into the resources
# folder's local/.
file(GLOB demo_local_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/local/*.txt)
set(demo_local_out)
foreach(src ${demo_local_sources})
  get_filename_component(name ${src} NAME)
  set(out ${CMAKE_BINARY_DIR}/resources/local/${name})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources/local
    COMMAND tessarch-tool secure encode ${src} ${out}
    DEPENDS ${src} tessarch-tool
    VERBATIM)
  list(APPEND demo_local_out ${out})
endforeach()
add_custom_target(tessarch_demo_data ALL
  DEPENDS ${demo_dat} ${demo_effects_dat} ${demo_loose_out} ${demo_local_out} ${CMAKE_BINARY_DIR}/resources/music.ini
          ${CMAKE_BINARY_DIR}/resources/help.txt ${CMAKE_BINARY_DIR}/resources/credits.txt)
