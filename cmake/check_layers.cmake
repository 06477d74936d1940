# Fails when a source file includes a header of a layer above its own.
# Usage: cmake -DROOT=<source tree> -P check_layers.cmake
#
# Layers, lowest first: paradox, units, kalvento; tools sits on paradox
# alone. A file's layer is its folder. The tests follow the same layers:
# a test (*_test.cc) may include what its layer may and the test kits of
# its layer and below (tests/paradox, then tests/units, then tests); a kit
# may include its own layer and the kits below it. Tables in tests are made
# by the table tool, so the kits may include tools/. tests/ itself holds
# the program's kit and its end-to-end tests, which may include any layer.
# pxlib is seen only by paradox/, libcups only by kalvento/cups.cc,
# cairo, fontconfig and libpaper only by the PDF renderer (kalvento/pdf*).
set(allowed_paradox paradox)
set(allowed_units paradox units)
set(allowed_kalvento paradox units kalvento)
set(allowed_tools paradox tools)
set(allowed_tests/paradox paradox tools tests/paradox)
set(allowed_tests/units paradox units tools tests/paradox tests/units)
set(allowed_tests paradox units kalvento tools tests/paradox tests/units tests)
set(allowed_tests/faultshim "")
# The test kits that the tests of each layer may include besides.
set(kits_paradox tests/paradox)
set(kits_units tests/paradox tests/units)
set(kits_kalvento tests/paradox tests/units tests)
set(kits_tools tests/paradox)

set(errors "")
foreach(layer paradox units kalvento tools tests/paradox tests/units tests tests/faultshim)
  file(GLOB files ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cc)
  foreach(file ${files})
    set(allowed ${allowed_${layer}})
    if(file MATCHES "_test\\.cc$")
      list(APPEND allowed ${kits_${layer}})
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      if(line MATCHES "#[ \t]*include[ \t]*\"(([a-z_]+/)+)")
        # The folder of the header: "units", "tests/paradox", ...
        string(REGEX REPLACE "/$" "" folder ${CMAKE_MATCH_1})
        list(FIND allowed ${folder} found)
        if(found EQUAL -1)
          string(APPEND errors "  ${file}: ${line}\n")
        endif()
      elseif(line MATCHES "<paradox\\.h>" AND NOT layer STREQUAL "paradox")
        string(APPEND errors "  ${file}: ${line}\n")
      elseif(line MATCHES "<cups/" AND NOT file MATCHES "/kalvento/cups\\.cc$")
        string(APPEND errors "  ${file}: ${line}\n")
      elseif(line MATCHES "<(cairo|fontconfig/|paper\\.h)" AND NOT file MATCHES "/kalvento/pdf[a-z_]*\\.(h|cc)$")
        string(APPEND errors "  ${file}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Includes that run from a lower layer to a higher one:\n${errors}")
endif()
