# Debian's hardening flags (dpkg-buildflags with every hardening feature:
# fortify, stack protector, relro, bindnow) for every target, where
# dpkg-buildflags is found. The build type keeps its own optimisation and
# debug flags; fortify needs optimisation and stays out of Debug builds.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
option(KALVENTO_HARDENING "Build with Debian's hardening flags" ON)
if(DPKG_BUILDFLAGS AND KALVENTO_HARDENING)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-O.*|-g.*|-ffile-prefix-map=.*)$")
    foreach(flag ${flags})
      if(kind STREQUAL LDFLAGS)
        add_link_options(${flag})
      elseif(flag MATCHES "^-D_FORTIFY_SOURCE")
        add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
      else()
        add_compile_options(${flag})
      endif()
    endforeach()
  endforeach()
endif()
