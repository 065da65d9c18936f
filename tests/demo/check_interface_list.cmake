# The lines of demo/interface.txt each make a picture description, and the
# line format's cases make the descriptions they should; the same for the
# words and fields drawn over them (cmake -P, given LIST, TEXTS and
# LINE_SCRIPT).
cmake_minimum_required(VERSION 3.20)
include(${LINE_SCRIPT})
set(failures 0)
macro(fail why)
  message(SEND_ERROR "${why}")
  math(EXPR failures "${failures} + 1")
endmacro()
# The cases of ${cases} ("LINE|WHAT IT MAKES", or "LINE|ERROR" for a line the
# format refuses) through a line parser (LINE NAME_VAR RESULT_VAR).
macro(check_cases parser)
  foreach(case ${cases})
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 line)
    list(GET parts 1 expected)
    string(REPLACE "\\n" "\n" expected "${expected}")
    cmake_language(CALL ${parser} "${line}" name made)
    if(expected STREQUAL "ERROR")
      if(name)
        fail("'${line}' was taken: ${made}")
      endif()
    elseif(NOT name OR NOT made STREQUAL expected)
      fail("'${line}' made '${made}', not '${expected}'")
    endif()
  endforeach()
endmacro()

# The format's cases: a line and the description it makes, or "ERROR" for a
# line it refuses.
set(cases
    "a.tga 40 30 FF102030|size 40 30\nfill FF102030\n"
    "b.tga 100 60 FF263246 FF6F84A3|size 100 60\nfill FF6F84A3\nrect 2 2 96 56 FF263246\n"
    "c.tga 20 20 FF121820 FF8AA4CC|size 20 20\nfill FF8AA4CC\nrect 1 1 18 18 FF121820\n"
    "d.tga 440 50 FF263246 FF6F84A3 lr|size 440 50\nfill FF6F84A3\nrect 2 0 436 50 FF263246\n"
    "e.tga 256 64 FF263246 FF6F84A3 lrt|size 256 64\nfill FF6F84A3\nrect 2 2 252 62 FF263246\n"
    "f.tga 256 80 FF263246 FF6F84A3 lrb|size 256 80\nfill FF6F84A3\nrect 2 0 252 78 FF263246\n"
    "n.tga 256 16 FF1E2632 FF6F84A3 lr|size 256 16\nfill FF6F84A3\nrect 2 0 252 16 FF1E2632\n"
    "g.tga 40 30|ERROR" "h.tga 40 30 red|ERROR" "i.tga 40 x FF102030|ERROR"
    "j.tga 40 30 FF102030 FF|ERROR" "k.tga 40 30 FF102030 FF203040 lz|ERROR"
    "l.tga 2 2 FF102030 FF203040|ERROR" "m.tga 40 30 FF102030 FF203040 lr extra|ERROR")
check_cases(demo_interface_description)

# Every line of the list, each name once; a line with a rim fills the rim
# colour and insets its own colour.
file(STRINGS ${LIST} lines REGEX "^[^#]")
set(names)
set(rims 0)
foreach(line ${lines})
  demo_interface_description("${line}" name content)
  if(NOT name)
    fail("demo/interface.txt: ${content}")
    continue()
  endif()
  if(name IN_LIST names)
    fail("demo/interface.txt names ${name} twice")
  endif()
  list(APPEND names ${name})
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields count)
  if(count GREATER 4)
    math(EXPR rims "${rims} + 1")
    list(GET fields 3 colour)
    list(GET fields 4 rim)
    if(NOT content MATCHES "\nfill ${rim}\nrect [0-9]+ [0-9]+ [0-9]+ [0-9]+ ${colour}\n$")
      fail("${name}: '${content}' draws no rim")
    endif()
  endif()
endforeach()
if(rims EQUAL 0)
  fail("demo/interface.txt gives no picture a rim")
endif()

# The words and fields drawn over pictures (TEXTS): a line and the
# instruction it makes, or "ERROR"; every line of the list names a picture of
# the list above.
set(cases
    "a.tga text 40 69 13 FF1A2230 Alias (your login)|text 40 69 13 FF1A2230 Alias (your login)"
    "a.tga   rect 216 56 164 26 FF6F84A3|rect 216 56 164 26 FF6F84A3"
    "a.tga text 40 69 13 FF1A2230|ERROR" "a.tga rect 1 2 3 FF000000|ERROR"
    "a.tga label 13 FF000000 Words|ERROR" "a.tga text 4 5 13 red Words|ERROR")
check_cases(demo_interface_drawing)
file(STRINGS ${TEXTS} lines REGEX "^[^#]")
foreach(line ${lines})
  demo_interface_drawing("${line}" name instruction)
  if(NOT name)
    fail("demo/interface_texts.txt: ${instruction}")
  elseif(NOT name IN_LIST names)
    fail("demo/interface_texts.txt draws on ${name}, which demo/interface.txt does not make")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failure(s)")
endif()
