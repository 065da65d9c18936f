# Shared build settings and helpers for the per-subsystem libraries, tests,
# benchmarks and fuzz targets.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# The OpenGL extension entry points are declared for every file: a file that
# wants them must not depend on being the first to include the GL headers.
add_compile_definitions(GL_GLEXT_PROTOTYPES=1)
if(TESSARCH_WERROR)
  add_compile_options(-Werror)
endif()
# The test command's builds compile each target in batches: a batch parses the
# shared headers once for its sixteen sources. A source that cannot share its
# batch sets SKIP_UNITY_BUILD_INCLUSION and says why.
if(TESSARCH_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()
# Programs load only the shared libraries they use: the platform's media
# libraries pull in over a hundred, which every test process would load.
add_link_options(LINKER:--as-needed)

# ccache as the compiler launcher when it is installed, unless the caller
# names a launcher. The base folder is the checkout, so a clone in another
# folder hits what earlier builds cached; the debug prefix map keeps the
# checkout's path out of the objects' debug info (and so out of the hash).
if(TESSARCH_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(TESSARCH_CCACHE_PROGRAM ccache)
  if(TESSARCH_CCACHE_PROGRAM)
    set(ccache_env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR})
    # Precompiled headers: ccache caches their users only when it may ignore
    # the header's time stamps and the macros defined for it.
    if(TESSARCH_PCH)
      list(APPEND ccache_env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime)
    endif()
    set(ccache_launcher ${CMAKE_COMMAND} -E env ${ccache_env} ${TESSARCH_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ccache_launcher})
    add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
  endif()
endif()

# TESSARCH_FUZZ builds on the AddressSanitizer build: the libraries carry the
# fuzzer's coverage hooks (-fsanitize=fuzzer-no-link), and only the fuzz
# executables link libFuzzer, so the tests run from the same objects.
if(TESSARCH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TESSARCH_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  set(TESSARCH_SANITIZE ON)
endif()
if(TESSARCH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TESSARCH_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# tessarch_threads_tests: every test executable labelled "threads", which is
# all that the ThreadSanitizer build needs to make.
add_custom_target(tessarch_threads_tests)
# tessarch_soak_tests: every test executable labelled "soak", run by the
# optimised build rather than under the sanitizers.
add_custom_target(tessarch_soak_tests)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenGL REQUIRED)
find_package(X11 REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(ALUT REQUIRED IMPORTED_TARGET freealut)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)

# tessarch_library(<dir> [LINKS <targets>...])
# One static library per subsystem directory under src/, built from every
# .cpp file in it. The source folder is the include root: headers are
# included as "platform/logging.h", "rules/stream.h" and so on.
function(tessarch_library dir)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  add_library(tessarch_${dir} STATIC ${srcs})
  if(TESSARCH_FUZZ)
    target_compile_options(tessarch_${dir} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  target_include_directories(tessarch_${dir} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tessarch_${dir} PUBLIC ${ARG_LINKS})
endfunction()

# tessarch_test_pch(<target>)
# Precompiles GoogleTest and the standard headers most tests include; every
# source of the target sees them as if included first.
function(tessarch_test_pch target)
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <cstdint> <cstring> <filesystem> <fstream> <functional> <map>
    <memory> <set> <sstream> <string> <unordered_map> <vector>)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # No time stamp in the header: ccache can then cache its users.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# tessarch_test(<name> LIBS <targets>... [SOURCES <files>...] [LABELS <labels>...]
#               [LABEL_RULES <regex>=<label>[,<label>...]...] [SERIAL_REGEX <regex>])
# A GoogleTest executable registered with CTest. Without SOURCES it takes
# every .cpp file of the calling folder. LABELS label every test; a test whose
# name matches a LABEL_RULES regex gets that rule's labels instead. Tests
# whose names match SERIAL_REGEX need the shared display to themselves (the
# keyboard focus, the pointer, the front buffer, the full screen): they run
# alone, so that no other test's window takes the focus, lies under the
# pointer or over the window, or sees the screen change.
function(tessarch_test name)
  cmake_parse_arguments(ARG "" "SERIAL_REGEX" "LIBS;SOURCES;LABELS;LABEL_RULES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(TESSARCH_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  if(TESSARCH_TEST_OPT)
    separate_arguments(test_opt UNIX_COMMAND "${TESSARCH_TEST_OPT}")
    target_compile_options(${name} PRIVATE ${test_opt})
  endif()
  if(TESSARCH_PCH)
    tessarch_test_pch(${name})
  endif()
  # Sound plays through OpenAL Soft's null driver, whoever runs ctest.
  if(NOT TESSARCH_WHOLE_RUNS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null")
  endif()
  # An executable with any test labelled threads is part of the TSan build.
  string(REGEX MATCH "(^|[=,;])threads(,|;|$)" threads "${ARG_LABELS};${ARG_LABEL_RULES}")
  if(threads)
    add_dependencies(tessarch_threads_tests ${name})
  endif()
  string(REGEX MATCH "(^|[=,;])soak(,|;|$)" soak "${ARG_LABELS};${ARG_LABEL_RULES}")
  if(soak)
    add_dependencies(tessarch_soak_tests ${name})
  endif()
  if(TESSARCH_TESTS_ON_DEMAND)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  if(TESSARCH_WHOLE_RUNS)
    # The executable run whole, as a person runs it, instead of one process
    # per test: no test may depend on what another left behind, and the
    # process start (a second under the sanitizers) is paid once. The soak
    # suites are left out: they run in the Release build.
    set(skip "")
    set(whole_labels whole ${ARG_LABELS})
    foreach(rule ${ARG_LABEL_RULES})
      string(REGEX REPLACE "^[^=]*=" "" rule_labels "${rule}")
      if(rule_labels MATCHES "(^|,)soak(,|$)")
        string(REGEX REPLACE "=.*$" "" suite "${rule}")
        string(REGEX REPLACE "^\\^" "" suite "${suite}")
        string(REPLACE "[.]" "." suite "${suite}")
        list(APPEND skip "${suite}*")
      elseif(rule_labels MATCHES "(^|,)gl(,|$)")
        list(APPEND whole_labels gl)
      endif()
    endforeach()
    set(filter "")
    if(skip)
      list(JOIN skip ":" skip)
      set(filter "--gtest_filter=-${skip}")
    endif()
    list(REMOVE_DUPLICATES whole_labels)
    add_test(NAME ${name}.whole COMMAND ${name} ${filter})
    # A whole executable is many tests' worth of time; one that needs the
    # display to itself for some tests has it for all of them.
    set_tests_properties(${name}.whole PROPERTIES LABELS "${whole_labels}" ENVIRONMENT "ALSOFT_DRIVERS=null"
                                                  TIMEOUT 2400)
    if(ARG_SERIAL_REGEX)
      set_tests_properties(${name}.whole PROPERTIES RUN_SERIAL ON)
    endif()
  endif()
  if((ARG_LABELS OR ARG_LABEL_RULES) AND NOT TESSARCH_WHOLE_RUNS)
    # gtest_discover_tests cannot pass a list-valued property; CTest labels
    # the discovered tests from this script, run after the discovery.
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    set(script "if(${name}_TESTS)\n")
    if(ARG_LABELS)
      string(APPEND script
             "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n")
    endif()
    string(APPEND script "  foreach(t \${${name}_TESTS})\n")
    foreach(rule ${ARG_LABEL_RULES})
      string(FIND "${rule}" "=" eq)
      string(SUBSTRING "${rule}" 0 ${eq} regex)
      math(EXPR after "${eq} + 1")
      string(SUBSTRING "${rule}" ${after} -1 rule_labels)
      string(REPLACE "," ";" rule_labels "${rule_labels}")
      string(APPEND script
             "    if(t MATCHES \"${regex}\")\n"
             "      set_tests_properties(\${t} PROPERTIES LABELS \"${rule_labels}\")\n"
             "    endif()\n")
    endforeach()
    string(APPEND script
           "    if(NOT \"${ARG_SERIAL_REGEX}\" STREQUAL \"\" AND t MATCHES \"${ARG_SERIAL_REGEX}\")\n"
           "      set_tests_properties(\${t} PROPERTIES RUN_SERIAL ON)\n"
           "    endif()\n"
           "  endforeach()\n"
           "endif()\n")
    file(WRITE ${labels_file} "${script}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
endfunction()

# tessarch_fuzz(<name> SOURCES <files>... LIBS <targets>...)
# A libFuzzer target; its seed corpus lives in fuzz/corpus/<name>/.
function(tessarch_fuzz name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/quiet_log.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tessarch_platform)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # The checked-in seed corpora: a run by hand only reads them.
  target_compile_definitions(${name} PRIVATE TESSARCH_FUZZ_SEEDS="${PROJECT_SOURCE_DIR}/fuzz/corpus")
  set_property(GLOBAL APPEND PROPERTY TESSARCH_FUZZ_TARGETS ${name})
endfunction()

# tessarch_bench(<name> SOURCES <files>... LIBS <targets>...)
function(tessarch_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
endfunction()
