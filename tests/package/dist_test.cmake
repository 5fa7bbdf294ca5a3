# Packs the source release from this checkout, as `make dist` does, and unpacks it where there is
# no checkout of its own: it must hold exactly the committed files plus VERSION, named and baked with
# the revision, and the build there must give the game that version.
#   cmake -DSOURCE_DIR=<checkout> -DWORK_DIR=<folder> -DGIT_EXECUTABLE=<git> -P dist_test.cmake

cmake_minimum_required(VERSION 3.20)
include(${SOURCE_DIR}/cmake/version.cmake)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed:\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
run(${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DOUTPUT_DIR=${WORK_DIR}
    -P ${SOURCE_DIR}/cmake/dist.cmake)

kelvorn_git_describe(text "${SOURCE_DIR}" "${GIT_EXECUTABLE}" FALSE)
set(name kelvorn-${text})
file(GLOB archives "${WORK_DIR}/*.tar.gz")
if(NOT archives STREQUAL "${WORK_DIR}/${name}.tar.gz")
  message(FATAL_ERROR "Wrote '${archives}', expected ${WORK_DIR}/${name}.tar.gz")
endif()
file(ARCHIVE_EXTRACT INPUT "${archives}" DESTINATION "${WORK_DIR}/unpacked")

# The committed files, and the version.
set(tree "${WORK_DIR}/unpacked/${name}")
execute_process(COMMAND "${GIT_EXECUTABLE}" ls-tree -r --name-only HEAD
                WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE committed)
string(REGEX REPLACE "\n$" "" committed "${committed}")
string(REPLACE "\n" ";" committed "${committed}")
list(APPEND committed ${KELVORN_VERSION_FILE})
file(GLOB_RECURSE unpacked LIST_DIRECTORIES false RELATIVE "${WORK_DIR}/unpacked/${name}"
     "${WORK_DIR}/unpacked/*")
list(SORT committed)
list(SORT unpacked)
if(NOT unpacked STREQUAL committed)
  list(REMOVE_ITEM unpacked ${committed})
  message(SEND_ERROR "The release's files are not the committed ones; it has these more: "
                     "'${unpacked}'")
endif()
file(READ "${tree}/${KELVORN_VERSION_FILE}" baked)
if(NOT baked STREQUAL "${text}\n")
  message(SEND_ERROR "VERSION holds '${baked}', expected '${text}'")
endif()

# Built there (inside this checkout, which must not lend it its revision), the game shows it.
run(${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DOUTPUT=${WORK_DIR}/version.hpp
    -DTEXT_OUTPUT=${WORK_DIR}/version.txt -DFALLBACK=0.0.0 -DGIT_EXECUTABLE=${GIT_EXECUTABLE}
    -P ${tree}/cmake/kelvorn_version.cmake)
file(READ "${WORK_DIR}/version.hpp" header)
string(FIND "${header}" "TEXT = \"${text}\";" at)
if(at EQUAL -1)
  message(SEND_ERROR "The unpacked release's build says:\n${header}")
endif()
