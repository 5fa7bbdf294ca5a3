# Checks that every .cpp and .hpp under src/ and tools/ is formatted as the project's
# .clang-format says, changing nothing: clang-format --dry-run -Werror names each line that is
# not.
#   cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<tree> -P clang_format.cmake

cmake_minimum_required(VERSION 3.20)
file(GLOB_RECURSE files LIST_DIRECTORIES false
     ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.hpp ${SOURCE_DIR}/tools/*.cpp
     ${SOURCE_DIR}/tools/*.hpp)
list(SORT files)
list(LENGTH files checked)
execute_process(
  COMMAND ${CLANG_FORMAT} --dry-run -Werror --style=file ${files}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message("${output}${errors}")
  message(FATAL_ERROR "clang-format would change the files above; `clang-format -i FILE` does")
endif()
message("clang-format: ${checked} files under src/ and tools/ formatted")
