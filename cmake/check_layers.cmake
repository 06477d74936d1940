# Fails when a source file includes a header of a layer above its own.
# Usage: cmake -DROOT=<source tree> -P check_layers.cmake
#
# Layers, lowest first: paradox, units, kalvento; tools sits on paradox
# alone. Tests (*_test.cc) may also include the test helpers in tests/.
# pxlib is seen only by paradox/, libcups only by kalvento/cups.cc.
set(allowed_paradox paradox)
set(allowed_units paradox units)
set(allowed_kalvento paradox units kalvento)
set(allowed_tools paradox tools)

set(errors "")
foreach(layer paradox units kalvento tools)
  file(GLOB files ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cc)
  foreach(file ${files})
    set(allowed ${allowed_${layer}})
    if(file MATCHES "_test\\.cc$")
      list(APPEND allowed tests)
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
        list(FIND allowed ${CMAKE_MATCH_1} found)
        if(found EQUAL -1)
          string(APPEND errors "  ${file}: ${line}\n")
        endif()
      elseif(line MATCHES "<paradox\\.h>" AND NOT layer STREQUAL "paradox")
        string(APPEND errors "  ${file}: ${line}\n")
      elseif(line MATCHES "<cups/" AND NOT file MATCHES "/kalvento/cups\\.cc$")
        string(APPEND errors "  ${file}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Includes that run from a lower layer to a higher one:\n${errors}")
endif()
