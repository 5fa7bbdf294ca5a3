# Runs clang-tidy, with the project's .clang-tidy, over every file a build compiles in the given
# folders (read from the build's compile_commands.json), in one run; fails on any finding, and on
# folders that hold no compiled file at all, so a moved folder cannot pass unchecked.
#   cmake -DCLANG_TIDY=<program> -DSOURCE_DIR=<tree> -DBUILD_DIR=<build> -DFOLDERS=<a,b>
#         [-DWHAT=<how to make that build>] -P clang_tidy.cmake
# FOLDERS are relative to the tree (src/tui,tools; a single file names itself: src/main.cpp); a
# file is taken once, however many targets compile it.

cmake_minimum_required(VERSION 3.20)
string(REPLACE "," ";" FOLDERS "${FOLDERS}")
set(database ${BUILD_DIR}/compile_commands.json)
if(NOT EXISTS ${database})
  if(NOT DEFINED WHAT)
    set(WHAT "configuring it")
  endif()
  message(FATAL_ERROR "no ${database}: ${WHAT} writes it")
endif()
file(READ ${database} commands)
string(JSON count LENGTH ${commands})
set(files)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON file GET ${commands} ${index} file)
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
    foreach(folder IN LISTS FOLDERS)
      if(relative MATCHES "^${folder}/[^/]+\\.cpp$" OR relative STREQUAL folder)
        list(APPEND files ${file})
      endif()
    endforeach()
  endforeach()
endif()
list(REMOVE_DUPLICATES files)
list(SORT files)
list(LENGTH files checked)
if(checked EQUAL 0)
  message(FATAL_ERROR "the build in ${BUILD_DIR} compiles no file in ${FOLDERS}")
endif()

execute_process(
  COMMAND ${CLANG_TIDY} --quiet -p ${BUILD_DIR} --config-file=${SOURCE_DIR}/.clang-tidy ${files}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
# clang-tidy counts the compiler's warnings it left out, one line a file: noise beside a finding.
string(REGEX REPLACE "[0-9]+ warnings? generated\\.\n" "" errors "${errors}")
if(NOT result EQUAL 0)
  message("${output}${errors}")
  message(FATAL_ERROR "clang-tidy found something in ${FOLDERS} (${checked} files)")
endif()
string(REPLACE ";" ", " folders "${FOLDERS}")
message("clang-tidy: nothing found in ${checked} files of ${folders}")
