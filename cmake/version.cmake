# Fills in the version, run on every build so that each commit gets its
# own: from git describe with a tag v<version> (1.0.0+git12.abcdef0: 12
# commits after the tag, at commit abcdef0), else from the count of commits
# (1.0.0+git155.abcdef0); the project's version alone without git.
# Writes, each only when it changes:
#   <BIN>/version.cmake        KV_VERSION, KV_COMMIT, KV_DATE for packaging
#   <BIN>/tools/version.h      KALVENTO_VERSION for the programs
#   <BIN>/include/kalvento/version.h  the same for the program's modules
#   <BIN>/man/<page>.1[.gz]    the manual pages with the version
# Usage: cmake -DSRC=<source> -DBIN=<build> -DBASE=<project version> -P version.cmake
find_package(Git QUIET)
set(version ${BASE})
set(commit "")
set(date "")
macro(git out)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SRC} ${ARGN} OUTPUT_VARIABLE ${out}
                  RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(${out} "")
  endif()
endmacro()
if(GIT_FOUND)
  git(described describe --tags --long --match "v[0-9]*")
  git(commit rev-parse --short=7 HEAD)
  git(date log -1 --format=%cD)
  if(described MATCHES "^v([0-9][0-9.]*)-([0-9]+)-g([0-9a-f]+)$")
    set(version "${CMAKE_MATCH_1}+git${CMAKE_MATCH_2}.${commit}")
  elseif(commit)
    git(count rev-list --count HEAD)
    set(version "${BASE}+git${count}.${commit}")
  endif()
endif()
if(NOT date)
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()

# Writes `content` to `path` when it differs from what is there.
function(write_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

write_changed(${BIN}/version.cmake
  "set(KV_VERSION \"${version}\")\nset(KV_COMMIT \"${commit}\")\nset(KV_DATE \"${date}\")\n")
foreach(header tools/version.h include/kalvento/version.h)
  write_changed(${BIN}/${header}
    "// The version of Kalvento and its tools, filled in by the build.\n#pragma once\n\n#define KALVENTO_VERSION \"${version}\"\n")
endforeach()
# The manual pages: the version in the footer of the .TH line, and the
# compressed copies that are installed.
foreach(page kalvento.1 kvtable.1)
  file(READ ${SRC}/docs/${page} text)
  string(REGEX REPLACE "(\n?\\.TH [^\n]* )\"kalvento[^\"\n]*\"" "\\1\"kalvento ${version}\"" text "${text}")
  write_changed(${BIN}/man/${page} "${text}")
  if(NOT EXISTS ${BIN}/man/${page}.gz OR ${BIN}/man/${page} IS_NEWER_THAN ${BIN}/man/${page}.gz)
    execute_process(COMMAND gzip -9n -c ${BIN}/man/${page} OUTPUT_FILE ${BIN}/man/${page}.gz
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "gzip of ${page} failed")
    endif()
  endif()
endforeach()
