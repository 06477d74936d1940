# Debian's hardening flags (dpkg-buildflags with every hardening feature:
# fortify, stack protector, relro, bindnow) for the program, its tools and
# their libraries (kv_warnings(target PRODUCTION) applies them), where
# dpkg-buildflags is found. The build type keeps its own optimisation and
# debug flags; fortify needs optimisation and stays out of Debug builds.
# Sets KV_HARDENING_COMPILE and KV_HARDENING_LINK.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
option(KALVENTO_HARDENING "Build with Debian's hardening flags" ON)
set(KV_HARDENING_COMPILE "")
set(KV_HARDENING_LINK "")
if(DPKG_BUILDFLAGS AND KALVENTO_HARDENING)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-O.*|-g.*|-ffile-prefix-map=.*)$")
    foreach(flag ${flags})
      if(kind STREQUAL LDFLAGS)
        list(APPEND KV_HARDENING_LINK ${flag})
      elseif(flag MATCHES "^-D_FORTIFY_SOURCE")
        list(APPEND KV_HARDENING_COMPILE $<$<NOT:$<CONFIG:Debug>>:${flag}>)
      else()
        list(APPEND KV_HARDENING_COMPILE ${flag})
      endif()
    endforeach()
  endforeach()
endif()
