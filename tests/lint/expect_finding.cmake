# The checks must be able to fail: runs clang-tidy with the project's .clang-tidy on one planted
# file (not part of any build) and passes only when clang-tidy fails on it with the named check
# reported as an error.
#   cmake -DCLANG_TIDY=<program> -DSOURCE_DIR=<tree> -DFILE=<planted.cpp> -DCHECK=<check-name>
#         -P expect_finding.cmake

cmake_minimum_required(VERSION 3.20)
execute_process(
  COMMAND ${CLANG_TIDY} --quiet --config-file=${SOURCE_DIR}/.clang-tidy ${FILE} -- -std=c++20
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
message("${output}")
string(REGEX MATCH "error: [^\n]*\\[${CHECK}[],]" finding "${output}")
if(result EQUAL 0 OR NOT finding)
  message(FATAL_ERROR "clang-tidy did not report ${CHECK} as an error in ${FILE} "
                      "(exit status ${result})\n${errors}")
endif()
message("clang-tidy reported ${CHECK} as an error, and failed: as it must")
