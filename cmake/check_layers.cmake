cmake_policy(VERSION 3.20)
# Fails when a source file includes a header of a layer above its own, or
# reaches one through the headers it includes, when a library's header is
# included outside the one module that may see it, or when two modules of
# one folder include each other.
# Usage: cmake -DROOT=<source tree> -P check_layers.cmake
#
# Layers, lowest first: base (the failure vocabulary), paradox (the tables),
# units (what everything needs), then beside each other screen (the
# terminal and the browser) and pdf (the renderer), delivery (ports, CUPS,
# PDF targets; on the renderer), and kalvento (the program, on all of
# them); tools sits on paradox alone. A file's layer is its folder. The
# renderer, the screen and the delivery see no table: they reach no header
# of paradox/, not even through a header of units/.
#
# The tests follow the same layers: a test (*_test.cc) may include what its
# layer may and the test kits of its layer and below (tests/paradox, then
# tests/units, then tests/screen, then tests); a kit may include its own
# layer and the kits below it. Tables in tests are made by the table tool,
# so the kits may include tools/. The renderer's and the delivery's tests
# check them against real calendar runs, so they use the program's kit.
# The headers a file reaches are followed through the production headers;
# a kit is checked on its own, so it is not followed.
# tests/ itself holds the program's kit and its end-to-end tests, which may
# include any layer.
#
# pxlib is seen only by paradox/, libcups only by delivery/cups.cc, cairo,
# fontconfig and libpaper only by the renderer (pdf/), ncurses only by the
# screen (screen/).
set(layers base paradox units screen pdf delivery kalvento tools
    tests/paradox tests/units tests/screen tests tests/faultshim)
set(allowed_base base)
set(allowed_paradox base paradox)
set(allowed_units base paradox units)
set(allowed_screen base units screen)
set(allowed_pdf base units pdf)
set(allowed_delivery base units pdf delivery)
set(allowed_kalvento base paradox units screen pdf delivery kalvento)
set(allowed_tools base paradox tools)
set(allowed_tests/paradox base paradox tools tests/paradox)
set(allowed_tests/units base paradox units tools tests/paradox tests/units)
set(allowed_tests/screen base paradox units screen tools tests/paradox tests/units tests/screen)
set(allowed_tests base paradox units screen pdf delivery kalvento tools
    tests/paradox tests/units tests/screen tests)
set(allowed_tests/faultshim "")
# The test kits that the tests of each layer may include besides.
set(kits_base tests/paradox)
set(kits_paradox tests/paradox)
set(kits_units tests/paradox tests/units)
set(kits_screen tests/paradox tests/units tests/screen)
set(kits_pdf tests/paradox tests/units tests/screen tests)
set(kits_delivery tests/paradox tests/units tests/screen tests)
set(kits_kalvento tests/paradox tests/units tests/screen tests)
set(kits_tools tests/paradox)

# The one place that may include each outside library's headers.
set(library_patterns "<paradox\\.h>" "<cups/" "<(cairo|fontconfig/|paper\\.h)" "<(n?curses|term)\\.h>")
set(library_homes "/paradox/[^/]*$" "/delivery/cups\\.cc$" "/pdf/[^/]*$" "/screen/[^/]*$")

# The project headers that `file` includes directly, named from the root
# ("units/interrupt.h"), in `out`; read once a file.
function(project_includes file out)
  get_property(known GLOBAL PROPERTY "includes_of_${file}" SET)
  if(NOT known)
    set(found "")
    if(EXISTS ${ROOT}/${file})
      file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line ${lines})
        if(line MATCHES "#[ \t]*include[ \t]*\"(([a-z_]+/)+[a-z_0-9]+\\.h)\"")
          list(APPEND found ${CMAKE_MATCH_1})
        endif()
      endforeach()
    endif()
    set_property(GLOBAL PROPERTY "includes_of_${file}" "${found}")
  endif()
  get_property(found GLOBAL PROPERTY "includes_of_${file}")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The headers that `file` reaches through the production headers it
# includes, beyond those it includes directly, as "header<via" pairs (via:
# the header of `file` that leads there), in `out`.
function(reached_headers file out)
  project_includes(${file} direct)
  set(seen ${direct})
  set(pairs "")
  foreach(first ${direct})
    set(queue ${first})
    while(queue)
      list(POP_FRONT queue header)
      if(header MATCHES "^tests/")
        continue()
      endif()
      project_includes(${header} next)
      foreach(h ${next})
        list(FIND seen ${h} known)
        if(known EQUAL -1)
          list(APPEND seen ${h})
          list(APPEND queue ${h})
          list(APPEND pairs "${h}<${first}")
        endif()
      endforeach()
    endwhile()
  endforeach()
  set(${out} "${pairs}" PARENT_SCOPE)
endfunction()

set(errors "")
set(cycles "")
foreach(layer ${layers})
  file(GLOB files ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cc)
  # The modules of the folder that each module includes: "a>b" pairs.
  set(edges "")
  foreach(file ${files})
    set(allowed ${allowed_${layer}})
    if(file MATCHES "_test\\.cc$")
      list(APPEND allowed ${kits_${layer}})
    endif()
    get_filename_component(name ${file} NAME)
    # A module is a header and its source; a test stands alone.
    string(REGEX REPLACE "\\.(h|cc)$" "" module ${name})
    file(RELATIVE_PATH relative ${ROOT} ${file})
    reached_headers(${relative} reached)
    foreach(pair ${reached})
      string(REPLACE "<" ";" pair ${pair})
      list(GET pair 0 header)
      list(GET pair 1 via)
      string(REGEX REPLACE "/[^/]*$" "" folder ${header})
      list(FIND allowed ${folder} found)
      if(found EQUAL -1)
        string(APPEND errors "  ${file}: #include \"${via}\" reaches ${header}\n")
      endif()
    endforeach()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      if(line MATCHES "#[ \t]*include[ \t]*\"(([a-z_]+/)+)([a-z_0-9]+)\\.h\"")
        # The folder of the header ("units", "tests/paradox", ...) and its module.
        set(header ${CMAKE_MATCH_3})
        string(REGEX REPLACE "/$" "" folder ${CMAKE_MATCH_1})
        list(FIND allowed ${folder} found)
        if(found EQUAL -1)
          string(APPEND errors "  ${file}: ${line}\n")
        elseif(folder STREQUAL layer AND NOT header STREQUAL module)
          list(APPEND edges "${module}>${header}")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*\"")
        # A header without its folder: every project header is named from the root.
        string(APPEND errors "  ${file}: ${line}\n")
      else()
        foreach(i RANGE 3)
          list(GET library_patterns ${i} pattern)
          list(GET library_homes ${i} home)
          if(line MATCHES "${pattern}" AND NOT file MATCHES "${home}")
            string(APPEND errors "  ${file}: ${line}\n")
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES edges)
  foreach(edge ${edges})
    string(REPLACE ">" ";" pair ${edge})
    list(GET pair 0 a)
    list(GET pair 1 b)
    list(FIND edges "${b}>${a}" back)
    if(NOT back EQUAL -1 AND a STRLESS b)
      string(APPEND cycles "  ${layer}/${a} and ${layer}/${b}\n")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Includes that run from a lower layer to a higher one:\n${errors}")
endif()
if(cycles)
  message(FATAL_ERROR "Modules that include each other:\n${cycles}")
endif()
