# Writes the header that holds the game's version text, at build time: the source tree's revision
# (`git describe --always --dirty`) when the sources are a git checkout of their own, otherwise the
# project's version. The header is rewritten only when the text changes, so an unchanged revision
# rebuilds nothing.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DFALLBACK=... [-DGIT_EXECUTABLE=...] -P kelvorn_version.cmake

set(text "${FALLBACK}")
if(GIT_EXECUTABLE)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
    WORKING_DIRECTORY "${SOURCE_DIR}"
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result ERROR_QUIET)
  if(result EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source_top)
    if(top STREQUAL source_top)
      execute_process(
        COMMAND "${GIT_EXECUTABLE}" describe --always --dirty
        WORKING_DIRECTORY "${SOURCE_DIR}"
        OUTPUT_VARIABLE describe OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE result ERROR_QUIET)
      # Only plain revision names: nothing that could break the C++ string it goes into.
      if(result EQUAL 0 AND describe MATCHES "^[A-Za-z0-9._+-]+$")
        set(text "${describe}")
      endif()
    endif()
  endif()
endif()

file(WRITE "${OUTPUT}.new" "// Generated when the game was built.
#pragma once

#include <string_view>

namespace kelvorn::version {

inline constexpr std::string_view TEXT = \"${text}\";

}  // namespace kelvorn::version
")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
