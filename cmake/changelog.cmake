# Installs share/doc/kalvento/changelog.gz: a Debian changelog whose one
# entry is the version being installed, by the maintainer of
# maintainer.cmake (at the time of installing, as the package is made);
# none where no maintainer is known (the package then is not made).
# Run at install time with KV_SOURCE_DIR, KV_BINARY_DIR and KV_DOCDIR set.
include(${KV_BINARY_DIR}/version.cmake)
include(${KV_SOURCE_DIR}/cmake/maintainer.cmake)
if(NOT KV_MAINTAINER)
  message(STATUS "No changelog without a maintainer: set DEBFULLNAME and DEBEMAIL")
  return()
endif()
set(from "")
if(KV_COMMIT)
  set(from " from commit ${KV_COMMIT}")
endif()
set(dir ${KV_BINARY_DIR}/changelog)
file(MAKE_DIRECTORY ${dir})
file(WRITE ${dir}/changelog
  "kalvento (${KV_VERSION}) unstable; urgency=medium\n\n"
  "  * Built${from}; the project's history is its git log.\n\n"
  " -- ${KV_MAINTAINER}  ${KV_DATE}\n")
execute_process(COMMAND gzip -9n -f ${dir}/changelog RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip of the changelog failed")
endif()
file(INSTALL ${dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_PREFIX}/${KV_DOCDIR})
